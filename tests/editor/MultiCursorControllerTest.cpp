#include "EditorViewFixture.h"

#include "editor/MultiCursorController.h"


using namespace morwick;
using namespace morwick::test;

namespace {

using Cursor = MultiCursorController::Cursor;

QString printCursors(const QList<Cursor>& cursors)
{
    QStringList parts;
    for (const Cursor& c : cursors)
        parts.append(QStringLiteral("%1>%2").arg(c.anchor).arg(c.head));
    return parts.join(u' ');
}

struct NormalRow {
    const char* name;
    QList<Cursor> input;
    int length;
    const char* expected; // "anchor>head" per caret
};

class Normalizing : public testing::TestWithParam<NormalRow> {};

TEST_P(Normalizing, SortsClampsAndMerges)
{
    const NormalRow& row = GetParam();
    EXPECT_EQ(printCursors(MultiCursorController::normalized(row.input, row.length)), QString::fromUtf8(row.expected));
}

constexpr int NotFound = Range::NotFound;

INSTANTIATE_TEST_SUITE_P(Table, Normalizing, testing::Values(
    NormalRow{"empty_list_stays_empty", {}, 10, ""},
    NormalRow{"sorted_by_start", {{5, 5}, {1, 1}}, 10, "1>1 5>5"},
    NormalRow{"equal_starts_shorter_first", {{2, 6}, {2, 2}}, 10, "2>6"},
    NormalRow{"two_empty_carets_at_one_offset_merge", {{3, 3}, {3, 3}}, 10, "3>3"},
    NormalRow{"caret_at_selection_start_merges", {{2, 2}, {2, 5}}, 10, "2>5"},
    NormalRow{"caret_at_selection_end_merges", {{2, 5}, {5, 5}}, 10, "2>5"},
    NormalRow{"touching_selections_stay_apart", {{2, 5}, {5, 7}}, 10, "2>5 5>7"},
    NormalRow{"overlapping_selections_merge", {{2, 5}, {4, 7}}, 10, "2>7"},
    NormalRow{"backward_first_makes_merge_backward", {{5, 2}, {4, 7}}, 10, "7>2"},
    NormalRow{"empty_then_backward_merges_backward", {{2, 2}, {4, 2}}, 10, "4>2"},
    NormalRow{"not_found_is_dropped", {{NotFound, 1}, {3, NotFound}, {4, 4}}, 10, "4>4"},
    NormalRow{"out_of_range_is_clamped", {{-5, -5}, {20, 20}}, 10, "0>0 10>10"}
), RowName());

TEST(MultiCursorHelpers, OccurrencesAreLiteralAndDisjoint)
{
    EXPECT_EQ(MultiCursorController::occurrences(QStringLiteral("aa"), QStringLiteral("aaaa")),
              (QList<Range>{Range(0, 2), Range(2, 2)}));
    EXPECT_TRUE(MultiCursorController::occurrences(QStringLiteral("Foo"), QStringLiteral("foo")).isEmpty());
    EXPECT_TRUE(MultiCursorController::occurrences(QString(), QStringLiteral("foo")).isEmpty());
}

TEST(MultiCursorHelpers, NextOccurrenceWrapsAndSkips)
{
    const QString text = QStringLiteral("ab ab ab");
    EXPECT_EQ(MultiCursorController::nextOccurrence(QStringLiteral("ab"), 7, text, {Range(6, 2)}), Range(0, 2));
    EXPECT_EQ(MultiCursorController::nextOccurrence(QStringLiteral("ab"), 0, text,
                                                    {Range(0, 2), Range(3, 2), Range(6, 2)}),
              std::nullopt);
}

TEST(MultiCursorHelpers, CarriesRangesThroughEditsAndDeletions)
{
    const QString text = QStringLiteral("    foo");
    const QList<IndentEdit> unindent{{0, 4, QString()}};
    EXPECT_EQ(MultiCursorController::adjusted(Range(2, 0), unindent, text), Range(0, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(6, 0), unindent, text), Range(2, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 7), unindent, text), Range(0, 3));
    const QList<IndentEdit> indent{{0, 0, QStringLiteral("    ")}};
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 0), indent, QStringLiteral("foo")), Range(4, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 3), indent, QStringLiteral("foo")), Range(0, 7));
    EXPECT_EQ(MultiCursorController::adjusted(Range(4, 0), QList<Range>{Range(3, 2)}), Range(3, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(9, 0), QList<Range>{Range(3, 2)}), Range(7, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(2, 0), QList<Range>{Range(3, 2)}), Range(2, 0));
}

TEST(MultiCursorHelpers, BlinkIntervalIsHalfTheCycle)
{
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(0, 0), 0.53);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(400, 600), 0.5);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(0, 600), 0.565);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(), 0.53);
}

class MultiCursorView : public EditorViewTest {};

TEST_F(MultiCursorView, EmptyListChangesNothing)
{
    open(QStringLiteral("|a|b"));
    view->cursors().setCursors({});
    EXPECT_EQ(marked(), QStringLiteral("|a|b"));
}

TEST_F(MultiCursorView, CaretsThatMergeLeaveOneSelectionAndStopBlinking)
{
    open(QStringLiteral("|a|b"));
    EXPECT_TRUE(view->cursors().isBlinking());
    view->cursors().setRanges({Range(1, 2), Range(2, 0)});
    EXPECT_EQ(view->cursors().count(), 1);
    EXPECT_FALSE(view->cursors().isBlinking());
    EXPECT_EQ(view->selectedRange(), Range(1, 1));
}

TEST_F(MultiCursorView, ViewShowsOnlyTheSelectionsOrTheFirstCaret)
{
    open(QStringLiteral("a[b]c|d[e]"));
    EXPECT_EQ(view->selectedRanges(), (QList<Range>{Range(1, 1), Range(4, 1)}));
    view->cursors().setRanges({Range(3, 0), Range(1, 0)});
    EXPECT_EQ(view->selectedRanges(), QList<Range>{Range(1, 0)});
    EXPECT_EQ(view->cursors().allRanges(), (QList<Range>{Range(1, 0), Range(3, 0)}));
}

TEST_F(MultiCursorView, CollapseKeepsTheCaretNearestTheStart)
{
    open(QStringLiteral("ab|c[de]"));
    view->cursors().collapse();
    EXPECT_EQ(marked(), QStringLiteral("ab|cde"));
    // With one caret, allRanges is the view's selection, even a selection.
    view->setSelectedRange(Range(1, 2));
    EXPECT_EQ(view->cursors().allRanges(), QList<Range>{Range(1, 2)});
}

TEST_F(MultiCursorView, CaretRectAtTheEndOfATextEndingWithABreakIsOnTheEmptyLastLine)
{
    open(QStringLiteral("ab\n|"));
    const auto lastLine = view->cursors().caretRect(3);
    const auto firstLine = view->cursors().caretRect(0);
    ASSERT_TRUE(lastLine && firstLine);
    EXPECT_GT(lastLine->top(), firstLine->top());
    EXPECT_EQ(lastLine->left(), firstLine->left());
    EXPECT_EQ(lastLine->width(), view->insertionPointWidth());
}

TEST_F(MultiCursorView, ExtraCaretsAreDrawnOnlyWhileFocusedInTheActiveWindow)
{
    open(QStringLiteral("|ab\n  |  cd"));
    const auto darkAt = [&](int offset) {
        const QImage image = view->grab().toImage();
        const QPointF p = view->widgetPoint(view->cursors().caretRect(offset)->center());
        return image.pixelColor((p * view->devicePixelRatioF()).toPoint()).lightnessF() < 0.5;
    };
    // The second caret is only ever drawn by the controller.
    EXPECT_TRUE(darkAt(5));

    // Another window becomes active: the view keeps its focus and its
    // carets, but draws no extra caret.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_EVENTUALLY_WITHIN(!window->isActiveWindow(), 5000);
    EXPECT_EQ(view->cursors().count(), 2);
    EXPECT_FALSE(darkAt(5));
}

} // namespace
