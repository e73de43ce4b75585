#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/ChromeButton.h"
#include "window/TabBarAccessible.h"
#include "window/TabBarView.h"
#include "window/TabStripLayout.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QTest>

namespace morwick {
namespace {

struct NaturalCase {
    const char* name;
    double titleWidth;
    double expected;
};

class TabNaturalWidth : public ::testing::TestWithParam<NaturalCase> {};

// Title plus 11 + 14 + 16 + 6 points of padding and box, rounded up, kept
// within 64…300.
TEST_P(TabNaturalWidth, IsTheTitlePlusPaddingClampedTo64Through300)
{
    EXPECT_EQ(TabStripLayout::naturalWidth(GetParam().titleWidth), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, TabNaturalWidth,
                         ::testing::Values(NaturalCase{"one_letter_rises_to_64", 7, 64},
                                           NaturalCase{"empty_title_rises_to_64", 0, 64},
                                           NaturalCase{"fractional_rounds_up", 60.2, 108},
                                           NaturalCase{"just_under_the_cap", 253, 300},
                                           NaturalCase{"long_title_capped_at_300", 900, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShareCase {
    const char* name;
    int tabs;
    double natural;
    double barWidth;
    double inset;
    double expectedWidth;
};

class TabSharing : public ::testing::TestWithParam<ShareCase> {};

TEST_P(TabSharing, TabsShrinkInProportionThenShareEqually)
{
    const ShareCase& c = GetParam();
    const std::vector<double> naturals(size_t(c.tabs), c.natural);
    const std::vector<TabStripLayout::Frame> frames = TabStripLayout::frames(naturals, c.barWidth, c.inset);
    ASSERT_EQ(frames.size(), size_t(c.tabs));
    double x = c.inset + 6;
    for (const TabStripLayout::Frame& frame : frames) {
        EXPECT_EQ(frame.x, x);
        EXPECT_EQ(frame.width, c.expectedWidth);
        x += frame.width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bars, TabSharing,
    ::testing::Values(ShareCase{"fitting_tabs_keep_natural_width", 3, 120, 800, 0, 120},
                      // 697 points of room: 10 × 69.7 rounds to 70, 700 still too wide.
                      ShareCase{"ten_tabs_share_697_points", 10, 120, 800, 0, 69},
                      // Scaled to 23.2, raised to 28, still too wide: equal shares.
                      ShareCase{"thirty_tabs_fall_below_28", 30, 120, 800, 0, 23},
                      ShareCase{"proportional_shrink_fits", 6, 120, 800, 0, 116},
                      ShareCase{"inset_takes_room", 10, 120, 800, 100, 59},
                      ShareCase{"no_room_gives_one_point", 4, 120, 50, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TabStripLayout, RoomLeavesTheButtonsAndMargins)
{
    EXPECT_EQ(TabStripLayout::room(800, 0), 697);
    EXPECT_EQ(TabStripLayout::room(50, 0), 0);
}

TabBarView::Item item(const QString& title, bool dirty = false, bool pinned = false, bool missing = false)
{
    TabBarView::Item result;
    result.title = title;
    result.isDirty = dirty;
    result.isPinned = pinned;
    result.isMissingOnDisk = missing;
    result.toolTip = QStringLiteral("/tmp/") + title;
    return result;
}

struct LabelCase {
    const char* name;
    bool dirty;
    bool pinned;
    bool missing;
    const char* label;
};

class TabAccessibilityLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TabAccessibilityLabel, NamesTheTitleThenPinnedMissingAndUnsaved)
{
    const LabelCase& c = GetParam();
    EXPECT_EQ(TabBarView::accessibilityDescription(item(QStringLiteral("notes.md"), c.dirty, c.pinned, c.missing)),
              QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, TabAccessibilityLabel,
    ::testing::Values(LabelCase{"clean_is_just_the_title", false, false, false, "notes.md"},
                      LabelCase{"dirty_pinned", true, true, false, "notes.md, pinned, unsaved changes"},
                      LabelCase{"all_three", true, true, true, "notes.md, pinned, missing on disk, unsaved changes"},
                      LabelCase{"missing_only", false, false, true, "notes.md, missing on disk"}),
    [](const auto& info) { return std::string(info.param.name); });

class TabBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(800, 36);
        bar.show();
        bar.setItems({item(QStringLiteral("a.txt")), item(QStringLiteral("b.txt"), true), item(QStringLiteral("c.txt"))});
        bar.setSelectedIndex(0);
        bar.setPaneFocused(true);
    }
    TabBarView bar;
};

TEST_F(TabBar, TabRectsStartBelowTheTopAndLeaveAGap)
{
    const QRectF first = bar.tabRect(0);
    EXPECT_EQ(first.left(), 6);
    EXPECT_EQ(first.top(), 5);
    EXPECT_EQ(first.height(), 31);
    EXPECT_EQ(bar.tabRect(1).left(), first.left() + first.width() + 1);
    EXPECT_TRUE(bar.tabRect(3).isNull());
    EXPECT_TRUE(bar.tabRect(-1).isNull());
}

TEST_F(TabBar, ButtonsTakeTheLastEightySixPoints)
{
    EXPECT_EQ(bar.splitDownButton()->geometry(), QRect(768, 5, 26, 26));
    EXPECT_EQ(bar.splitRightButton()->geometry(), QRect(741, 5, 26, 26));
    EXPECT_EQ(bar.newTabButton()->geometry(), QRect(714, 5, 26, 26));
}

TEST_F(TabBar, AccessoryMarksFollowDirtyHoverAndFocus)
{
    EXPECT_EQ(bar.accessoryMark(0), TabBarView::AccessoryMark::closeBox); // active in the focused pane
    EXPECT_EQ(bar.accessoryMark(1), TabBarView::AccessoryMark::dirtyDot);
    EXPECT_EQ(bar.accessoryMark(2), TabBarView::AccessoryMark::none);
    bar.updateHover(bar.tabRect(1).center());
    EXPECT_EQ(bar.hoveredIndex(), std::optional<int>(1));
    EXPECT_EQ(bar.accessoryMark(1), TabBarView::AccessoryMark::closeBox);
    bar.updateHover(bar.accessoryBox(1).center());
    EXPECT_TRUE(bar.hoveredClose());
    bar.clearHover();
    EXPECT_EQ(bar.accessoryMark(1), TabBarView::AccessoryMark::dirtyDot);
    EXPECT_EQ(bar.accessoryMark(7), TabBarView::AccessoryMark::none);
}

TEST_F(TabBar, GapsAndTheBandAboveHoverNoTab)
{
    bar.updateHover(QPointF(bar.tabRect(0).right() + 0.5, 20));
    EXPECT_FALSE(bar.hoveredIndex().has_value());
    bar.updateHover(QPointF(bar.tabRect(0).center().x(), 2));
    EXPECT_FALSE(bar.hoveredIndex().has_value());
}

TEST_F(TabBar, TooltipsCoverEachTab)
{
    ASSERT_EQ(bar.toolTipRects().size(), 3);
    EXPECT_EQ(bar.toolTipRects()[1].first, bar.tabRect(1));
    EXPECT_EQ(bar.toolTipRects()[1].second, QStringLiteral("/tmp/b.txt"));
}

TEST_F(TabBar, ClicksSelectCloseAndReportTheBar)
{
    int selected = -1, closed = -1, barClicks = 0, newTabs = 0;
    bar.onSelect = [&](int i) { selected = i; };
    bar.onClose = [&](int i) { closed = i; };
    bar.onBarClicked = [&] { ++barClicks; };
    bar.onNewTab = [&] { ++newTabs; };
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).topLeft().toPoint() + QPoint(12, 12));
    EXPECT_EQ(selected, 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.accessoryBox(1).center().toPoint());
    EXPECT_EQ(closed, 1);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(barClicks, 1);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(newTabs, 1);
    QTest::mouseClick(&bar, Qt::MiddleButton, {}, bar.tabRect(0).center().toPoint());
    EXPECT_EQ(closed, 0);
}

TEST_F(TabBar, ButtonsCallTheirCallbacks)
{
    int pressed = 0;
    bar.onSplitRight = [&] { pressed = 1; };
    bar.splitRightButton()->click();
    EXPECT_EQ(pressed, 1);
    bar.onSplitRight = nullptr;
    bar.splitRightButton()->click(); // an empty callback does nothing
}

TEST_F(TabBar, AccessibleChildrenAreTheTabsThenTheButtons)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Open files"));
    ASSERT_EQ(accessible->childCount(), 6);
    QAccessibleInterface* tab = accessible->child(1);
    EXPECT_EQ(tab->role(), QAccessible::RadioButton);
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("b.txt, unsaved changes"));
    EXPECT_EQ(tab->text(QAccessible::Help), QStringLiteral("/tmp/b.txt"));
    EXPECT_FALSE(tab->state().checked);
    EXPECT_TRUE(accessible->child(0)->state().checked);
    EXPECT_EQ(accessible->child(3)->text(QAccessible::Name), QStringLiteral("New Tab (Ctrl+N)"));

    int selected = -1, closed = -1;
    bar.onSelect = [&](int i) { selected = i; };
    bar.onClose = [&](int i) { closed = i; };
    auto* actions = tab->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected, 1);
    actions->doAction(TabBarAccessible::closeTabActionName());
    EXPECT_EQ(closed, 1);
}

TEST(TabBarScale, InterfaceScaleRebuildsWidthsButtonsAndHeight)
{
    TabBarView bar;
    bar.resize(800, 36);
    bar.show();
    bar.setItems({item(QStringLiteral("a"))});
    EXPECT_EQ(bar.tabRect(0).width(), 63);
    AppSettings::setInterfaceScale(1.5);
    EXPECT_EQ(bar.tabRect(0).width(), 94); // 96 less a gap of 2
    EXPECT_EQ(bar.sizeHint().height(), 54);
    EXPECT_EQ(bar.newTabButton()->imagePointSize(), 18);
}

} // namespace
} // namespace morwick
