/*
 * Exercises the whole-line clipboard rules without an editor view: carets and text go in, copied
 * text or an edit plan comes out. Marked strings carry both, with | for an empty caret and
 * brackets for a selection. The copy, cut and paste tables share one gate: a selection among the
 * carets yields no result. One helper test follows a cut through its stages, and the last two
 * tests check how a line copy is told from plain text.
 */
#include "MarkedText.h"

#include "editor/LineClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace morwick;
using namespace morwick::LineClipboard;

namespace {

struct CopyRow {
    const char* name;
    const char* before;
    const char* copied; // "(nothing)" when the carets make no whole-line copy
};

class LineCopy : public testing::TestWithParam<CopyRow> {};

TEST_P(LineCopy, CopiesWholeLinesOfEmptyCarets)
{
    const MarkedText input = parseMarked(QString::fromUtf8(GetParam().before));
    // blocks() comes first because it decides whether this is a line copy at all. copyText() is
    // reached only when it returned a value.
    const auto found = blocks(input.carets, input.text);
    EXPECT_EQ(found ? copyText(*found, input.text) : QStringLiteral("(nothing)"), QString::fromUtf8(GetParam().copied));
}

// A block without a break of its own is given one, so "c" at the end of the text copies as "c\n"
// and an empty document as "\n". Neighbouring lines merge into one block, and a line with two
// carets counts once.
INSTANTIATE_TEST_SUITE_P(Table, LineCopy, testing::Values(
    CopyRow{"middle_line_with_its_break", "a\nb|\nc", "b\n"},
    CopyRow{"last_line_gets_a_break", "a\nb\nc|", "c\n"},
    CopyRow{"consecutive_lines_are_one_block", "a|\nb|\nc", "a\nb\n"},
    CopyRow{"lines_apart_each_copied", "a|\nb\nc|", "a\nc\n"},
    CopyRow{"two_carets_on_one_line_copy_it_once", "a|b|\nc", "ab\n"},
    CopyRow{"empty_document_copies_a_line_break", "|", "\n"},
    CopyRow{"empty_last_line_copies_a_line_break", "a\n|", "\n"},
    CopyRow{"surrogate_pair_line", "\xF0\x9F\x98\x80|", "\xF0\x9F\x98\x80\n"},
    CopyRow{"any_selection_makes_it_an_ordinary_copy", "a|\n[b]", "(nothing)"}),
    RowName());

struct CutRow {
    const char* name;
    const char* before;
    const char* after;
};

class Cut : public testing::TestWithParam<CutRow> {};

TEST_P(Cut, RemovesLinesAndPlacesCaretOnLineBelow)
{
    const MarkedText input = parseMarked(QString::fromUtf8(GetParam().before));
    const auto plan = cut(input.carets, input.text);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(GetParam().after));
    // A cut that changes nothing has no plan, hence no action name to compare.
    if (plan) {
        EXPECT_EQ(plan->actionName, QStringLiteral("Cut"));
    }
}

// The caret keeps its column on the line below, limited to that line's length: column 2 above "c"
// lands at column 1. In the surrogate pair row the column is 2 because QString counts UTF-16
// units. A last line has no line below, so its caret ends up at the end of the line before.
INSTANTIATE_TEST_SUITE_P(Table, Cut, testing::Values(
    CutRow{"middle_line_caret_keeps_its_column_below", "a\nb|b\ncc", "a\nc|c"},
    CutRow{"shorter_line_below_takes_caret_to_its_end", "a\nbb|b\nc", "a\nc|"},
    CutRow{"last_line_without_break_also_takes_break_before", "a\nb|", "a|"},
    CutRow{"empty_last_line_takes_break_before", "a\n|", "a|"},
    CutRow{"first_line", "|a\nb", "|b"},
    CutRow{"only_line_empties_the_text", "ab|", "|"},
    CutRow{"empty_document_changes_nothing", "|", "(nothing)"},
    CutRow{"blocks_apart_each_leave_a_caret", "a|\nb\nc|\nd", "b|\nd|"},
    CutRow{"consecutive_lines_one_block_first_caret_counts", "a|\nb|\nc", "c|"},
    CutRow{"surrogate_pair_column_is_clamped_to_line_below", "\xF0\x9F\x98\x80|\nx", "x|"},
    CutRow{"selection_makes_it_an_ordinary_cut", "[a]\nb", "(nothing)"}),
    RowName());

TEST(CutHelpers, TargetsAndPlacementAgreeWithThePlan)
{
    // Offsets for the numbers below: "aa" starts at 0, "bbb" at 3, "cc" at 7 and "d" at 10; the
    // length is 11.
    const QString text = QStringLiteral("aa\nbbb\ncc\nd");
    const QList<Range> carets{Range(5, 0), Range(11, 0)};
    const auto found = blocks(carets, text);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (QList<Range>{Range(3, 4), Range(10, 1)}));
    const QList<Range> removed = deletions(*found, text);
    // "d" has no break after it, so its deletion grows backwards over the break at 9: (10, 1)
    // becomes (9, 2). The block itself stays unchanged for copying.
    EXPECT_EQ(removed, (QList<Range>{Range(3, 4), Range(9, 2)}));
    const QList<CaretTarget> targets = caretTargets(carets, *found, removed);
    // A target is an offset in the text after the cut, then a column. The second deletion starts
    // at 9, and 4 characters before it are gone, which gives 5; its column is 11 - 10 = 1.
    EXPECT_EQ(targets, (QList<CaretTarget>{{3, 2}, {5, 1}}));
    // Offset 3 plus column 2 is 5, the end of "cc". Offset 5 is already that end, so its column is
    // cut to 0. Equal results are both kept at this stage.
    EXPECT_EQ(place(targets, QStringLiteral("aa\ncc")), (QList<Range>{Range(5, 0), Range(5, 0)}));
    // Carets at 1 and 2 share the line starting at 0, which is listed once. Offset 2 is before the
    // break and so still on that line.
    EXPECT_EQ(lineStarts({Range(1, 0), Range(2, 0), Range(5, 0)}, text), (QList<int>{0, 3}));
}

struct PasteRow {
    const char* name;
    const char* before;
    const char* after;
};

class PasteLines : public testing::TestWithParam<PasteRow> {};

TEST_P(PasteLines, InsertsCopiedLinesAboveEachCaretLine)
{
    const MarkedText input = parseMarked(QString::fromUtf8(GetParam().before));
    const auto plan = pasteLines(input.carets, input.text, QStringLiteral("x\n"));
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(GetParam().after));
    if (plan) {
        EXPECT_EQ(plan->actionName, QStringLiteral("Paste"));
    }
}

// The copy goes in at the start of the caret's line, and carets at or after that point move along
// with their text. In "a\nb|b\nc" the insertion is at 2, so the caret goes from 3 to 5. A caret
// exactly at the line start is pushed too, which keeps it below the new line.
INSTANTIATE_TEST_SUITE_P(Table, PasteLines, testing::Values(
    PasteRow{"caret_mid_line_keeps_its_place", "a\nb|b\nc", "a\nx\nb|b\nc"},
    PasteRow{"carets_on_two_lines_get_a_copy_each", "a|\nb|", "x\na|\nx\nb|"},
    PasteRow{"two_carets_on_one_line_one_copy", "a|b|", "x\na|b|"},
    PasteRow{"caret_at_line_start_stays_at_its_line_start", "|ab", "x\n|ab"},
    PasteRow{"empty_document", "|", "x\n|"},
    PasteRow{"empty_last_line", "a\n|", "a\nx\n|"},
    PasteRow{"selection_makes_it_an_ordinary_paste", "[a]", "(nothing)"}),
    RowName());

TEST(LineClipboardData, MarksLineCopyWithPrivateType)
{
    std::unique_ptr<QMimeData> data(lineCopyData(QStringLiteral("b\n")));
    EXPECT_EQ(lineType(), QStringLiteral("com.morwick.macos.line-copy"));
    EXPECT_EQ(data->text(), QStringLiteral("b\n"));
    EXPECT_EQ(data->data(lineType()), QByteArrayLiteral("1"));
    EXPECT_EQ(lineCopy(data.get()), QStringLiteral("b\n"));

    QMimeData markerOnly;
    markerOnly.setData(lineType(), QByteArrayLiteral("1"));
    // The marker alone is not enough: without text there is nothing to paste, so the result is
    // empty.
    EXPECT_EQ(lineCopy(&markerOnly), std::nullopt);
}

TEST(LineClipboardData, RoundTripThroughTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    writeLineCopy(clipboard, QStringLiteral("b\n"));
    const auto copied = lineCopy(clipboard);
    ASSERT_TRUE(copied);
    // A whole-line copy pastes as a line above the caret.
    const MarkedText input = parseMarked(QStringLiteral("a\nc|"));
    EXPECT_EQ(printAfter(input.text, pasteLines(input.carets, input.text, *copied)), QStringLiteral("a\nb\nc|"));

    // Plain text copied elsewhere carries no marker and pastes as text.
    clipboard->setText(QStringLiteral("plain"));
    EXPECT_EQ(lineCopy(clipboard), std::nullopt);
    EXPECT_EQ(clipboard->text(), QStringLiteral("plain"));
}

} // namespace
