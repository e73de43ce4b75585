// The byte test that rules files out before decoding: it may only say no
// where the decoded text certainly holds no match.

#include "search/LiteralPrefilter.h"
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

namespace morwick::test {
namespace {

struct PrefilterCase {
    const char* name;
    const char* needle;
    bool matchesCase;
    QByteArray bytes;
    bool mayMatch;
};

void PrintTo(const PrefilterCase& c, std::ostream* os) { *os << c.name; }

class Prefilter : public ::testing::TestWithParam<PrefilterCase> {};

TEST_P(Prefilter, agreesWithTheDecodedSearch)
{
    const PrefilterCase& c = GetParam();
    const SearchQuery query(QString::fromUtf8(c.needle), c.matchesCase, false, false);
    const std::optional<LiteralPrefilter> filter = LiteralPrefilter::make(query);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->mayMatch(c.bytes), c.mayMatch);
    // Never a "no" where the text holds a match.
    if (!c.mayMatch) {
        EXPECT_TRUE(query.matches(QString::fromUtf8(c.bytes), 10).ranges.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    , Prefilter,
    ::testing::Values(PrefilterCase{"foundIgnoringCase", "Needle", false, "a NEEDLE here", true},
                      PrefilterCase{"absent", "needle", false, "a needl here", false},
                      PrefilterCase{"caseMatters", "Needle", true, "a needle here", false},
                      PrefilterCase{"exactCase", "Needle", true, "a Needle here", true},
                      PrefilterCase{"atTheVeryEnd", "end", false, "the END", true},
                      PrefilterCase{"shorterThanTheNeedle", "needle", false, "ne", false},
                      PrefilterCase{"upperCaseFirstOnly", "xy", false, "xx Xz XY", true},
                      // The Kelvin sign folds to "k": non-ASCII bytes leave it open.
                      PrefilterCase{"kelvinSign", "k", false, "\xE2\x84\xAA", true},
                      PrefilterCase{"noFoldSourceForThisNeedle", "ab", false, "\xC3\xA9t\xC3\xA9", false},
                      PrefilterCase{"utf16Mark", "a", false, QByteArray("\xFF\xFE" "a\0", 4), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefilterMaking, judgesOnlyPlainAsciiLiterals)
{
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("a.c"), false, false, true)));
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("abc"), false, true, false)));
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("caf\u00e9"), false, false, false)));
    EXPECT_TRUE(LiteralPrefilter::make(SearchQuery(QStringLiteral("std::vector"), false, false, false)));
}

} // namespace
} // namespace morwick::test
