/*
 * Checks the commands that add, split, extend and delete at several carets. The first two tables
 * call CaretPlacement directly on parsed marked text, one for the caret added on a neighbouring
 * line and one for cutting selections at line breaks. The view tests run the same ideas through
 * CaretCommandsPart, by direct call or by command name, and through key presses. They compare the
 * marked text after each step, so each step starts from the carets the previous one left.
 */
#include "EditorViewFixture.h"
#include "editor/CaretCommandsPart.h"

#include "editor/CaretPlacement.h"

using namespace morwick;
using namespace morwick::test;

namespace {

using PlacementDirection = CaretPlacement::Direction;

struct AdjacentRow {
    std::string name;
    QString marked;
    PlacementDirection direction;
    // Ranges of text hidden by folding, whose lines cannot receive a caret.
    QList<Range> folds;
    QString expected; // the marked text with the new caret added, or "(nothing)"
};

class AdjacentCaret : public testing::TestWithParam<AdjacentRow> {};

TEST_P(AdjacentCaret, OnTheLineBeyondTheEdge)
{
    const AdjacentRow& row = GetParam();
    const MarkedText input = parseMarked(row.marked);
    const auto caret = CaretPlacement::adjacentCaret(input.carets, input.text, 4, row.folds, row.direction);
    QList<Range> after = input.carets;
    if (caret)
        after.append(Range(*caret, 0));
    // The new caret is appended last but may lie before the others, so the ranges are put in text
    // order before printing.
    std::sort(after.begin(), after.end(), [](Range a, Range b) { return a.loc < b.loc; });
    EXPECT_EQ(caret ? printMarked(input.text, after) : QStringLiteral("(nothing)"), row.expected);
}

// The target column is the widest among the carets: with columns 3 and 7 the next line gets column
// 7, or its end if it is shorter. A tab that reaches across the column puts the caret after the
// tab, while column 0 stays in front of it. The fold from 2 with length 6 hides the lines "cd" and
// "ef", so the caret goes from "ab" to "gh". A selection counts with the line and column of its
// end.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdjacentCaret,
    testing::Values(
        AdjacentRow{"above_on_the_first_line_adds_nothing", "ab|c\nabc", PlacementDirection::above, {}, "(nothing)"},
        AdjacentRow{"below_on_an_unterminated_last_line_adds_nothing", "abc\nab|c", PlacementDirection::below, {},
                    "(nothing)"},
        AdjacentRow{"below_onto_the_empty_last_line", "ab|c\n", PlacementDirection::below, {}, "ab|c\n|"},
        AdjacentRow{"widest_column_wins", "abc|defgh\nabcdefg|h\nabcdefgh\nab", PlacementDirection::below, {},
                    "abc|defgh\nabcdefg|h\nabcdefg|h\nab"},
        AdjacentRow{"shorter_line_gets_its_end", "abcdefg|h\nab", PlacementDirection::below, {}, "abcdefg|h\nab|"},
        AdjacentRow{"tab_straddling_the_column_puts_the_caret_after_it", "ab|c\n\tx", PlacementDirection::below, {},
                    "ab|c\n\t|x"},
        AdjacentRow{"column_zero_is_the_line_start", "|abc\n\tx", PlacementDirection::below, {}, "|abc\n|\tx"},
        AdjacentRow{"folded_lines_are_passed_over", "a|b\ncd\nef\ngh", PlacementDirection::below, {Range(2, 6)},
                    "a|b\ncd\nef\ng|h"},
        AdjacentRow{"selection_counts_at_its_end", "[abc\nab]cd\nabcd", PlacementDirection::below, {},
                    "[abc\nab]cd\nab|cd"}),
    RowName());

struct SplitRow {
    std::string name;
    QString marked;
    QString expected;
};

class SplitIntoLines : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitIntoLines, OnePiecePerLine)
{
    const MarkedText input = parseMarked(GetParam().marked);
    EXPECT_EQ(printMarked(input.text, CaretPlacement::splitIntoLines(input.carets, input.text)), GetParam().expected);
}

// Pieces leave out the line breaks. A selection that ends at the start of a line gives no piece
// there, and one that holds nothing but a break shrinks to a caret in front of it. Empty carets
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitIntoLines,
    testing::Values(SplitRow{"three_full_lines", "[ab\ncd\nef\n]", "[ab]\n[cd]\n[ef]\n"},
                    SplitRow{"within_one_line_stays", "a[bc]d", "a[bc]d"},
                    SplitRow{"ending_at_a_line_start_does_not_reach_it", "a[b\n]cd", "a[b]\ncd"},
                    SplitRow{"only_a_break_gives_an_empty_caret", "ab[\n]cd", "ab|\ncd"},
                    SplitRow{"empty_carets_stay", "|ab\n[cd\ne]f", "|ab\n[cd]\n[e]f"}),
    RowName());

// ---- Views

class EditorCaretCommands : public EditorViewTest {};

TEST_F(EditorCaretCommands, AddNextOccurrenceSelectsTheWordThenAddsMatchesWrappingAround)
{
    open(QStringLiteral("foo bar\nfoo b|ar bar"));
    // From a bare caret the first call only selects the word around it; later calls search for
    // that text from there on.
    view->caretCommands().addNextOccurrence();
    EXPECT_EQ(marked(), QStringLiteral("foo bar\nfoo [bar] bar"));
    view->caretCommands().addNextOccurrence();
    EXPECT_EQ(marked(), QStringLiteral("foo bar\nfoo [bar] [bar]"));
    view->caretCommands().addNextOccurrence(); // wraps to the start
    EXPECT_EQ(marked(), QStringLiteral("foo [bar]\nfoo [bar] [bar]"));
    view->caretCommands().addNextOccurrence(); // every match is selected
    EXPECT_EQ(marked(), QStringLiteral("foo [bar]\nfoo [bar] [bar]"));
}

TEST_F(EditorCaretCommands, AddNextOccurrenceOnACaretTouchingNoWordDoesNothing)
{
    // The caret has a space on both sides, so there is no word to start from.
    open(QStringLiteral("ab | cd"));
    view->caretCommands().addNextOccurrence();
    EXPECT_EQ(marked(), QStringLiteral("ab | cd"));
}

TEST_F(EditorCaretCommands, SelectAllOccurrencesFromACaretInsideAWord)
{
    open(QStringLiteral("x = x|y + xy + yxy"));
    view->perform(QStringLiteral("selectAllOccurrences:"), nullptr);
    // The search is for the text "xy", not for whole words, so the end of "yxy" is selected as
    // well. The lone x at the start does not match.
    EXPECT_EQ(marked(), QStringLiteral("x = [xy] + [xy] + y[xy]"));
}

TEST_F(EditorCaretCommands, AddCursorBelowTwiceAndSplitSelection)
{
    open(QStringLiteral("ab|cd\nabcd\nabcd"));
    view->caretCommands().addCursorBelow();
    view->caretCommands().addCursorBelow();
    EXPECT_EQ(marked(), QStringLiteral("ab|cd\nab|cd\nab|cd"));
    // The topmost caret is already on the first line, so the count must stay at three.
    view->caretCommands().addCursorAbove(); // nothing above the first line
    EXPECT_EQ(view->carets().size(), 3);
    // 14 units are the whole text, three lines of four and two breaks. This one selection replaces
    // the three carets before the split.
    view->setSelectedRange(Range(0, 14));
    view->caretCommands().splitSelectionIntoLines();
    EXPECT_EQ(marked(), QStringLiteral("[abcd]\n[abcd]\n[abcd]"));
}

TEST_F(EditorCaretCommands, ShiftArrowsWithSeveralCaretsExtendEachAndMakeNoUndoStep)
{
    open(QStringLiteral("ab|cd\nab|cd"));
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(marked(), QStringLiteral("ab[c]d\nab[c]d"));
    // An arrow without Shift collapses each selection to its start instead of moving one further,
    // so both carets return to 2.
    press(Qt::Key_Left);
    EXPECT_EQ(marked(), QStringLiteral("ab|cd\nab|cd"));
    // Moving and extending carets must leave the undo stack empty, or undo would step through
    // selections instead of edits.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(EditorCaretCommands, DeleteBackwardAtEveryCaretUndoesInOneStep)
{
    open(QStringLiteral("ab|cd\nab|cd"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(marked(), QStringLiteral("a|cd\na|cd"));
    // A single undo has to restore the character at both carets.
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("abcd\nabcd"));
}

} // namespace
