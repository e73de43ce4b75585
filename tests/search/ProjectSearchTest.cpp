// Matches of a folder search: line numbers, trimmed lines and the window
// cut around a match in a long line.

#include "search/ProjectSearch.h"
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

namespace morwick::test {
namespace {

// Runs a case-sensitive search and returns its single match. The limit of 10 leaves room for a
// second match to show up in the size check. That check doesn't stop the test: value(0) gives a
// default SearchMatch for an empty list, so the caller's comparisons still run.
SearchMatch only(const QString& needle, const QString& text, bool isRegex = false)
{
    const QList<SearchMatch> found = ProjectSearch::matches(SearchQuery(needle, true, false, isRegex), text, 10);
    EXPECT_EQ(found.size(), 1);
    return found.value(0);
}

TEST(ProjectSearch, numbersLinesFromOne)
{
    EXPECT_EQ(only(QStringLiteral("one"), QStringLiteral("one\ntwo")).lineNumber, 1);
    EXPECT_EQ(only(QStringLiteral("two"), QStringLiteral("one\ntwo")).lineNumber, 2);
    EXPECT_EQ(only(QStringLiteral("three"), QStringLiteral("one\r\ntwo\u2028three")).lineNumber, 3);
}

TEST(ProjectSearch, trimsIndentationButNotTheMatch)
{
    SearchMatch match = only(QStringLiteral("bar"), QStringLiteral("\tfoo bar\n"));
    EXPECT_EQ(match.lineText, QStringLiteral("foo bar"));
    // The match starts at 5 in the text and at 4 in the line text, since the tab in front is cut
    // off.
    EXPECT_EQ(match.rangeInLine, Range(4, 3));

    // The needle first fits at offset 2, so two of the four leading blanks belong to the match.
    // Trimming stops there, and the range starts at 0.
    match = only(QStringLiteral("  x"), QStringLiteral("    x"));
    EXPECT_EQ(match.lineText, QStringLiteral("  x"));
    EXPECT_EQ(match.rangeInLine, Range(0, 3));

    match = only(QStringLiteral("abc"), QStringLiteral("abc\r\n"));
    EXPECT_EQ(match.lineText, QStringLiteral("abc"));
}

TEST(ProjectSearch, aMatchOnATerminatorHasAnEmptyRangeInLine)
{
    const SearchMatch match = only(QStringLiteral("\\n"), QStringLiteral("ab\ncd"), true);
    EXPECT_EQ(match.lineText, QStringLiteral("ab"));
    // The matched "\n" lies outside the line text "ab", so nothing of it is left to mark.
    EXPECT_EQ(match.rangeInLine.len, 0);
}

// expectedLocation counts within the clipped text, including a leading ellipsis.
struct ClipCase {
    const char* name;
    int offset;
    QString expectedText;
    int expectedLocation;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// A line of 1,000 units, each unit's value telling its position.
QString longLine()
{
    QString line;
    for (int i = 0; i < 1000; ++i)
        line.append(QChar(0x4E00 + i));
    return line;
}

class ProjectSearchClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ProjectSearchClip, keepsAWindowAroundTheMatch)
{
    const ClipCase& c = GetParam();
    const QString line = longLine();
    // No unit of the line occurs twice, so the three units taken at the offset can match in one
    // place.
    const SearchMatch match = only(line.mid(c.offset, 3), line);
    EXPECT_EQ(match.lineText, c.expectedText);
    EXPECT_EQ(match.rangeInLine, Range(c.expectedLocation, 3));
    EXPECT_EQ(match.lineText.mid(match.rangeInLine.loc, 3), line.mid(c.offset, 3));
}

const QString ellipsis(QChar(0x2026));

// The window holds 300 units and starts 100 before the match where the line allows it. For offset
// 500 it covers 400 to 699, and the ellipsis in front moves the match to 1 + 100 = 101. At 20 it
// starts with the line, without a leading ellipsis. At 950 it is pushed back to 700, giving 1 +
// 250 = 251.
INSTANTIATE_TEST_SUITE_P(
    , ProjectSearchClip,
    ::testing::Values(ClipCase{"middle", 500, ellipsis + longLine().mid(400, 300) + ellipsis, 101},
                      ClipCase{"nearTheStart", 20, longLine().left(300) + ellipsis, 20},
                      ClipCase{"nearTheEnd", 950, ellipsis + longLine().mid(700), 251}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectSearch, theWindowNeverSplitsASurrogatePair)
{
    // The plain window would start at 502 and end at 802, both between the
    // two halves of a pair.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // The pairs start at odd offsets from 1 to 599, "X" stands at 602, and the later pairs start
    // at 603.
    const QString line = QStringLiteral("a") + face.repeated(300) + QStringLiteral("bX") + face.repeated(300);
    const SearchMatch match = only(QStringLiteral("X"), line);
    // Drops the ellipsis at each end, so that the next checks see the units at the cuts.
    const QString inner = match.lineText.mid(1, match.lineText.size() - 2);
    EXPECT_FALSE(inner.front().isLowSurrogate());
    EXPECT_FALSE(inner.back().isHighSurrogate());
    EXPECT_LE(inner.size(), 300);
    EXPECT_EQ(match.lineText.mid(match.rangeInLine.loc, 1), QStringLiteral("X"));
}

TEST(ProjectSearch, noMatchGivesNothing)
{
    EXPECT_TRUE(ProjectSearch::matches(SearchQuery(QStringLiteral("zz"), false, false, false),
                                       QStringLiteral("abc"), 10)
                    .isEmpty());
}

} // namespace
} // namespace morwick::test
