// The byte test that rules files out before decoding: it may only say no
// where the decoded text certainly holds no match.

#include "search/LiteralPrefilter.h"
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

namespace morwick::test {
namespace {

// One needle and one file's raw bytes, with the answer the filter should give before any decoding.
struct PrefilterCase {
    const char* name;
    const char* needle;
    bool matchesCase;
    QByteArray bytes;
    // True means only that the bytes have to be decoded and searched; false is a promise that
    // there is no match.
    bool mayMatch;
};

// GoogleTest finds this by its name and prints the case's name in a failure, not the bytes of the
// struct.
void PrintTo(const PrefilterCase& c, std::ostream* os) { *os << c.name; }

class Prefilter : public ::testing::TestWithParam<PrefilterCase> {};

TEST_P(Prefilter, agreesWithTheDecodedSearch)
{
    const PrefilterCase& c = GetParam();
    // The last two flags are whole word and regular expression. Both stay off here, because with
    // either one no filter is made.
    const SearchQuery query(QString::fromUtf8(c.needle), c.matchesCase, false, false);
    const std::optional<LiteralPrefilter> filter = LiteralPrefilter::make(query);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->mayMatch(c.bytes), c.mayMatch);
    // Never a "no" where the text holds a match.
    if (!c.mayMatch) {
        // Checks each expected "no" against the real search of the decoded text, so a wrong row in
        // the table fails as well. A "yes" needs no such check, as it may turn out to hold no
        // match.
        EXPECT_TRUE(query.matches(QString::fromUtf8(c.bytes), 10).ranges.empty());
    }
}

// In the block edge case the needle fills bytes 13 to 18, across the edge at 16; in the last bytes
// case it ends at 43, past the last full block. "nxxxxe" has the needle's length and its first and
// last letters, so only the middle tells them apart. The UTF-16 text gives its length, 4, because
// of the zero byte. The long s folds to "s", which leaves "ss" open, while an "é" folds to no
// letter of "kelvin" and does not prevent a "no".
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
                      PrefilterCase{"utf16Mark", "a", false, QByteArray("\xFF\xFE" "a\0", 4), true},
                      // Texts longer than the sixteen bytes compared at once.
                      PrefilterCase{"acrossABlockEdge", "needle", false,
                                    QByteArray(13, 'x') + "NeEdLe" + QByteArray(40, 'x'), true},
                      PrefilterCase{"inTheLastBytes", "needle", false, QByteArray(37, 'x') + "needle", true},
                      PrefilterCase{"atTheStartOfALongText", "needle", false, "Needle" + QByteArray(60, 'x'), true},
                      PrefilterCase{"firstAndLastBytesOnly", "needle", false, QByteArray("nxxxxe ").repeated(12),
                                    false},
                      PrefilterCase{"nearMissesInALongText", "needle", false,
                                    QByteArray("needl neeedle NEEDL eedle ").repeated(4), false},
                      PrefilterCase{"caseMattersInALongText", "Needle", true,
                                    QByteArray(20, 'x') + "needle NEEDLE" + QByteArray(20, 'x'), false},
                      PrefilterCase{"exactCaseInALongText", "Needle", true,
                                    QByteArray(20, 'x') + "needle Needle" + QByteArray(20, 'x'), true},
                      // 0x40 and 0x60 differ only in the bit that folds letters.
                      PrefilterCase{"notALetterIgnoringCase", "a@", false, "A@" + QByteArray("a` ").repeated(10),
                                    true},
                      PrefilterCase{"oneCharacterInALongText", "z", false,
                                    QByteArray(40, 'a') + "Z" + QByteArray(40, 'a'), true},
                      PrefilterCase{"kelvinSignFarIntoALongText", "k", false,
                                    QByteArray(100, 'a') + "\xE2\x84\xAA" + QByteArray(30, 'a'), true},
                      PrefilterCase{"noFoldSourceInALongAsciiText", "k", false, QByteArray(100, 'a'), false},
                      // Only the bytes of a character folding to the query's leave it open.
                      PrefilterCase{"longS", "ss", false, "a \xC5\xBFs b", true},
                      PrefilterCase{"otherNonAsciiText", "kelvin", false, "caf\xC3\xA9 \xC3\xA9lvin kelvi", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A query the byte test cannot judge gets no filter at all, so the caller has to decode and
// search. That covers regular expressions, whole words and needles outside ASCII.
TEST(PrefilterMaking, judgesOnlyPlainAsciiLiterals)
{
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("a.c"), false, false, true)));
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("abc"), false, true, false)));
    EXPECT_FALSE(LiteralPrefilter::make(SearchQuery(QStringLiteral("caf\u00e9"), false, false, false)));
    // Punctuation is no obstacle: the colons are plain ASCII and are compared as they are.
    EXPECT_TRUE(LiteralPrefilter::make(SearchQuery(QStringLiteral("std::vector"), false, false, false)));
}

} // namespace
} // namespace morwick::test
