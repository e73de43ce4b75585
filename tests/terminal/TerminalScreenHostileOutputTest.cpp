/*
 * Feeds the terminal screen control sequences cut short, overlong or left dangling by a resize,
 * and checks that the cursor stays on the grid, that each row can still be read and that plain
 * text written later arrives. Every case runs twice, with its bytes in one call and with one byte
 * per call. A second suite goes further for plain lines on tiny screens: the text of both ways of
 * reading, scrollback included, must be equal.
 */
#include "RepeatedText.h"

#include "terminal/TerminalScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace morwick;
using morwick::test::repeated;

namespace {

std::string everyC1Control()
{
    // U+0080 to U+009F are written in UTF-8 as C2 followed by 80 to 9F, so the loop makes 32
    // two-byte controls. The x after each one is printable text that has to find its place once
    // the control is done.
    std::string result;
    for (int byte = 0x80; byte <= 0x9f; ++byte)
        result += std::string("\xc2") + char(byte) + "x";
    return result;
}

// Output a program may write, perhaps with the screen resized in between.
struct ProgramOutput {
    const char* name;
    int rows;
    int columns;
    std::string before;
    // A resize happens only when this is above 0, so a case that changes just the width must still
    // give its rows, as the one-column case does with 24, 1.
    int resizedRows = 0; // 0: no resize
    int resizedColumns = 0;
    std::string after = {};
};

enum class Reads { whole, byteByByte };

void receive(TerminalScreen& screen, const std::string& bytes, Reads reads)
{
    if (reads == Reads::whole) {
        screen.receive(bytes.data(), bytes.size());
        return;
    }
    // A call per byte makes the screen carry half-read sequences and characters over from one call
    // to the next.
    for (const char c : bytes)
        screen.receive(&c, 1);
}

class ProgramOutputTest : public testing::TestWithParam<std::tuple<ProgramOutput, Reads>> {};

TEST_P(ProgramOutputTest, LeavesAScreenThatStillWorks)
{
    const auto& [output, reads] = GetParam();
    TerminalScreen screen(output.rows, output.columns);
    std::string answers;
    // The answers go into a string so that reports have a receiver; their content is not compared
    // here.
    screen.onOutput = [&](const char* data, std::size_t length) { answers.append(data, length); };
    receive(screen, output.before, reads);
    if (output.resizedRows > 0)
        screen.resize(output.resizedRows, output.resizedColumns);
    receive(screen, output.after, reads);
    // Reading a row turns its cells into a line, which has to work for whatever the output left in
    // them. The result itself does not matter.
    for (int row = 0; row < screen.rows(); ++row)
        (void)screen.screenLine(row);
    EXPECT_GE(screen.cursor().row, 0);
    EXPECT_LT(screen.cursor().row, screen.rows());
    EXPECT_GE(screen.cursor().column, 0);
    EXPECT_LT(screen.cursor().column, screen.columns());

    // Whatever the program left, a later one can write plain text.
    screen.resize(10, 40);
    // CAN comes first, to end a sequence the case left open; otherwise the bytes after it could be
    // taken as part of that sequence. Then the pen, insert mode, scroll region, origin mode,
    // autowrap, side margins and character set go back to their defaults and the normal screen is
    // shown. The carriage return puts the cursor at column 0, so the five letters of "alive" end
    // with it at column 5.
    const std::string reset = "\x18\x1b[0m\x1b[4l\x1b[r\x1b[?6l\x1b[?7h\x1b[?69l\x1b(B\x0f\x1b[?1049l\r\nalive";
    screen.receive(reset.data(), reset.size());
    EXPECT_TRUE(screen.screenLine(screen.cursor().row).toString().contains(QStringLiteral("alive")));
    EXPECT_EQ(screen.cursor().column, 5);
}

// Literals such as "\x1b" "7" are split because a hex escape takes in every hex digit after it:
// joined, they would be one character and not an escape followed by 7.
const ProgramOutput programOutputs[] = {
    // Output that made libvterm write outside its screen, hang or lose its state.
    {"c1_control_in_insert_mode_then_a_stray_byte", 24, 80, "\x1b[4h\xc2\x99\xa0"},
    {"c1_controls_walk_left_past_the_row", 24, 80, "\xc2\x99\xc2\x99\xc2\x99XYZ"},
    {"every_c1_control_in_insert_mode", 24, 80, "\x1b[4h" + everyC1Control()},
    {"c1_after_a_lead_cut_by_an_escape", 24, 80, "\x1b[4h\xc2\x1b[1m\x99\xa0"},
    {"c1_after_a_lead_cut_by_a_line_feed", 24, 80, "\x1b[4h\xc2\n\x99\xa0"},
    {"c1_at_the_end_of_a_row", 24, 80, "\x1b[80G\x1b[4h\xc2\x85\xa0\xa0"},
    {"c1_on_the_alternate_screen", 24, 80, "\x1b[?1049h\x1b[4h\xc2\x9b\xa0"},
    {"c1_in_a_scroll_region", 24, 80, "\x1b[5;10r\x1b[10H\x1b[4h\xc2\x90\xa0\r\n"},
    {"c1_on_a_double_width_line", 24, 80, "\x1b#6\x1b[4h\xc2\x99\xa0"},
    {"c1_then_a_repeat", 24, 80, "x\xc2\x99\x1b[5b"},
    {"repeat_of_nothing", 24, 80, "\x1b[b"},
    {"repeat_of_a_lone_combining_mark", 24, 80, "\xcc\x81\x1b[3b"},
    {"seventeen_parameters", 24, 80, "\x1b[" + repeated("1;", 16) + "1mx"},
    {"forty_parameters_in_colons", 24, 80, "\x1b[38" + repeated(":2", 40) + "mx"},
    {"scroll_region_below_a_smaller_screen", 24, 80, "\x1b[10;20r", 5, 80, "\x1b[5H\r\n\r\n"},
    {"scroll_region_top_below_a_one_row_screen", 24, 80, "\x1b[3r", 1, 2, "[?h"},
    {"margins_right_of_a_narrower_screen", 24, 80, "\x1b[?69h\x1b[30;60s", 24, 20, "\x1b[24H\n\x1b[5@x"},
    {"restored_cursor_below_a_smaller_screen", 24, 80, "\x1b[20;50H\x1b" "7", 10, 80, "\x1b" "8\x1b#6x"},
    {"alternate_screen_left_for_a_smaller_screen", 13, 60, "ut\x1b[?1048h", 1, 2, "\x1b[?1049l"},
    {"wide_character_on_one_column", 24, 80, "", 24, 1, "\xe6\xbc\xa2"},
    {"line_wider_than_the_screen_above_the_bottom", 2, 2, "li 0l yyt\r\n"},
    {"plain_lines_on_a_one_row_screen", 1, 10, repeated("line\r\n", 10)},
    // Ordinary output, which must come through as before.
    {"utf8_text", 24, 80, "caf\xc3\xa9 \xc2\xa0\xc2\xa9 \xe2\x82\xac"},
    {"wide_and_combining_characters", 24, 80, "\xe6\xbc\xa2\xe5\xad\x97 e\xcc\x81 \xf0\x9f\x98\x80\r\n"},
    {"insert_mode_text", 24, 80, "abc\x1b[2G\x1b[4hXY\x1b[4l"},
    {"repeat_of_ascii", 24, 80, "=\x1b[20b\r\n"},
    {"alternate_screen_round_trip", 24, 80, "\x1b[?1049h\x1b[2Jfull\x1b[?1049l"},
    {"scroll_region_in_use", 24, 80, "\x1b[2;5r\x1b[5H" + repeated("a\r\n", 10) + "\x1b[r"},
    {"line_drawing", 24, 80, "\x1b(0lqk\r\nmqj\x1b(B"},
    {"title_and_directory", 24, 80, "\x1b]2;t\x07\x1b]7;file:///tmp\x1b\\"},
    {"many_attributes", 24, 80, "\x1b[1;2;3;4;5;7;8;9;31;42;53m x\x1b[m"},
    {"tabs_and_no_autowrap", 24, 80, "\t\tx\x1b[?7l" + repeated("y", 100) + "\x1b[?7h"},
    {"reports", 24, 80, "\x1b[6n\x1b[c\x1b[>c"},
    {"double_width_lines", 24, 80, "\x1b#6wide\r\n\x1b#3top\r\n\x1b#4bottom\r\n"},
    {"scroll_region_kept_on_a_taller_screen", 10, 80, "\x1b[2;5r", 20, 80, "\x1b[5H\r\n\r\n"},
};

// Combine pairs every row with both ways of reading. The suffix keeps the two tests of a row
// apart, as gtest wants parameter names to be unique.
INSTANTIATE_TEST_SUITE_P(Corpus, ProgramOutputTest,
    testing::Combine(testing::ValuesIn(programOutputs), testing::Values(Reads::whole, Reads::byteByByte)),
    [](const testing::TestParamInfo<std::tuple<ProgramOutput, Reads>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Reads::whole ? "_whole" : "_byte_by_byte");
    });

// Plain lines on the smallest screens take the fast way too: the result is
// that of the same bytes read one by one.
class SmallScreenTest : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SmallScreenTest, PlainLinesMatchLinesReadOneByOne)
{
    const auto [rows, columns] = GetParam();
    std::string text;
    // Lines are at most 8 characters long, such as six w's and "13". They wrap on 2 and 3 columns
    // and fit on 20, and 40 of them overflow even three rows, so the scrollback fills too.
    for (int line = 0; line < 40; ++line)
        text += repeated("w", line % 7) + std::to_string(line) + "\r\n";
    TerminalScreen whole(rows, columns);
    whole.receive(text.data(), text.size());
    TerminalScreen piecewise(rows, columns);
    for (const char c : text)
        piecewise.receive(&c, 1);
    for (int row = 0; row < whole.rows(); ++row)
        EXPECT_EQ(whole.screenLine(row).toString(), piecewise.screenLine(row).toString()) << "row " << row;
    // This one stops the test on failure, because the loop below indexes both scrollbacks by the
    // size of the first.
    ASSERT_EQ(whole.scrollback().size(), piecewise.scrollback().size());
    for (std::size_t row = 0; row < whole.scrollback().size(); ++row)
        EXPECT_EQ(whole.scrollback()[row].toString(), piecewise.scrollback()[row].toString()) << "scrollback " << row;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallScreenTest, testing::Combine(testing::Values(1, 2, 3), testing::Values(2, 3, 20)));

} // namespace
