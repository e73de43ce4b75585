#include "core/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morwick;

namespace {

struct ScoreCase {
    const char* name;
    QString query;
    QString candidate;
    std::optional<int> expected;
};

void PrintTo(const ScoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class FuzzyScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(FuzzyScore, scoresWordStartsRunsAndLength)
{
    const ScoreCase& c = GetParam();
    EXPECT_EQ(FuzzyMatcher::score(c.query, c.candidate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FuzzyScore,
    ::testing::Values(
        ScoreCase{"fm_in_FileManager", "fm", "FileManager.txt", 3},
        ScoreCase{"fmt_crosses_a_dot", "fmt", "FileManager.txt", 6},
        ScoreCase{"abc_whole_run", "abc", "abc", 11},
        ScoreCase{"empty_query_scores_zero", "", "anything", 0},
        ScoreCase{"empty_query_empty_candidate", "", "", 0},
        ScoreCase{"case_is_ignored", "ABC", "abc", 11},
        ScoreCase{"out_of_order_is_no_match", "ba", "abc", std::nullopt},
        ScoreCase{"query_longer_than_candidate", "abcd", "abc", std::nullopt},
        // Greedy: the first "a" is taken even though a later one starts a word.
        ScoreCase{"greedy_takes_first_occurrence", "ab", "xa_ab", 2},
        ScoreCase{"long_weak_match_is_negative", "z", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaz", -4},
        ScoreCase{"separators_start_words", "sm", "src/main.c", 5},
        ScoreCase{"non_ascii_lower_cased", "ÉT", "été", 7},
        // One character of two units: the query counts one character.
        ScoreCase{"combining_mark_is_one_character", "e\u0301", "e\u0301a", 3},
        // Matches on both sides of each eight-unit step, found in upper case.
        ScoreCase{"matches_around_each_eight_units", "hiqr", "abcdefgHIjklmnoPQRstu", 8},
        ScoreCase{"last_unit_of_a_long_candidate", "y", "abcdefghijklmnopqrstuvwxY", -2},
        // Only letters fold: "@" is not "`", "[" is not "{", control
        // characters are not punctuation with the fold bit.
        ScoreCase{"at_sign_is_not_backtick", "`", "@@@@@@@@@@@@@@@@@", std::nullopt},
        ScoreCase{"bracket_is_not_brace", "[", "{{{{{{{{{{{{{{{{[", -1},
        ScoreCase{"dot_is_not_a_control_character", ".", "\x0e\x0e\x0e\x0e\x0e\x0e\x0e\x0e\x0e.", 0}));

TEST(FuzzyMatcher, matchRangesAreTheCharactersTheWalkTook)
{
    const std::optional<QList<Range>> ranges = FuzzyMatcher::matchRanges("fm", "FileManager.txt");
    ASSERT_TRUE(ranges);
    EXPECT_EQ(*ranges, (QList<Range>{Range(0, 1), Range(4, 1)}));
    EXPECT_EQ(FuzzyMatcher::matchRanges("", "abc"), QList<Range>());
    EXPECT_EQ(FuzzyMatcher::matchRanges("xz", "abc"), std::nullopt);
    // A surrogate pair is one character of two units.
    EXPECT_EQ(FuzzyMatcher::matchRanges("b", QString::fromUtf8("😀b")), (QList<Range>{Range(2, 1)}));
}

TEST(FuzzyMatcher, rankingIsBestFirstAndStableAmongEquals)
{
    const QList<QString> items{"xaxbxc", "abc", "zzz", "a_b_c", "abc"};
    const QList<QString> ranked =
        FuzzyMatcher::ranked(items, [](const QString& item) { return FuzzyMatcher::score("abc", item); });
    EXPECT_EQ(ranked, (QList<QString>{"abc", "abc", "a_b_c", "xaxbxc"}));
    const QList<QString> all =
        FuzzyMatcher::ranked(items, [](const QString& item) { return FuzzyMatcher::score("", item); });
    EXPECT_EQ(all, items);
    EXPECT_TRUE(FuzzyMatcher::ranked(QList<QString>(), [](const QString&) { return std::optional<int>(1); }).isEmpty());
}

// Files join quick open's list in batches while a query stands; merging
// each batch into the best rows kept so far must give the rows that ranking
// the whole list at once gives, ties in list order included.
TEST(FuzzyMatcher, rankingArrivalsInBatchesGivesTheOrderOfRankingAllAtOnce)
{
    QList<QString> items;
    for (int i = 0; i < 400; ++i)
        items.append(QStringLiteral("%1/%2_%3.txt").arg(QLatin1String(i % 3 ? "src" : "app"),
                                                        QLatin1String(i % 5 ? "view" : "abc"))
                         .arg(i % 7));
    const auto scoreOf = [](const QString& item) { return FuzzyMatcher::score("abc", item); };
    for (const qsizetype limit : {qsizetype(1), qsizetype(10), qsizetype(100), qsizetype(1000)}) {
        const QList<QString> all = FuzzyMatcher::ranked(items, scoreOf).mid(0, limit);
        for (const qsizetype batch : {qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(400)}) {
            FuzzyMatcher::Ranking ranking;
            for (qsizetype first = 0; first < items.size(); first += batch)
                FuzzyMatcher::rankArrivals(ranking, items.mid(0, first + batch), first, limit, scoreOf);
            QList<QString> merged;
            for (const auto& [score, position] : ranking) {
                EXPECT_EQ(score, scoreOf(items.at(position)));
                merged.append(items.at(position));
            }
            EXPECT_EQ(merged, all) << "limit " << limit << ", batches of " << batch;
        }
    }
}

} // namespace
