// The texts of find in folder.

#include "search/ProjectSearchText.h"
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

namespace morwick::test {
namespace {

using State = ProjectSearchText::SummaryState;

// The rows fill State by position. As the expected texts show, the values are: search running,
// files scanned, a search exists, matches, files with matches, and results cut at the limit.
struct SummaryCase {
    const char* name;
    State state;
    QString expected;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class ProjectSearchSummary : public ::testing::TestWithParam<SummaryCase> {};

// Each row goes straight from a state to its text; no search is run.
TEST_P(ProjectSearchSummary, readsAsTheStateSays)
{
    EXPECT_EQ(ProjectSearchText::summary(GetParam().state), GetParam().expected);
}

// The scanned count shows up while a search runs and is above zero: 0 gives the bare "Searching…",
// and the 9 of nothingFound is left out of its text. With the last flag set, the match count gets
// a "+" and is repeated as the number shown.
INSTANTIATE_TEST_SUITE_P(
    , ProjectSearchSummary,
    ::testing::Values(SummaryCase{"startingSearch", State{true, 0, true, 0, 0, false}, QStringLiteral("Searching…")},
                      SummaryCase{"oneFileScanned", State{true, 1, true, 0, 0, false},
                                  QStringLiteral("Searching… (1 files)")},
                      SummaryCase{"noSearch", State{false, 0, false, 0, 0, false}, QString()},
                      SummaryCase{"nothingFound", State{false, 9, true, 0, 0, false}, QStringLiteral("No results")},
                      SummaryCase{"one", State{false, 1, true, 1, 1, false}, QStringLiteral("1 match in 1 file")},
                      SummaryCase{"two", State{false, 1, true, 2, 1, false}, QStringLiteral("2 matches in 1 file")},
                      SummaryCase{"several", State{false, 5, true, 12, 3, false},
                                  QStringLiteral("12 matches in 3 files")},
                      SummaryCase{"cut", State{false, 900, true, 5000, 214, true},
                                  QStringLiteral("5000+ matches in 214 files — showing the first 5000")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectSearchText, namesAFailedQuery)
{
    try {
        // The constructor compiles the expression and throws on the unclosed class, so the next
        // line is reached just when no exception came.
        SearchQuery(QStringLiteral("a["), false, false, true);
        FAIL() << "the pattern compiled";
    } catch (const SearchQuery::Failure& failure) {
        EXPECT_TRUE(ProjectSearchText::message(failure).startsWith(QStringLiteral("Invalid pattern — ")));
    }
    // An empty query gets its own sentence, without the prefix for invalid patterns.
    EXPECT_EQ(ProjectSearchText::message(SearchQuery::Failure::emptyQuery()), QStringLiteral("Nothing to find"));
}

TEST(ProjectSearchText, countsOccurrencesAndFiles)
{
    EXPECT_EQ(ProjectSearchText::confirmation(12, 3), QStringLiteral("Replace 12 occurrences in 3 files?"));
    // Each noun follows its own count, so a singular and a plural can meet in one sentence.
    EXPECT_EQ(ProjectSearchText::confirmation(1, 2), QStringLiteral("Replace 1 occurrence in 2 files?"));
    EXPECT_EQ(ProjectSearchText::replaced(1, 1), QStringLiteral("Replaced 1 occurrence in 1 file"));
    EXPECT_EQ(ProjectSearchText::replaced(700, 2), QStringLiteral("Replaced 700 occurrences in 2 files"));
}

TEST(ProjectSearchText, listsFiveSkippedFilesAndCountsTheRest)
{
    QList<std::pair<QString, QString>> files;
    // Seven files are two more than the list names, which gives five file lines and a closing line
    // for the other 2.
    for (int i = 1; i <= 7; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i), QStringLiteral("no longer matches")});
    const auto [message, lines] = ProjectSearchText::skipped(files);
    EXPECT_EQ(message, QStringLiteral("7 files were skipped"));
    const QStringList split = lines.split(u'\n');
    // Stops the test on a wrong count, because front() and back() below need a list that isn't
    // empty.
    ASSERT_EQ(split.size(), 6);
    EXPECT_EQ(split.front(), QStringLiteral("f1.txt — no longer matches"));
    EXPECT_EQ(split.back(), QStringLiteral("…and 2 more"));
    // A single file takes the singular in the message.
    EXPECT_EQ(ProjectSearchText::skipped({{QStringLiteral("a"), QStringLiteral("r")}}).first,
              QStringLiteral("1 file was skipped"));
}

} // namespace
} // namespace morwick::test
