/*
 * Checks the split view's divider: where it can be gripped, how a drag moves it, and which
 * callbacks a press, a release and a double click set off. The fixture shows panes of 200 and 400
 * in a 600 by 300 split and logs each callback by name, so tests can compare the order of events.
 * Presses go to the handle that lies over the panes.
 */
#include "sidebar/SidebarSplitView.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

using namespace morwick;

namespace {

class SidebarSplitViewTest : public ::testing::Test {
protected:
    SidebarSplitViewTest()
    {
        split.resize(600, 300);
        split.addWidget(left);
        split.addWidget(right);
        split.setSizes({200, 400});
        split.onDividerDragBegan = [this] { events << QStringLiteral("began"); };
        split.onDividerDragEnded = [this] { events << QStringLiteral("ended"); };
        split.onDividerDoubleClick = [this] { events << QStringLiteral("double"); };
        split.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&split));
    }

    // The widget under a point of the split, as a press would find it.
    QWidget* hit(const QPoint& point) { return split.childAt(point); }

    SidebarSplitView split;
    // Both panes pass to the split in addWidget, which then deletes them.
    QWidget* left = new QWidget;
    QWidget* right = new QWidget;
    QStringList events;
};

} // namespace

TEST_F(SidebarSplitViewTest, TheGripIsEightPointsCentredOnTheGap)
{
    // The gap is at x 200, and 4 on either side gives 196 to 204. Divider 0 is Qt's handle 1, as
    // handle 0 precedes the first pane.
    const QRect grip = SidebarSplitView::effectiveDividerRect(split, 0, 4);
    EXPECT_EQ(grip, QRect(196, 0, 8, 300));
    EXPECT_EQ(split.handle(1)->geometry(), grip);
    EXPECT_EQ(left->width() + right->width(), 600); // the divider takes no room
    EXPECT_EQ(SidebarSplitView::effectiveDividerRect(split, 1, 4), QRect());
    EXPECT_EQ(SidebarSplitView::effectiveDividerRect(split, -1, 4), QRect());
    SidebarSplitView vertical;
    vertical.setOrientation(Qt::Vertical);
    vertical.resize(100, 200);
    vertical.addWidget(new QWidget);
    EXPECT_EQ(SidebarSplitView::effectiveDividerRect(vertical, 0, 4), QRect()); // one pane: no grip
}

TEST_F(SidebarSplitViewTest, APressReportsTheDragAroundItAndADragMovesTheDivider)
{
    QWidget* grip = hit(QPoint(197, 150));
    ASSERT_EQ(grip, split.handle(1));
    EXPECT_EQ(hit(QPoint(203, 150)), grip);
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(1, 150));
    EXPECT_EQ(events, QStringList{"began"});
    // Built by hand because the move must report the left button as held. Grip positions are
    // local: from x 1 to 41 is 40 to the right, so 200 and 400 become 240 and 360.
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 150), grip->mapToGlobal(QPointF(41, 150)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(41, 150));
    EXPECT_EQ(events, (QStringList{"began", "ended"}));
    EXPECT_EQ(split.sizes(), (QList<int>{240, 360}));
}

TEST_F(SidebarSplitViewTest, ADoubleClickReportsOnlyTheDoubleClick)
{
    QWidget* grip = split.handle(1);
    QTest::mouseDClick(grip, Qt::LeftButton, {}, QPoint(4, 100));
    // Whatever the first click of the pair reported, the second reports
    // only the double click.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(), QStringLiteral("double"));
    EXPECT_EQ(events.count(QStringLiteral("double")), 1);
    // Equal counts mean that no drag is left open, and the unchanged sizes that nothing moved.
    EXPECT_EQ(events.count(QStringLiteral("began")), events.count(QStringLiteral("ended")));
    EXPECT_EQ(split.sizes(), (QList<int>{200, 400}));
}

TEST_F(SidebarSplitViewTest, APressOutsideTheGripGoesToThePane)
{
    // The grip covers pixels 196 to 203, so these are its nearest neighbours on either side.
    EXPECT_EQ(hit(QPoint(195, 150)), left);
    EXPECT_EQ(hit(QPoint(204, 150)), right);
}
