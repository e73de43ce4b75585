#include "terminal/TerminalCommandKeys.h"

#include <gtest/gtest.h>

namespace morwick {
namespace {

using Use = TerminalCommandKeys::Use;

struct KeyRow {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Use use;
};

class TerminalCommandKeysTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(TerminalCommandKeysTest, DecidesWhoGetsTheKey)
{
    EXPECT_EQ(TerminalCommandKeys::use(GetParam().key, GetParam().modifiers), GetParam().use);
}

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalCommandKeysTest,
    ::testing::Values(KeyRow{"CtrlC", Qt::Key_C, ctrl, Use::shell}, KeyRow{"CtrlD", Qt::Key_D, ctrl, Use::shell},
                      KeyRow{"CtrlR", Qt::Key_R, ctrl, Use::shell}, KeyRow{"CtrlW", Qt::Key_W, ctrl, Use::shell},
                      KeyRow{"CtrlKOnTheKeypad", Qt::Key_K, ctrl | Qt::KeypadModifier, Use::shell},
                      KeyRow{"CtrlBracket", Qt::Key_BracketLeft, ctrl, Use::shell},
                      KeyRow{"CtrlUnderscoreWithShift", Qt::Key_Underscore, ctrlShift, Use::shell},
                      KeyRow{"CtrlSpace", Qt::Key_Space, ctrl, Use::shell},
                      KeyRow{"CtrlShiftC", Qt::Key_C, ctrlShift, Use::copy},
                      KeyRow{"CtrlShiftV", Qt::Key_V, ctrlShift, Use::paste},
                      KeyRow{"CtrlShiftT", Qt::Key_T, ctrlShift, Use::usual},
                      KeyRow{"CtrlGrave", Qt::Key_QuoteLeft, ctrl, Use::usual},
                      KeyRow{"CtrlEqual", Qt::Key_Equal, ctrl, Use::usual},
                      KeyRow{"CtrlTab", Qt::Key_Tab, ctrl, Use::usual},
                      KeyRow{"CtrlAltC", Qt::Key_C, ctrl | Qt::AltModifier, Use::usual},
                      KeyRow{"CtrlMetaH", Qt::Key_H, ctrl | Qt::MetaModifier, Use::usual},
                      KeyRow{"PlainC", Qt::Key_C, Qt::NoModifier, Use::usual},
                      KeyRow{"F2", Qt::Key_F2, Qt::NoModifier, Use::usual}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
