/*
 * Shows, hides and resizes the sidebar of a real window through its presenter, then compares what
 * the presenter reports with the widgets' geometry and the status bar. The side is a setting that
 * has to be stored before the window is built, and most tests run once for each side. A requested
 * width is held between a minimum and a maximum and kept while the sidebar is hidden. Geometry is
 * read only after the window is exposed. The last test checks that the sidebar's content is built
 * only when it is first shown.
 */
#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "support/Wait.h"
#include "terminal/TerminalSessionsView.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>
#include <ostream>

namespace morwick {

// GoogleTest finds this overload through the argument's type and uses it to print the parameter,
// so a failure names the side in words.
static void PrintTo(AppSettings::SidebarSide side, std::ostream* out)
{
    *out << (side == AppSettings::SidebarSide::left ? "left" : "right");
}

namespace {

using Side = AppSettings::SidebarSide;

// A shown window whose sidebar sits on the side the row asks for.
class SidebarOnSide : public ::testing::TestWithParam<Side> {
protected:
    // The side is stored first, so the window is laid out for it from the start. If the window
    // isn't exposed in time, the failed assertion keeps the test body from running.
    void SetUp() override
    {
        AppSettings::setSidebarSide(GetParam());
        controller = std::make_unique<MorwickWindowController>(false);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    QWidget* sidebarView() const { return controller->sidebar()->frame(); }
    SidebarSplitView* split() const { return controller->sidebarSplitView(); }

    // Where the divider between the sidebar and the editor column starts.
    int dividerPosition() const
    {
        // The divider starts where the view to its left ends: the sidebar when that is on the
        // left, otherwise the editor column.
        return GetParam() == Side::left ? sidebarView()->width() : controller->editorColumn()->width();
    }

    std::unique_ptr<MorwickWindowController> controller;
};

// Hiding must not lose the width of 260: the sidebar comes back with it without being given a
// width again.
TEST_P(SidebarOnSide, HidingAndShowingAgainKeepsTheWidth)
{
    controller->sidebarPresenter().setSidebarVisible(true, false);
    controller->sidebarPresenter().setSidebarWidth(260);
    ASSERT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), 260.0);

    controller->sidebarPresenter().setSidebarVisible(false, false);
    EXPECT_FALSE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_FALSE(controller->statusBar()->isSidebarVisible());
    EXPECT_TRUE(sidebarView()->isHidden());
    // A hidden sidebar has no arranged width at all, which is different from a width of 0.
    EXPECT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), std::nullopt);
    // With the sidebar gone the editor column takes the whole split, including the room of the
    // handle.
    EXPECT_EQ(controller->editorColumn()->width(), split()->width());

    controller->sidebarPresenter().setSidebarVisible(true, false);
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_TRUE(controller->statusBar()->isSidebarVisible());
    EXPECT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), 260.0);
    EXPECT_EQ(sidebarView()->width(), 260);
}

TEST_P(SidebarOnSide, TheDividerSitsAtTheWidthOnTheSidebarsSide)
{
    controller->sidebarPresenter().setSidebarVisible(true, false);
    controller->sidebarPresenter().setSidebarWidth(300);
    ASSERT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), 300.0);
    // On the right, the editor's width is what the sidebar and the handle leave. In a split 1000
    // wide with a handle of 1, the divider starts at 1000 - 300 - 1 = 699 and the sidebar at 700.
    const int expected = GetParam() == Side::left ? 300 : split()->width() - 300 - split()->handleWidth();
    EXPECT_EQ(dividerPosition(), expected);
    const int sidebarX = GetParam() == Side::left ? 0 : split()->width() - 300;
    EXPECT_EQ(sidebarView()->x(), sidebarX);
}

// The window starts with its sidebar hidden. Setting a width then must only store it, not show the
// sidebar.
TEST_P(SidebarOnSide, AWidthSetWhileHiddenComesBackWithTheSidebar)
{
    controller->sidebarPresenter().setSidebarWidth(280);
    EXPECT_FALSE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_TRUE(sidebarView()->isHidden());

    controller->sidebarPresenter().setSidebarVisible(true, false);
    EXPECT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), 280.0);
}

// A caller may rely on its completion even when the sidebar is already in the requested state. The
// counter goes up by one for each call that passes a completion, from 1 to 3.
TEST_P(SidebarOnSide, TheCompletionRunsOnceAlsoWhenNothingChanges)
{
    int runs = 0;
    controller->sidebarPresenter().setSidebarVisible(false, true, [&] { ++runs; }); // already hidden
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(controller->sidebarPresenter().isSidebarShown());

    // Motion is off under tests, so an animated change lands at once.
    controller->sidebarPresenter().setSidebarVisible(true, true, [&] {
        ++runs;
        // Inside the completion the new state must already be in place, so code waiting there can
        // build on it.
        EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    });
    EXPECT_EQ(runs, 2);
    controller->sidebarPresenter().setSidebarVisible(true, true, [&] { ++runs; });
    EXPECT_EQ(runs, 3);
    controller->sidebarPresenter().setSidebarVisible(false, false);
    EXPECT_FALSE(controller->sidebarPresenter().isSidebarShown());
    // The last call passes no completion, so an unchanged count shows that an earlier one isn't
    // kept and run again.
    EXPECT_EQ(runs, 3);
}

// The status bar's sidebar menu offers the opposite of what the sidebar is
// now, also while a slide heads there.
TEST_P(SidebarOnSide, TheStatusBarMenuFollowsTheSidebar)
{
    StatusBarView* bar = controller->statusBar();
    // The menu is filled on demand, so it is updated before its first action is read. An empty
    // menu gives an empty title, which fails the comparison instead of crashing.
    const auto toggleTitle = [bar] {
        bar->menuNeedsUpdate(bar->sidebarMenu());
        const QList<QAction*> actions = bar->sidebarMenu()->actions();
        return actions.isEmpty() ? QString() : actions.front()->text();
    };
    EXPECT_EQ(toggleTitle(), QStringLiteral("Show Sidebar"));
    controller->sidebarPresenter().setSidebarVisible(true, true);
    EXPECT_EQ(toggleTitle(), QStringLiteral("Hide Sidebar"));
    controller->sidebarPresenter().setSidebarVisible(false, false);
    EXPECT_EQ(toggleTitle(), QStringLiteral("Show Sidebar"));
}

INSTANTIATE_TEST_SUITE_P(Sides, SidebarOnSide, ::testing::Values(Side::left, Side::right),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             return info.param == Side::left ? "Left" : "Right";
                         });

// The expected width is text because the two limits are computed at run time, so the table names
// them instead of repeating their values.
struct WidthCase {
    const char* name;
    double asked;
    const char* expected; // "minimum", "maximum" or a number
};

void PrintTo(const WidthCase& row, std::ostream* out) { *out << row.name; }

// Combines two sides with eight widths, which makes sixteen tests, each with a window of its own.
class SidebarWidthHolding : public ::testing::TestWithParam<std::tuple<Side, WidthCase>> {};

TEST_P(SidebarWidthHolding, HoldsTheWidthBetweenTheMinimumAndTheMaximum)
{
    const auto& [side, row] = GetParam();
    AppSettings::setSidebarSide(side);
    MorwickWindowController controller(false);
    // Sized before it is shown, so the outcome doesn't depend on the window's default size.
    controller.window()->resize(1200, 700);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.sidebarPresenter().setSidebarVisible(true, false);

    controller.sidebarPresenter().setSidebarWidth(row.asked);
    const QString expected = QString::fromLatin1(row.expected);
    // The two words look up their limits and other text is read as a number, so "250" becomes
    // 250.0.
    const double width = expected == QStringLiteral("minimum")   ? SidebarPresenter::sidebarMinimumThickness()
                         : expected == QStringLiteral("maximum") ? Chrome::pad(600)
                                                                 : expected.toDouble();
    // The arranged width is in whole pixels, while a computed limit may have a fraction, so the
    // expected value is rounded first.
    EXPECT_EQ(controller.sidebarPresenter().sidebarArrangedWidth(), std::round(width));
    // Even zero or a negative width only narrows the sidebar to its minimum. It doesn't hide it.
    EXPECT_TRUE(controller.sidebarPresenter().isSidebarShown());
}

// NaN compares false with all numbers, so a plain comparison against the limits would let it
// through. It has to end at the minimum, and infinity at the maximum.
INSTANTIATE_TEST_SUITE_P(
    Widths, SidebarWidthHolding,
    ::testing::Combine(::testing::Values(Side::left, Side::right),
                       ::testing::Values(WidthCase{"Within", 250, "250"}, WidthCase{"AtTheMinimum", 102, "minimum"},
                                         WidthCase{"BelowTheMinimum", 40, "minimum"}, WidthCase{"Zero", 0, "minimum"},
                                         WidthCase{"Negative", -300, "minimum"},
                                         WidthCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "minimum"},
                                         WidthCase{"AboveTheMaximum", 5000, "maximum"},
                                         WidthCase{"Infinite", std::numeric_limits<double>::infinity(), "maximum"})),
    [](const ::testing::TestParamInfo<std::tuple<Side, WidthCase>>& info) {
        return std::string(std::get<0>(info.param) == Side::left ? "Left" : "Right") + std::get<1>(info.param).name;
    });

// A window builds its sidebar's view the first time the sidebar is shown,
// with the terminals list the window made before.
TEST(SidebarInAWindow, IsBuiltWhenFirstShown)
{
    MorwickWindowController controller(false);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    EXPECT_EQ(controller.sidebar()->emptyStates().chooseVaultButton(), nullptr);

    controller.sidebarPresenter().setSidebarVisible(true, false);
    // Must stop the test on failure, because the next line uses the pointer.
    ASSERT_NE(controller.sidebar()->emptyStates().chooseVaultButton(), nullptr);
    EXPECT_TRUE(controller.sidebar()->emptyStates().chooseVaultButton()->isVisible());
    EXPECT_NE(controller.sidebar()->terminalsContainer()->findChild<TerminalSessionsView*>(), nullptr);
    // The view takes its frame's size once layout has run, so this waits for it. Two empty
    // rectangles would also be equal, hence the check of the width after it.
    ASSERT_EVENTUALLY(controller.sidebar()->view()->geometry() == controller.sidebar()->frame()->rect());
    EXPECT_GT(controller.sidebar()->view()->width(), 0);
}

} // namespace
} // namespace morwick
