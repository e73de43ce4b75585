/*
 * Feeds terminal output to EmulatorInputGuard and compares what it gives on, or what it notes for
 * others, with tables of expected values. A Carry goes from one clean call to the next, so that a
 * character or sequence cut by a read is still recognised. The first table checks the resulting
 * bytes, the next two the cursor reports and cursor steps that clean leaves in the Carry. The last
 * tests cover the other direction, where the emulator's replies are corrected, and the promise
 * that unchanged output is not copied.
 */
#include "RepeatedText.h"

#include "terminal/EmulatorInputGuard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace morwick;
using morwick::test::repeated;

namespace {

// U+FFFD in UTF-8. It stands in for a lead byte that no continuation byte follows: `\xc2\n\x99`
// becomes this, the line feed and the stray `\x99`.
const std::string replacement = "\xef\xbf\xbd";
// The CAN control, at which a terminal abandons the sequence it is reading. It lets a sequence be
// stopped at its last byte although the bytes before it have been given on, so the expected
// strings keep that beginning.
const std::string cancel = "\x18";
// What follows a full reset: the modes libvterm's reset leaves on turned off.
const std::string resetCompleted = "\x1b[?5l\x1b[?1000l\x1b[?1006l\x1b[?1047l\x1b[2J\x1b[2 q";
// What follows a change of column mode: no margins, the screen erased, the cursor home.
const std::string columnModeChanged = "\x1b[r\x1b[s\x1b[2J\x1b[H";

// Output in pieces as the reads cut it, and what the emulator is to be given of it.
struct GuardCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // nothing but ASCII letters, digits and underscores, or GoogleTest rejects it.
    const char* name;
    // One string for each call of clean; an empty one is a read without bytes. Literals are broken
    // up, as in `"\x1b" "7"`, because a hex escape takes in every hex digit that follows it.
    std::vector<std::string> pieces;
    // The results of all pieces joined, so a row does not fix which call has to give a byte that
    // depends on a later piece.
    std::string expected;
};

// Runs the pieces in order with a single Carry. For `a\xc2` and `\xa9b` the result must equal the
// uncut text; a new Carry for the second piece would know nothing of the `\xc2` before it.
std::string guarded(const std::vector<std::string>& pieces)
{
    EmulatorInputGuard::Carry carry;
    carry.rows = 24;
    carry.columns = 80;
    std::string result;
    // Reused by every call and meaningful only after clean returns true. On false it can still
    // hold the result of an earlier piece, which is why the loop then appends the piece itself.
    std::string out;
    for (const std::string& piece : pieces)
        result += EmulatorInputGuard::clean(piece, carry, out) ? out : piece;
    return result;
}

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as a
// dump of the struct's bytes.
void PrintTo(const GuardCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class EmulatorInputGuardTest : public testing::TestWithParam<GuardCase> {};

// No emulator runs here: the rows fix the bytes it would be given, not what it would draw from
// them.
TEST_P(EmulatorInputGuardTest, GivesTheEmulatorOnlyWhatItCanTake)
{
    EXPECT_EQ(guarded(GetParam().pieces), GetParam().expected);
}

// A refused sequence keeps the bytes before the refused one, `cancel` takes that one's place, and
// any substitute follows. In `column_mode_in_a_list`, `\x1b[?7;3;6h` ends in `cancel` instead of
// `h`, then each mode comes as its own sequence, with the clearing directly after `?3h` and before
// `?6h`. Sixteen parameters, which means fifteen separators, pass; the sixteenth separator is
// where `cancel` goes, and the rest up to the final byte is swallowed, so `mok` leaves `ok`.
// Inside a title the same characters are text and pass.
const GuardCase guardCases[] = {
    {"plain_text", {"hello\r\nworld"}, "hello\r\nworld"},
    {"utf8_text", {"caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80"}, "caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80"},
    {"latin1_supplement_after_c2", {"\xc2\xa0\xc2\xa9\xc2\xbf"}, "\xc2\xa0\xc2\xa9\xc2\xbf"},
    {"combining_mark_in_a_later_read", {"e", "\xcc\x81"}, "e\xcc\x81"},
    {"escape_sequences_pass", {"\x1b[1;31mred\x1b[0m\x1b]2;title\x07\x1b[?1049h"},
        "\x1b[1;31mred\x1b[0m\x1b]2;title\x07\x1b[?1049" + cancel + "\x1b[?1049h"},
    {"escape_split_over_reads", {"\x1b", "[", "31", "mred"}, "\x1b[31mred"},
    // The output that crashed the editor: insert mode, U+0099, a stray continuation byte.
    {"c1_control_in_insert_mode", {"\x1b[4h\xc2\x99\xa0"}, "\x1b[4h\xa0"},
    {"c1_range_ends_dropped", {"a\xc2\x80" "b\xc2\x9f" "c"}, "abc"},
    {"c1_split_over_reads", {"a\xc2", "\x99" "b"}, "ab"},
    {"two_byte_character_split_over_reads", {"a\xc2", "\xa9" "b"}, "a\xc2\xa9" "b"},
    {"lead_held_over_an_empty_read", {"\xc2", "", "\xa0"}, "\xc2\xa0"},
    {"lead_before_an_escape_becomes_replacement", {"\x1b[4h\xc2\x1b[1m\x99"},
        "\x1b[4h" + replacement + "\x1b[1m\x99"},
    {"lead_before_a_line_feed_becomes_replacement", {"\xc2\n\x99"}, replacement + "\n\x99"},
    {"lead_before_a_lead", {"\xc2\xc2\xa0"}, replacement + "\xc2\xa0"},
    {"held_lead_before_a_lead", {"\xc2", "\xc2\x85x"}, replacement + "x"},
    {"held_lead_before_text", {"\xc2", "x"}, replacement + "x"},
    {"repeat_of_ascii_passes", {"x\x1b[5b"}, "x\x1b[5b"},
    {"repeat_split_over_reads", {"x\x1b[", "5", "b"}, "x\x1b[5b"},
    {"repeat_after_a_cursor_move_cancelled", {"x\x1b[H\x1b[2b"}, "x\x1b[H\x1b[2" + cancel},
    {"repeat_after_a_repeat_cancelled", {"x\x1b[2b\x1b[2b"}, "x\x1b[2b\x1b[2" + cancel},
    {"repeat_after_a_control_cancelled", {"x\r", "\x1b[2b"}, "x\r\x1b[2" + cancel},
    {"repeat_after_a_rendition_cancelled", {"x\x1b[1m\x1b[2b"}, "x\x1b[1m\x1b[2" + cancel},
    {"repeat_after_a_title_cancelled", {"x\x1b]2;t\x07\x1b[2b"}, "x\x1b]2;t\x07\x1b[2" + cancel},
    {"repeat_after_a_character_set_cancelled", {"x\x1b(B\x1b[2b"}, "x\x1b(B\x1b[2" + cancel},
    {"repeat_of_nothing_cancelled", {"\x1b[b"}, "\x1b[" + cancel},
    {"repeat_of_a_wide_character_cancelled", {"\xe6\xbc\xa2\x1b[3b"}, "\xe6\xbc\xa2\x1b[3" + cancel},
    {"repeat_of_a_lone_combining_mark_cancelled", {"\xcc\x81\x1b[b"}, "\xcc\x81\x1b[" + cancel},
    {"repeat_after_a_dropped_c1_repeats_ascii", {"x\xc2\x99\x1b[2b"}, "x\x1b[2b"},
    {"b_with_a_leader_is_no_repeat", {"\x1b[?5b\x1b[5 b"}, "\x1b[?5b\x1b[5 b"},
    {"b_in_a_title_is_text_of_it", {"\x1b]2;b\x07"}, "\x1b]2;b\x07"},
    {"b_after_an_escape_is_no_repeat", {"\x1b" "b"}, "\x1b" "b"},
    // Saves and restores are the screen's steps, each for its own screen.
    {"save_and_restore_left_to_the_screen", {"\x1b" "7\x1b" "8x"}, "\x1b" + cancel + "\x1b" + cancel + "x"},
    {"restore_after_an_escape_in_a_string", {"\x1b" "7\x1bPq\x1b" "8"}, "\x1b" + cancel + "\x1b" + cancel + "\x1b" + cancel},
    {"screen_alignment_gives_back_the_whole_screen", {"\x1b#8"}, "\x1b#8\x1b[r\x1b[s"},
    {"full_reset_completed", {"x\x1b" "cy"}, "x\x1b" "c" + resetCompleted + "y"},
    {"full_reset_split_over_reads", {"\x1b", "c"}, "\x1b" "c" + resetCompleted},
    {"c_after_an_intermediate_is_no_reset", {"\x1b(c\x1b[c"}, "\x1b(c\x1b[c"},
    {"sixteen_parameters_pass", {"\x1b[" + repeated("1;", 15) + "1m"}, "\x1b[" + repeated("1;", 15) + "1m"},
    {"seventeen_parameters_cancelled", {"\x1b[" + repeated("1;", 16) + "1mok"},
        "\x1b[" + repeated("1;", 15) + "1" + cancel + "ok"},
    {"too_many_parameters_split_over_reads", {"\x1b[" + repeated(";", 15), ";7;8", "mok"},
        "\x1b[" + repeated(";", 15) + cancel + "ok"},
    {"colons_count_as_separators", {"\x1b[" + repeated(":", 20) + "m"}, "\x1b[" + repeated(":", 15) + cancel},
    {"an_escape_ends_a_cancelled_sequence", {"\x1b[" + repeated(";", 16) + "5\x1b[1mX"},
        "\x1b[" + repeated(";", 15) + cancel + "\x1b[1mX"},
    {"control_characters_inside_a_cancelled_sequence_still_count", {"\x1b[" + repeated(";", 16) + "\n5mX"},
        "\x1b[" + repeated(";", 15) + cancel + "\nX"},
    {"many_parameters_of_a_string_are_text", {"\x1b]52;" + repeated(";", 20) + "\x07"}, "\x1b]52;" + repeated(";", 20) + "\x07"},
    {"column_mode_set_clears", {"x\x1b[?3hy"}, "x\x1b[?3h" + columnModeChanged + "y"},
    {"column_mode_reset_clears", {"\x1b[?3l"}, "\x1b[?3l" + columnModeChanged},
    {"column_mode_split_over_reads", {"\x1b[", "?", "3", "h"}, "\x1b[?3h" + columnModeChanged},
    {"column_mode_in_a_list", {"\x1b[?7;3;6h"}, "\x1b[?7;3;6" + cancel + "\x1b[?7h\x1b[?3h" + columnModeChanged + "\x1b[?6h"},
    {"other_modes_are_no_column_mode", {"\x1b[?33h\x1b[?13l\x1b[3h\x1b[?3$p\x1b[>3h"},
        "\x1b[?33h\x1b[?13l\x1b[3h\x1b[?3$" + cancel + "\x1b[>3h"},
    {"a_title_with_3h_is_text_of_it", {"\x1b]2;?3h\x07"}, "\x1b]2;?3h\x07"},
    {"modes_of_a_list_given_one_by_one", {"\x1b[?25;7l"}, "\x1b[?25;7" + cancel + "\x1b[?25l\x1b[?7l"},
    {"ansi_modes_of_a_list_too", {"\x1b[4;", "20h"}, "\x1b[4;20" + cancel + "\x1b[4h\x1b[20h"},
    {"one_mode_passes", {"\x1b[?25l\x1b[4h"}, "\x1b[?25l\x1b[4h"},
    {"csi_s_without_margins_saves", {"\x1b[s"}, "\x1b[" + cancel},
    {"csi_s_with_margins_on_passes", {"\x1b[?69h\x1b[5;9s"}, "\x1b[?69h\x1b[5;9s"},
    {"csi_u_restores", {"\x1b" "7\x1b[u"}, "\x1b" + cancel + "\x1b[" + cancel},
    {"keyboard_sequences_ending_in_u_pass", {"\x1b[?u\x1b[>1u"}, "\x1b[?u\x1b[>1u"},
    {"restore_gives_back_the_character_set", {"\x1b(0\x1b" "7\x1b(B\x1b" "8"},
        "\x1b(0\x1b" + cancel + "\x1b(B\x1b" + cancel + "\x1b(0"},
    {"leaving_the_alternate_screen_restores_the_normal_screens", {"\x1b[?1049h\x1b" "7\x1b[?1049l"},
        "\x1b[?1049" + cancel + "\x1b[?1049h\x1b" + cancel + "\x1b[?1049" + cancel + "\x1b[?1047l"},
    {"keypad_mode_given_as_its_escapes", {"\x1b[?66h\x1b[?66l"}, "\x1b[?66" + cancel + "\x1b=\x1b[?66" + cancel + "\x1b>"},
    {"mode_questions_left_to_the_screen", {"\x1b[?7$p\x1b[4$p\x1b[?15n"}, "\x1b[?7$" + cancel + "\x1b[4$" + cancel + "\x1b[?15" + cancel},
    {"modes_saved_and_restored", {"\x1b[?7;25s\x1b[?7l\x1b[?7;25r"},
        "\x1b[?7;25" + cancel + "\x1b[?7l\x1b[?7;25" + cancel + "\x1b[?7h"},
    {"backspace_wraps_in_reverse_as_a_step", {"a\bb\x1b[?45h\bc\x1b[?7l\bd"}, "a\bb\x1b[?45h" + cancel + "c\x1b[?7l\bd"},
    {"restore_of_nothing_goes_home", {"\x1b(0\x1b" "8"}, "\x1b(0\x1b" + cancel + "\x1b[?6l\x1b[H\x1b[0m\x1b(B"},
    {"mode_47_is_1047", {"\x1b[?47h"}, "\x1b[?47" + cancel + "\x1b[?1047h"},
    {"identify_answered_as_attributes", {"\x1b", "Z"}, "\x1bZ\x1b[c"},
    {"faint_kept_in_the_font", {"\x1b[2m"}, "\x1b[2m\x1b[11m"},
    {"faint_and_concealed_ended_by_a_reset", {"\x1b[2;8mx\x1b[0m"}, "\x1b[2;8m\x1b[13mx\x1b[0m"},
    {"a_font_of_the_program_given_back", {"\x1b[2m\x1b[12m"}, "\x1b[2m\x1b[11m\x1b[12m\x1b[11m"},
    {"colours_pass", {"\x1b[1;31;48;5;2;38;2;8;8;8m"}, "\x1b[1;31;48;5;2;38;2;8;8;8m"},
    {"colour_space_left_out", {"\x1b[38:2::1:2:3m"}, "\x1b[38:2::1:2:3" + cancel + "\x1b[38:2:1:2:3m"},
    {"underscore_blank_in_line_drawing", {"\x1b(0a_", "b_\x1b(B_"}, "\x1b(0a b \x1b(B_"},
    {"status_strings_libvterm_answers_soundly_pass", {"\x1bP$qm\x1b", "\\"}, "\x1b" + cancel + "\x1b\\\x1bP$qm\x1b\\"},
    {"other_device_control_strings_dropped", {"\x1bPq#0;2\r;0\x1b\\x"}, "\x1b" + cancel + "\x1b\\x"},
    {"signs_of_line_drawing", {"\x1b(0xyz\x1b(Byz"}, "\x1b(0x" + cancel + "\u2264" + cancel + cancel + "\u2265" + cancel + "\x1b(Byz"},
    {"soft_reset_left_to_the_screen", {"\x1b[!p"}, "\x1b[!" + cancel},
    {"move_in_a_region_left_to_the_screen", {"\x1b[2;5r\x1b[3A"}, "\x1b[2;5r\x1b[3" + cancel},
    {"move_without_margins_passes", {"\x1b[3A\x1b[3C"}, "\x1b[3A\x1b[3C"},
};

// The generator names each test after its row, as in
// `Rows/EmulatorInputGuardTest.GivesTheEmulatorOnlyWhatItCanTake/plain_text`, so a single row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Rows, EmulatorInputGuardTest, testing::ValuesIn(guardCases),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// Output in pieces on a screen of 24 rows and 80 columns, and the corners
// the cursor position reports it asks for count from, in order.
struct ReportCase {
    const char* name;
    std::vector<std::string> pieces;
    // One corner for each report asked for, as row and column counted from zero: region `4;20` in
    // origin mode gives {3, 0}. An empty list means that no sequence in the output may count as a
    // request.
    std::vector<EmulatorInputGuard::ReportOrigin> expected;
};

void PrintTo(const ReportCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class ReportOriginTest : public testing::TestWithParam<ReportCase> {};

// The cleaned bytes are ignored; the test reads what clean has noted in the Carry. Region, margins
// and origin mode have to last from call to call for this. With mode 69 on, `10;40s` sets margins
// and the corner is {3, 9}; with it off the same bytes are a save, and the column stays 0.
TEST_P(ReportOriginTest, FollowsTheOriginAsTheEmulatorKeepsIt)
{
    EmulatorInputGuard::Carry carry;
    // Several rows depend on this height. `24;30r` starts on the last row and is ignored, so
    // region 4 to 20 stays and the corner is {3, 0}; `25;30r` starts below the screen and selects
    // all of it, giving {0, 0}.
    carry.rows = 24;
    carry.columns = 80;
    std::string out;
    for (const std::string& piece : GetParam().pieces)
        EmulatorInputGuard::clean(piece, carry, out);
    // Nothing empties the list between the pieces, so it covers the whole output.
    // `reports_in_order` asks without origin mode, then in region 4 to 20, then in region 2 to 9,
    // and expects {0, 0}, {3, 0} and {1, 0}.
    EXPECT_EQ(carry.cursorReports, GetParam().expected);
}

// The rows' expectations are libvterm's own: where its cursor goes home to
// after the same output.
const ReportCase originReportCases[] = {
    {"screen_corner_without_origin_mode", {"\x1b[4;20r\x1b[6n"}, {{0, 0}}},
    {"region_top_in_origin_mode", {"\x1b[4;20r\x1b[?6h\x1b[6n"}, {{3, 0}}},
    {"split_over_reads", {"\x1b[4;2", "0r\x1b[?", "6h\x1b[6", "n"}, {{3, 0}}},
    {"private_report_too", {"\x1b[4;20r\x1b[?6h\x1b[?6n"}, {{3, 0}}},
    {"top_alone", {"\x1b[?6h\x1b[7r\x1b[6n"}, {{6, 0}}},
    {"region_of_the_last_row_alone_is_ignored", {"\x1b[4;20r\x1b[?6h\x1b[24;30r\x1b[6n"}, {{3, 0}}},
    {"region_ending_before_it_starts_is_ignored", {"\x1b[4;20r\x1b[?6h\x1b[20;4r\x1b[6n"}, {{3, 0}}},
    {"region_below_the_screen_is_the_whole_screen", {"\x1b[?6h\x1b[25;30r\x1b[6n"}, {{0, 0}}},
    {"region_ending_at_zero_is_the_whole_screen", {"\x1b[?6h\x1b[2;0r\x1b[6n"}, {{0, 0}}},
    {"huge_top_is_the_whole_screen", {"\x1b[?6h\x1b[99999999;30r\x1b[6n"}, {{0, 0}}},
    {"every_mode_of_a_list_is_set", {"\x1b[4;20r\x1b[?7;6h\x1b[6n\x1b[?6;7l\x1b[6n"}, {{3, 0}, {0, 0}}},
    {"origin_mode_reset", {"\x1b[4;20r\x1b[?6h\x1b[?6l\x1b[6n"}, {{0, 0}}},
    {"left_margin_with_margins_on", {"\x1b[?69h\x1b[10;40s\x1b[4;20r\x1b[?6h\x1b[6n"}, {{3, 9}}},
    {"margins_asked_for_while_off_are_a_save", {"\x1b[10;40s\x1b[4;20r\x1b[?6h\x1b[6n\x1b[?69h\x1b[6n"},
        {{3, 0}, {3, 0}}},
    {"full_reset_forgets_everything", {"\x1b[?69h\x1b[10;40s\x1b[4;20r\x1b[?6h\x1b", "c\x1b[?6h\x1b[?69h\x1b[6n"},
        {{0, 0}}},
    {"column_mode_gives_back_the_whole_screen", {"\x1b[?69h\x1b[10;40s\x1b[4;20r\x1b[?6h\x1b[?3l\x1b[6n"},
        {{0, 0}}},
    {"reports_in_order", {"\x1b[4;20r\x1b[6n\x1b[?6h\x1b[6n\x1b[2;9r\x1b[6n"}, {{0, 0}, {3, 0}, {1, 0}}},
    {"other_requests_are_no_report", {"\x1b[4;20r\x1b[?6h\x1b[5n\x1b[>6n\x1b[??6n\x1b[6 n\x1b[66n"}, {}},
    {"a_cancelled_request_is_no_report", {"\x1b[6\x18n\x1b[" + repeated(";", 16) + "6n"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReportOriginTest, testing::ValuesIn(originReportCases),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Output in one piece on a screen of 24 rows and 80 columns, and the steps
// left to the screen.
struct StepCase {
    const char* name;
    std::string text;
    // In the order of the output. Their offsets count bytes of the cleaned output, not of `text`,
    // and mark the point at which the screen has to take the step.
    std::vector<EmulatorInputGuard::CursorStep> expected;
};

void PrintTo(const StepCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class CursorStepTest : public testing::TestWithParam<StepCase> {};

// A sequence whose effect depends on where the screen's cursor stands is noted in
// carry.cursorSteps instead of being left to the emulator. An empty list therefore matters as much
// as a full one: it says that the sequence passes, as `\x1b[3A` does in origin mode.
TEST_P(CursorStepTest, LeavesTheScreenWhatDependsOnItsCursor)
{
    EmulatorInputGuard::Carry carry;
    carry.rows = 24;
    carry.columns = 80;
    std::string out;
    EmulatorInputGuard::clean(GetParam().text, carry, out);
    EXPECT_EQ(carry.cursorSteps, GetParam().expected);
}

using Step = EmulatorInputGuard::CursorStep;

// Builds the step of a cursor move. Top and left count from zero, bottom and right are one past
// the last: `2;5r` gives 1 and 5, `5;9s` gives 4 and 9. The defaults mean no side margins on 80
// columns. Rows that need the members after `right` spell out a Step instead.
Step move(std::size_t offset, char final, int count, int top, int bottom, bool sides = false, int left = 0,
    int right = 80)
{
    // The values are matched to the members by position, so a change in the order of CursorStep's
    // members has to be followed here and in the table.
    return Step{offset, Step::Kind::move, final, count, top, bottom, sides, left, right};
}

// An offset lies just behind the cancelled sequence: `\x1b[2;5r` takes 6 bytes and `\x1b[3` with
// its `cancel` 4, which makes 10. It can lie further on when the guard adds bytes first. In
// `saves_and_restores` the restore ends at 9, yet its step is at 14: five bytes, the length of
// `\x1b[?6l`, come before it. A count that is left out or zero is expected as 1.
const StepCase stepCases[] = {
    {"up_in_a_region", "\x1b[2;5r\x1b[3A", {move(10, 'A', 3, 1, 5)}},
    {"left_out_count_is_one", "\x1b[2;5r\x1b[B", {move(9, 'B', 1, 1, 5)}},
    {"region_to_the_bottom", "\x1b[2r\x1b[0B", {move(8, 'B', 1, 1, 24)}},
    {"relative_positions_pass", "\x1b[2;5r\x1b[3e\x1b[?69h\x1b[5;9s\x1b[2a", {}},
    {"column_in_origin_mode_with_side_margins", "\x1b[?69h\x1b[5;9s\x1b[?6h\x1b[3G",
        {Step{21, Step::Kind::move, 'G', 3, 0, 24, true, 4, 9, true}}},
    {"column_without_origin_mode_passes", "\x1b[?69h\x1b[5;9s\x1b[3G\x1b[4`", {}},
    {"right_within_side_margins", "\x1b[?69h\x1b[5;9s\x1b[2C", {move(16, 'C', 2, 0, 24, true, 4, 9)}},
    {"sideways_without_side_margins_passes", "\x1b[2;5r\x1b[2C\x1b[2D\x1b[a", {}},
    {"next_line_with_a_left_margin", "\x1b[?69h\x1b[5s\x1b[E", {move(13, 'E', 1, 0, 24, true, 4, 80)}},
    {"nothing_in_origin_mode", "\x1b[2;5r\x1b[?6h\x1b[3A", {}},
    {"soft_reset", "x\x1b[!p", {Step{5, Step::Kind::softReset, 0, 1, 0, 0, false, 0, 0}}},
    {"saves_and_restores", "\x1b" "7\x1b[?6h\x1b" "8", {Step{2, Step::Kind::saveCursor, 0, 1, 0, 0}, Step{14, Step::Kind::restoreCursor, 0, 1, 0, 24, false, 0, 80}}},
    {"restore_in_origin_mode_after_it_comes_back", "\x1b[3;9r\x1b[?6h\x1b" "7\x1b[?6l\x1b" "8",
        {Step{13, Step::Kind::saveCursor, 0, 1, 0, 0}, Step{25, Step::Kind::restoreCursor, 0, 1, 2, 9, false, 0, 80, true}}},
    {"reverse_wrap_left", "\x1b[?45h\x1b[3D\b", {Step{10, Step::Kind::move, 'D', 3, 0, 24, false, 0, 80, false, true},
        Step{11, Step::Kind::move, 'D', 1, 0, 24, false, 0, 80, false, true}}},
    {"mode_report", "\x1b[?45$p", {Step{7, Step::Kind::report, 'p', 45, 0, 0, false, 0, 0, false, false, '?', 2}}},
    {"region_given_back_by_a_full_reset", "\x1b[2;5r\x1b" "c\x1b[3A", {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CursorStepTest, testing::ValuesIn(stepCases),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Reports count from the screen's corner, programs in origin mode from the region's. The origin is
// therefore subtracted from both numbers, and a result below 1 is raised to 1.
TEST(EmulatorInputGuard, ACursorReportIsCountedFromItsOrigin)
{
    std::string out;
    // Row 8 less 3 is 5; the column has nothing to lose.
    ASSERT_TRUE(EmulatorInputGuard::correctCursorReport("\x1b[8;1R", {3, 0}, out));
    EXPECT_EQ(out, "\x1b[5;1R");
    // The form with `?` keeps its mark and gains a third parameter, the page: 8 - 3 = 5, 12 - 9 =
    // 3, then 1.
    ASSERT_TRUE(EmulatorInputGuard::correctCursorReport("\x1b[?8;12R", {3, 9}, out));
    EXPECT_EQ(out, "\x1b[?5;3;1R");
    // The one-byte form of the introducer is recognised too and kept as it came.
    ASSERT_TRUE(EmulatorInputGuard::correctCursorReport("\x9b" "4;1R", {3, 0}, out));
    EXPECT_EQ(out, "\x9b" "1;1R");
    // A cursor the screen's size left outside the margins is at their corner.
    ASSERT_TRUE(EmulatorInputGuard::correctCursorReport("\x1b[3;5R", {3, 9}, out));
    // 3 - 3 is 0 and 5 - 9 is -4, so both numbers are raised to 1.
    EXPECT_EQ(out, "\x1b[1;1R");
    // True says that the text is a cursor report, not that it changed: with origin {0, 0} it comes
    // out as it went in.
    ASSERT_TRUE(EmulatorInputGuard::correctCursorReport("\x1b[3;5R", {0, 0}, out));
    EXPECT_EQ(out, "\x1b[3;5R");
    // On false the output must not be written to, which this value shows after the loop. The whole
    // string has to be one report: a missing final byte, a missing number, another leader or a
    // byte before or after it is refused.
    out = "untouched";
    for (const char* other : {"\x1b[0n", "\x1b[?1;2c", "\x1b[3;5", "\x1b[3R", "\x1b[;5R", "\x1b[3;5Rx", "x\x1b[3;5R",
             "\x1b[>3;5R", "\x1bP1$r0m\x1b\\"})
        EXPECT_FALSE(EmulatorInputGuard::correctCursorReport(other, {3, 0}, out)) << other;
    EXPECT_EQ(out, "untouched");
}

// Covers replies to a request for a status string, in which the emulator's own state has to be put
// back into the terms a program knows.
TEST(EmulatorInputGuard, AStatusStringReportIsGivenAsXtermGivesIt)
{
    std::string out;
    // Of the `"q` replies only the value 2 is rewritten, to 0; the same reply with 1 is among
    // those refused below.
    ASSERT_TRUE(EmulatorInputGuard::correctStatusString("\x1bP1$r2\"q\x1b\\", out));
    EXPECT_EQ(out, "\x1bP1$r0\"q\x1b\\");
    // The list gains a leading 0, font 13 turns back into 2 and 8, and the empty colour space
    // field returns in `58:2::1:2:3`. This undoes what the first table expects on the way in,
    // where `2;8` adds font 13 and that field is taken out.
    ASSERT_TRUE(EmulatorInputGuard::correctStatusString("\x90" "1$r1;13;58:2:1:2:3m\x9c", out));
    EXPECT_EQ(out, "\x90" "1$r0;1;2;8;58:2::1:2:3m\x9c");
    // Font 11 stands for faint alone, so it gives 2. The underline style `4:3` and the indexed
    // colour `38:5:9` stay as they are.
    ASSERT_TRUE(EmulatorInputGuard::correctStatusString("\x1bP1$r4:3;11;38:5:9m\x1b\\", out));
    EXPECT_EQ(out, "\x1bP1$r0;4:3;2;38:5:9m\x1b\\");
    out = "untouched";
    // Refused are other settings, a failed request, a parameter that is no number, and strings
    // whose end is missing or does not match their opening, such as `\x1bP` closed by the one-byte
    // `\x9c`.
    for (const char* other : {"\x1bP1$r1;24r\x1b\\", "\x1bP1$r6 q\x1b\\", "\x1bP0$r\x1b\\", "\x1bP1$r1\"q\x1b\\", "\x1bP1$r1;x1m\x1b\\",
             "\x1bP1$r1m", "\x1b[1m", "\x1bP1$r2\"q\x9c", ""})
        EXPECT_FALSE(EmulatorInputGuard::correctStatusString(other, out)) << other;
    EXPECT_EQ(out, "untouched");
}

// False tells the caller to go on with its own bytes, which saves a copy for ordinary output. The
// text includes a repeat, `x\x1b[3b`, because one that directly follows an ASCII character is
// allowed and must not cause a rewrite.
TEST(EmulatorInputGuard, OutputWithNothingToTakeOutIsNotCopied)
{
    EmulatorInputGuard::Carry carry;
    std::string out = "untouched";
    EXPECT_FALSE(EmulatorInputGuard::clean("plain \x1b[1mtext\x1b[0m and \xe6\xbc\xa2 and x\x1b[3b", carry, out));
    EXPECT_EQ(out, "untouched");
}

} // namespace
