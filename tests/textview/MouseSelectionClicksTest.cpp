/*
 * Checks how MouseSelection::countClick counts successive presses from the previous count, the
 * time since the last press and the distance moved.
 */
#include "textview/MouseSelection.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morwick;

namespace mouse_selection_clicks_test {

constexpr int interval = 400;
constexpr int dragDistance = 10;

int count(int previous, std::optional<qint64> sinceLast, QPointF moved = QPointF(0, 0))
{
    return MouseSelection::countClick(previous, false, sinceLast, moved, interval, dragDistance);
}

TEST(MouseSelectionClicks, QuickPressesInPlaceCountOnAndAFourthStartsOver)
{
    EXPECT_EQ(count(0, std::nullopt), 1);
    EXPECT_EQ(count(1, 100), 2);
    EXPECT_EQ(count(2, 100), 3);
    EXPECT_EQ(count(3, 100), 1);
}

TEST(MouseSelectionClicks, ASlowPressOrOneThatMovedCountsOne)
{
    // The interval itself is already too slow; 399 still counts on.
    EXPECT_EQ(count(1, interval), 1);
    EXPECT_EQ(count(1, interval - 1, QPointF(4, -5)), 2);
    // The distances along both axes add up: 4 + 5 = 9 stays in place, 4 + 6 = 10 has moved.
    EXPECT_EQ(count(1, 100, QPointF(4, -6)), 1);
}

TEST(MouseSelectionClicks, TheSecondPressOfADoubleClickCountsTwo)
{
    // The double-click flag outweighs the earlier count, the missing time and the distance.
    EXPECT_EQ(MouseSelection::countClick(3, true, std::nullopt, QPointF(50, 50), interval, dragDistance), 2);
}

} // namespace mouse_selection_clicks_test
