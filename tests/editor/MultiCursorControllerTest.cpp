/*
 * Checks multi-cursor behaviour in two layers. The MultiCursorHelpers tests call static functions
 * on plain strings and ranges, except that the one about stored blink periods also writes to the
 * shared defaults store. The MultiCursorView tests drive a real editor view: open() sets up text
 * with its carets marked, a call on the view changes them, and the result is read back as ranges,
 * marked text, blink state or painted pixels.
 */
#include "EditorViewFixture.h"

#include "editor/MultiCursorController.h"

#include "core/Defaults.h"

using namespace morwick;
using namespace morwick::test;

namespace {

TEST(MultiCursorHelpers, OccurrencesAreLiteralAndDisjoint)
{
    // The search goes on after the end of a match, so "aaaa" gives matches at 0 and 2; one at 1
    // would overlap both.
    EXPECT_EQ(MultiCursorController::occurrences(QStringLiteral("aa"), QStringLiteral("aaaa")),
              (QList<Range>{Range(0, 2), Range(2, 2)}));
    EXPECT_TRUE(MultiCursorController::occurrences(QStringLiteral("Foo"), QStringLiteral("foo")).isEmpty());
    // An empty needle gives no match at all, not one at each position.
    EXPECT_TRUE(MultiCursorController::occurrences(QString(), QStringLiteral("foo")).isEmpty());
}

TEST(MultiCursorHelpers, NextOccurrenceWrapsAndSkips)
{
    const QString text = QStringLiteral("ab ab ab");
    // "ab" stands at 0, 3 and 6. No match starts at or after 7, so the search wraps to 0. Below,
    // all three are already taken and nothing is returned.
    EXPECT_EQ(MultiCursorController::nextOccurrence(QStringLiteral("ab"), 7, text, {Range(6, 2)}), Range(0, 2));
    EXPECT_EQ(MultiCursorController::nextOccurrence(QStringLiteral("ab"), 0, text,
                                                    {Range(0, 2), Range(3, 2), Range(6, 2)}),
              std::nullopt);
}

TEST(MultiCursorHelpers, CarriesRangesThroughEditsAndDeletions)
{
    const QString text = QStringLiteral("    foo");
    const QList<IndentEdit> unindent{{0, 4, QString()}};
    // The edit removes the four leading spaces. A caret inside them lands on their start, one at 6
    // moves left by 4, and the selection of all 7 characters keeps the 3 of "foo".
    EXPECT_EQ(MultiCursorController::adjusted(Range(2, 0), unindent, text), Range(0, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(6, 0), unindent, text), Range(2, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 7), unindent, text), Range(0, 3));
    const QList<IndentEdit> indent{{0, 0, QStringLiteral("    ")}};
    // At the point of insertion a caret moves behind the new spaces, while a selection keeps its
    // start and grows from 3 to 7.
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 0), indent, QStringLiteral("foo")), Range(4, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(0, 3), indent, QStringLiteral("foo")), Range(0, 7));
    // This overload takes deleted ranges, here 3 to 5: a caret inside falls back to 3, one behind
    // moves left by 2, one in front stays.
    EXPECT_EQ(MultiCursorController::adjusted(Range(4, 0), QList<Range>{Range(3, 2)}), Range(3, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(9, 0), QList<Range>{Range(3, 2)}), Range(7, 0));
    EXPECT_EQ(MultiCursorController::adjusted(Range(2, 0), QList<Range>{Range(3, 2)}), Range(2, 0));
}

TEST(MultiCursorHelpers, BlinkIntervalIsHalfTheCycle)
{
    // Periods are in milliseconds, the result in seconds. A period of 0 counts as 530, so (0, 600)
    // gives (530 + 600) / 2 = 565 ms.
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(0, 0), 0.53);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(400, 600), 0.5);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(0, 600), 0.565);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(), 0.53);
}

// The periods a user stored under the keys an earlier version read still
// count; the keys of this version win.
TEST(MultiCursorHelpers, BlinkPeriodsStoredUnderTheEarlierKeysStillCount)
{
    DefaultsStore& store = Defaults::store();
    store.setDouble(QStringLiteral("NSTextInsertionPointBlinkPeriodOn"), 400);
    store.setDouble(QStringLiteral("NSTextInsertionPointBlinkPeriodOff"), 600);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(store), 0.5);
    store.setDouble(QStringLiteral("MorwickCaretBlinkPeriodOn"), 200);
    // Each key is looked up by itself: the new on period joins the earlier off period, (200 + 600)
    // / 2 = 400 ms.
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(store), 0.4);
    store.setDouble(QStringLiteral("MorwickCaretBlinkPeriodOff"), 200);
    EXPECT_DOUBLE_EQ(MultiCursorController::blinkInterval(store), 0.2);
}

class MultiCursorView : public EditorViewTest {};

TEST_F(MultiCursorView, EmptyListChangesNothing)
{
    open(QStringLiteral("|a|b"));
    view->setCaretRanges({});
    EXPECT_EQ(marked(), QStringLiteral("|a|b"));
}

TEST_F(MultiCursorView, SeveralCaretsBlinkTogetherOnTheViewsClock)
{
    open(QStringLiteral("|a|b"));
    view->useTimers(clock.timers());
    const int half = int(MultiCursorController::blinkInterval() * 1000);
    ASSERT_TRUE(view->cursors().isBlinking());
    ASSERT_TRUE(view->cursors().caretsAreLit());
    // One millisecond short of the half cycle the carets must still be lit; the next one turns
    // them off.
    clock.advance(half - 1);
    EXPECT_TRUE(view->cursors().caretsAreLit());
    clock.advance(1);
    EXPECT_FALSE(view->cursors().caretsAreLit());
    clock.advance(half);
    EXPECT_TRUE(view->cursors().caretsAreLit());

    // One caret left: the heads stay lit, whatever the clock does.
    view->setCaretRanges({Range(1, 0)});
    // An odd number of half cycles would leave blinking carets dark, so lit ones show that the
    // blinking has stopped.
    clock.advance(3 * half);
    EXPECT_TRUE(view->cursors().caretsAreLit());
}

TEST_F(MultiCursorView, CaretsThatMergeLeaveOneSelectionAndStopBlinking)
{
    open(QStringLiteral("|a|b"));
    EXPECT_TRUE(view->cursors().isBlinking());
    // The first range runs one past the end of "ab" and is cut to (1, 1); the caret at 2 touches
    // its end and merges into it.
    view->setCaretRanges({Range(1, 2), Range(2, 0)});
    EXPECT_EQ(view->carets().size(), 1);
    EXPECT_FALSE(view->cursors().isBlinking());
    EXPECT_EQ(view->selectedRange(), Range(1, 1));
}

TEST_F(MultiCursorView, ViewShowsOnlyTheSelectionsOrTheFirstCaret)
{
    open(QStringLiteral("a[b]c|d[e]"));
    EXPECT_EQ(view->selectedRanges(), (QList<Range>{Range(1, 1), Range(4, 1)}));
    // The carets are given out of order: caretRanges sorts them, and the view's own selection is
    // the first.
    view->setCaretRanges({Range(3, 0), Range(1, 0)});
    EXPECT_EQ(view->selectedRanges(), QList<Range>{Range(1, 0)});
    EXPECT_EQ(view->caretRanges(), (QList<Range>{Range(1, 0), Range(3, 0)}));
}

TEST_F(MultiCursorView, CollapseKeepsTheCaretNearestTheStart)
{
    open(QStringLiteral("ab|c[de]"));
    view->setCarets(view->carets().collapsed());
    EXPECT_EQ(marked(), QStringLiteral("ab|cde"));
    // With one caret, allRanges is the view's selection, even a selection.
    view->setSelectedRange(Range(1, 2));
    EXPECT_EQ(view->caretRanges(), QList<Range>{Range(1, 2)});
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
    // Reads the pixel at the centre of the caret, scaled because the grabbed image is in device
    // pixels. Offset 5 has spaces on both sides, so a dark pixel there is no part of a letter.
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
    EXPECT_EQ(view->carets().size(), 2);
    EXPECT_FALSE(darkAt(5));
}

} // namespace
