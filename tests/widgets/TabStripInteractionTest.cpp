/*
 * Checks how pointer input on a row of tabs becomes actions, with no widget involved. Each test
 * builds a fake strip, hands its geometry to a TabStripInteraction as four callbacks, then feeds
 * it points and reads back the outcome and the state it keeps between calls: the pressed tab, the
 * drag, the hover and the menu's tab. Presses, hovers, drags, insertion and reordering are run
 * from tables, one row per case, with the row's name used as the test's name. The strip and the
 * interaction are local to each test, so no case depends on the one before it.
 */
#include "widgets/TabStripInteraction.h"

#include <gtest/gtest.h>

#include <QSet>

#include <optional>
#include <string>

using namespace morwick;

namespace {

using Action = TabStripInteraction::Action;
using Button = TabStripInteraction::Button;
using SecondClick = TabStripInteraction::SecondClick;

// Three tabs 100 wide side by side from x = 10, 30 tall, each with its close
// box 16 square near its right end; the strip runs on to x = 500.
class FakeStrip {
public:
    int count = 3;
    // Tabs whose close box counts as drawn. closeBox gives a rectangle for the other tabs as well,
    // so a test can press where a box would be while it is not drawn.
    QSet<int> closeBoxesShown;

    // The callbacks hold this strip by pointer, so it has to outlive the interaction, which is why
    // the tests declare the strip first. They read the fields when called, so a later change to
    // count shows in the next answer.
    TabStripInteraction::Geometry geometry()
    {
        return {[this] { return count; }, [this](int i) { return tabRect(i); },
                [this](int i) { return closeBox(i); }, [this](int i) { return closeBoxesShown.contains(i); }};
    }
    // Tab 1 covers x from 110 to 210. An index outside the strip yields a null rectangle, which is
    // also what a tab turns into once count has dropped below it.
    QRectF tabRect(int i) const { return i >= 0 && i < count ? QRectF(10 + 100 * i, 0, 100, 30) : QRectF(); }
    QRectF closeBox(int i) const
    {
        // QRectF::right() is x plus width, so tab 2 ends at 310 and its box spans x 288 to 304 and
        // y 7 to 23.
        const QRectF tab = tabRect(i);
        return tab.isNull() ? QRectF() : QRectF(tab.right() - 22, 7, 16, 16);
    }
};

// A point 20 in from the tab's left edge and well short of its close box: for tab 1 it is x = 130,
// while the box starts at 188.
QPointF body(int tab)
{
    return QPointF(30 + 100 * tab, 15);
}

// The centre of the close box: the box starts 78 into the tab and is 16 wide, hence 86.
QPointF box(int tab)
{
    return QPointF(10 + 100 * tab + 86, 15);
}

// One press on a fresh interaction. A row whose outcome is {} expects a default Outcome, and a
// strip action carries -1 for its index.
struct PressCase {
    const char* name;
    SecondClick secondClick;
    QList<int> shown; // the tabs that draw their close box
    QPointF point;
    Button button;
    int clickCount;
    TabStripInteraction::Outcome outcome;
    std::optional<int> pressed; // the tab a drag may start from afterwards
};

class TabStripPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(TabStripPress, ReportsWhatThePressMeans)
{
    const PressCase& c = GetParam();
    FakeStrip strip;
    strip.closeBoxesShown = QSet<int>(c.shown.begin(), c.shown.end());
    TabStripInteraction interaction(strip.geometry(), c.secondClick);
    EXPECT_EQ(interaction.press(c.point, c.button, c.clickCount), c.outcome);
    EXPECT_EQ(interaction.pressedIndex(), c.pressed);
    // A press alone does not start a drag, whatever it hit; that takes a dragToBegin call.
    EXPECT_FALSE(interaction.isDragging());
    if (c.pressed) {
        EXPECT_EQ(interaction.pressPoint(), c.point);
        // The offset is measured from the tab's own corner: a press at (130, 15) on tab 1, whose
        // corner is (110, 0), gives (20, 15).
        EXPECT_EQ(interaction.grabOffset(), c.point - strip.tabRect(*c.pressed).topLeft());
    }
}

// The same point in a close box closes the tab or selects it depending on whether that tab's box
// is drawn. With second clicks ignored, one on a body does nothing, yet one in a drawn box still
// closes. x = 400 lies past the last tab, which ends at 310.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabStripPress,
    ::testing::Values(
        PressCase{"body_selects", SecondClick::ignored, {}, body(1), Button::left, 1, {Action::selectTab, 1}, 1},
        PressCase{"drawn_close_box_closes", SecondClick::ignored, {2}, box(2), Button::left, 1, {Action::closeTab, 2},
                  std::nullopt},
        PressCase{"undrawn_close_box_is_body", SecondClick::ignored, {0}, box(2), Button::left, 1,
                  {Action::selectTab, 2}, 2},
        PressCase{"second_click_on_body_ignored", SecondClick::ignored, {}, body(0), Button::left, 2, {},
                  std::nullopt},
        PressCase{"second_click_on_body_presses", SecondClick::presses, {}, body(0), Button::left, 2,
                  {Action::selectTab, 0}, 0},
        PressCase{"second_click_in_drawn_box_closes", SecondClick::ignored, {1}, box(1), Button::left, 2,
                  {Action::closeTab, 1}, std::nullopt},
        PressCase{"strip_outside_tabs", SecondClick::ignored, {}, QPointF(400, 15), Button::left, 1,
                  {Action::pressStrip, -1}, std::nullopt},
        PressCase{"double_click_on_strip", SecondClick::ignored, {}, QPointF(400, 15), Button::left, 2,
                  {Action::doubleClickStrip, -1}, std::nullopt},
        PressCase{"double_click_on_strip_presses", SecondClick::presses, {}, QPointF(400, 15), Button::left, 2,
                  {Action::pressStrip, -1}, std::nullopt},
        PressCase{"middle_on_body_closes", SecondClick::ignored, {}, body(2), Button::middle, 1,
                  {Action::closeTab, 2}, std::nullopt},
        PressCase{"middle_on_strip_does_nothing", SecondClick::ignored, {}, QPointF(400, 15), Button::middle, 1, {},
                  std::nullopt},
        PressCase{"other_button_does_nothing", SecondClick::presses, {}, body(1), Button::other, 1, {},
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct HoverCase {
    const char* name;
    QPointF point;
    std::optional<int> index;
    bool close;
};

class TabStripHover : public ::testing::TestWithParam<HoverCase> {};

TEST_P(TabStripHover, FollowsThePointer)
{
    const HoverCase& c = GetParam();
    FakeStrip strip;
    TabStripInteraction interaction(strip.geometry(), SecondClick::ignored);
    // The hover starts out empty, so a point off the tabs changes nothing, and clearing afterwards
    // has nothing to clear either.
    const bool changes = c.index.has_value();
    EXPECT_EQ(interaction.updateHover(c.point), changes);
    EXPECT_EQ(interaction.hoveredIndex(), c.index);
    EXPECT_EQ(interaction.hoveredClose(), c.close);
    EXPECT_FALSE(interaction.updateHover(c.point)); // nothing changes the second time
    EXPECT_EQ(interaction.clearHover(), changes);
    EXPECT_FALSE(interaction.hoveredIndex());
    EXPECT_FALSE(interaction.hoveredClose());
}

// No box is marked as drawn here, yet the close box row expects hoveredClose to be true: hover
// goes by the box's rectangle alone, unlike a press. The last row lies one unit below the tabs'
// bottom edge at 30.
INSTANTIATE_TEST_SUITE_P(Cases, TabStripHover,
                         ::testing::Values(HoverCase{"tab_body", body(1), 1, false},
                                           HoverCase{"close_box", box(2), 2, true},
                                           HoverCase{"left_of_the_tabs", QPointF(5, 15), std::nullopt, false},
                                           HoverCase{"right_of_the_tabs", QPointF(400, 15), std::nullopt, false},
                                           HoverCase{"below_the_tabs", QPointF(50, 31), std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    QPointF move; // from the press, on tab 1
    bool drags;
};

class TabStripDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(TabStripDrag, BeginsOnlyBeyondTheThreshold)
{
    const DragCase& c = GetParam();
    FakeStrip strip;
    TabStripInteraction interaction(strip.geometry(), SecondClick::ignored);
    // The rest of the test relies on tab 1 being pressed, so it stops here if that failed.
    ASSERT_EQ(interaction.press(body(1), Button::left, 1).action, Action::selectTab);
    const std::optional<int> begun = interaction.dragToBegin(body(1) + c.move);
    EXPECT_EQ(begun, c.drags ? std::optional<int>(1) : std::nullopt);
    EXPECT_EQ(interaction.isDragging(), c.drags);
    // The held tab spans both phases, while the pressed index empties as soon as the drag begins.
    EXPECT_EQ(interaction.heldIndex(), std::optional<int>(1));
    EXPECT_EQ(interaction.pressedIndex(), c.drags ? std::nullopt : std::optional<int>(1));
    if (c.drags) {
        EXPECT_FALSE(interaction.dragToBegin(body(1) + c.move * 3)); // a drag begins once
    }
    interaction.release();
    EXPECT_FALSE(interaction.heldIndex());
    EXPECT_FALSE(interaction.isDragging());
}

// A move of exactly 4 is still a click. The diagonal row stays under 4 on each axis but is about
// 4.24 long, so the axes count together. Leaving the strip downwards drags as well.
INSTANTIATE_TEST_SUITE_P(Cases, TabStripDrag,
                         ::testing::Values(DragCase{"still", QPointF(0, 0), false},
                                           DragCase{"at_the_threshold", QPointF(4, 0), false},
                                           DragCase{"just_beyond", QPointF(4.01, 0), true},
                                           DragCase{"diagonal_beyond", QPointF(3, 3), true},
                                           DragCase{"out_of_the_strip", QPointF(0, 60), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TabStripInteraction, NoDragWithoutAPressOrFromATabThatWentAway)
{
    FakeStrip strip;
    TabStripInteraction interaction(strip.geometry(), SecondClick::presses);
    EXPECT_FALSE(interaction.dragToBegin(QPointF(300, 15)));
    interaction.press(body(2), Button::left, 1);
    // The held index 2 no longer names a tab. The move that follows is 50 long, so it is not the
    // threshold that prevents the drag.
    strip.count = 2;
    EXPECT_FALSE(interaction.dragToBegin(body(2) + QPointF(50, 0)));
    EXPECT_FALSE(interaction.isDragging());
}

TEST(TabStripInteraction, APressOnTheStripEndsAnEarlierPress)
{
    FakeStrip strip;
    TabStripInteraction interaction(strip.geometry(), SecondClick::ignored);
    interaction.press(body(0), Button::left, 1);
    interaction.press(body(1), Button::middle, 1);
    EXPECT_EQ(interaction.pressedIndex(), std::optional<int>(0)); // a middle press leaves it
    // A left press off the tabs replaces the pressed tab with none, so a later move cannot drag
    // tab 0.
    interaction.press(QPointF(400, 15), Button::left, 1);
    EXPECT_FALSE(interaction.pressedIndex());
}

struct InsertionCase {
    const char* name;
    double x;
    int index;
};

class TabStripInsertion : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(TabStripInsertion, GoesBeforeTheFirstTabWhoseMiddleLiesRight)
{
    const InsertionCase& c = GetParam();
    FakeStrip strip;
    // Finding the slot needs no press and changes no state, so a const interaction will do.
    const TabStripInteraction interaction(strip.geometry(), SecondClick::ignored);
    EXPECT_EQ(interaction.insertionIndex(QPointF(c.x, 15)), c.index);
}

// The tabs' middles are at 60, 160 and 260. At 59 the first middle is still to the right, giving
// slot 0; at 60 it is not, giving 1. Past the last middle the slot equals the number of tabs.
INSTANTIATE_TEST_SUITE_P(Cases, TabStripInsertion,
                         ::testing::Values(InsertionCase{"before_everything", 0, 0},
                                           InsertionCase{"left_half_of_the_first", 59, 0},
                                           InsertionCase{"middle_of_the_first", 60, 1},
                                           InsertionCase{"right_half_of_the_second", 170, 2},
                                           InsertionCase{"past_the_last", 480, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A slot is a gap counted while the tab is still in place, so it can equal the number of tabs; the
// target is the tab's index after the move.
struct ReorderCase {
    const char* name;
    int from;
    int slot;
    std::optional<int> to;
};

class TabStripReorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(TabStripReorder, MovesOnlyWhereTheTabWouldGoElsewhere)
{
    const ReorderCase& c = GetParam();
    EXPECT_EQ(TabStripInteraction::reorderTarget(c.from, c.slot), c.to);
}

// Taking the tab out shifts later slots down by one: from 0 to slot 3 ends at index 2. The slots
// on both sides of a tab leave it where it is, so they give no target.
INSTANTIATE_TEST_SUITE_P(Cases, TabStripReorder,
                         ::testing::Values(ReorderCase{"own_slot", 1, 1, std::nullopt},
                                           ReorderCase{"slot_after_itself", 1, 2, std::nullopt},
                                           ReorderCase{"to_the_front", 2, 0, 0},
                                           ReorderCase{"to_the_end", 0, 3, 2},
                                           ReorderCase{"one_right", 0, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TabStripInteraction, AMenuKeepsTheTabItWasOpenedOn)
{
    FakeStrip strip;
    TabStripInteraction interaction(strip.geometry(), SecondClick::ignored);
    EXPECT_FALSE(interaction.openMenu(QPointF(400, 15)));
    EXPECT_FALSE(interaction.menuIndex());
    EXPECT_EQ(interaction.openMenu(body(2)), std::optional<int>(2));
    // Asking off the tabs answers with nothing but does not wipe the tab remembered from the
    // earlier menu.
    EXPECT_FALSE(interaction.openMenu(QPointF(400, 15)));
    EXPECT_EQ(interaction.menuIndex(), std::optional<int>(2));
}

} // namespace
