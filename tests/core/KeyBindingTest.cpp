/*
 * Checks that a key binding comes out in one normal form whichever way it is made: from a key and
 * modifiers, from stored text or from a Qt key sequence. Tables of named rows drive the stored
 * form and the key sequences, while plain tests cover writing, unshifting, construction and the
 * displayed text. The comparisons rely on KeyBinding's equality, so two spellings of one chord
 * must normalise to the same key and flags.
 */
#include "core/KeyBinding.h"
#include "KeyBindingPrinting.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace morwick;


namespace {

// In the stored mask this is 131072 for shift plus 1048576 for command, the 1179648 seen in the
// rows below.
constexpr KeyBinding::Modifiers shiftCommand = KeyBinding::shift | KeyBinding::command;

struct StoredRow {
    const char* name;
    const char* stored;
    // Empty when the text is refused as malformed. That differs from unbound(), which is a valid
    // binding without a key.
    std::optional<KeyBinding> expected;
};

// Lets GoogleTest name the row in a failure message.
std::ostream& operator<<(std::ostream& out, const StoredRow& row) { return out << row.name; }

class StoredForm : public testing::TestWithParam<StoredRow> {};

TEST_P(StoredForm, ReadsAsTheNormalisedBinding)
{
    const StoredRow& row = GetParam();
    EXPECT_EQ(KeyBinding::fromStorageString(QString::fromUtf8(row.stored)), row.expected);
}

// The text splits at the first blank: digits before it are the mask and all that follows is the
// key. So "1048576" with two blanks is command with the blank key, and "524288 a b" has the key "a
// b". The mask 9437184 is 8388608 + 1048576; the first is not one of the four flags kept, so only
// command remains. Without a key the modifiers are dropped too.
INSTANTIATE_TEST_SUITE_P(
    KeyBinding, StoredForm,
    testing::Values(
        StoredRow{"shift_command_d", "1179648 d", KeyBinding("d", shiftCommand)},
        StoredRow{"upper_case_key_keeps_shift", "1179648 D", KeyBinding("d", shiftCommand)},
        StoredRow{"upper_case_key_gains_shift", "1048576 D", KeyBinding("d", shiftCommand)},
        StoredRow{"question_mark_is_shifted_slash", "1048576 ?", KeyBinding("/", shiftCommand)},
        StoredRow{"function_flag_alone_is_unbound", "8388608 ", KeyBinding::unbound()},
        StoredRow{"other_flags_are_dropped", "9437184 x", KeyBinding("x", KeyBinding::command)},
        StoredRow{"empty_key_drops_modifiers", "1048576 ", KeyBinding::unbound()},
        StoredRow{"key_after_first_blank_may_hold_blanks", "524288 a b", KeyBinding("a b", KeyBinding::option)},
        StoredRow{"blank_key", "1048576  ", KeyBinding(" ", KeyBinding::command)},
        StoredRow{"no_blank", "1048576d", std::nullopt},
        StoredRow{"starts_with_blank", " d", std::nullopt},
        StoredRow{"minus_sign", "-1048576 d", std::nullopt},
        StoredRow{"plus_sign", "+1048576 d", std::nullopt},
        StoredRow{"not_a_number", "cmd d", std::nullopt},
        StoredRow{"too_large_for_a_mask", "99999999999999999999999 d", std::nullopt},
        StoredRow{"empty_text", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyBinding, StoredFormIsTheMaskABlankAndTheKey)
{
    EXPECT_EQ(KeyBinding("d", shiftCommand).storageString(), QStringLiteral("1179648 d"));
    // The blank is written even with no key after it, since text without one could not be read
    // back.
    EXPECT_EQ(KeyBinding::unbound().storageString(), QStringLiteral("0 "));
    EXPECT_EQ(KeyBinding::fromStorageString(KeyBinding("/", shiftCommand).storageString()),
              KeyBinding("/", shiftCommand));
}

TEST(KeyBinding, UnshiftsExactlyTheUSShiftedCharacters)
{
    // The two strings pair up by index, so '~' at 0 goes with '`' and '?' at 20 with '/'. Keep
    // them in step when editing.
    const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    const QString keys = QStringLiteral("`1234567890-=[]\\;',./");
    ASSERT_EQ(shifted.size(), 21);
    for (qsizetype i = 0; i < shifted.size(); ++i)
        EXPECT_EQ(KeyBinding::unshifted(shifted.mid(i, 1)), keys.mid(i, 1)) << shifted.mid(i, 1).toStdString();
    EXPECT_EQ(KeyBinding::unshifted(QStringLiteral("A")), QStringLiteral("a"));
    EXPECT_EQ(KeyBinding::unshifted(QStringLiteral("=")), QStringLiteral("="));
    // The whole text is looked up, not each character.
    EXPECT_EQ(KeyBinding::unshifted(QStringLiteral("?!")), QStringLiteral("?!"));
}

TEST(KeyBinding, MakingABindingAddsShiftForShiftedKeysAndKeepsOnlyTheFourFlags)
{
    EXPECT_EQ(KeyBinding("A", 0), KeyBinding("a", KeyBinding::shift));
    EXPECT_EQ(KeyBinding("+", KeyBinding::command), KeyBinding("=", shiftCommand));
    // Bit 23 is outside the four modifier flags, so it is dropped and command stays.
    EXPECT_EQ(KeyBinding("x", KeyBinding::command | (1ull << 23)).modifiers(), KeyBinding::command);
    EXPECT_EQ(KeyBinding("", shiftCommand).modifiers(), 0u);
    EXPECT_TRUE(KeyBinding::unbound().isUnbound());
}

// The sequence read and the one installed are separate because they can differ: Ctrl+Plus becomes
// "=" with shift and command, which installs Ctrl+Shift+Equal.
struct SequenceRow {
    const char* name;
    QKeySequence sequence;
    KeyBinding binding;
    QKeySequence shortcut; // what the binding installs
};

std::ostream& operator<<(std::ostream& out, const SequenceRow& row) { return out << row.name; }

class MenuShortcut : public testing::TestWithParam<SequenceRow> {};

TEST_P(MenuShortcut, MapsToTheBindingAndBack)
{
    const SequenceRow& row = GetParam();
    EXPECT_EQ(KeyBinding::fromKeySequence(row.sequence), row.binding);
    EXPECT_EQ(row.binding.keySequence(), row.shortcut);
}

// Command maps to Qt's CTRL and control to META. Keys without a printable character are held as
// one private-use character, such as U+F700 for the up arrow, while Tab and Return use their
// control characters.
INSTANTIATE_TEST_SUITE_P(
    KeyBinding, MenuShortcut,
    testing::Values(
        SequenceRow{"command_is_ctrl", QKeySequence(Qt::CTRL | Qt::Key_N), KeyBinding("n", KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_N)},
        SequenceRow{"shift_letter", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), KeyBinding("d", shiftCommand),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        SequenceRow{"option_is_alt_control_is_meta", QKeySequence(Qt::META | Qt::ALT | Qt::Key_X),
                    KeyBinding("x", KeyBinding::control | KeyBinding::option), QKeySequence(Qt::META | Qt::ALT | Qt::Key_X)},
        SequenceRow{"plus_unshifts_to_equals", QKeySequence(Qt::CTRL | Qt::Key_Plus), KeyBinding("=", shiftCommand),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
        SequenceRow{"bracket", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), KeyBinding("[", KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        SequenceRow{"function_key", QKeySequence(Qt::CTRL | Qt::Key_F2), KeyBinding(QString(QChar(0xF705)), KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_F2)},
        SequenceRow{"arrow", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up),
                    KeyBinding(QString(QChar(0xF700)), KeyBinding::command | KeyBinding::option),
                    QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
        SequenceRow{"tab", QKeySequence(Qt::CTRL | Qt::Key_Tab), KeyBinding("\t", KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        SequenceRow{"return", QKeySequence(Qt::CTRL | Qt::Key_Return), KeyBinding("\r", KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_Return)},
        SequenceRow{"page_down", QKeySequence(Qt::CTRL | Qt::Key_PageDown), KeyBinding(QString(QChar(0xF72D)), KeyBinding::command),
                    QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        SequenceRow{"empty", QKeySequence(), KeyBinding::unbound(), QKeySequence()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyBinding, ShowsTheChordInThePlatformsForm)
{
    // The expected text comes from Qt, so this holds on each platform. The literal below is left
    // out on macOS, where the native form uses symbols.
    EXPECT_EQ(KeyBinding("d", shiftCommand).displayText(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D).toString(QKeySequence::NativeText));
#ifndef Q_OS_MACOS
    EXPECT_EQ(KeyBinding("d", shiftCommand).displayText(), QStringLiteral("Ctrl+Shift+D"));
#endif
    EXPECT_EQ(KeyBinding::unbound().displayText(), QString());
}

} // namespace
