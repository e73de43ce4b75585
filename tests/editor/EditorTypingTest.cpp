/*
 * Drives a real editor view with key strokes, pastes and input method events, and compares the
 * text and carets in marked form before and after. In that form "|" is a caret, bare brackets
 * enclose a selection, and a backslash makes a bracket plain text. Setting a marked text also
 * empties the undo history, so a test that finds nothing more to undo has proved that its edit was
 * a single step. The tests cover several carets at once, pairing of brackets and quotes, and
 * composed text.
 */
#include "EditorViewFixture.h"

#include "editor/MultiCursorController.h"
#include "core/Defaults.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>

using namespace morwick;
using namespace morwick::test;

namespace {

class EditorTyping : public EditorViewTest {};

TEST_F(EditorTyping, TypingAtThreeCaretsMovesEachAndUndoesInOneStep)
{
    // The carets stand at 0, 5 and 10. Each also moves by the characters typed before it, so one
    // "x" at each puts them at 1, 5 + 2 = 7 and 10 + 3 = 13.
    open(QStringLiteral("|01234|56789|abcdef"));
    ASSERT_EQ(view->carets().size(), 3);

    type(QStringLiteral("x"));

    EXPECT_EQ(view->caretRanges(), (QList<Range>{Range(1, 0), Range(7, 0), Range(13, 0)}));
    EXPECT_EQ(marked(), QStringLiteral("x|01234x|56789x|abcdef"));
    EXPECT_TRUE(view->cursors().isBlinking());

    undo();
    EXPECT_EQ(view->string(), QStringLiteral("0123456789abcdef"));
    // Undo goes through the view like any edit, which ends multi-caret editing.
    EXPECT_EQ(view->carets().size(), 1);
    EXPECT_EQ(marked(), QStringLiteral("|0123456789abcdef"));
    // The history was empty before typing, so nothing left after one undo means that the three
    // insertions formed one step.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(EditorTyping, ThreeCaretsBeforeLineEndsPairInOneStep)
{
    open(QStringLiteral("a|\nb|\nc|"));
    type(QStringLiteral("("));
    EXPECT_EQ(marked(), QStringLiteral("a(|)\nb(|)\nc(|)"));
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("a\nb\nc"));
}

TEST_F(EditorTyping, BackspaceAtTwoCaretsMergesThem)
{
    // Removing "a" and "b" brings both carets to position 0, where they become one.
    open(QStringLiteral("a|b|"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(marked(), QStringLiteral("|"));
    EXPECT_EQ(view->carets().size(), 1);
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("ab"));
}

TEST_F(EditorTyping, ArrowsMoveEveryCaretWithoutAnUndoStep)
{
    open(QStringLiteral("|ab\n|cd"));
    press(Qt::Key_Right);
    EXPECT_EQ(marked(), QStringLiteral("a|b\nc|d"));
    // With Shift each caret grows a selection of its own over the next character.
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(marked(), QStringLiteral("a[b]\nc[d]"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// How one auto-pair case is driven through the view.
enum class Stroke { type, backspace, paste };

// One row of the table: a marked text, one way of giving input, and the marked text that must
// result.
struct PairRow {
    const char* name;
    const char* before;
    // Picks how `input` is used: typed key by key, pasted from the clipboard, or ignored for
    // Backspace.
    Stroke stroke;
    const char* input; // typed or pasted text
    const char* after;
};

class EditorAutoPair : public EditorViewTest, public testing::WithParamInterface<PairRow> {};

TEST_P(EditorAutoPair, KeystrokeAtTheCaret)
{
    const PairRow& row = GetParam();
    open(QString::fromUtf8(row.before));
    switch (row.stroke) {
    case Stroke::type:
        type(QString::fromUtf8(row.input));
        break;
    case Stroke::backspace:
        press(Qt::Key_Backspace);
        break;
    case Stroke::paste:
        // Pasting takes another way into the view than typing, which is what lets a pasted "("
        // stay single.
        QApplication::clipboard()->setText(QString::fromUtf8(row.input));
        view->perform(QStringLiteral("paste:"), nullptr);
        nextTurn();
        break;
    }
    EXPECT_EQ(marked(), QString::fromUtf8(row.after));
}

// In "a \\[[word]\\] b" the escaped brackets are text and the inner ones mark the selection, so
// the word stays selected inside its new pair. Typing "()" after "f" first gives "f(|)", and the
// ")" then steps over the closer already there, which leaves "f()|" and no second closer.
INSTANTIATE_TEST_SUITE_P(Table, EditorAutoPair, testing::Values(
    PairRow{"opening_pairs_at_end", "f|", Stroke::type, "(", "f(|)"},
    PairRow{"opening_then_closing_steps_over", "f|", Stroke::type, "()", "f()|"},
    PairRow{"opening_before_word_is_plain", "|x", Stroke::type, "(", "(|x"},
    PairRow{"quote_after_word_is_plain", "ab|", Stroke::type, "\"", "ab\"|"},
    PairRow{"quote_after_space_pairs", "a |", Stroke::type, "\"", "a \"|\""},
    PairRow{"wrapping_keeps_selection_inside", "a [word] b", Stroke::type, "[", "a \\[[word]\\] b"},
    PairRow{"closer_over_selection_replaces_it", "a [word] b", Stroke::type, "]", "a \\]| b"},
    PairRow{"backspace_between_pair_removes_both", "f(|)", Stroke::backspace, "", "f|"},
    PairRow{"backspace_between_mismatched_removes_one", "f(|]", Stroke::backspace, "", "f|\\]"},
    PairRow{"backspace_with_selection_deletes_it", "f([x])", Stroke::backspace, "", "f(|)"},
    PairRow{"no_pairing_while_pasting", "f|", Stroke::paste, "(", "f(|"},
    PairRow{"three_carets_step_over_each", "(|) (|) (|)", Stroke::type, ")", "()| ()| ()|"},
    PairRow{"three_carets_backspace_each_pair", "(|) (|) (|)", Stroke::backspace, "", "| | |"}
), RowName());

TEST_F(EditorTyping, AutoPairSettingOffTypesPlainly)
{
    Defaults::store().setBool(AppSettings::autoPairKey, false);
    open(QStringLiteral("f|"));
    type(QStringLiteral("("));
    EXPECT_EQ(marked(), QStringLiteral("f(|"));
    // With the setting off, Backspace between a pair removes the opener alone, so the setting
    // governs deleting as well as typing.
    setMarked(QStringLiteral("f(|)"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(marked(), QStringLiteral("f|)"));
    // The setting is in the shared store, so it is turned on again for the tests that follow.
    Defaults::store().setBool(AppSettings::autoPairKey, true);
}

TEST_F(EditorTyping, ComposedTextIsNeverPaired)
{
    open(QStringLiteral("f|"));
    // A composition first shows its text as preedit. The commit event that follows has no preedit,
    // which ends the composition and inserts the string.
    QInputMethodEvent preedit(QStringLiteral("("), {});
    QCoreApplication::sendEvent(view, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("("));
    QCoreApplication::sendEvent(view, &commit);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("f(|"));
}

// An input method composes at the main caret and commits at every caret,
// as typing does; composing leaves no undo step of its own, and an abandoned
// composition gives back the text and every caret.
TEST_F(EditorTyping, ComposingAtThreeCaretsCommitsAtEachInOneUndoStep)
{
    open(QStringLiteral("|01234|56789|abcdef"));
    ASSERT_EQ(view->carets().size(), 3);
    // Each preedit replaces the one before, so the text shows "ka" and not "kka".
    for (const QString& preedit : {QStringLiteral("k"), QStringLiteral("ka")}) {
        QInputMethodEvent composing(preedit, {});
        QCoreApplication::sendEvent(view, &composing);
    }
    // The composition shows, marked, at every caret while it goes on.
    EXPECT_EQ(marked(), QStringLiteral("ka|01234ka|56789ka|abcdef"));
    // Each marked range is two long and is moved by the "ka" at the carets before it: 0, 5 + 2 = 7
    // and 10 + 4 = 14.
    EXPECT_EQ(view->composition().markedRanges(), (QList<Range>{Range(0, 2), Range(7, 2), Range(14, 2)}));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u304B"));
    QCoreApplication::sendEvent(view, &commit);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("\u304B|01234\u304B|56789\u304B|abcdef"));
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("0123456789abcdef"));
    // The two composing events left no steps behind; the commit was the one thing to undo.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(EditorTyping, AnAbandonedCompositionGivesBackTheTextAndEveryCaret)
{
    open(QStringLiteral("0|1234|5678|9"));
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(view, &composing);
    // An event with neither preedit nor commit string ends the composition and inserts nothing.
    QInputMethodEvent abandon;
    QCoreApplication::sendEvent(view, &abandon);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("0|1234|5678|9"));
    // Typing shows that the three carets still take input and are not merely drawn again.
    type(QStringLiteral("x"));
    EXPECT_EQ(marked(), QStringLiteral("0x|1234x|5678x|9"));
}

} // namespace
