/*
 * Checks how high the terminal drawer may be and how the editor column lays it out. Tables of
 * numbers first exercise the height rule alone: the limit a column sets, the height a request
 * resolves to, and where a drag snaps. The Column tests then meet the same rule in a shown widget
 * of 800 by 700, moved by calls and by mouse events, and some of them also look at the height
 * stored in the settings. The last tests run the reveal animation by itself and count how often it
 * finishes.
 */
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "support/Wait.h"
#include "terminal/DrawerRevealAnimation.h"
#include "terminal/TerminalResizeHandleView.h"
#include "terminal/TerminalSessionHelpers.h"
#include "window/DrawerHeightRule.h"
#include "window/EditorColumnView.h"
#include "window/OverlayHostView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <limits>

namespace morwick {
namespace {

constexpr double m = 188; // minimum drawer height
constexpr double d = 258; // default drawer height

// The limit is the column less the status bar (26) and the editor's 120, but at least the minimum.
// A column of 700 gives 700 - 26 - 120 = 554; one of 200 would leave 54 and so gives 188; at 334
// the two meet exactly.
struct LimitCase {
    const char* name;
    double columnHeight;
    double expected;
};

class DrawerLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DrawerLimit, KeepsTheEditorAtLeast120PointsButNeverBelowTheMinimum)
{
    EXPECT_EQ(DrawerHeightRule::limit(GetParam().columnHeight, 26, m), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Columns, DrawerLimit,
                         ::testing::Values(LimitCase{"tall_column", 700, 554}, LimitCase{"short_column_gives_minimum", 200, m},
                                           LimitCase{"exactly_at_minimum", 334, m}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zero and negative requests give the default, 258. Others are raised to 188 and cut at 800 or at
// the limit, whichever is lower: 5000 under a limit of 2000 gives 800, while 800 under 554 gives
// 554.
struct HeightCase {
    const char* name;
    double requested;
    double limit;
    double expected;
};

class DrawerHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(DrawerHeight, FollowsTheHeightRule)
{
    const HeightCase& c = GetParam();
    EXPECT_EQ(DrawerHeightRule::resolved(c.requested, m, d, c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, DrawerHeight,
                         ::testing::Values(HeightCase{"zero_means_default", 0, 2000, d},
                                           HeightCase{"negative_means_default", -5, 2000, d},
                                           HeightCase{"below_minimum_rises", 100, 2000, m},
                                           HeightCase{"above_800_is_cut", 5000, 2000, 800},
                                           HeightCase{"limited_by_the_column", 800, 554, 554},
                                           HeightCase{"in_range_kept", 300, 554, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag can snap to the height it started from or to the default. Twelve points away still snaps
// and thirteen does not: 246 becomes 258, 245 stays. With both in reach the nearer wins, so 268
// goes to 275 (7 away) and not to 258 (10 away); against a start of 278 both are 10 away and the
// smaller is taken.
struct SnapCase {
    const char* name;
    double proposed;
    double start;
    double limit;
    double expected;
};

class DrawerSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(DrawerSnap, SnapsToTheStartOrTheDefaultWithinTwelvePoints)
{
    const SnapCase& c = GetParam();
    EXPECT_EQ(DrawerHeightRule::snapped(c.proposed, c.start, m, d, c.limit), c.expected);
}

// The start is clamped before its distance is measured: 700 becomes 554, which is 9 from 545.
// Ordering comparisons with a value that is not a number are false, so that case checks that it
// still ends at the minimum.
INSTANTIATE_TEST_SUITE_P(
    Drags, DrawerSnap,
    ::testing::Values(SnapCase{"near_default_lands_on_it", d + 11, 400, 554, d},
                      SnapCase{"twelve_away_still_snaps", d - 12, 400, 554, d},
                      SnapCase{"thirteen_away_does_not", d - 13, 400, 554, d - 13},
                      SnapCase{"near_start_returns_there", 405, 400, 554, 400},
                      SnapCase{"nearer_target_wins", 268, 275, 554, 275},
                      SnapCase{"tie_takes_the_smaller", 268, 278, 554, d},
                      SnapCase{"out_of_reach_keeps_proposal", 350, 450, 554, 350},
                      SnapCase{"clamped_to_the_limit", 900, 300, 554, 554},
                      SnapCase{"clamped_to_the_minimum", 20, 300, 554, m},
                      SnapCase{"start_target_is_clamped_first", 545, 700, 554, 554},
                      SnapCase{"not_a_number_gives_minimum", std::numeric_limits<double>::quiet_NaN(), 300, 554, m}),
    [](const auto& info) { return std::string(info.param.name); });

class Column : public ::testing::Test {
protected:
    Column()
        : column(new QWidget, new QWidget, new QWidget)
    {
        column.resize(800, 700);
        column.show();
    }
    EditorColumnView column;
};

TEST_F(Column, HiddenDrawerLeavesThePanesAboveTheStatusBar)
{
    EXPECT_EQ(column.statusBar()->geometry(), QRect(0, 674, 800, 26));
    EXPECT_EQ(column.paneTree()->geometry(), QRect(0, 0, 800, 674));
    EXPECT_TRUE(column.terminalDrawer()->isHidden());
    EXPECT_TRUE(column.terminalResizeHandle()->isHidden());
    EXPECT_EQ(column.overlayHost()->geometry(), column.rect());
}

TEST_F(Column, DockedDrawerIsLimitedByTheColumnAndTheHandleStraddlesTheSeam)
{
    column.setTerminalHeight(800, false);
    column.setTerminalVisible(true, false);
    EXPECT_EQ(column.terminalPresentation(), TerminalPresentation::dock);
    EXPECT_EQ(column.terminalHeight(), 554);
    // The requested 800 is cut to 554, so the drawer reaches from 120 to the status bar at 674.
    // The handle is 10 high and centred on the seam, hence its top at 115.
    EXPECT_EQ(column.terminalDrawer()->geometry(), QRect(0, 120, 800, 554));
    EXPECT_EQ(column.paneTree()->geometry(), QRect(0, 0, 800, 120));
    EXPECT_EQ(column.terminalResizeHandle()->geometry(), QRect(0, 115, 800, 10));
}

TEST_F(Column, ImmersiveDrawerFillsTheColumnAndHidesThePanes)
{
    column.setTerminalPresentation(TerminalPresentation::immersive);
    EXPECT_EQ(column.terminalDrawer()->geometry(), QRect(0, 0, 800, 674));
    EXPECT_TRUE(column.paneTree()->isHidden());
    EXPECT_TRUE(column.terminalResizeHandle()->isHidden());
    bool done = false;
    // The completion has to run before this call returns, as the test does not process events
    // before checking it.
    column.setTerminalVisible(false, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(column.terminalPresentation(), TerminalPresentation::hidden);
}

TEST_F(Column, DockingBelowTheDefaultRaisesAndStoresTheDefault)
{
    // Showing a drawer left at the minimum raises it to the default and stores that height. The
    // later 400 is above the default, so docking again leaves it alone.
    column.setTerminalHeight(TerminalSessionHelpers::minimumDrawerHeight(), false);
    column.setTerminalVisible(true, true);
    EXPECT_EQ(column.terminalHeight(), TerminalSessionHelpers::defaultDrawerHeight());
    EXPECT_EQ(AppSettings::terminalDrawerHeight(), TerminalSessionHelpers::defaultDrawerHeight());
    column.setTerminalHeight(400, false);
    column.setTerminalPresentation(TerminalPresentation::dock);
    EXPECT_EQ(column.terminalHeight(), 400);
}

TEST_F(Column, EveryRequestCompletesOnceAndRaisesTheGeneration)
{
    int completions = 0;
    column.setTerminalVisible(true, true, [&] { ++completions; });
    column.setTerminalVisible(false, true, [&] { ++completions; });
    // No events are processed between the two calls, so the second request must not drop the first
    // one's completion.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(column.drawerToggleGeneration(), 2);
    EXPECT_FALSE(column.terminalTargetVisible());
}

// A drag in screen coordinates: the handle moves with the drawer while the
// pointer is what counts.
void dragTo(QWidget* handle, QPointF global)
{
    // Worked out from where the handle is now; the point from the press would disagree with the
    // global one once the drawer had moved.
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, local, handle->mapTo(handle->window(), local), global, Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
}

TEST_F(Column, HandleDragsSnapAndPersistAtTheEnd)
{
    column.setTerminalVisible(true, false);
    TerminalResizeHandleView* handle = column.terminalResizeHandle();
    const double start = column.terminalHeight();
    const QPoint middle = handle->rect().center();
    const QPointF pressed = handle->mapToGlobal(QPointF(middle));
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // Positions are relative to the press and y grows downwards, so 60 up means 60 higher. Moves
    // do not add up: the next one, 5 above the press, proposes start + 5 and snaps back to the
    // start.
    dragTo(handle, pressed - QPointF(0, 60));
    EXPECT_EQ(column.terminalHeight(), start + 60);
    dragTo(handle, pressed - QPointF(0, 5));
    EXPECT_EQ(column.terminalHeight(), start); // within 12 points of the start
    EXPECT_NE(AppSettings::terminalDrawerHeight(), start + 60);
    dragTo(handle, pressed + QPointF(0, 40));
    EXPECT_EQ(column.terminalHeight(), start - 40);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(pressed + QPointF(0, 40)).toPoint());
    EXPECT_EQ(AppSettings::terminalDrawerHeight(), start - 40);
}

TEST_F(Column, SeamDoubleClickIsReported)
{
    column.setTerminalVisible(true, false);
    int clicks = 0;
    column.onSeamDoubleClick = [&] { ++clicks; };
    QTest::mouseDClick(column.terminalResizeHandle(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// An empty host lets clicks through and stays hidden, so that repaints of
// the views beneath it do not paint it too; a panel in it shows it.
TEST_F(Column, EmptyOverlayHostLetsClicksThroughAndStaysHidden)
{
    OverlayHostView* host = column.overlayHost();
    host->show();
    EXPECT_FALSE(host->catchesClicks());
    EXPECT_TRUE(host->isHidden());
    auto* panel = new QWidget(host);
    panel->show();
    EXPECT_TRUE(host->catchesClicks());
    EXPECT_FALSE(host->isHidden());
    EXPECT_EQ(host->geometry(), column.rect());
    // Deleting the panel must be enough; the host is not told separately that it is empty again.
    delete panel;
    EXPECT_FALSE(host->catchesClicks());
    EXPECT_TRUE(host->isHidden());
}

} // namespace
} // namespace morwick

namespace morwick {
namespace {

TEST(DrawerSlide, StoppingFinishesExactlyOnce)
{
    // A length of 5.0, against 0.05 in the next test, keeps the animation unfinished until the
    // first stop; the second must not report the end again.
    DrawerRevealAnimation animation(5.0, QEasingCurve(QEasingCurve::InQuad));
    int finishes = 0;
    animation.onFinish = [&] { ++finishes; };
    animation.start();
    EXPECT_TRUE(animation.isRunning());
    animation.stop();
    animation.stop();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(animation.isRunning());
}

TEST(DrawerSlide, RunsToOneThenFinishesOnce)
{
    DrawerRevealAnimation animation(0.05, QEasingCurve(QEasingCurve::OutQuad));
    double last = 0;
    int finishes = 0;
    animation.onFraction = [&](double v) { last = v; };
    animation.onFinish = [&] { ++finishes; };
    animation.start();
    // The last fraction must be exactly 1, not merely close to it, and a stop after the natural
    // end must not finish a second time.
    ASSERT_EVENTUALLY(finishes == 1);
    EXPECT_EQ(last, 1.0);
    animation.stop();
    EXPECT_EQ(finishes, 1);
}

} // namespace
} // namespace morwick
