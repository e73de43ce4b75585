/*
 * Checks the two-stroke editor chords from both ends: the table that pairs a second stroke with an
 * action, and the recogniser that decides stroke by stroke whether a chord is under way. The table
 * tests compare its keys, actions and written shortcuts with literal values. The recogniser tests
 * give consume() a fresh object per row, arm it with Ctrl+K where the row asks for that, then look
 * at the outcome and at isArmed(). The armed state is what makes the same stroke mean different
 * things.
 */
#include "MarkedText.h"

#include "editor/ChordRecognizer.h"
#include "editor/KeyChords.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

const Qt::KeyboardModifiers command = Qt::ControlModifier;

TEST(KeyChords, TableHoldsTheNineSecondStrokesInOrderWithCommandAlone)
{
    QStringList keys;
    QStringList actions;
    for (const KeyChords::Binding& b : KeyChords::bindings()) {
        keys.append(b.key);
        actions.append(b.action);
        // Streaming the key names the binding that failed, and EXPECT lets the loop go on, so the
        // two lists below are still complete when they are compared.
        EXPECT_EQ(b.modifiers, command) << b.key.toStdString();
    }
    // Joined without a separator, the keys read as one word whose letters line up with the actions
    // below: u goes with convertToUpperCase:, j with unfoldAll:. Reordering the table breaks both
    // comparisons.
    EXPECT_EQ(keys.join(QString()), QStringLiteral("ultwcpsdj"));
    EXPECT_EQ(actions, (QStringList{QStringLiteral("convertToUpperCase:"), QStringLiteral("convertToLowerCase:"),
                                    QStringLiteral("convertToTitleCase:"), QStringLiteral("swapCase:"),
                                    QStringLiteral("convertToLowerCamelCase:"),
                                    QStringLiteral("convertToUpperCamelCase:"), QStringLiteral("convertToSnakeCase:"),
                                    QStringLiteral("convertToKebabCase:"), QStringLiteral("unfoldAll:")}));
}

struct GlyphRow {
    std::string name;
    Qt::KeyboardModifiers modifiers;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GlyphRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const GlyphRow& row, std::ostream* os)
{
    *os << row.name;
}

class Glyphs : public testing::TestWithParam<GlyphRow> {};

TEST_P(Glyphs, WritesModifiersInThePlatformsForm)
{
    EXPECT_EQ(KeyChords::glyphs(GetParam().modifiers), GetParam().expected);
}

// The written order is fixed as Meta, Ctrl, Alt, Shift, whatever order the flags are combined in:
// Shift | Ctrl still gives "Ctrl+Shift+". Each part ends in a plus, so a key can follow directly.
INSTANTIATE_TEST_SUITE_P(
    KeyChords, Glyphs,
    testing::Values(GlyphRow{"none", Qt::NoModifier, QString()},
                    GlyphRow{"command", Qt::ControlModifier, QStringLiteral("Ctrl+")},
                    GlyphRow{"shift_and_command", Qt::ShiftModifier | Qt::ControlModifier,
                             QStringLiteral("Ctrl+Shift+")},
                    GlyphRow{"control_option_command", Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier,
                             QStringLiteral("Meta+Ctrl+Alt+")},
                    // Not a stroke modifier: left out.
                    GlyphRow{"keypad_is_not_written", Qt::KeypadModifier | Qt::ShiftModifier,
                             QStringLiteral("Shift+")}),
    RowName());

TEST(KeyChords, ShortcutStringIsBothStrokesInThePlatformsForm)
{
    // The lookup runs from action to second stroke: unfoldAll: finds j, which is written as a
    // capital after the shared Ctrl+K. An action outside the table, such as sortLines:, gives no
    // string.
    EXPECT_EQ(KeyChords::shortcutString(QStringLiteral("unfoldAll:")), QStringLiteral("Ctrl+K Ctrl+J"));
    EXPECT_EQ(KeyChords::shortcutString(QStringLiteral("convertToUpperCase:")), QStringLiteral("Ctrl+K Ctrl+U"));
    EXPECT_EQ(KeyChords::shortcutString(QStringLiteral("sortLines:")), std::nullopt);
    EXPECT_EQ(KeyChords::pendingHint(), QStringLiteral("Ctrl+K…"));
}

// ---- The recogniser's states

using OutcomeKind = ChordRecognizer::Outcome::Kind;

// An empty action is expected in three situations: the stroke armed the chord, was passed on, or
// finished a chord without a binding. The kind field is needed to tell them apart.
struct StrokeRow {
    std::string name;
    bool armedBefore;
    bool eligible;
    QString key;
    Qt::KeyboardModifiers modifiers;
    OutcomeKind kind;
    std::optional<QString> action;
    bool armedAfter;
};

void PrintTo(const StrokeRow& row, std::ostream* os)
{
    *os << row.name;
}

class Strokes : public testing::TestWithParam<StrokeRow> {};

TEST_P(Strokes, MoveTheRecogniserAsTheChordStatesSay)
{
    const StrokeRow& row = GetParam();
    ChordRecognizer chords;
    if (row.armedBefore) {
        // Arming uses eligible = true whatever the row says, so the row's own flag bears on the
        // tested stroke alone. ASSERT stops here because an unarmed recogniser would make the rest
        // of the row meaningless.
        ASSERT_EQ(chords.consume({QStringLiteral("k"), command}, true).kind, OutcomeKind::armed);
    }
    const ChordRecognizer::Outcome outcome = chords.consume({row.key, row.modifiers}, row.eligible);
    EXPECT_EQ(outcome.kind, row.kind);
    EXPECT_EQ(outcome.action, row.action);
    EXPECT_EQ(chords.isArmed(), row.armedAfter);
}

// From the idle state a stroke either arms or is passed on. Once armed, each tested stroke
// finishes the chord and disarms, bound or not. Shift counts in the match, so Ctrl+Shift+U
// finishes without an action, while the keypad flag is dropped, so Ctrl+keypad with d still finds
// convertToKebabCase:.
INSTANTIATE_TEST_SUITE_P(
    ChordRecognizer, Strokes,
    testing::Values(
        StrokeRow{"command_k_arms", false, true, QStringLiteral("k"), command, OutcomeKind::armed, std::nullopt, true},
        StrokeRow{"command_k_with_caps_lock_arms", false, true, QStringLiteral("K"), command, OutcomeKind::armed,
                  std::nullopt, true},
        StrokeRow{"command_shift_k_is_no_chord", false, true, QStringLiteral("k"), command | Qt::ShiftModifier,
                  OutcomeKind::passed, std::nullopt, false},
        StrokeRow{"plain_k_is_no_chord", false, true, QStringLiteral("k"), Qt::NoModifier, OutcomeKind::passed,
                  std::nullopt, false},
        StrokeRow{"ineligible_view_passes_command_k", false, false, QStringLiteral("k"), command, OutcomeKind::passed,
                  std::nullopt, false},
        StrokeRow{"command_u_sends_upper_case", true, true, QStringLiteral("u"), command, OutcomeKind::finished,
                  QStringLiteral("convertToUpperCase:"), false},
        StrokeRow{"command_j_sends_unfold_all", true, true, QStringLiteral("j"), command, OutcomeKind::finished,
                  QStringLiteral("unfoldAll:"), false},
        // Eligibility is asked of the first stroke only.
        StrokeRow{"second_stroke_ignores_eligibility", true, false, QStringLiteral("l"), command, OutcomeKind::finished,
                  QStringLiteral("convertToLowerCase:"), false},
        StrokeRow{"plain_u_ends_the_chord_doing_nothing", true, true, QStringLiteral("u"), Qt::NoModifier,
                  OutcomeKind::finished, std::nullopt, false},
        StrokeRow{"command_shift_u_is_no_binding", true, true, QStringLiteral("u"), command | Qt::ShiftModifier,
                  OutcomeKind::finished, std::nullopt, false},
        StrokeRow{"command_k_again_ends_the_chord", true, true, QStringLiteral("k"), command, OutcomeKind::finished,
                  std::nullopt, false},
        StrokeRow{"keypad_flag_is_ignored", true, true, QStringLiteral("d"), command | Qt::KeypadModifier,
                  OutcomeKind::finished, QStringLiteral("convertToKebabCase:"), false}),
    RowName());

TEST(ChordRecognizer, AbandonEndsAPendingChordOnly)
{
    ChordRecognizer chords;
    // The return value tells whether a chord was pending, so an idle recogniser answers false.
    EXPECT_FALSE(chords.abandon());
    chords.consume({QStringLiteral("k"), command}, true);
    EXPECT_TRUE(chords.abandon());
    EXPECT_FALSE(chords.isArmed());
}

// Qt reports pressing Ctrl as a key event of its own. Taken as a stroke between Ctrl+K and Ctrl+U,
// it would finish the chord before the U arrived.
TEST(ChordRecognizer, ModifierKeysAreNoStrokes)
{
    EXPECT_TRUE(ChordRecognizer::isModifierKey(Qt::Key_Control));
    EXPECT_TRUE(ChordRecognizer::isModifierKey(Qt::Key_Shift));
    EXPECT_TRUE(ChordRecognizer::isModifierKey(Qt::Key_CapsLock));
    EXPECT_FALSE(ChordRecognizer::isModifierKey(Qt::Key_K));
}

} // namespace
