/*
 * Runs two predicates over one table of code points: whether a unit ends a line, and whether it is
 * a terminator outside ASCII. Each row holds both expected answers, so a new case needs only a new
 * row.
 */
#include "base/LineTerminator.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

struct TerminatorRow {
    const char* name;
    char32_t unit;
    bool ends;
    // True only in rows where ends is true as well; line feed and carriage return end a line but
    // are ASCII.
    bool beyondAscii;
};

class LineTerminators : public testing::TestWithParam<TerminatorRow> {};

TEST_P(LineTerminators, AreLfCrNelAndTheTwoUnicodeSeparators)
{
    EXPECT_EQ(isLineTerminator(GetParam().unit), GetParam().ends);
    EXPECT_EQ(isUnicodeLineTerminator(GetParam().unit), GetParam().beyondAscii);
}

// The neighbours on either side of 0x85 and of the pair 0x2028 and 0x2029 catch a range that is
// one too wide. Cut to 16 bits, 0x12028 would become 0x2028 and wrongly match. Row names become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Units, LineTerminators,
    testing::Values(TerminatorRow{"line_feed", u'\n', true, false}, TerminatorRow{"carriage_return", u'\r', true, false},
                    TerminatorRow{"next_line", 0x85, true, true}, TerminatorRow{"line_separator", 0x2028, true, true},
                    TerminatorRow{"paragraph_separator", 0x2029, true, true},
                    TerminatorRow{"vertical_tab_is_text", u'\v', false, false},
                    TerminatorRow{"form_feed_is_text", u'\f', false, false},
                    TerminatorRow{"below_next_line", 0x84, false, false}, TerminatorRow{"above_next_line", 0x86, false, false},
                    TerminatorRow{"below_the_separators", 0x2027, false, false},
                    TerminatorRow{"above_the_separators", 0x202A, false, false},
                    TerminatorRow{"letter", u'a', false, false},
                    // A code point beyond the 16-bit units whose low bits
                    // match a separator's.
                    TerminatorRow{"supplementary_with_separator_bits", 0x12028, false, false}),
    [](const testing::TestParamInfo<TerminatorRow>& info) { return std::string(info.param.name); });

} // namespace
