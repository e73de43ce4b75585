/*
 * Checks the mapping between source lines and heights in the rendered preview. Heading lists from
 * both sides are paired into anchors, and lineForY and yForLine then interpolate between
 * neighbouring anchors, one in each direction.
 */
#include "syntax/PreviewScrollSync.h"

#include <gtest/gtest.h>

namespace morwick {
namespace {

using namespace PreviewScrollSync;

TEST(PreviewScrollSync, MatchingHeadingsBecomeAnchorsBetweenTheEnds)
{
    const QList<Anchor> anchors = PreviewScrollSync::anchors({{1, 1}, {10, 2}, {20, 2}}, {{0, 1}, {300, 2}, {600, 2}},
                                                             30, 1000);
    EXPECT_EQ(anchors, (QList<Anchor>{{1, 0}, {10, 300}, {20, 600}, {31, 1000}}));
    EXPECT_DOUBLE_EQ(lineForY(300, anchors), 10);
    // 450 is halfway from 300 to 600, so the line is halfway from 10 to 20. Values outside the
    // anchors stop at the ends.
    EXPECT_DOUBLE_EQ(lineForY(450, anchors), 15);
    EXPECT_DOUBLE_EQ(yForLine(15, anchors), 450);
    EXPECT_DOUBLE_EQ(yForLine(-4, anchors), 0);
    EXPECT_DOUBLE_EQ(lineForY(5000, anchors), 31);
}

TEST(PreviewScrollSync, DifferentHeadingListsMapLinearly)
{
    // The last anchor is one past the last line, 30 + 1. Lists of different length, or with
    // different levels as 2 and 3 here, leave just the ends.
    const QList<Anchor> linear{{1, 0}, {31, 1000}};
    EXPECT_EQ(PreviewScrollSync::anchors({{10, 2}}, {}, 30, 1000), linear);
    EXPECT_EQ(PreviewScrollSync::anchors({{10, 2}}, {{300, 3}}, 30, 1000), linear);
    EXPECT_EQ(PreviewScrollSync::anchors({}, {}, 30, 1000), linear);
}

TEST(PreviewScrollSync, EndsAndAnchorsThatDoNotMoveForwardAreHandled)
{
    // No lines count as one, and a negative height as 0.
    EXPECT_EQ(PreviewScrollSync::anchors({}, {}, 0, -5), (QList<Anchor>{{1, 0}, {2, 0}}));
    EXPECT_EQ(PreviewScrollSync::anchors({}, {}, 1, 10), (QList<Anchor>{{1, 0}, {2, 10}}));
    // A heading on line 1 adds nothing; one that does not pass the last kept
    // anchor is skipped, later ones still count.
    EXPECT_EQ(PreviewScrollSync::anchors({{1, 1}, {5, 2}, {4, 2}, {8, 2}}, {{0, 1}, {100, 2}, {150, 2}, {200, 2}}, 10,
                                         400),
              (QList<Anchor>{{1, 0}, {5, 100}, {8, 200}, {11, 400}}));
    EXPECT_DOUBLE_EQ(lineForY(10, {}), 0);
    EXPECT_DOUBLE_EQ(yForLine(10, {}), 0);
}

} // namespace
} // namespace morwick
