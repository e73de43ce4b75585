/*
 * Checks, row by row, who gets a key pressed in the terminal: the shell, the terminal's own copy,
 * paste and clear, or the usual handling. One test body serves the whole table: it compares the
 * decision with the row and derives from the same row whether the key is kept from the menu. A new
 * case therefore needs only a new row.
 */
#include "terminal/TerminalCommandKeys.h"

#include <gtest/gtest.h>

namespace morwick {
namespace {

using Use = TerminalCommandKeys::Use;

struct KeyRow {
    // Becomes the end of the test's name, so googletest needs it to be unique and free of spaces
    // and punctuation.
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Use use;
};

class TerminalCommandKeysTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(TerminalCommandKeysTest, DecidesWhoGetsTheKey)
{
    EXPECT_EQ(TerminalCommandKeys::use(GetParam().key, GetParam().modifiers), GetParam().use);
    // Clearing waits for the menu, so that a command bound to its key runs
    // instead; Ctrl+Return waits for a menu item that can take it.
    const bool kept = GetParam().use == Use::shell || GetParam().use == Use::copy || GetParam().use == Use::paste;
    // For example, Ctrl+C goes to the shell and is kept from the menu, while Ctrl+Shift+K clears
    // and is not.
    EXPECT_EQ(TerminalCommandKeys::keepsFromMenu(GetParam().key, GetParam().modifiers), kept);
}

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
// On a US layout Shift also changes the key Qt reports, so rows with this value may carry
// Key_Question or Key_Underscore.
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Many rows mark a border between neighbours. Ctrl with 2, 6 or 8 goes to the shell, but with 0, 1
// or 9 it does not. Ctrl+C is the shell's, and adding Shift makes it a copy, while adding Alt
// leaves it to the usual handling. F2 reaches the shell alone or with Shift, but not with Ctrl.
// The keypad modifier makes no difference to Ctrl+K. When a rule changes, check the rows on both
// sides of it.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalCommandKeysTest,
    ::testing::Values(KeyRow{"CtrlC", Qt::Key_C, ctrl, Use::shell}, KeyRow{"CtrlD", Qt::Key_D, ctrl, Use::shell},
                      KeyRow{"CtrlR", Qt::Key_R, ctrl, Use::shell}, KeyRow{"CtrlW", Qt::Key_W, ctrl, Use::shell},
                      KeyRow{"CtrlKOnTheKeypad", Qt::Key_K, ctrl | Qt::KeypadModifier, Use::shell},
                      KeyRow{"CtrlBracket", Qt::Key_BracketLeft, ctrl, Use::shell},
                      KeyRow{"CtrlUnderscoreWithShift", Qt::Key_Underscore, ctrlShift, Use::shell},
                      KeyRow{"CtrlSpace", Qt::Key_Space, ctrl, Use::shell},
                      KeyRow{"Ctrl2", Qt::Key_2, ctrl, Use::shell}, KeyRow{"Ctrl6", Qt::Key_6, ctrl, Use::shell},
                      KeyRow{"Ctrl8", Qt::Key_8, ctrl, Use::shell},
                      KeyRow{"CtrlSlash", Qt::Key_Slash, ctrl, Use::shell},
                      KeyRow{"CtrlBackspace", Qt::Key_Backspace, ctrl, Use::shell},
                      KeyRow{"CtrlReturn", Qt::Key_Return, ctrl, Use::shellUnlessMenuTakes},
                      KeyRow{"CtrlShiftReturn", Qt::Key_Return, ctrlShift, Use::usual},
                      KeyRow{"Ctrl1", Qt::Key_1, ctrl, Use::usual}, KeyRow{"Ctrl9", Qt::Key_9, ctrl, Use::usual},
                      KeyRow{"CtrlShiftSlash", Qt::Key_Question, ctrlShift, Use::usual},
                      KeyRow{"CtrlPageDown", Qt::Key_PageDown, ctrl, Use::usual},
                      KeyRow{"CtrlShiftC", Qt::Key_C, ctrlShift, Use::copy},
                      KeyRow{"CtrlShiftV", Qt::Key_V, ctrlShift, Use::paste},
                      KeyRow{"CtrlShiftK", Qt::Key_K, ctrlShift, Use::clear},
                      KeyRow{"CtrlShiftT", Qt::Key_T, ctrlShift, Use::usual},
                      KeyRow{"CtrlGrave", Qt::Key_QuoteLeft, ctrl, Use::usual},
                      KeyRow{"CtrlEqual", Qt::Key_Equal, ctrl, Use::usual},
                      KeyRow{"CtrlTab", Qt::Key_Tab, ctrl, Use::usual},
                      KeyRow{"CtrlAltC", Qt::Key_C, ctrl | Qt::AltModifier, Use::usual},
                      KeyRow{"CtrlMetaH", Qt::Key_H, ctrl | Qt::MetaModifier, Use::usual},
                      KeyRow{"CtrlMinus", Qt::Key_Minus, ctrl, Use::usual},
                      KeyRow{"CtrlZero", Qt::Key_0, ctrl, Use::usual},
                      KeyRow{"CtrlF2", Qt::Key_F2, ctrl, Use::usual},
                      KeyRow{"PlainC", Qt::Key_C, Qt::NoModifier, Use::shell},
                      KeyRow{"F2", Qt::Key_F2, Qt::NoModifier, Use::shell},
                      KeyRow{"ShiftF2", Qt::Key_F2, Qt::ShiftModifier, Use::shell},
                      KeyRow{"AltB", Qt::Key_B, Qt::AltModifier, Use::shell},
                      KeyRow{"AltUp", Qt::Key_Up, Qt::AltModifier, Use::shell},
                      KeyRow{"MetaL", Qt::Key_L, Qt::MetaModifier, Use::shell}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
