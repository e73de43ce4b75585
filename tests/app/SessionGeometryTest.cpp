/*
 * Checks SessionGeometry's arithmetic against numbers worked out by hand, with no real window or
 * screen involved. Frames are flipped between the saved record and Qt and clamped to the visible
 * areas, lengths become ratios, ratios become child sizes, and a selection is cut to its text.
 * Clamping and child sizes take their rows from tables through parameterised suites, while the
 * rest are single tests.
 */
#include "app/SessionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace morwick;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(SessionGeometry, FramesFlipAroundThePrimaryScreensHeight)
{
    const SessionRecord::Rect saved{180, 140, 1280, 820};
    // The saved y counts upwards from the bottom edge, Qt's downwards from the top: 1080 - 140 -
    // 820 = 120. The same sum takes 120 back to 140.
    const QRectF qt = SessionGeometry::toQtFrame(saved, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(qt, QRectF(180, 1080 - 140 - 820, 1280, 820));
    EXPECT_EQ(SessionGeometry::fromQtFrame(qt, QRectF(0, 0, 1920, 1080)), saved);
    // A primary screen away from Qt's origin still anchors the session's.
    EXPECT_EQ(SessionGeometry::toQtFrame(saved, QRectF(100, 50, 1920, 1080)), QRectF(280, 1130 - 140 - 820, 1280, 820));
    EXPECT_EQ(SessionGeometry::fromQtFrame(QRectF(280, 170, 1280, 820), QRectF(100, 50, 1920, 1080)), saved);
}

struct ClampRow {
    const char* name;
    QRectF frame;
    QRectF expected;
};

// GoogleTest prints a failing row through this; without it the row would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const ClampRow& row) { return out << row.name; }

class VisibleArea : public testing::TestWithParam<ClampRow> {};

// Two screens side by side; the second is the main one.
const QList<QRectF> areas{QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1920, 1050)};
// Reads areas, so it has to stay defined below it. The centre is (1960, 525), from which the
// expected frames are worked out.
const QRectF mainArea = areas[1];

TEST_P(VisibleArea, KeepsAFrameThatShowsEnoughElseCentresIt)
{
    EXPECT_EQ(SessionGeometry::clampToVisibleArea(GetParam().frame, areas, mainArea), GetParam().expected);
}

// The first row runs from x -500 to 120 and from y 760 past the screen's 800, so 120 by 40 of it
// shows and it stays. One less in width and it is centred on the main screen. The last row is cut
// to 1920 by 1050 before centring, which puts it at that screen's corner.
INSTANTIATE_TEST_SUITE_P(
    SessionGeometry, VisibleArea,
    testing::Values(
        ClampRow{"overlap_of_120_by_40_stays", QRectF(-500, 760, 620, 300), QRectF(-500, 760, 620, 300)},
        ClampRow{"overlap_of_119_wide_moves", QRectF(-500, 760, 619, 300), QRectF(1960 - 309.5, 525 - 150, 619, 300)},
        ClampRow{"larger_than_a_screen_but_on_it_stays", QRectF(-100, -100, 3000, 2000), QRectF(-100, -100, 3000, 2000)},
        ClampRow{"off_every_screen_is_centred_on_the_main_one", QRectF(5000, 5000, 800, 600),
                 QRectF(1960 - 400, 525 - 300, 800, 600)},
        ClampRow{"too_large_for_the_main_screen_is_cut_down", QRectF(5000, 5000, 2500, 1200),
                 QRectF(1000, 0, 1920, 1050)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionGeometry, WithoutScreensAFrameIsLeftAlone)
{
    EXPECT_EQ(SessionGeometry::clampToVisibleArea(QRectF(5000, 5000, 10, 10), {}, std::nullopt), QRectF(5000, 5000, 10, 10));
    // No main screen: the first one listed takes its place.
    EXPECT_EQ(SessionGeometry::clampToVisibleArea(QRectF(5000, 5000, 100, 100), areas, std::nullopt),
              QRectF(450, 350, 100, 100));
}

TEST(SessionGeometry, RatiosAreSharesOfTheLengthsAndAlwaysFinite)
{
    const QList<double> shares = SessionGeometry::ratios({600, 300});
    ASSERT_EQ(shares.size(), 2);
    EXPECT_DOUBLE_EQ(shares[0], 2.0 / 3);
    EXPECT_DOUBLE_EQ(shares[1], 1.0 / 3);
    EXPECT_EQ(SessionGeometry::ratios({0, 0, 0}), (QList<double>{1.0 / 3, 1.0 / 3, 1.0 / 3}));
    // A length that is not finite counts as zero, so the other one gets the whole.
    EXPECT_EQ(SessionGeometry::ratios({nan, 100}), (QList<double>{0, 1}));
    EXPECT_EQ(SessionGeometry::ratios({infinity, 100}), (QList<double>{0, 1}));
}

struct SizesRow {
    const char* name;
    QList<double> ratios;
    int children;
    double extent;
    std::optional<QList<int>> expected;
};

std::ostream& operator<<(std::ostream& out, const SizesRow& row) { return out << row.name; }

class ChildSizes : public testing::TestWithParam<SizesRow> {};

TEST_P(ChildSizes, FollowTheSavedProportions)
{
    const SizesRow& row = GetParam();
    // The last argument is the room lost between two neighbours: 901 for two children leaves 900,
    // and 1002 for three leaves 1000.
    EXPECT_EQ(SessionGeometry::childSizes(row.ratios, row.children, row.extent, 1), row.expected);
}

// The last child takes what the others leave, so its ratio is not read: 0.25 of 400 is 100, and
// 300 remain. Too few ratios, one that is negative or not finite, or a sum above one among those
// read give equal shares. Nothing is placed for a single child, or when the gap uses up the
// extent.
INSTANTIATE_TEST_SUITE_P(
    SessionGeometry, ChildSizes,
    testing::Values(
        SizesRow{"two_thirds_one_third", {2.0 / 3, 1.0 / 3}, 2, 901, QList<int>{600, 300}},
        SizesRow{"two_thirds_in_a_wider_window", {2.0 / 3, 1.0 / 3}, 2, 1201, QList<int>{800, 400}},
        SizesRow{"half_quarter_quarter", {0.5, 0.25, 0.25}, 3, 1002, QList<int>{500, 250, 250}},
        SizesRow{"extra_ratios_are_not_read", {0.25, 0.5, 0.25}, 2, 401, QList<int>{100, 300}},
        SizesRow{"the_last_ratio_is_not_read", {0.25, 7}, 2, 401, QList<int>{100, 300}},
        SizesRow{"too_few_ratios_give_equal_shares", {0.5}, 3, 302, QList<int>{100, 100, 100}},
        SizesRow{"nan_gives_equal_shares", {nan, 0.5}, 2, 401, QList<int>{200, 200}},
        SizesRow{"infinity_gives_equal_shares", {infinity, 0}, 2, 401, QList<int>{200, 200}},
        SizesRow{"negative_gives_equal_shares", {-0.5, 1.5}, 2, 401, QList<int>{200, 200}},
        SizesRow{"more_than_the_whole_gives_equal_shares", {0.9, 0.9, 0.1}, 3, 302, QList<int>{100, 100, 100}},
        SizesRow{"one_child_places_nothing", {1}, 1, 400, std::nullopt},
        SizesRow{"no_room_places_nothing", {0.5, 0.5}, 2, 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionGeometry, ASelectionIsHeldWithinTheText)
{
    EXPECT_EQ(SessionGeometry::clampedSelection(500, 3, 120), Range(120, 0));
    EXPECT_EQ(SessionGeometry::clampedSelection(17, 5, 120), Range(17, 5));
    // The start is clamped first, then the length to what is left after it: 120 - 100 = 20.
    EXPECT_EQ(SessionGeometry::clampedSelection(100, 50, 120), Range(100, 20));
    EXPECT_EQ(SessionGeometry::clampedSelection(-4, -1, 120), Range(0, 0));
}

} // namespace
