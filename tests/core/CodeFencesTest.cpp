/*
 * Checks the two steps of finding fenced code: fence() reads one line and tells whether it is a
 * fence, and blocks() pairs the fence lines of a text into ranges. The first step is covered by a
 * table of single lines. The second gets fences built by hand, so its result doesn't depend on
 * fence().
 */
#include "core/CodeFences.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morwick;

namespace {

struct FenceCase {
    const char* name;
    const char16_t* line;
    // The fence's character, length and info flag; no character: no fence.
    char16_t character;
    int length;
    bool hasInfo;
};

// Makes a failure message show the row's name; without it the test library would print the
// struct's raw bytes.
void PrintTo(const FenceCase& c, std::ostream* os) { *os << c.name; }

class CodeFencesTable : public ::testing::TestWithParam<FenceCase> {};

} // namespace

TEST_P(CodeFencesTable, ReadsAFenceLine)
{
    const FenceCase& c = GetParam();
    const std::optional<CodeFences::Fence> fence = CodeFences::fence(QString::fromUtf16(c.line));
    // The return matters: the checks below read the fence, and here there is none.
    if (c.character == 0) {
        EXPECT_FALSE(fence.has_value());
        return;
    }
    ASSERT_TRUE(fence.has_value());
    EXPECT_EQ(*fence, (CodeFences::Fence{QChar(c.character), c.length, c.hasInfo}));
}

// The two rows with "a`b" differ only in the fence character. A backtick after a backtick fence
// makes the line no fence, while after tildes it is ordinary info text.
INSTANTIATE_TEST_SUITE_P(Table, CodeFencesTable,
    ::testing::Values(
        FenceCase{"backticks", u"```", u'`', 3, false},
        FenceCase{"tildes_with_spaces_after", u"~~~~  ", u'~', 4, false},
        FenceCase{"language_name", u"```cpp", u'`', 3, true},
        FenceCase{"three_spaces_in", u"   ```", u'`', 3, false},
        FenceCase{"four_spaces_in_is_indented_code", u"    ```", 0, 0, false},
        FenceCase{"two_are_too_few", u"``", 0, 0, false},
        FenceCase{"mixed_characters", u"`~~", 0, 0, false},
        FenceCase{"backtick_in_info_string", u"``` a`b", 0, 0, false},
        FenceCase{"backtick_in_tilde_info", u"~~~ a`b", u'~', 3, true},
        FenceCase{"prose", u"Some text", 0, 0, false},
        FenceCase{"empty", u"", 0, 0, false}),
    [](const ::testing::TestParamInfo<FenceCase>& info) { return std::string(info.param.name); });

TEST(CodeFences, ABlockRunsFromItsOpenerToTheFirstLineThatClosesIt)
{
    using Line = CodeFences::Line;
    const auto backticks = [](int length, bool info) { return CodeFences::Fence{QChar(u'`'), length, info}; };
    const auto tildes = [](int length) { return CodeFences::Fence{QChar(u'~'), length, false}; };
    // A shorter run, another character and a line with a language name do
    // not close; the block after the last opener runs to the end.
    const QList<Line> lines{
        Line{Range(0, 6), backticks(4, true)},
        Line{Range(10, 3), backticks(3, false)},
        Line{Range(20, 3), tildes(3)},
        Line{Range(30, 5), backticks(4, true)},
        Line{Range(40, 5), backticks(5, false)},
        Line{Range(50, 3), tildes(3)},
    };
    // The opener at 0 has length 4. The fence at 10 is too short, the one at 20 uses tildes and
    // the one at 30 has info, so the five backticks at 40 close it and the block ends at 40 + 5 =
    // 45. The tildes at 50 open a second block that meets no closer and runs to the text's end,
    // 100.
    EXPECT_EQ(CodeFences::blocks(lines, 100), (QList<Range>{Range::fromBounds(0, 45), Range::fromBounds(50, 100)}));
    EXPECT_TRUE(CodeFences::blocks({}, 100).isEmpty());
}
