/*
 * Checks the index arithmetic behind stepping through matches: choosing one from the caret, moving
 * on with wrap-around, finding those that overlap a window of text, and writing the count. Three
 * tables feed parameterized tests, two of them over the same three matches. Indexes count from
 * zero, and -1 stands for no match.
 */
#include "search/MatchList.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

// Matches at 0-2, 4-6, 8-10.
const MatchList::Matches threeMatches{{0, 2}, {4, 2}, {8, 2}};

// A search and a forward step take the first match starting at or after the caret, or else the
// first of all. A backward step takes the last one ending at or before it, or else the last of
// all.
struct CaretCase {
    const char* name;
    int caret;
    int current;  // the match chosen by a search
    int forward;  // reanchored forward
    int backward; // reanchored backward
};

class MatchListCaret : public ::testing::TestWithParam<CaretCase> {};

TEST_P(MatchListCaret, choosesFromTheCaret)
{
    const CaretCase& c = GetParam();
    EXPECT_EQ(MatchList::currentIndex(threeMatches, c.caret), c.current);
    EXPECT_EQ(MatchList::reanchored(threeMatches, c.caret, true), c.forward);
    EXPECT_EQ(MatchList::reanchored(threeMatches, c.caret, false), c.backward);
}

// Caret 5 is inside 4-6, which is passed over both ways: forward gives 8-10, backward 0-2. At 6
// that match has ended, so backward takes it.
INSTANTIATE_TEST_SUITE_P(Table, MatchListCaret,
                         ::testing::Values(CaretCase{"atTheStart", 0, 0, 0, 2},
                                           CaretCase{"insideAMatch", 5, 2, 2, 0},
                                           CaretCase{"atAMatchEnd", 6, 2, 2, 1},
                                           CaretCase{"afterTheLast", 10, 0, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchList, withoutMatchesEverythingIsMinusOne)
{
    EXPECT_EQ(MatchList::currentIndex({}, 3), -1);
    EXPECT_EQ(MatchList::reanchored({}, 3, true), -1);
    // With a count of zero there is nothing to wrap around, so even a current index of 0 gives -1.
    EXPECT_EQ(MatchList::stepped(0, 0, true), -1);
}

struct StepCase {
    const char* name;
    int count;
    int current;
    bool forward;
    int expected;
};

class MatchListStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(MatchListStep, wrapsAround)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(MatchList::stepped(c.count, c.current, c.forward), c.expected);
}

// Without a current match, stepping back must give the last, 2. Plain arithmetic from -1 would
// give (-1 - 1 + 3) % 3 = 1, so this case needs its own care.
INSTANTIATE_TEST_SUITE_P(Table, MatchListStep,
                         ::testing::Values(StepCase{"nextFromLast", 3, 2, true, 0},
                                           StepCase{"previousFromFirst", 3, 0, false, 2},
                                           StepCase{"nextOfOne", 1, 0, true, 0},
                                           StepCase{"previousOfOne", 1, 0, false, 0},
                                           StepCase{"nextWithoutCurrent", 3, -1, true, 0},
                                           StepCase{"previousWithoutCurrent", 3, -1, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowCase {
    const char* name;
    Range window;
    // The first index and the one after the last, so equal numbers mean no match.
    std::pair<int, int> expected;
};

class MatchListWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(MatchListWindow, findsTheOverlappingMatches)
{
    EXPECT_EQ(MatchList::intersecting(threeMatches, GetParam().window), GetParam().expected);
}

// A window is a start and a length: {5, 4} covers 5 to 9 and overlaps the matches at 4 and 8.
// Touching ends do not count, and an empty result is {0, 0} even past the last match.
INSTANTIATE_TEST_SUITE_P(Table, MatchListWindow,
                         ::testing::Values(WindowCase{"whole", {0, 10}, {0, 3}},
                                           WindowCase{"touchingEndsOnly", {2, 2}, {0, 0}},
                                           WindowCase{"overlapsTwo", {5, 4}, {1, 3}},
                                           WindowCase{"empty", {4, 0}, {0, 0}},
                                           WindowCase{"pastTheEnd", {20, 5}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchList, countText)
{
    EXPECT_EQ(MatchList::countText(2, 12), QStringLiteral("3 of 12"));
    // Matches without a current one are shown as if the first were current.
    EXPECT_EQ(MatchList::countText(-1, 12), QStringLiteral("1 of 12"));
    EXPECT_EQ(MatchList::countText(0, 12345), QStringLiteral("1 of 12345"));
    EXPECT_EQ(MatchList::countText(-1, 0), QStringLiteral("No results"));
}

} // namespace
