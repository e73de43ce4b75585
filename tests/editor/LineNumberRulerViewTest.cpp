/*
 * Checks the line number gutter of an open editor view: the numbers it lists, its width, its
 * response to clicks, hovering and its menu, and what it tells a screen reader. The Gutter tests
 * open marked text, where | stands for a caret, and take the points they hover or click from the
 * labels the gutter itself reports. Folding and bookmarks are addressed by the character offset of
 * a line's start, while labels and fold marks go by line number. Redraws are compared as
 * differences of a running count. The point-size rows need no editor, as they call a static
 * function.
 */
#include "EditorViewFixture.h"
#include "editor/BookmarksPart.h"
#include "editor/FoldingPart.h"

#include "core/Defaults.h"
#include "editor/LineNumberRulerView.h"
#include "platform/DefaultsStore.h"
#include "textview/LayoutManager.h"
#include "support/AccessibleEventLog.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>

#include <cmath>

using namespace morwick;
using namespace morwick::test;

namespace {

class Gutter : public EditorViewTest {
protected:
    LineNumberRulerView* gutter() const
    {
        // Gives null when the scroll view's vertical ruler is missing or of another class. The
        // first test asserts against that; the other helpers dereference the result unchecked.
        return qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
    }

    QList<int> numbers() const
    {
        QList<int> result;
        for (const auto& label : gutter()->visibleLineLabels())
            result.append(label.number);
        return result;
    }

    // A missing number records a failure but doesn't stop the test: the caller goes on with a
    // default label, so later expectations may fail as a consequence.
    LineNumberRulerView::LineLabel label(int number) const
    {
        for (const auto& l : gutter()->visibleLineLabels()) {
            if (l.number == number)
                return l;
        }
        ADD_FAILURE() << "no label " << number;
        return {};
    }

    // A point in the middle of a line's label, in the fold column.
    QPoint inFoldColumn(int number) const
    {
        const auto l = label(number);
        // Seven pixels in from the right edge and halfway down the label, cut to whole pixels for
        // the mouse functions.
        return QPoint(int(gutter()->width() - 7), int(l.top + l.height / 2));
    }

    // Builds the given number of one-character lines, so lines(3) is "x\nx\nx". The last break is
    // chopped off because the gutter would number the empty line after it, making the count one
    // too high.
    QString lines(int count) const
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("x\n");
        text.chop(1);
        return text;
    }

    qreal expectedThickness(int digits) const
    {
        // Measured with the gutter's own font, so the expectation holds on machines with different
        // fonts. The fixed 10 and 14 come on top of the digits, and the sum is rounded up to a
        // whole number.
        const QFontMetricsF metrics(gutter()->numberFont());
        return std::ceil(metrics.horizontalAdvance(QString(digits, u'0')) + 10 + 14);
    }
};

TEST_F(Gutter, IsTheScrollViewsVerticalRulerAndFollowsTheSetting)
{
    open(QStringLiteral("a|"));
    ASSERT_NE(gutter(), nullptr);
    EXPECT_EQ(gutter()->clientView(), view);
    EXPECT_TRUE(gutter()->isVisible());
    // Changing the setting shows or hides the open view's ruler at once, without reopening the
    // text. The test ends with the setting switched on again.
    AppSettings::setLineNumbers(false);
    EXPECT_FALSE(gutter()->isVisible());
    AppSettings::setLineNumbers(true);
    EXPECT_TRUE(gutter()->isVisible());
    EXPECT_EQ(gutter()->accessibleName(), QStringLiteral("Line numbers"));
}

struct ThicknessRow {
    std::string name;
    int lines;
    int digits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Failures then show the row's name instead of its bytes.
void PrintTo(const ThicknessRow& row, std::ostream* os)
{
    *os << row.name;
}

class GutterThickness : public Gutter, public testing::WithParamInterface<ThicknessRow> {};

TEST_P(GutterThickness, FitsTheDigitsOfTheLineCountAndTheFoldColumn)
{
    open(QStringLiteral("|"));
    document->textStorage()->setString(lines(GetParam().lines));
    // The text was replaced directly in the storage, so the ruler is refreshed explicitly before
    // it is measured.
    view->refreshLineNumberRuler();
    EXPECT_EQ(gutter()->ruleThickness(), expectedThickness(GetParam().digits));
    // The ruler's thickness is the viewport's left margin.
    EXPECT_EQ(view->geometry().left(), int(gutter()->ruleThickness()));
}

// The rows sit on both sides of each change of width: 99 lines still fit two digits and 100 need
// three, 999 fit three and 1000 need four. One line already gets room for two digits.
INSTANTIATE_TEST_SUITE_P(Gutter, GutterThickness,
                         testing::Values(ThicknessRow{"one_line_is_two_digits_wide", 1, 2},
                                         ThicknessRow{"ninety_nine_lines", 99, 2},
                                         ThicknessRow{"a_hundred_lines", 100, 3},
                                         ThicknessRow{"nine_hundred_ninety_nine_lines", 999, 3},
                                         ThicknessRow{"a_thousand_lines", 1000, 4},
                                         ThicknessRow{"twelve_thousand_lines", 12000, 5}),
                         RowName());

TEST_F(Gutter, TypingTheHundredthLineWidensTheGutter)
{
    open(QStringLiteral("|"));
    document->textStorage()->setString(lines(99));
    // With the caret at the end of 99 lines, Return makes the hundredth. The test doesn't refresh
    // the ruler after the key press, so the edit itself has to widen the gutter.
    view->setSelectedRange(Range(view->string().size(), 0));
    view->refreshLineNumberRuler();
    const qreal twoDigits = gutter()->ruleThickness();
    press(Qt::Key_Return);
    EXPECT_EQ(gutter()->ruleThickness(), expectedThickness(3));
    EXPECT_GT(gutter()->ruleThickness(), twoDigits);
}

struct PointSizeRow {
    std::string name;
    double stored;
    qreal points;
};

void PrintTo(const PointSizeRow& row, std::ostream* os)
{
    *os << row.name;
}

class NumberPointSize : public testing::TestWithParam<PointSizeRow> {};

TEST_P(NumberPointSize, FollowsTheStoredEditorFontSize)
{
    EXPECT_EQ(LineNumberRulerView::numberPointSize(GetParam().stored), GetParam().points);
}

// The rows fit a size two points below the stored one, kept between 9 and 70: 13 gives 11, 10
// gives 9 rather than 8, and 80 gives 70. A stored 0 doesn't fall to the lower bound but gives 11,
// the same as 13.
INSTANTIATE_TEST_SUITE_P(Gutter, NumberPointSize,
                         testing::Values(PointSizeRow{"unset", 0, 11}, PointSizeRow{"eight", 8, 9},
                                         PointSizeRow{"ten", 10, 9}, PointSizeRow{"thirteen", 13, 11},
                                         PointSizeRow{"seventy_two", 72, 70}, PointSizeRow{"above_limit", 80, 70}),
                         RowName());

TEST_F(Gutter, NumberFontFollowsTheStoredSizeAfterAStyleChange)
{
    open(QStringLiteral("a|"));
    AppSettings::setFontSize(20);
    // 20 less two points, read from the live gutter this time, so the new size must have reached a
    // view that was already open.
    EXPECT_EQ(gutter()->numberFont().pointSizeF(), 18);
}

TEST_F(Gutter, EmptyTextShowsOneNumber)
{
    open(QStringLiteral("|"));
    EXPECT_EQ(numbers(), QList<int>{1});
}

TEST_F(Gutter, TextEndingWithALineBreakShowsTheEmptyLastLine)
{
    open(QStringLiteral("a|\nb\n"));
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
    // The text without its caret mark is "a\nb\n", four characters long, so the empty third line
    // starts at offset 4, the very end of the text.
    EXPECT_EQ(label(3).charStart, 4);
    EXPECT_GT(label(3).top, label(2).top);
}

TEST_F(Gutter, WrappedLineHasOneNumber)
{
    open(QStringLiteral("|") + QString(400, u'w') + QStringLiteral(" end\nb"));
    ASSERT_TRUE(view->wrapsLines());
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    EXPECT_GT(label(2).top - label(1).top, label(1).height * 2);
}

TEST_F(Gutter, FoldedLinesHaveNoNumberAndTheNextLineKeepsItsOwn)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    ASSERT_TRUE(view->folding().applyFold(0));
    nextTurn();
    EXPECT_EQ(numbers(), (QList<int>{1, 4}));
}

TEST_F(Gutter, LinesWithACaretAreCurrent)
{
    open(QStringLiteral("a|\nb\nc|\nd"));
    // The carets sit at offsets 1 and 5, but the set holds the starts of their lines, 0 and 4.
    EXPECT_EQ(gutter()->currentLineStarts(), (QSet<int>{0, 4}));
}

TEST_F(Gutter, OnlyFoldedLinesShowAChevronUntilThePointerComesOver)
{
    open(QStringLiteral("a|\n  b\nc\n  d\ne"));
    // Offset 6 is the start of "c", the third line, whose indented line "d" gets folded.
    ASSERT_TRUE(view->folding().applyFold(6));
    nextTurn();
    // The pointer leaves the gutter.
    QEvent leave(QEvent::Leave);
    // Delivered directly rather than queued, so the hover point can be checked on the next line. A
    // hover left over from the real pointer would add a mark to the first expectation.
    QCoreApplication::sendEvent(gutter(), &leave);
    ASSERT_FALSE(gutter()->hoverPoint());
    const auto labels = gutter()->visibleLineLabels();
    using Mark = LineNumberRulerView::FoldMark;
    EXPECT_EQ(gutter()->foldMarks(labels), (QHash<int, Mark>{{3, Mark{true, false}}}));

    gutter()->hover(QPointF(5, label(1).top + 2));
    EXPECT_EQ(gutter()->foldMarks(labels), (QHash<int, Mark>{{1, Mark{false, true}}, {3, Mark{true, false}}}));
}

TEST_F(Gutter, HoverRedrawsOnlyWhenTheLineUnderThePointerChanges)
{
    open(QStringLiteral("a|\nb\nc"));
    gutter()->hover(QPointF(5, label(1).top + 1));
    const int after = gutter()->redrawCount();
    gutter()->hover(QPointF(6, label(1).top + 3));
    EXPECT_EQ(gutter()->redrawCount(), after);
    gutter()->hover(QPointF(6, label(2).top + 3));
    EXPECT_EQ(gutter()->redrawCount(), after + 1);
}

TEST_F(Gutter, ClickOnAFoldChevronFoldsAndClickingAgainUnfolds)
{
    open(QStringLiteral("a\n  b\n  c\nd|"));
    const Range selection = view->selectedRange();
    QTest::mouseMove(gutter(), inFoldColumn(1));
    QTest::mouseClick(gutter(), Qt::LeftButton, Qt::NoModifier, inFoldColumn(1));
    nextTurn();
    // The fold runs from the break after "a" at offset 1 up to offset 9, just past "c". The break
    // at 9 stays outside it, so "d" still begins a row of its own.
    ASSERT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(1, 8)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 4}));
    EXPECT_EQ(view->selectedRange(), selection);

    QTest::mouseClick(gutter(), Qt::LeftButton, Qt::NoModifier, inFoldColumn(1));
    nextTurn();
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(Gutter, ClickOnTheNumberOfAFoldableLineFoldsItToo)
{
    open(QStringLiteral("a\n  b\nc|"));
    const auto l = label(1);
    // Four pixels from the left edge is over the number, away from the fold column.
    QTest::mouseClick(gutter(), Qt::LeftButton, Qt::NoModifier, QPoint(4, int(l.top + l.height / 2)));
    nextTurn();
    EXPECT_EQ(view->folding().foldedRanges().size(), 1);
}

TEST_F(Gutter, ClickOnALineThatIsNeitherFoldedNorFoldableFoldsNothing)
{
    open(QStringLiteral("a\nb\nc|"));
    QTest::mouseClick(gutter(), Qt::LeftButton, Qt::NoModifier, inFoldColumn(2));
    nextTurn();
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    // The caret is still after "c", so a click in the gutter doesn't move it either.
    EXPECT_EQ(marked(), QStringLiteral("a\nb\nc|"));
}

TEST_F(Gutter, MenuTogglesTheBookmarkOfTheLineUnderThePointer)
{
    open(QStringLiteral("a|\nb\nc"));
    const auto l = label(2);
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(gutter()->menu(QPointF(5, l.top + 1)));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Toggle Bookmark"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Clear All Bookmarks"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[0]->shortcut().isEmpty());
    // This is the offset of "b", not its line number; toggling then stores the same offset as the
    // bookmark.
    EXPECT_EQ(gutter()->menuLineStart(), 2);

    items[0]->trigger();
    EXPECT_EQ(document->bookmarks(), std::vector<int>{2});
    // Built anew after the toggle, because whether "Clear All Bookmarks" is enabled is checked for
    // a menu made while a bookmark exists.
    menu.reset(gutter()->menu(QPointF(5, l.top + 1)));
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    EXPECT_TRUE(document->bookmarks().empty());
}

TEST_F(Gutter, NoMenuBetweenLinesOrWithoutADocument)
{
    open(QStringLiteral("a|\nb"));
    const auto last = label(2);
    EXPECT_EQ(gutter()->menu(QPointF(5, last.top + last.height + 40)), nullptr);
    view->setDocument(nullptr);
    EXPECT_EQ(gutter()->menu(QPointF(5, label(1).top + 1)), nullptr);
}

TEST_F(Gutter, BookmarkChangesRedrawAndVisibleBookmarksAreAccessible)
{
    open(QStringLiteral("a|\nb\nc"));
    const int before = gutter()->redrawCount();
    document->setBookmarks({2, 4});
    EXPECT_GT(gutter()->redrawCount(), before);
    const auto children = gutter()->accessibilityChildren();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].label, QStringLiteral("Bookmark, line 2"));
    EXPECT_EQ(children[1].label, QStringLiteral("Bookmark, line 3"));
    EXPECT_EQ(children[0].frame, QRectF(0, label(2).top, gutter()->width(), label(2).height));
}

// ---- Bookmarks as a screen reader hears of them

class GutterAccessibility : public Gutter {
protected:
    // Qt keeps the interface in its cache and owns it, so callers must not delete it.
    QAccessibleInterface* ruler() const { return QAccessible::queryAccessibleInterface(gutter()); }

    // The children of the ruler that came, went or were renamed, as "came
    // Bookmark, line 3 @0" (its index then).
    QStringList heard() const
    {
        QStringList result;
        for (const auto& e : log->of({QAccessible::ObjectCreated, QAccessible::ObjectDestroyed, QAccessible::NameChanged})) {
            // Drops events of other widgets and of the ruler itself, leaving those whose parent is
            // the ruler.
            if (e.parentId != QAccessible::uniqueId(ruler()))
                continue;
            // The log was asked for three event types, so whatever is neither created nor
            // destroyed is a name change.
            const QString what = e.type == QAccessible::ObjectCreated ? QStringLiteral("came")
                : e.type == QAccessible::ObjectDestroyed             ? QStringLiteral("went")
                                                                     : QStringLiteral("renamed");
            result.append(QStringLiteral("%1 %2 @%3").arg(what, e.name).arg(e.indexInParent));
        }
        return result;
    }

    // Created along with the fixture, before the test body opens its text. Tests clear it when
    // setup events would otherwise mix with the ones they check.
    std::unique_ptr<AccessibleEventLog> log = std::make_unique<AccessibleEventLog>();
};

TEST_F(GutterAccessibility, ABookmarkToggledFromTheMenuComesAndGoesAsAChildOfTheRuler)
{
    open(QStringLiteral("a|\nb\nc\nd"));
    ASSERT_EQ(ruler()->childCount(), 0);
    const auto l = label(3);
    std::unique_ptr<QMenu> menu(gutter()->menu(QPointF(5, l.top + 1)));
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    ASSERT_EQ(document->bookmarks(), std::vector<int>{4});
    nextTurn();
    EXPECT_EQ(heard(), QStringList{QStringLiteral("came Bookmark, line 3 @0")});
    ASSERT_EQ(ruler()->childCount(), 1);
    EXPECT_EQ(ruler()->child(0)->text(QAccessible::Name), QStringLiteral("Bookmark, line 3"));
    EXPECT_EQ(ruler()->child(0)->role(), QAccessible::StaticText);

    log->clear();
    menu.reset(gutter()->menu(QPointF(5, l.top + 1)));
    menu->actions()[0]->trigger();
    nextTurn();
    EXPECT_EQ(heard(), QStringList{QStringLiteral("went Bookmark, line 3 @0")});
    EXPECT_EQ(ruler()->childCount(), 0);
}

TEST_F(GutterAccessibility, LinesAddedAboveABookmarkRenameItsChildAndTypingBesideItSaysNothing)
{
    open(QStringLiteral("|a\nb\nc"));
    document->setBookmarks({4});
    ASSERT_EQ(ruler()->childCount(), 1);
    const QAccessible::Id mark = QAccessible::uniqueId(ruler()->child(0));
    log->clear();

    type(QStringLiteral("xy"));
    EXPECT_EQ(heard(), QStringList{});
    press(Qt::Key_Return);
    EXPECT_EQ(heard(), QStringList{QStringLiteral("renamed Bookmark, line 4 @0")});
    ASSERT_EQ(ruler()->childCount(), 1);
    EXPECT_EQ(QAccessible::uniqueId(ruler()->child(0)), mark); // the same bookmark, moved
    EXPECT_EQ(heard().size(), 1); // reading the list again tells nothing new
}

TEST_F(GutterAccessibility, ABookmarkScrolledOutOfViewLeavesTheRuler)
{
    open(QStringLiteral("|") + lines(400));
    document->setBookmarks({2}); // line 2
    ASSERT_EQ(ruler()->childCount(), 1);
    log->clear();
    scrollView->scrollToPoint(QPointF(0, 2000));
    nextTurn();
    EXPECT_EQ(heard(), QStringList{QStringLiteral("went Bookmark, line 2 @0")});
    EXPECT_EQ(ruler()->childCount(), 0);
}

TEST_F(Gutter, AnotherDocumentsBookmarksDoNotRedraw)
{
    open(QStringLiteral("a|\nb"));
    Document other;
    other.textStorage()->setString(QStringLiteral("x\ny"));
    const int before = gutter()->redrawCount();
    // Offset 2 is a line start in both texts, so a gutter that listened to any document's
    // bookmarks would redraw here.
    other.setBookmarks({2});
    EXPECT_EQ(gutter()->redrawCount(), before);
}

TEST_F(Gutter, ScrollingRedrawsOnlyWhenTheVisibleBoundsChange)
{
    open(QStringLiteral("|") + lines(400));
    const int before = gutter()->redrawCount();
    scrollView->scrollToPoint(QPointF(0, 200));
    EXPECT_EQ(gutter()->redrawCount(), before + 1);
    EXPECT_GT(gutter()->visibleLineLabels().first().number, 1);
    const int after = gutter()->redrawCount();
    // The same point again: the visible bounds don't change, so there must be no second redraw.
    scrollView->scrollToPoint(QPointF(0, 200));
    EXPECT_EQ(gutter()->redrawCount(), after);
}

TEST_F(Gutter, LabelTextsAreCachedUpToTheLimit)
{
    open(QStringLiteral("a|"));
    EXPECT_EQ(gutter()->labelText(42), QStringLiteral("42"));
    // Goes ten numbers past the limit, so the texts must stay right once the cache can take no
    // more.
    for (int i = 0; i < LineNumberRulerView::labelCacheLimit + 10; ++i)
        EXPECT_EQ(gutter()->labelText(i), QString::number(i));
}

} // namespace
