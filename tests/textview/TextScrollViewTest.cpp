/*
 * Drives a scroll view holding a text view and a vertical ruler, and checks where it places them,
 * how far it scrolls and which pixels it paints. The fixture shows a text of 200 short rows in a
 * 400 by 200 scroll view; the layout test builds its own window instead. Tests that measure
 * painting first let waiting events run, then start a recorder, make one change, let events run
 * again and look at the region painted. They also compare the screen with a whole paint, so
 * painting too little fails as well as painting too much.
 */
#include "TextViewFixture.h"

#include "textview/LayoutManager.h"
#include "textview/RulerView.h"
#include "textview/TextScrollView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include "support/PaintedRegion.h"
#include "support/Wait.h"

#include <functional>
#include <vector>

using namespace morwick;
using namespace morwick::test;

namespace {

// Draws nothing; it keeps the number of paint calls and the last rectangle, so a test can tell
// that painting happened and in which coordinates.
struct Gutter : RulerView {
    using RulerView::RulerView;
    int paints = 0;
    QRectF lastRect;
    void drawHashMarksAndLabels(QPainter*, const QRectF& rect) override
    {
        ++paints;
        lastRect = rect;
    }
};

class TextScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // release() gives up the owning pointer before the scroll view receives the view, and the
        // fixture never deletes it.
        view = doc.makeView().release();
        scroll.setDocumentView(view);
        scroll.resize(400, 200);
        QString text;
        // Row numbers start at 0, so "row 3" is three row heights below the top, which the
        // painting tests rely on.
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("row %1\n").arg(i);
        doc.storage.setString(text);
        scroll.show();
        // A fatal failure here keeps the test body from running against a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
        scroll.updateScrollBars();
    }
    // Members are destroyed in reverse order, so the scroll view goes before the text its document
    // view was made from.
    SharedText doc;
    TextScrollView scroll;
    TextView* view = nullptr;
};

} // namespace

TEST_F(TextScrollViewTest, RulerSitsInTheLeftMarginAndRetilesWithItsThickness)
{
    auto* gutter = new Gutter(view, &scroll);
    scroll.setVerticalRuler(gutter);
    scroll.setRulersVisible(true);
    gutter->setRuleThickness(36);
    EXPECT_EQ(view->geometry().left(), 36);
    EXPECT_EQ(gutter->geometry(), QRect(0, 0, 36, view->height()));
    // The ruler is already showing, so the text's left edge must follow from 36 to 50 with no
    // other call.
    gutter->setRuleThickness(50);
    EXPECT_EQ(view->geometry().left(), 50);
    scroll.setRulersVisible(false);
    EXPECT_EQ(view->geometry().left(), 0);
    EXPECT_FALSE(gutter->isVisible());
    // repaint() does nothing on a hidden widget, so the ruler is shown again first. It paints
    // before returning, so the count can be read at once.
    scroll.setRulersVisible(true);
    gutter->repaint();
    EXPECT_GT(gutter->paints, 0);
    EXPECT_EQ(gutter->lastRect.top(), 0); // y runs from the top of the visible area
}

TEST_F(TextScrollViewTest, OffsetsStayInRange)
{
    scroll.scrollToPoint(QPointF(-30, -10));
    EXPECT_EQ(scroll.visibleOrigin(), QPointF(0, 0));
    scroll.scrollToPoint(QPointF(0, 1e9));
    EXPECT_EQ(scroll.visibleOrigin().y(), scroll.verticalScrollBar()->maximum());
    // At the largest offset the end of the text meets the bottom of the visible area; one pixel is
    // allowed because the scroll bar counts whole pixels.
    EXPECT_NEAR(scroll.visibleOrigin().y() + scroll.visibleSize().height(), view->documentSize().height(), 1);

    doc.storage.setString(QStringLiteral("short"));
    scroll.updateScrollBars();
    scroll.scrollToPoint(QPointF(0, 50));
    EXPECT_EQ(scroll.visibleOrigin().y(), 0); // the text fits: no vertical offset
}

TEST_F(TextScrollViewTest, DraggingPastTheBottomScrollsAndKeepsSelecting)
{
    // Pressing at the caret position of offset 0 anchors the selection there, which is why its
    // start must still be 0 after the drag.
    const QPoint start = view->widgetPoint(view->insertionPointRect(0).center()).toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    const QPoint below(20, view->height() + 30);
    // A move event names no button as its cause and carries the left one as held down, which makes
    // it a drag.
    QMouseEvent move(QEvent::MouseMove, below, view->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    ASSERT_EVENTUALLY(scroll.visibleOrigin().y() > 100);
    QTest::mouseRelease(view, Qt::LeftButton, {}, below);
    EXPECT_EQ(view->selectedRange().loc, 0);
    // The first rows take 6 characters each, line break included, so more than 40 means the
    // selection reaches at least into row 6.
    EXPECT_GT(view->selectedRange().len, 40);
}

TEST_F(TextScrollViewTest, RulerOffersItsElementsToAccessibility)
{
    struct Marks : RulerView {
        using RulerView::RulerView;
        QList<AccessibleElement> accessibilityChildren() const override
        {
            return {{QStringLiteral("Bookmark, line 3"), QRectF(0, 40, 36, 20)}};
        }
    };
    auto* marks = new Marks(view, &scroll);
    marks->setAccessibleName(QStringLiteral("Line numbers"));
    scroll.setVerticalRuler(marks);
    scroll.setRulersVisible(true);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(marks);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Line numbers"));
    ASSERT_EQ(group->childCount(), 1);
    QAccessibleInterface* element = group->child(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Bookmark, line 3"));
    // Only the size is compared, because an accessible rectangle is in screen coordinates and its
    // position depends on the window.
    EXPECT_EQ(element->rect().size(), QSize(36, 20));
    EXPECT_EQ(group->indexOfChild(element), 0);
}

TEST(TextScrollViewLayout, RulerStaysAsTallAsTheViewportWhenALayoutSettlesItsSize)
{
    SharedText doc;
    // Made at the default size and only then laid out in a larger window,
    // as a pane's scroll view is.
    auto* scroll = new TextScrollView;
    TextView* view = doc.makeView().release();
    scroll->setDocumentView(view);
    auto* gutter = new Gutter(view, scroll);
    gutter->setRuleThickness(30);
    scroll->setVerticalRuler(gutter);
    scroll->setRulersVisible(true);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the scroll view's parent, so the window deletes it, and does so
    // before doc, which was declared earlier.
    layout->addWidget(scroll);
    window.resize(500, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EVENTUALLY(gutter->height() == scroll->viewport()->height());
    EXPECT_EQ(scroll->viewport()->height(), 900);

    window.resize(500, 300);
    // Just after the resize both heights may still be an equal 900, so the wait also asks for 300.
    EXPECT_EVENTUALLY(gutter->height() == scroll->viewport()->height() && gutter->height() == 300);
}

namespace {

// What the window shows of the view now, against what a paint of the whole
// view would show.
void expectScreenShowsAFullPaint(TextView* view)
{
    EXPECT_TRUE(showsAWholePaint(view)) << "stale pixels after a scroll";
}

} // namespace

TEST_F(TextScrollViewTest, AScrollMovesThePixelsAndPaintsOnlyWhatComesIntoView)
{
    QCoreApplication::processEvents();
    PaintedRegion log(view);
    scroll.scrollToPoint(QPointF(0, 30));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(log.region().isEmpty());
    // Scrolling down by 30 brings in only the bottom 30 pixels: in a view 200 high, those from y
    // 170 to 199.
    EXPECT_EQ(log.region().boundingRect(), QRect(0, view->height() - 30, view->width(), 30));
    expectScreenShowsAFullPaint(view);

    // Back up, and sideways on a long line.
    view->setWrapsLines(false);
    // Without a line break the letters join row 0, making it wide enough to scroll sideways while
    // the rows below keep their places.
    doc.storage.replaceCharacters(Range(0, 0), QString(300, u'w'));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    scroll.scrollToPoint(QPointF(40, 0));
    expectScreenShowsAFullPaint(view);
}

// An edit and a scroll in one turn: the edit's repaint waits while the
// pixels move, and is made where the edited text now is.
TEST_F(TextScrollViewTest, AnEditAndAScrollInOneTurnShowWhatAFullPaintShows)
{
    view->setWrapsLines(false);
    doc.storage.replaceCharacters(Range(0, 0), QString(300, u'w') + u'\n');
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Row 5 ("row 4") stays in view; each scroll moves it by more than a row.
    const int row5 = int(doc.storage.string().indexOf(QStringLiteral("row 4")));
    for (const QPointF to : {QPointF(0, 40), QPointF(0, 0), QPointF(60, 40), QPointF(0, 0)}) {
        // A line in view is edited, then the view scrolls before painting.
        view->setSelectedRanges({Range(row5 + 4, 0)});
        view->insertText(QStringLiteral("xyz"));
        scroll.scrollToPoint(to);
        expectScreenShowsAFullPaint(view);
    }
}

// Colours move nothing: a change of them paints the rows that hold them
// again, and the screen then shows what a full paint shows.
TEST_F(TextScrollViewTest, ColoursPaintOnlyTheRowsThatHoldThem)
{
    using Attribute = LayoutManager::TemporaryAttribute;
    LayoutManager* layout = view->layoutManager();
    const QString text = doc.storage.string();
    const int row3 = int(text.indexOf(QStringLiteral("row 3\n")));
    const int row5 = int(text.indexOf(QStringLiteral("row 5\n")));
    const qreal rowHeight = layout->rowHeight();
    struct Change {
        const char* name;
        std::function<void()> apply;
        int firstRow;
        int rows;
    };
    // The order matters: each change starts from the colours the one before it left. The removal
    // covers the whole text, yet only rows 3 to 5 hold a colour by then.
    const std::vector<Change> changes = {
        {"added", [&] { layout->addTemporaryAttributes({{Attribute::Foreground, QColor(Qt::red)}}, Range(row3, 3)); }, 3, 1},
        {"replaced across rows",
         [&] {
             layout->replaceTemporaryAttribute(Attribute::Foreground, Range(row3, row5 + 3 - row3),
                                               {RunList::Run{row3 + 1, row5 + 2, QColor(Qt::blue).rgba()}});
         },
         3, 3},
        {"removed", [&] { layout->removeTemporaryAttribute(Attribute::Foreground, Range(0, int(text.size()))); }, 3, 3},
        {"background", [&] { layout->addTemporaryAttributes({{Attribute::Background, QColor(Qt::yellow)}}, Range(row5, 2)); }, 5, 1},
    };
    for (const Change& change : changes) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintedRegion log(view);
        change.apply();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
            // The bounding rectangle stretches to take in a stray row painted elsewhere, so the
            // two limits below catch it.
            const QRect painted = log.region().boundingRect();
        ASSERT_FALSE(painted.isEmpty()) << change.name;
        // For first row 3 and 3 rows, painting must stay between 3 and 6 row heights below the
        // text's origin, give or take 2 pixels.
        const qreal top = view->textContainerOrigin().y() + change.firstRow * rowHeight;
        EXPECT_GE(painted.top(), top - 2) << change.name;
        EXPECT_LE(painted.bottom(), top + change.rows * rowHeight + 2) << change.name;
        expectScreenShowsAFullPaint(view);
    }
}

// A change of the text's attributes draws the view again whole at once, and
// leaves nothing that makes the next key draw it whole again.
TEST_F(TextScrollViewTest, AKeyAfterAChangeOfAttributesPaintsOnlyItsRow)
{
    TextAttributes attributes = doc.storage.textAttributes();
    attributes.tabInterval += 8;
    doc.storage.setTextAttributes(attributes);
    const int row3 = int(doc.storage.string().indexOf(QStringLiteral("row 3\n")));
    view->setSelectedRanges({Range(row3 + 5, 0)});
    // The whole redraw that the attributes cause has to happen before the recorder starts, or it
    // would count against the key.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PaintedRegion log(view);
    view->insertText(QStringLiteral("x"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect painted = log.region().boundingRect();
    ASSERT_FALSE(painted.isEmpty());
    // The caret stands at the end of "row 3", before its line break, so the typed letter may
    // repaint that one row only.
    const qreal top = view->textContainerOrigin().y() + 3 * view->layoutManager()->rowHeight();
    EXPECT_GE(painted.top(), top - 2);
    EXPECT_LE(painted.bottom(), top + view->layoutManager()->rowHeight() + 2);
    expectScreenShowsAFullPaint(view);
}
