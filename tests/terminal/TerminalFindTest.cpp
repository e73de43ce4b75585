/*
 * Checks the terminal's text search: finding a needle in a string, turning text offsets into grid
 * columns, stepping from match to match and taking a search string from a selection. Each test
 * calls one function on literal input and compares the whole result. No test leaves anything
 * behind for another, so they can run in any order.
 */
#include "terminal/TerminalFind.h"

#include <gtest/gtest.h>

using namespace morwick;
using TerminalFind::Match;
using TerminalFind::Position;

namespace {

struct OffsetsCase {
    const char* text;
    const char* needle;
    std::vector<qsizetype> offsets;
};

class OffsetsTest : public testing::TestWithParam<OffsetsCase> {};

TEST_P(OffsetsTest, FindsNonOverlappingMatchesIgnoringCase)
{
    const OffsetsCase& c = GetParam();
    EXPECT_EQ(TerminalFind::offsetsIn(QString::fromUtf8(c.text), QString::fromUtf8(c.needle)), c.offsets);
}

// In "aaaa" the hit at 0 uses up offsets 0 and 1, so the next is 2 and not 1. Offsets count UTF-16
// units: the second word of "ÉTÉ été" is at 4, though it starts at byte 6 in UTF-8.
INSTANTIATE_TEST_SUITE_P(Table, OffsetsTest,
    testing::Values(OffsetsCase{"make: Error 2 error", "error", {6, 14}}, OffsetsCase{"aaaa", "aa", {0, 2}},
        OffsetsCase{"abc", "", {}}, OffsetsCase{"abc", "abcd", {}}, OffsetsCase{"ÉTÉ été", "été", {0, 4}}));

// A row with a wide character: the text offset and the grid column part.
TerminalLine rowWithWideCharacter()
{
    TerminalLine row;
    row.text = QStringLiteral("a漢bc");
    // The second cell is one text unit but two columns wide, so "b" has text offset 2 and column 1
    // + 2 = 3.
    row.cells = {{0, 1, 1, {}}, {1, 1, 2, {}}, {2, 1, 1, {}}, {3, 1, 1, {}}};
    return row;
}

TEST(TerminalFind, MatchesAreInGridColumns)
{
    const std::vector<Match> matches = TerminalFind::matchesInRow(rowWithWideCharacter(), 7, u"bc");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].start, (Position{7, 3}));
    EXPECT_EQ(matches[0].columns, 2);
    const std::vector<Match> wide = TerminalFind::matchesInRow(rowWithWideCharacter(), 7, u"漢");
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].start.column, 1);
    EXPECT_EQ(wide[0].columns, 2);
}

TEST(TerminalFind, StepsWrapAroundBothEnds)
{
    // A step goes to the nearest match strictly before or after the position, so {1, 0} steps
    // forward to index 1, while {1, -1}, just before the first match, gives 0.
    const std::vector<Match> matches = {{{1, 0}, 2}, {{1, 5}, 2}, {{9, 3}, 2}};
    EXPECT_EQ(TerminalFind::step(matches, {1, 0}, false), 1u);
    EXPECT_EQ(TerminalFind::step(matches, {1, -1}, false), 0u);
    EXPECT_EQ(TerminalFind::step(matches, {9, 3}, false), 0u); // wraps
    EXPECT_EQ(TerminalFind::step(matches, {1, 5}, true), 0u);
    EXPECT_EQ(TerminalFind::step(matches, {1, 0}, true), 2u); // wraps
    EXPECT_EQ(TerminalFind::step({}, {0, 0}, false), std::nullopt);
}

TEST(TerminalFind, TheSearchStringIsTheSelectionsFirstLine)
{
    EXPECT_EQ(TerminalFind::searchStringFromSelection(QStringLiteral("abc def\nsecond")), QStringLiteral("abc def"));
    EXPECT_EQ(TerminalFind::searchStringFromSelection(QStringLiteral("  \nsecond")), std::nullopt);
    EXPECT_EQ(TerminalFind::searchStringFromSelection(QString()), std::nullopt);
}

} // namespace
