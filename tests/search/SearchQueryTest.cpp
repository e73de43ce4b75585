/*
 * Checks how a SearchQuery finds matches, expands replacement templates and reports queries it
 * can't build. Most checks are table rows: a parameterized test builds a query from the row's text
 * and options, runs it and compares ranges, replaced text or the failure's description. Ranges
 * count UTF-16 units, so a character outside the basic plane is two long. Separate tests cover the
 * result limit, an expression that takes too much work, the stop flag and the cases in which a
 * query holds an expression.
 */
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace morwick;

namespace {

// Rows fill the options by position, in the order the constructor takes them. An empty {} is
// therefore a literal search that ignores case and word edges.
struct Options {
    bool matchesCase = false;
    bool wholeWord = false;
    bool isRegex = false;
};

// Each expected range is a start and a length in UTF-16 units, listed in text order.
struct MatchCase {
    const char* name;
    QString query;
    Options options;
    QString text;
    std::vector<Range> expected;
};

// GoogleTest finds this through the parameter's namespace and prints the row's name in a failure,
// instead of the bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchQueryMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SearchQueryMatches, findsTheMatchesInTextOrder)
{
    const MatchCase& c = GetParam();
    const SearchQuery query(c.query, c.options.matchesCase, c.options.wholeWord, c.options.isRegex);
    const SearchQuery::Matches found = query.matches(c.text, 1000);
    // This flag is about the work spent on matching, not about the 1000 results allowed in the
    // call above.
    EXPECT_FALSE(found.exceededMatchLimit);
    EXPECT_EQ(found.ranges, c.expected);
}

// In "aaaa" the search goes on behind each match, giving starts 0 and 2 but not 1. For "b*" in
// "abba" the empty match at 0 is dropped and the search moves on one character, where it finds {1,
// 2}. The "t" inside "été" has a letter on both sides, so as a whole word just the one at 4
// counts.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchQueryMatches,
    ::testing::Values(
        MatchCase{"literalDoesNotOverlap", "aa", {}, "aaaa", {{0, 2}, {2, 2}}},
        MatchCase{"caseOffFindsEveryCase", "Foo", {}, "foo FOO Foo", {{0, 3}, {4, 3}, {8, 3}}},
        MatchCase{"caseOnFindsOnlyTheCase", "Foo", {true, false, false}, "foo FOO Foo", {{8, 3}}},
        MatchCase{"wholeWordLiteralIsEscaped", "a.b", {false, true, false}, "x a.b y axb a.bc", {{2, 3}}},
        MatchCase{"caretMatchesEveryLine", "^#", {false, false, true}, "#a\nb\n#c", {{0, 1}, {5, 1}}},
        MatchCase{"emptyMatchesAreNeverReported", "x*", {false, false, true}, "abc", {}},
        MatchCase{"wordsOfEveryScript", "\\w+", {false, false, true}, "été Ωμέγα", {{0, 3}, {4, 5}}},
        MatchCase{"wholeWordKnowsAccentedLetters", "t", {false, true, false}, "été t", {{4, 1}}},
        MatchCase{"dotStopsAtLineBreaks", "a.b", {false, false, true}, "a\nb axb", {{4, 3}}},
        MatchCase{"regexAfterAnEmptyMatchGoesOn", "b*", {false, false, true}, "abba", {{1, 2}}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// Expressions searched over the whole text from each match on: anchors,
// lookbehind and word boundaries see the text before the position reached,
// empty matches step over whole characters, and unpaired surrogates in the
// text are searched, not refused.
QString units(std::u16string_view text)
{
    // The length is passed along, so the conversion doesn't depend on a terminating null.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Literals with a lone surrogate are split, as in u"a\xD800" u"b b", because the following "b" or
// "a" would otherwise be read as another hex digit of the escape. In "ab ab_ab abab ab" the
// underscore counts as a word character, which leaves the words at 0 and 14. In
// emptyMatchStepsOverAPair the pairs fill units 0 to 1 and 3 to 4, so the two "y" are at 2 and 5.
INSTANTIATE_TEST_SUITE_P(
    WholeSubject, SearchQueryMatches,
    ::testing::Values(
        MatchCase{"lookbehindSeesThePreviousMatch", "(?<=a)b", {true, false, true}, "abab", {{1, 1}, {3, 1}}},
        MatchCase{"startOfTextOnlyAtTheStart", "\\Aa", {true, false, true}, "aaa", {{0, 1}}},
        MatchCase{"caretOnlyAtLineStarts", "^a", {true, false, true}, "aa\na", {{0, 1}, {3, 1}}},
        MatchCase{"endOfTextOnlyAtTheEnd", "a\\z", {true, false, true}, "aaa", {{2, 1}}},
        MatchCase{"wordBoundaryAfterAMatch", "\\bab", {true, false, true}, "abab ab", {{0, 2}, {5, 2}}},
        MatchCase{"wholeWordAtTheEdges", "ab", {true, true, false}, "ab ab_ab abab ab", {{0, 2}, {14, 2}}},
        MatchCase{"wholeWordBetweenPunctuation", "ab", {true, true, false}, "(ab).ab,ab", {{1, 2}, {5, 2}, {8, 2}}},
        MatchCase{"emptyMatchesBetweenMatches", "a*", {true, false, true}, "baacab", {{1, 2}, {4, 1}}},
        MatchCase{"lookaheadOnlyIsNeverReported", "(?=b)", {true, false, true}, "abab", {}},
        MatchCase{"dotTakesAWholeSurrogatePair", ".", {true, false, true}, units(u"\U0001F600x"), {{0, 2}, {2, 1}}},
        MatchCase{"emptyMatchStepsOverAPair", "y*", {true, false, true}, units(u"\U0001F600y\U0001F600y"),
                  {{2, 1}, {5, 1}}},
        MatchCase{"wholeWordAfterAPair", "y", {true, true, false}, units(u"\U0001F600y yy y"), {{2, 1}, {7, 1}}},
        MatchCase{"loneHighSurrogateIsSearchedPast", "b", {true, false, true}, units(u"a\xD800" u"b b"),
                  {{2, 1}, {4, 1}}},
        MatchCase{"loneLowSurrogateIsNoLetter", "ab", {true, true, false}, units(u"\xDC00" u"ab ab"),
                  {{1, 2}, {4, 2}}},
        MatchCase{"surrogateAtTheEnd", "a", {true, false, true}, units(u"aa\xD800"), {{0, 1}, {1, 1}}},
        MatchCase{"dotMatchesALoneSurrogate", "a.b", {true, false, true}, units(u"a\xDBFF" u"b"), {{0, 3}}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(SearchQuery, expansionKeepsTheTextsOwnUnitsOfALoneSurrogate)
{
    const SearchQuery query("a(.)b", true, false, true);
    const QString text = units(u"a\xD800" u"b");
    const QList<Document::Replacement> list = query.replacements(text, QStringLiteral("[$1]"), 10);
    ASSERT_EQ(list.size(), 1);
    // The captured unit has to come back as it stands in the text, not as a replacement character.
    EXPECT_EQ(list[0].text, units(u"[\xD800]"));
    // The same has to hold when a single match is replaced by its range.
    EXPECT_EQ(query.replacement(text, Range(0, 3), QStringLiteral("<$1>")), units(u"<\xD800>"));
}

TEST(SearchQuery, oneReplacementIsFoundInTheWholeText)
{
    const SearchQuery query("(?<=x)(a)", true, false, true);
    // The "a" at 1 matches because of the "x" before it, which a search in the cut-out "a" alone
    // couldn't see.
    EXPECT_EQ(query.replacement(QStringLiteral("xa a"), Range(1, 1), QStringLiteral("<$1>")), QStringLiteral("<a>"));
    // The "a" at 3 follows a blank, so the lookbehind fails and there is no replacement.
    EXPECT_EQ(query.replacement(QStringLiteral("xa a"), Range(3, 1), QStringLiteral("<$1>")), std::nullopt);
    // A range past the end of the four units gives no replacement either.
    EXPECT_EQ(query.replacement(QStringLiteral("xa a"), Range(9, 1), QStringLiteral("<$1>")), std::nullopt);
}

struct FailureCase {
    const char* name;
    QString text;
    bool isRegex;
    QString description;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchQueryFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SearchQueryFailures, namesTheReason)
{
    const FailureCase& c = GetParam();
    try {
        // The constructor is expected to throw; getting past it fails the test.
        SearchQuery query(c.text, false, false, c.isRegex);
        FAIL() << "built a query";
    } catch (const SearchQuery::Failure& failure) {
        EXPECT_EQ(failure.errorDescription(), c.description);
        // Checks both directions: an empty text gives the emptyQuery kind, and a text that isn't
        // empty gives another one.
        EXPECT_EQ(failure.kind() == SearchQuery::Failure::Kind::emptyQuery, c.text.isEmpty());
    }
}

// Common mistakes get their own description, and the rest fall back to "check the syntax". A
// parenthesis inside an open class is not counted as a group, so "[(" names the bracket. In ")("
// the counts are equal at the end, so neither parenthesis is named.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchQueryFailures,
    ::testing::Values(FailureCase{"empty", "", true, "Nothing to find"},
                      FailureCase{"emptyLiteral", "", false, "Nothing to find"},
                      FailureCase{"unclosedClass", "a[b", true, "unclosed ["},
                      FailureCase{"parenthesisInsideUnclosedClass", "[(", true, "unclosed ["},
                      FailureCase{"unclosedGroup", "(ab", true, "unclosed ("},
                      FailureCase{"unmatchedParenthesis", "ab)", true, "unmatched )"},
                      FailureCase{"trailingBackslash", "ab\\", true, "trailing backslash"},
                      FailureCase{"nothingToRepeat", "*a", true, "nothing to repeat"},
                      FailureCase{"otherwise", "a{2,1}", true, "check the syntax"},
                      FailureCase{"balanceJudgedAtTheEnd", ")(", true, "check the syntax"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The expected value is the whole text after all replacements, not the single pieces.
struct ReplaceCase {
    const char* name;
    QString query;
    Options options;
    QString replacementTemplate;
    QString text;
    QString expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchQueryReplacements : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SearchQueryReplacements, replacesEveryMatch)
{
    const ReplaceCase& c = GetParam();
    const SearchQuery query(c.query, c.options.matchesCase, c.options.wholeWord, c.options.isRegex);
    QString text = c.text;
    const QList<Document::Replacement> list = query.replacements(text, c.replacementTemplate, 1000);
    // The ranges refer to the unchanged text, so they are applied from the last to the first. In
    // "ab ab" with "abab", replacing {0, 2} first would move the second match from 3 to 5, and its
    // range would hit the wrong units.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        text.replace(it->range.loc, it->range.len, it->text);
    EXPECT_EQ(text, c.expected);
}

// With one group, "$10" can't mean group 10, so it reads as "$1" and a "0". "$2" names a missing
// group and becomes empty, while "$x" stays as it is. Templates of literal queries are inserted
// unchanged, also for whole words, where the query does hold an expression.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchQueryReplacements,
    ::testing::Values(
        ReplaceCase{"groupReference", "(\\w+)=", {false, false, true}, "[$1]", "me=1 you=2", "[me]1 [you]2"},
        ReplaceCase{"swapsTwoGroups", "(\\w+) (\\w+)", {false, false, true}, "$2 $1", "one two", "two one"},
        ReplaceCase{"wholeMatch", "b+", {false, false, true}, "<$0>", "abba", "a<bb>a"},
        ReplaceCase{"digitsJoinWhileTheyNameAGroup", "(a)", {false, false, true}, "$10", "a", "a0"},
        ReplaceCase{"groupPastTheEndIsEmpty", "(a)", {false, false, true}, "[$2]", "a", "[]"},
        ReplaceCase{"backslashEscapes", "(a)", {false, false, true}, "\\$1\\\\", "a", "$1\\"},
        ReplaceCase{"dollarWithoutDigit", "a", {false, false, true}, "$x", "a", "$x"},
        ReplaceCase{"wholeWordLiteralKeepsTheTemplate", "me", {false, true, false}, "$1", "me=1", "$1=1"},
        ReplaceCase{"literalKeepsTheTemplate", "a", {}, "\\$0", "a", "\\$0"},
        ReplaceCase{"doublingDoesNotRepeat", "ab", {}, "abab", "ab ab", "abab abab"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(SearchQuery, limitKeepsTheFirstMatches)
{
    const SearchQuery query("a", false, false, false);
    // All ten units match, so the limit alone decides that the result ends after three.
    const SearchQuery::Matches found = query.matches(QString(10, QLatin1Char('a')), 3);
    EXPECT_EQ(found.ranges, (std::vector<Range>{{0, 1}, {1, 1}, {2, 1}}));
}

TEST(SearchQuery, anExpressionThatRunsIntoTheMatchLimitSaysSo)
{
    // The nested repeats can split a run of letters in a number of ways that doubles with each
    // letter. The "!" after the 40 letters keeps "$" from matching, so a backtracking engine would
    // try them all. The search has to give up and say so, which keeps this apart from an ordinary
    // empty result.
    const SearchQuery query("(\\w+\\s?)+$", false, false, true);
    const SearchQuery::Matches found = query.matches(QString(40, QLatin1Char('a')) + QLatin1Char('!'), 1000);
    EXPECT_TRUE(found.exceededMatchLimit);
    EXPECT_TRUE(found.ranges.empty());
}

TEST(SearchQuery, aRaisedStopFlagEndsTheSearch)
{
    const SearchQuery query("a", false, false, false);
    // The flag is up before the search begins, so the result doesn't depend on timing.
    const std::atomic<bool> stop{true};
    const SearchQuery::Matches found = query.matches(QString(10, QLatin1Char('a')), 1000, &stop);
    EXPECT_TRUE(found.cancelled);
}

TEST(SearchQuery, literalQueryHasNoExpression)
{
    EXPECT_FALSE(SearchQuery("a.b", false, false, false).regex().has_value());
    // Word edges need an expression even for a literal text, which is why the "." in such a query
    // has to be escaped.
    EXPECT_TRUE(SearchQuery("a.b", false, true, false).regex().has_value());
}

} // namespace
