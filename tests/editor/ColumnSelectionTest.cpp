/*
 * Checks column selection first as arithmetic on plain strings, then through mouse events on an
 * editor view. The arithmetic turns an offset into a line start and a column, and two such points
 * into one range for each visible line between them. The mouse tests open marked text, send events
 * at points computed from caret rectangles, wait a turn and compare the marked result. They run
 * with word wrap off unless a test turns it on, and also cover carets added by Ctrl and centring a
 * range.
 */
#include "EditorViewFixture.h"

#include "editor/ColumnSelection.h"
#include "textview/LayoutManager.h"
#include "textview/TextScrollView.h"

using namespace morwick;
using namespace morwick::test;

namespace {

using Point = ColumnSelection::Point;

struct PointRow {
    std::string name;
    QString text;
    int offset;
    Point expected;
};

class ColumnPoint : public testing::TestWithParam<PointRow> {};

TEST_P(ColumnPoint, OfAnOffset)
{
    const Point p = ColumnSelection::point(GetParam().offset, GetParam().text, 4);
    EXPECT_EQ(p.lineStart, GetParam().expected.lineStart);
    EXPECT_EQ(p.column, GetParam().expected.column);
}

// Columns count from zero, and a tab runs to the next multiple of 4: in "a\tb" the tab starts at
// column 1, so offset 2 is column 4. A letter with its combining mark, or a surrogate pair, takes
// two code units but one column, so offset 3 is column 2 in both rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnPoint,
    testing::Values(PointRow{"plain", "ab\ncdef", 5, {3, 2}}, PointRow{"tab_to_the_next_stop", "a\tb", 2, {0, 4}},
                    PointRow{"tab_after_two_spaces", "  \tb", 3, {0, 4}},
                    PointRow{"combining_mark_counts_once", QStringLiteral("e\u0301x"), 3, {0, 2}},
                    PointRow{"surrogate_pair_counts_once", QStringLiteral("\U0001F600x"), 3, {0, 2}},
                    PointRow{"clamped_past_the_end", "ab", 9, {0, 2}},
                    PointRow{"empty_last_line", "ab\n", 3, {3, 0}}),
    RowName());

struct RangesRow {
    std::string name;
    QString text;
    // A point's column may lie beyond its line's text, and from may be below to.
    Point from;
    Point to;
    QList<Range> hidden;
    QString expected; // the text with the resulting ranges marked
};

class ColumnRanges : public testing::TestWithParam<RangesRow> {};

TEST_P(ColumnRanges, BetweenTwoPoints)
{
    const RangesRow& row = GetParam();
    EXPECT_EQ(printMarked(row.text, ColumnSelection::ranges(row.from, row.to, row.text, 4, row.hidden)),
              row.expected);
}

// A tab is taken when the high column falls inside it, but not when only the low one does. In
// "\tabcdef" the tab fills columns 0 to 3, so columns 2 to 5 select just the a; in "ab\tcd" it
// fills 2 and 3, so columns 0 to 3 take it whole. In the fold row, offsets 2 to 4 are hidden and
// the second line starts at 3, so it is skipped.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnRanges,
    testing::Values(
        RangesRow{"short_line_gets_a_caret_at_its_end", "abcdefghijkl\nabc\nabcdefghijkl", {0, 5}, {17, 8}, {},
                  "abcde[fgh]ijkl\nabc|\nabcde[fgh]ijkl"},
        RangesRow{"upward_drag_gives_the_same_lines", "abcdef\nabcdef", {7, 1}, {0, 3}, {}, "a[bc]def\na[bc]def"},
        RangesRow{"tab_spanning_low_is_left_out_spanning_high_included", "\tabcdef\nab\tcd", {0, 2}, {8, 5}, {},
                  "\t[a]bcdef\nab[\tc]d"},
        RangesRow{"tab_spanning_high_is_included", "ab\tcd", {0, 0}, {0, 3}, {}, "[ab\t]cd"},
        RangesRow{"lines_starting_in_a_fold_get_nothing", "ab\ncd\nef", {0, 1}, {6, 1}, {Range(2, 3)}, "a|b\ncd\ne|f"},
        RangesRow{"reaches_the_empty_last_line", "abc\n", {0, 1}, {4, 2}, {}, "a[b]c\n|"}),
    RowName());

class EditorColumnMouse : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // Column dragging needs unwrapped lines: with wrapping on, an Alt-click is an ordinary
        // click.
        AppSettings::setWordWrap(false);
    }

    // The widget point over the caret position `offset`, a little to its right.
    QPoint at(int offset)
    {
        const QRectF caret = view->insertionPointRect(offset);
        return view->widgetPoint(QPointF(caret.left() + 1, caret.center().y())).toPoint();
    }
};

TEST_F(EditorColumnMouse, AltDragOverLongShortLongLinesSelectsColumnsFiveToEight)
{
    open(QStringLiteral("|abcdefghijkl\nabc\nabcdefghijkl"));
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, at(5));
    // The third line starts at 17, so this is its column 8.
    QTest::mouseMove(view, at(17 + 8));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier, at(17 + 8));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("abcde[fgh]ijkl\nabc|\nabcde[fgh]ijkl"));
}

TEST_F(EditorColumnMouse, CtrlAltDragIsAColumnSelectionToo)
{
    open(QStringLiteral("|abcdefghijkl\nabcdefghijkl"));
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, at(2));
    QTest::mouseMove(view, at(13 + 4));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, at(13 + 4));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("ab[cd]efghijkl\nab[cd]efghijkl"));
}

TEST_F(EditorColumnMouse, DragPastTheEndOfAShortLineReachesColumnsBeyondIt)
{
    open(QStringLiteral("|ab\nabcdefgh"));
    const QRectF end = view->insertionPointRect(2);
    const qreal space = QFontMetricsF(view->textStorage()->textAttributes().font).horizontalAdvance(u' ');
    // Offset 4 is column 1 of the second line, so the drag runs upwards.
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, at(4));
    // Three space widths past the end of "ab": column 5.
    QTest::mouseMove(view, view->widgetPoint(QPointF(end.left() + 3 * space, end.center().y())).toPoint());
    nextTurn();
    // Checked before the release, since the selection follows the drag. The short line gives only
    // the text it has, while the long one is selected up to column 5.
    EXPECT_EQ(marked(), QStringLiteral("a[b]\na[bcde]fgh"));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier);
}

TEST_F(EditorColumnMouse, AltClickWithWordWrapOnIsAnOrdinaryClick)
{
    AppSettings::setWordWrap(true);
    open(QStringLiteral("|abcdef\nabcdef"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, at(3));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("abc|def\nabcdef"));
}

TEST_F(EditorColumnMouse, CtrlClickAddsACaretAndCtrlClickOnOneRemovesIt)
{
    open(QStringLiteral("|abcdef\nabcdef\nabcdef"));
    // The lines start at 0, 7 and 14, so 9 and 16 are both column 2.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(9));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(16));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|abcdef\nab|cdef\nab|cdef"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(9));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|abcdef\nabcdef\nab|cdef"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(0));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(16));
    nextTurn();
    // A single caret is never removed.
    EXPECT_EQ(marked(), QStringLiteral("abcdef\nabcdef\nab|cdef"));
}

TEST_F(EditorColumnMouse, CtrlDragBackwardsSelectsFromTheNewCaretWhileOthersStay)
{
    open(QStringLiteral("|abcdefghijkl\nabcdefghijkl"));
    // The second line starts at 13: the press is at its column 10, the drag ends at column 4.
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, at(23));
    QTest::mouseMove(view, at(17));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, at(17));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|abcdefghijkl\nabcd[efghij]kl"));
}

TEST_F(EditorColumnMouse, CentringPutsTheRangeInTheMiddleAndStopsAtTheEnds)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    open(QStringLiteral("|") + text);
    const int line1000 = int(text.indexOf(QStringLiteral("line 1000\n")));
    view->centerRangeInViewport(Range(line1000, 9));
    // The layout's rectangle is shifted by the container origin to be comparable with visibleRect.
    const QRectF target = view->layoutManager()->boundingRect(Range(line1000, 9)).translated(view->textContainerOrigin());
    EXPECT_NEAR(view->visibleRect().center().y(), target.center().y(), view->layoutManager()->rowHeight());
    view->centerRangeInViewport(Range(0, 1));
    EXPECT_EQ(view->visibleRect().top(), 0);
    // Nothing follows the final newline, so it can't be centred and scrolling stops at the
    // document's bottom.
    view->centerRangeInViewport(Range(int(text.size()) - 1, 1));
    EXPECT_NEAR(view->visibleRect().bottom(), view->documentSize().height(), 1.0);
}

TEST_F(EditorColumnMouse, CtrlClickOnEmptyTextAddsNothingAndInsideASelectionRemovesIt)
{
    open(QStringLiteral("|"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(0));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("|"));
    view->setSelectedRange(Range(0, 0));
    view->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("abcdef\nabcdef"));
    // The selection covers offsets 1 to 3, so a click at 2 removes it whole and leaves the caret
    // at 9.
    view->setCaretRanges({Range(1, 3), Range(9, 0)});
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at(2));
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("abcdef\nab|cdef"));
}

} // namespace
