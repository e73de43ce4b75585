/*
 * Exercises the tab bar in two layers: the pure width arithmetic of TabStripLayout, and a live
 * TabBarView, 800 wide, driven through direct calls, synthetic Qt events and its accessibility
 * interface. Tabs are built by item(), which derives a tab's identity from its title, so a list
 * rebuilt from the same titles stands for the same tabs. The bar reports what the user did through
 * callback members, and the tests replace those with lambdas that record into locals. Drags run
 * through a global TabDrag runner, which has to be cleared after use because it refers to a test's
 * locals.
 */
#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "widgets/ChromeButton.h"
#include "support/AccessibleEventRecorder.h"
#include "window/TabBarAccessible.h"
#include "window/TabBarView.h"
#include "window/TabDrag.h"
#include "widgets/TabStripLayout.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <ostream>
#include <utility>
#include <vector>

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

// The 47 points of padding are added before the rounding and the limits: 60.2 becomes 107.2 and
// then 108, 7 becomes 54 and is raised to 64, 253 gives exactly 300, and 900 gives 947 and is cut
// to 300.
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
    // The first frame starts 6 points after the inset and the frames then touch, so x advances by
    // the bare width. The gap seen between tabs is not part of this arithmetic; tabRect() takes it
    // out of the width.
    double x = c.inset + 6;
    for (const TabStripLayout::Frame& frame : frames) {
        EXPECT_EQ(frame.x, x);
        EXPECT_EQ(frame.width, c.expectedWidth);
        x += frame.width;
    }
}

// Room is the bar's width less 103 and less the inset. Six tabs scale from 120 to 116.2, round to
// 116, and 696 fits into 697. With an inset of 100 the room is 597: 59.7 rounds to 60, 600 is too
// wide, and the equal share is rounded down to 59. A bar of 50 has no room at all, yet its frames
// stay 1 point wide rather than 0 or negative.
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
    // Of the 103 points that are taken off, 86 belong to the strip with the three buttons, as
    // ButtonsTakeTheLastEightySixPoints checks. For a bar of 50 the difference would be −53, and
    // room() stops at 0.
    EXPECT_EQ(TabStripLayout::room(800, 0), 697);
    EXPECT_EQ(TabStripLayout::room(50, 0), 0);
}

// Builds a tab from its title, with the flags off unless asked for. The same title hashes to the
// same identity within a run, which is what lets a rebuilt list keep its tabs; setting the lowest
// bit keeps the identity from being 0. Titles in one bar should therefore differ, or two tabs
// would share an identity.
TabBarView::Item item(const QString& title, bool dirty = false, bool pinned = false, bool missing = false)
{
    TabBarView::Item result;
    result.title = title;
    result.isDirty = dirty;
    result.isPinned = pinned;
    result.isMissingOnDisk = missing;
    result.toolTip = QStringLiteral("/tmp/") + title;
    result.identity = quintptr(qHash(title)) | 1;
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

// The label order is fixed and does not follow the order of the flags: dirty and pinned together
// read pinned first and unsaved changes last. A clean tab gets the bare title, without a trailing
// comma.
INSTANTIATE_TEST_SUITE_P(
    Labels, TabAccessibilityLabel,
    ::testing::Values(LabelCase{"clean_is_just_the_title", false, false, false, "notes.md"},
                      LabelCase{"dirty_pinned", true, true, false, "notes.md, pinned, unsaved changes"},
                      LabelCase{"all_three", true, true, true, "notes.md, pinned, missing on disk, unsaved changes"},
                      LabelCase{"missing_only", false, false, true, "notes.md, missing on disk"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared starting state: a.txt is clean and selected, b.txt has unsaved changes, c.txt is clean
// and inactive, and the pane counts as focused. Expectations below rest on this, such as the close
// box on tab 0 and the checked state of accessible child 0.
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
    // tabRect() is the drawn part of a tab: the frame less a gap of 1 on its right, so the next
    // tab starts at left + width + 1. The height is the bar's 36 less the 5 above. Indexes outside
    // 0…2 give a null rect.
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
    // Laid out from the right edge: 768 + 26 = 794 leaves a margin of 6, and 741 + 26 = 767 leaves
    // 1 between the buttons. The leftmost begins at 714, which is 800 − 86.
    EXPECT_EQ(bar.splitDownButton()->geometry(), QRect(768, 5, 26, 26));
    EXPECT_EQ(bar.splitRightButton()->geometry(), QRect(741, 5, 26, 26));
    EXPECT_EQ(bar.newTabButton()->geometry(), QRect(714, 5, 26, 26));
}

// The mark depends on unsaved changes, hover and focus together. Tab 0 shows its box without hover
// because it is active in the focused pane, tab 1 shows a dot until the pointer is over it, and
// tab 2, clean and inactive, shows nothing.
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
    // Half a point past the right edge falls into the 1-point gap, and the second point, at y = 2,
    // lies above the tabs, which start at 5.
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

// A press as the window system delivers it: no move before it, so the
// hover state is whatever it was (stale after the pointer left the window).
void press(QWidget& widget, const QPointF& point, Qt::MouseButton button = Qt::LeftButton, bool doubleClick = false)
{
    QMouseEvent event(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, point,
                      widget.mapToGlobal(point), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void release(QWidget& widget, const QPointF& point)
{
    QMouseEvent event(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void drag(QWidget& widget, const QPointF& point)
{
    // A move has no button as its cause; the left button among those held is what makes it a drag.
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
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
    // The hover has to come first: b.txt is unsaved, and without the pointer over it the box shows
    // the dot, where a press selects the tab instead of closing it.
    bar.updateHover(bar.accessoryBox(1).center());
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.accessoryBox(1).center().toPoint());
    EXPECT_EQ(closed, 1);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(barClicks, 1);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(newTabs, 1);
    // closed still holds 1 from the click above, so the 0 shows that the middle button closes a
    // tab from its middle, without aiming at the box.
    QTest::mouseClick(&bar, Qt::MiddleButton, {}, bar.tabRect(0).center().toPoint());
    EXPECT_EQ(closed, 0);
}

struct CloseBoxCase {
    const char* name;
    int tab;
    std::optional<int> hovered; // the tab the bar last saw the pointer over
    bool doubleClick;
    int closed;   // -1: none
    int selected; // -1: none
};

class TabBarCloseBox : public TabBar, public ::testing::WithParamInterface<CloseBoxCase> {};

// Tab 0 is the clean active tab of the focused pane, tab 1 has unsaved
// changes (its box shows the dot), tab 2 is clean and inactive.
TEST_P(TabBarCloseBox, AnswersOnlyWhereTheBoxIsDrawn)
{
    const CloseBoxCase& c = GetParam();
    int selected = -1, closed = -1;
    bar.onSelect = [&](int i) { selected = i; };
    bar.onClose = [&](int i) { closed = i; };
    if (c.hovered)
        bar.updateHover(bar.tabRect(*c.hovered).center());
    else
        bar.clearHover();
    const QPointF point = bar.accessoryBox(c.tab).center();
    if (c.doubleClick)
        press(bar, point, Qt::LeftButton, true);
    else
        press(bar, point);
    // No release has been sent yet, so both results come from the press itself.
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(selected, c.selected);
    // A single press that selects is left out of this check: it arms a drag, and mouseDownIndex()
    // names the tab until the release.
    if (c.closed >= 0 || c.doubleClick) {
        EXPECT_FALSE(bar.mouseDownIndex()); // no drag from that press
    }
}

// Tab 2 has no box unless the pointer is over it, so a press at the same place selects with the
// hover on tab 0 and closes with the hover on tab 2. A double click follows the same rule for
// closing, but where no box is drawn it neither closes nor selects.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabBarCloseBox,
    ::testing::Values(CloseBoxCase{"clean_active_tab_of_the_focused_pane", 0, std::nullopt, false, 0, -1},
                      CloseBoxCase{"dirty_tab_shows_its_dot", 1, std::nullopt, false, -1, 1},
                      CloseBoxCase{"stale_hover_elsewhere", 2, 0, false, -1, 2},
                      CloseBoxCase{"hovered_dirty_tab", 1, 1, false, 1, -1},
                      CloseBoxCase{"hovered_clean_tab", 2, 2, false, 2, -1},
                      CloseBoxCase{"double_click_in_a_drawn_box", 2, 2, true, 2, -1},
                      CloseBoxCase{"double_click_without_a_box", 2, std::nullopt, true, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabBar, MiddleClickOnTheEmptyBarDoesNothing)
{
    int closed = -1, barClicks = 0;
    bar.onClose = [&](int i) { closed = i; };
    bar.onBarClicked = [&] { ++barClicks; };
    press(bar, QPointF(600, 20), Qt::MiddleButton);
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(barClicks, 0);
}

struct ThresholdCase {
    const char* name;
    double distance;
    bool drags;
};

// The runner is set through a static call and outlives the test, while the lambda in it refers to
// the test's locals and the bar. TearDown() runs even after a failed assertion, so the references
// are dropped then too.
class TabBarDragThreshold : public TabBar, public ::testing::WithParamInterface<ThresholdCase> {
protected:
    void TearDown() override { TabDrag::setRunner({}); }
};

TEST_P(TabBarDragThreshold, StartsOnlyBeyondFourPoints)
{
    int asked = 0, runs = 0;
    // Counts the requests: the bar asks for a token when a drag starts, not on the press.
    bar.makeDragToken = [&](int index) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(index, 2);
        return QStringLiteral("T");
    };
    TabDrag::setRunner([&](QDrag*) {
        ++runs;
        // The bar knows its token while the runner is at work; once the runner has returned, it is
        // empty again.
        EXPECT_EQ(bar.draggingToken(), std::optional<QString>(QStringLiteral("T")));
        return TabDrag::Outcome{Qt::MoveAction, QPoint()};
    });
    const QPointF start = bar.tabRect(2).center();
    press(bar, start);
    EXPECT_EQ(bar.mouseDownIndex(), std::optional<int>(2));
    drag(bar, start + QPointF(GetParam().distance, 0));
    EXPECT_EQ(asked, GetParam().drags ? 1 : 0);
    EXPECT_EQ(runs, GetParam().drags ? 1 : 0);
    // A press starts at most one drag.
    drag(bar, start + QPointF(20, 0));
    // Both cases end at 1. After exactly_four the second move, 20 away, starts the first drag;
    // after just_beyond the drag has already run and the same press starts no other.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(bar.draggingToken());
    release(bar, start);
    EXPECT_FALSE(bar.mouseDownIndex());
}

INSTANTIATE_TEST_SUITE_P(Distances, TabBarDragThreshold,
                         ::testing::Values(ThresholdCase{"exactly_four", 4.0, false},
                                           ThresholdCase{"just_beyond", 4.01, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The index is a place between tabs, from 0 to the number of tabs: right of the middle of tab 2
// means 3, left of the middle of tab 0 means 0, and past the middle of the last of five means 5.
// The differing y values, one of them above the tabs, show that height plays no part, and an empty
// bar answers 0.
TEST_F(TabBar, InsertionIndexFollowsTheMiddlesOfTheTabs)
{
    QList<TabBarView::Item> five;
    for (const char* title : {"a", "b", "c", "d", "e"})
        five << item(QString::fromLatin1(title));
    bar.setItems(five);
    EXPECT_EQ(bar.insertionIndex(QPointF(bar.tabRect(2).center().x() + 1, 0)), 3);
    EXPECT_EQ(bar.insertionIndex(QPointF(bar.tabRect(0).center().x() - 1, 30)), 0);
    EXPECT_EQ(bar.insertionIndex(QPointF(bar.tabRect(4).center().x() + 1, 20)), 5);
    bar.setItems({});
    EXPECT_EQ(bar.insertionIndex(QPointF(100, 20)), 0);
}

TEST_F(TabBar, OnlyADraggedTabIsTakenAndDroppedAtTheMarkedIndex)
{
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent enterText(bar.tabRect(1).center().toPoint(), Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &enterText);
    EXPECT_FALSE(enterText.isAccepted());
    EXPECT_FALSE(bar.dropIndex());

    std::optional<std::pair<QString, int>> dropped;
    bar.onDropTab = [&](const QString& token, int index) { dropped = {token, index}; };
    QMimeData tab;
    tab.setData(QString::fromLatin1(TabDrag::pasteboardType), "TOKEN");
    // Two points past the middle of tab 1 give index 2. The margin also absorbs toPoint(), which
    // can shift the point by up to half a point.
    const QPoint point = (bar.tabRect(1).center() + QPointF(2, 0)).toPoint();
    QDragEnterEvent enter(point, Qt::MoveAction, &tab, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_EQ(bar.dropIndex(), std::optional<int>(2));
    QDropEvent drop(point, Qt::MoveAction, &tab, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(bar.dropIndex());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->first, QStringLiteral("TOKEN"));
    EXPECT_EQ(dropped->second, 2);
}

struct MenuState {
    QStringList titles;
    QList<bool> enabled;
};

MenuState read(QMenu* menu)
{
    MenuState state;
    for (QAction* action : menu->actions()) {
        // A separator becomes "-" and still takes a place in both lists; it counts as an enabled
        // action, which is why the expected lists hold true for it.
        state.titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        state.enabled << action->isEnabled();
    }
    return state;
}

TEST_F(TabBar, ContextMenuOfAnUntitledTabOnlyCloses)
{
    bar.copyablePaths = [](int) { return std::optional<TabBarView::Paths>(); };
    int closed = -1;
    bar.onClose = [&](int i) { closed = i; };
    EXPECT_EQ(bar.menuFor(QPointF(600, 20)), nullptr); // the empty bar has no menu
    // menuFor() hands over a menu that the caller has to delete, so it goes into a unique_ptr.
    std::unique_ptr<QMenu> menu(bar.menuFor(bar.tabRect(2).center()));
    ASSERT_TRUE(menu);
    const MenuState state = read(menu.get());
    EXPECT_EQ(state.titles, (QStringList{QStringLiteral("Close Tab"), QStringLiteral("Reveal in Sidebar"),
                                         QStringLiteral("Pin File"), QStringLiteral("-"), QStringLiteral("Copy Path"),
                                         QStringLiteral("Copy Relative Path")}));
    EXPECT_EQ(state.enabled, (QList<bool>{true, false, false, true, false, false}));
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    menu->actions()[0]->trigger();
    EXPECT_EQ(closed, 2);
}

// The menu is opened for b.txt at index 1 while a.txt stays selected, so the results show that the
// entries act on the tab under the point. Entry 2 passes on the URL from pinnableURL, entry 4 the
// first of the two paths and entry 5 the second, relative one.
TEST_F(TabBar, ContextMenuActsOnWhatItWasBuiltFor)
{
    QList<TabBarView::Item> items = bar.items();
    items[1].isPinned = true;
    bar.setItems(items);
    QStringList copied, pinned;
    bar.pinnableURL = [](int i) { return std::optional<QString>(QStringLiteral("/w/%1.txt").arg(i)); };
    bar.onTogglePin = [&](const QString& url) { pinned << url; };
    bar.copyablePaths = [](int i) {
        return std::optional<TabBarView::Paths>({QStringLiteral("/w/%1.txt").arg(i), QStringLiteral("%1.txt").arg(i)});
    };
    bar.onCopyPath = [&](const QString& path) { copied << path; };
    std::unique_ptr<QMenu> menu(bar.menuFor(bar.tabRect(1).center()));
    ASSERT_TRUE(menu);
    const MenuState state = read(menu.get());
    EXPECT_EQ(state.titles[2], QStringLiteral("Unpin File"));
    EXPECT_EQ(state.enabled, (QList<bool>{true, false, true, true, true, true}));
    menu->actions()[2]->trigger();
    menu->actions()[4]->trigger();
    menu->actions()[5]->trigger();
    EXPECT_EQ(pinned, QStringList{QStringLiteral("/w/1.txt")});
    EXPECT_EQ(copied, (QStringList{QStringLiteral("/w/1.txt"), QStringLiteral("1.txt")}));
    // A tab that left since the menu opened is not closed.
    int closed = -1;
    bar.onClose = [&](int i) { closed = i; };
    bar.setItems({item(QStringLiteral("a.txt"))});
    menu->actions()[0]->trigger();
    EXPECT_EQ(closed, -1);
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
    // Three tabs at 0…2, then the three buttons at 3…5, beginning with New Tab. Tabs have the role
    // of radio buttons, so the current one is told as checked, not as selected.
    ASSERT_EQ(accessible->childCount(), 6);
    QAccessibleInterface* tab = accessible->child(1);
    EXPECT_EQ(tab->role(), QAccessible::RadioButton);
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("b.txt, unsaved changes"));
    EXPECT_EQ(tab->text(QAccessible::Help), QStringLiteral("/tmp/b.txt"));
    EXPECT_EQ(tab->text(QAccessible::Description), QStringLiteral("/tmp/b.txt"));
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

// The ids of the bar's tab elements, in order.
std::vector<QAccessible::Id> tabIds(TabBarView& bar)
{
    // Tabs come before the buttons among the children, so child i is tab i. An equal id before and
    // after a change means the same element.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    std::vector<QAccessible::Id> ids;
    for (int i = 0; i < bar.items().size(); ++i)
        ids.push_back(QAccessible::uniqueId(accessible->child(i)));
    return ids;
}

using Recorded = test::AccessibleEventRecorder::Event;

// A screen reader hears a new selected tab as the checked state changing on
// the tab that had it and on the tab that has it now.
TEST_F(TabBar, SelectingATabChangesTheCheckedStateOfTheOldAndTheNewTab)
{
    const std::vector<QAccessible::Id> ids = tabIds(bar);
    test::AccessibleEventRecorder recorder;
    bar.setSelectedIndex(2);
    const std::vector<Recorded> events = recorder.events();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].type, QAccessible::StateChanged);
        // changed is a mask of the bits that flipped, not their new values, so checked is set for
        // the tab that lost the state as well as for the one that gained it. The values are read
        // from state() below.
        EXPECT_TRUE(events[i].changed.checked);
        EXPECT_FALSE(events[i].changed.selected);
    }
    EXPECT_EQ(events[0].id, ids[0]);
    EXPECT_EQ(events[1].id, ids[2]);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    EXPECT_FALSE(accessible->child(0)->state().checked);
    EXPECT_TRUE(accessible->child(2)->state().checked);

    recorder.clear();
    bar.setSelectedIndex(2); // the same tab again: nothing changed
    bar.setSelectedIndex(-1);
    ASSERT_EQ(recorder.events().size(), 1u); // only the tab that lost it
    EXPECT_EQ(recorder.events()[0].id, ids[2]);
}

// Tabs coming, going and moving: each tab keeps its element wherever it
// goes, so a reader is told about the tab that came or went by its own
// element and name, and nothing about the tabs that only moved.
struct TabChangeCase {
    const char* name;
    std::vector<const char*> after;
    // Told, in order: the event and the name of the tab it is about
    // (empty for the bar itself).
    std::vector<std::pair<QAccessible::Event, const char*>> told;
};

// GoogleTest finds this through the type's namespace and prints the case by name in its messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const TabChangeCase& change, std::ostream* out)
{
    *out << change.name;
}

class TabBarChanges : public ::testing::TestWithParam<TabChangeCase> {};

TEST_P(TabBarChanges, EachTabKeepsItsElementAndOnlyTheTabThatCameOrWentIsTold)
{
    // The three tabs of this bar are clean, and without flags an element's name is just its title,
    // so the names in the events can be compared with titles.
    TabBarView bar;
    bar.resize(800, 36);
    bar.setItems({item(QStringLiteral("a.txt")), item(QStringLiteral("b.txt")), item(QStringLiteral("c.txt"))});
    const std::vector<QAccessible::Id> ids = tabIds(bar);
    const QList<TabBarView::Item> before = bar.items();
    test::AccessibleEventRecorder recorder;
    QList<TabBarView::Item> after;
    for (const char* title : GetParam().after)
        after.append(item(QString::fromLatin1(title)));
    bar.setItems(after);

    std::vector<std::pair<QAccessible::Event, QString>> told;
    // A move is told about the bar as a whole; the name is left empty here to match the table.
    for (const Recorded& event : recorder.events())
        told.emplace_back(event.type, event.object == &bar ? QString() : event.name);
    std::vector<std::pair<QAccessible::Event, QString>> expected;
    for (const auto& [type, name] : GetParam().told)
        expected.emplace_back(type, QString::fromLatin1(name));
    EXPECT_EQ(told, expected);

    // Tabs are matched by title, and one found both before and after must have its old id even if
    // its index differs: in moving_the_last_tab_first, c.txt goes from 2 to 0, so now[0] has to
    // equal ids[2].
    const std::vector<QAccessible::Id> now = tabIds(bar);
    for (int i = 0; i < after.size(); ++i) {
        for (int j = 0; j < before.size(); ++j) {
            if (before[j].title == after[i].title) {
                EXPECT_EQ(now[size_t(i)], ids[size_t(j)]) << after[i].title.toStdString() << " has a new element";
            }
        }
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&bar)->child(i)->text(QAccessible::Name), after[i].title);
    }
}

// The order of events counts. Two closed tabs are told from the back, c.txt before a.txt, and a
// replacement is told as the old tab going before the new one comes. A pure move gives a single
// ObjectReorder, although three tabs change places.
INSTANTIATE_TEST_SUITE_P(
    Changes, TabBarChanges,
    ::testing::Values(
        TabChangeCase{"closing_the_middle_tab", {"a.txt", "c.txt"}, {{QAccessible::ObjectDestroyed, "b.txt"}}},
        TabChangeCase{"closing_the_first_tab", {"b.txt", "c.txt"}, {{QAccessible::ObjectDestroyed, "a.txt"}}},
        TabChangeCase{"closing_two_tabs", {"b.txt"},
                      {{QAccessible::ObjectDestroyed, "c.txt"}, {QAccessible::ObjectDestroyed, "a.txt"}}},
        TabChangeCase{"opening_a_tab_in_the_middle", {"a.txt", "d.txt", "b.txt", "c.txt"},
                      {{QAccessible::ObjectCreated, "d.txt"}}},
        TabChangeCase{"opening_a_tab_first", {"d.txt", "a.txt", "b.txt", "c.txt"},
                      {{QAccessible::ObjectCreated, "d.txt"}}},
        TabChangeCase{"moving_the_last_tab_first", {"c.txt", "a.txt", "b.txt"}, {{QAccessible::ObjectReorder, ""}}},
        TabChangeCase{"one_tab_replacing_another", {"a.txt", "d.txt", "c.txt"},
                      {{QAccessible::ObjectDestroyed, "b.txt"}, {QAccessible::ObjectCreated, "d.txt"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection follows the tab, not the place: a selected tab that moves
// stays checked without a word, and the tab that takes a closed selected
// tab's place is told as checked.
TEST_F(TabBar, TheCheckedTabIsTheSelectedTabWhereverItMoves)
{
    const std::vector<QAccessible::Id> ids = tabIds(bar);
    test::AccessibleEventRecorder recorder;
    bar.setItems({item(QStringLiteral("b.txt"), true), item(QStringLiteral("a.txt")), item(QStringLiteral("c.txt"))});
    // The index changes from 0 to 1 but the selected tab, a.txt, does not, so no checked state
    // changes.
    bar.setSelectedIndex(1);
    EXPECT_TRUE(recorder.of(QAccessible::StateChanged).empty());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&bar)->child(1)->state().checked);

    bar.setItems({item(QStringLiteral("b.txt"), true), item(QStringLiteral("c.txt"))});
    // a.txt is gone and c.txt has taken place 1. The index passed is the same as before, yet one
    // event is due: c.txt gains the state, and a.txt is no longer there to lose it.
    bar.setSelectedIndex(1);
    const std::vector<Recorded> checked = recorder.of(QAccessible::StateChanged);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].id, ids[2]);
    EXPECT_EQ(checked[0].name, QStringLiteral("c.txt"));
    EXPECT_TRUE(checked[0].changed.checked);
}

TEST_F(TabBar, AnOpenedTabIsAnnouncedAsANewChildAndUnchangedItemsSayNothing)
{
    test::AccessibleEventRecorder recorder;
    QList<TabBarView::Item> items = bar.items();
    bar.setItems(items);
    EXPECT_TRUE(recorder.events().empty());

    items.append(item(QStringLiteral("d.txt")));
    bar.setItems(items);
    ASSERT_EQ(recorder.events().size(), 1u);
    const Recorded created = recorder.events()[0];
    EXPECT_EQ(created.type, QAccessible::ObjectCreated);
    // The ids are read after the event, so this also shows that the event named the element that
    // stays.
    EXPECT_EQ(created.id, tabIds(bar)[3]);
    EXPECT_EQ(created.name, QStringLiteral("d.txt"));

    // Typing into a file marks its tab: a new name for that tab only.
    recorder.clear();
    items[0].isDirty = true;
    bar.setItems(items);
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events()[0].type, QAccessible::NameChanged);
    EXPECT_EQ(recorder.events()[0].name, QStringLiteral("a.txt, unsaved changes"));
}

TEST(TabBarScale, InterfaceScaleRebuildsWidthsButtonsAndHeight)
{
    TabBarView bar;
    bar.resize(800, 36);
    bar.show();
    bar.setItems({item(QStringLiteral("a"))});
    EXPECT_EQ(bar.tabRect(0).width(), 63);
    // Set through a static call while the bar is alive, with no new setItems() or resize() after
    // it: the values below are right only if the bar lays itself out again on the change. The
    // minimum tab width of 64 grows to 96 and the height of 36 to 54.
    AppSettings::setInterfaceScale(1.5);
    EXPECT_EQ(bar.tabRect(0).width(), 94); // 96 less a gap of 2
    EXPECT_EQ(bar.sizeHint().height(), 54);
    EXPECT_EQ(bar.newTabButton()->imagePointSize(), 18);
}

} // namespace
} // namespace morwick
