/*
 * Checks how GoToQuery::parse splits typed text into a file part and a destination. Each row of
 * the table runs as a test of its own, which parses the row's text and compares both parts with
 * the expected query.
 */
#include "quickopen/GoToQuery.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

struct ParseCase {
    const char* name;
    QString text;
    GoToQuery expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Failures then show the case's name instead of the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoToQueryParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GoToQueryParse, splitsFilePartAndDestination)
{
    const ParseCase& c = GetParam();
    const GoToQuery parsed = GoToQuery::parse(c.text);
    EXPECT_EQ(parsed.fileQuery, c.expected.fileQuery);
    EXPECT_EQ(parsed.destination, c.expected.destination);
}

using D = GoToDestination;

// The first prefix sign splits the text and the rest is taken whole: "main.c:42:7" leaves "42:7",
// which is no number, so the line is nullopt. That still differs from none(), which stands for
// text without a prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, GoToQueryParse,
    ::testing::Values(
        ParseCase{"file_and_line", "main.c:42", {"main.c", D::toLine(42)}},
        ParseCase{"leading_zeros", ":007", {"", D::toLine(7)}},
        ParseCase{"only_first_prefix_counts", "a@b:3", {"a", D::symbol("b:3")}},
        ParseCase{"empty", "", {"", D::none()}},
        ParseCase{"lone_colon", ":", {"", D::toLine(std::nullopt)}},
        ParseCase{"no_line_and_column", "main.c:42:7", {"main.c", D::toLine(std::nullopt)}},
        ParseCase{"sign_is_not_a_number", ":+5", {"", D::toLine(std::nullopt)}},
        ParseCase{"minus_is_not_a_number", ":-5", {"", D::toLine(std::nullopt)}},
        ParseCase{"space_is_not_a_number", ": 5", {"", D::toLine(std::nullopt)}},
        ParseCase{"beyond_64_bits", ":99999999999999999999", {"", D::toLine(std::nullopt)}},
        ParseCase{"largest_64_bit", ":9223372036854775807", {"", D::toLine(9223372036854775807LL)}},
        ParseCase{"zero_is_a_line", ":0", {"", D::toLine(0)}},
        ParseCase{"arabic_indic_digit", ":\u0663", {"", D::toLine(std::nullopt)}},
        ParseCase{"symbol", "@init", {"", D::symbol("init")}},
        ParseCase{"text_after_file", "notes#todo", {"notes", D::find("todo")}},
        ParseCase{"lone_star", "*", {"", D::bookmark("")}},
        ParseCase{"rest_is_not_trimmed", "@ a ", {"", D::symbol(" a ")}},
        ParseCase{"plain_text", "server.js", {"server.js", D::none()}},
        // A prefix sign carrying a combining mark is one character of text.
        ParseCase{"combined_prefix_is_text", ":\u0301x", {":\u0301x", D::none()}}));

} // namespace
