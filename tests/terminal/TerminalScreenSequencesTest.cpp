// Control sequences whose effect the screen gives as xterm gives it, table
// by table: each row is the program's output (delivered whole, cut in two at
// every byte, and fed past the filter) and what it leaves on the screen and
// in the answers to the program.

#include "TerminalScreenDelivery.h"

#include "terminal/TerminalScreen.h"

#include <QColor>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace morwick;
using morwick::test::forEveryDelivery;

namespace {

// Output and what it leaves on a screen (6 rows, 20 columns unless the
// row says otherwise): its first rows (trailing blanks dropped; the rows
// after them blank), the cursor and the answers written to the program.
struct ScreenCase {
    // Becomes the last part of the gtest name through caseName, so it may hold only letters,
    // digits and underscores and must differ from the other names in its table.
    const char* name;
    // Some literals are split, as in "\x1b" "c" for a full reset or "\x1b" "EX" for a next line
    // and an X. A hex escape takes in every hex digit after it, so joining the pieces would melt
    // the escape and the letter into one number.
    std::string text;
    // UTF-8, from the top of the screen. An empty list therefore demands a blank screen, not an
    // unchecked one.
    std::vector<const char*> rows = {};
    // Counted from 0, while sequences and reports count from 1: \x1b[3;5H puts the cursor at row
    // 2, column 4, and \x1b[6n then answers 3;5.
    int row = 0;
    // A cursor waiting to wrap still stands on the column it last wrote, so text that ends at the
    // edge of a 20-column screen gives 19 here and not 20.
    int column = 0;
    // Compared byte for byte, in the order written. Left empty, it demands that the program got no
    // answer at all.
    std::string answers = {};
    int screenRows = 6;
    int screenColumns = 20;
    // What else the row looks at, when set.
    std::optional<bool> cursorVisible = {};
    // Left unset, such a field is not compared, so a case that changes this state as a side effect
    // checks it only when it says so.
    std::optional<bool> reverseScreen = {};
    std::optional<bool> alternateScreen = {};
    // Whether row 0 is in the default pen throughout.
    std::optional<bool> firstRowPlain = {};
    // A click of the first button at the top left corner after the output,
    // whose report then ends the answers.
    bool clickAfter = false;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const ScreenCase& row, std::ostream* stream)
{
    *stream << row.name;
}

// Runs one case on a fresh screen for both kinds of delivery and for every cut, so text of n bytes
// is checked 2 * (n + 1) times. The seven bytes of \x1b[?7;5h make 16 screens. A sequence that
// works only when it arrives in one piece therefore fails here, and the trace set by
// forEveryDelivery names the delivery and the cut.
void checkScreen(const ScreenCase& expected)
{
    forEveryDelivery(expected.screenRows, expected.screenColumns, expected.text,
        [&](TerminalScreen& screen, std::string& answers) {
            for (int row = 0; row < screen.rows(); ++row) {
                QString text = screen.screenLine(row).toString();
                // Blanks are dropped from the screen's text only. An expected row written with a
                // blank at its end could never match, while leading blanks count and give the
                // column of the text after them.
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                // Rows past the end of the list are compared with an empty string, so stray text
                // further down the screen fails the case too.
                const QString wanted
                    = std::size_t(row) < expected.rows.size() ? QString::fromUtf8(expected.rows[std::size_t(row)]) : QString();
                EXPECT_EQ(text, wanted) << "row " << row;
            }
            EXPECT_EQ(screen.cursor().row, expected.row);
            EXPECT_EQ(screen.cursor().column, expected.column);
            // The condition asks whether a value is given, not whether it is true; an expected
            // false is compared as well.
            if (expected.cursorVisible) {
                EXPECT_EQ(screen.cursor().visible, *expected.cursorVisible);
            }
            if (expected.reverseScreen) {
                EXPECT_EQ(screen.isReverseScreen(), *expected.reverseScreen);
            }
            if (expected.alternateScreen) {
                EXPECT_EQ(screen.isAlternateScreen(), *expected.alternateScreen);
            }
            if (expected.firstRowPlain) {
                EXPECT_EQ(screen.screenLine(0).isPlain(), *expected.firstRowPlain);
            }
            // The click has to come before the answers are compared, because its report is added
            // to the same string through onOutput. Cell 0, 0 is reported as 1;1, which gives
            // \x1b[<0;1;1M in the encoding of mode 1006.
            if (expected.clickAfter)
                screen.sendMouse(0, 0, 1, true, 0);
            EXPECT_EQ(answers, expected.answers);
        });
}

// Shared by all the ScreenCase tables; the result is the part of a test's name after the last
// slash.
std::string caseName(const testing::TestParamInfo<ScreenCase>& info)
{
    return info.param.name;
}

// Every mode of a list of modes takes effect, in order.
class ModeListTest : public testing::TestWithParam<ScreenCase> {};

// A list of modes has to act like the same modes sent one at a time. The cases pair a mode with a
// second one whose effect shows elsewhere, such as the hidden cursor and the wrapping, so that a
// list cut off after its first entry is noticed.
TEST_P(ModeListTest, SetsEveryModeOfTheList)
{
    checkScreen(GetParam());
}

// In the first case a to s fill columns 0 to 18 and, with wrapping off, t to z are written over
// each other in column 19, which leaves z there. In insert_and_line_feed_modes the X pushes "ab"
// to the right, and the line feed also returns to column 0, so Y starts row 1 and the cursor ends
// at column 1. Without mode 20 the Y would stand under the a.
const ScreenCase modeListCases[] = {
    {.name = "wrapping_and_cursor_off_together",
        .text = "\x1b[?25;7labcdefghijklmnopqrstuvwxyz",
        .rows = {"abcdefghijklmnopqrsz"},
        .row = 0,
        .column = 19,
        .cursorVisible = false},
    {.name = "reverse_screen_second_in_the_list", .text = "\x1b[?7;5h", .rows = {}, .reverseScreen = true},
    {.name = "mouse_reports_in_their_encoding",
        .text = "\x1b[?1000;1006h",
        .rows = {},
        .answers = "\x1b[<0;1;1M",
        .clickAfter = true},
    {.name = "left_out_modes_skipped", .text = "\x1b[?;25l", .rows = {}, .cursorVisible = false},
    {.name = "insert_and_line_feed_modes", .text = "\x1b[4;20hab\rX\nY", .rows = {"Xab", "Y"}, .row = 1, .column = 1},
    {.name = "reset_in_order", .text = "\x1b[?5;5h\x1b[?25;5l", .rows = {}, .cursorVisible = false, .reverseScreen = false},
};

// The names join up as Lists/ModeListTest.SetsEveryModeOfTheList/reset_in_order, which is the form
// a gtest filter needs to run a single row.
INSTANTIATE_TEST_SUITE_P(Lists, ModeListTest, testing::ValuesIn(modeListCases), caseName);

// Save and restore of the cursor keep the character sets, shifts and origin
// mode; CSI s and u save and restore without left and right margins; a
// restore of nothing saved goes home.
class SavedCursorTest : public testing::TestWithParam<ScreenCase> {};

// Many cases type q after the restore because it tells the character sets apart: it is drawn as
// U+2500 in the line-drawing set and as a plain q in ASCII. The x written in between is typed at
// the saved position with the other set, so the later q must both cover it and come out in the
// saved set.
TEST_P(SavedCursorTest, RestoresWhatWasSaved)
{
    // The position report adds what the cursor alone can't show. In origin_mode_given_back the
    // restored cursor is at row 2 of the screen, yet the answer is 1;1, because with origin mode
    // on again rows count from the region's top at row 3. Had only the position come back, the
    // answer would be 3;1.
    checkScreen(GetParam());
}

// In the first case "L2 abc" ends with the cursor at column 6, which is saved; XYZ fills 6 to 8,
// and after the restore Q replaces the X. CSI s has two meanings: with side margins off, \x1b[3;9s
// still saves, but once mode 69 is on, \x1b[3;6s sets margins, so the move left from column 4
// stops at column 2. Further down, a save made on the alternate screen must not be found on the
// normal one: there the restore goes home.
const ScreenCase savedCursorCases[] = {
    {.name = "csi_s_and_u_save_and_restore",
        .text = "L1\r\nL2 abc\x1b[sXYZ\x1b[uQ\r\nL3",
        .rows = {"L1", "L2 abcQYZ", "L3"},
        .row = 2,
        .column = 2},
    {.name = "csi_s_with_parameters_saves_too",
        .text = "ab\x1b[3;9scd\x1b[uX",
        .rows = {"abXd"},
        .row = 0,
        .column = 3},
    {.name = "csi_s_sets_margins_while_they_are_on",
        .text = "\x1b[?69h\x1b[3;6s\x1b[1;5H\x1b[9DX",
        .rows = {"  X"},
        .row = 0,
        .column = 3},
    {.name = "esc_8_gives_back_the_character_set",
        .text = "\x1b(0\x1b" "7\x1b(Bx\x1b" "8qqqq",
        .rows = {"\u2500\u2500\u2500\u2500"},
        .row = 0,
        .column = 4},
    {.name = "esc_8_gives_back_the_shift",
        .text = "\x1b)0\x0e\x1b" "7\x0fx\x1b" "8q",
        .rows = {"\u2500"},
        .row = 0,
        .column = 1},
    {.name = "esc_8_gives_back_ascii",
        .text = "\x1b" "7\x1b(0q\x1b" "8q",
        .rows = {"q"},
        .row = 0,
        .column = 1},
    {.name = "csi_u_gives_back_the_character_set",
        .text = "\x1b(0\x1b[s\x1b(Bx\x1b[uqq",
        .rows = {"\u2500\u2500"},
        .row = 0,
        .column = 2},
    {.name = "mode_1048_gives_back_the_character_set",
        .text = "\x1b(0\x1b[?1048h\x1b(Bx\x1b[?1048lq",
        .rows = {"\u2500"},
        .row = 0,
        .column = 1},
    {.name = "mode_1049_gives_back_the_character_set",
        .text = "\x1b(0\x1b[?1049hA\x1b(B\x1b[?1049lq",
        .rows = {"\u2500"},
        .row = 0,
        .column = 1,
        .alternateScreen = false},
    {.name = "origin_mode_given_back",
        .text = "\x1b[3;5r\x1b[?6h\x1b" "7\x1b[?6l\x1b" "8\x1b[6n",
        .rows = {},
        .row = 2,
        .column = 0,
        .answers = "\x1b[1;1R"},
    {.name = "restore_of_nothing_goes_home_in_the_default_pen",
        .text = "\x1b[3;5H\x1b[31m\x1b(0\x1b" "8Xq",
        .rows = {"Xq"},
        .row = 0,
        .column = 2,
        .firstRowPlain = true},
    {.name = "restore_after_a_full_reset_goes_home",
        .text = "\x1b[3;5H\x1b" "7\x1b" "c\x1b[2;2H\x1b" "8X",
        .rows = {"X"},
        .row = 0,
        .column = 1},
    {.name = "csi_u_of_nothing_goes_home",
        .text = "\x1b[3;5Hab\x1b[uX",
        .rows = {"X", "", "    ab"},
        .row = 0,
        .column = 1},
    // Each screen keeps its own saved cursor.
    {.name = "the_alternate_screens_save_leaves_the_normal_screens",
        .text = "\x1b[3;5H\x1b" "7\x1b[?47h\x1b[5;7H\x1b" "7\x1b[?47l\x1b" "8\x1b[6n",
        .rows = {},
        .row = 2,
        .column = 4,
        .answers = "\x1b[3;5R",
        .alternateScreen = false},
    {.name = "the_alternate_screen_keeps_its_own",
        .text = "\x1b[?1047h\x1b[4;6H\x1b" "7\x1b[?1047l\x1b[2;2H\x1b" "7\x1b[?1047h\x1b[H\x1b" "8\x1b[6n",
        .rows = {},
        .row = 3,
        .column = 5,
        .answers = "\x1b[4;6R",
        .alternateScreen = true},
    {.name = "mode_1049_restores_the_normal_screens_save",
        .text = "\x1b[2;3H\x1b[?1049h\x1b[4;6H\x1b" "7\x1b[?1049lX",
        .rows = {"", "  X"},
        .row = 1,
        .column = 3,
        .alternateScreen = false},
    {.name = "csi_s_and_u_per_screen",
        .text = "\x1b[2;2H\x1b[s\x1b[?1047h\x1b[5;5H\x1b[s\x1b[?1047l\x1b[uX",
        .rows = {"", " X"},
        .row = 1,
        .column = 2,
        .alternateScreen = false},
    {.name = "a_save_on_the_alternate_screen_only_is_nothing_saved_on_the_normal",
        .text = "\x1b[3;5Hab\x1b[?1047h\x1b[4;4H\x1b" "7\x1b[?1047l\x1b" "8X",
        .rows = {"X", "", "    ab"},
        .row = 0,
        .column = 1,
        .alternateScreen = false},
    {.name = "restored_at_the_far_corner",
        .text = "\x1b[6;20H\x1b" "7\x1b[H\x1b" "8\x1b[6n",
        .rows = {},
        .row = 5,
        .column = 19,
        .answers = "\x1b[6;20R"},
};

// The prefix is used again for ModeSaveTest below, which is allowed: gtest asks for distinct
// prefixes only among the instantiations of one suite.
INSTANTIATE_TEST_SUITE_P(Saves, SavedCursorTest, testing::ValuesIn(savedCursorCases), caseName);

// Cursor moves stop at the margins they start inside (24 rows, 80 columns;
// a region of rows 12 to 16, margins of columns 10 to 20).
class CursorMoveTest : public testing::TestWithParam<ScreenCase> {};

// A margin stops a move that starts on its inner side or beyond the opposite margin. Down from row
// 5, above the region, ends at row 16, index 15; down from row 20, already below the region, runs
// on to index 23. Up works the same way in mirror image, so from row 20 it stops at index 11 and
// from row 5 it reaches 0.
TEST_P(CursorMoveTest, StopsAtTheMarginsItStartsInside)
{
    // The usual count of 99 is larger than the 24 rows and the 80 columns, so the final cursor
    // shows what stopped the move and not how far it was asked to go. The cases with 8 rows and 30
    // columns are about shifting characters in a row instead.
    checkScreen(GetParam());
}

// Rows 12 to 16 are indices 11 to 15. Setting the region also sends the cursor home, so the cases
// place the cursor after it. As this is a plain pointer, the table wraps it in std::string before
// adding a literal to it.
constexpr const char* region = "\x1b[12;16r";
// Columns 10 to 20 are indices 9 to 19. Mode 69 must come first, as without it the second sequence
// would save the cursor and set no margins.
constexpr const char* sideMargins = "\x1b[?69h\x1b[10;20s";

const ScreenCase cursorMoveCases[] = {
    {.name = "up_stops_at_the_top_margin", .text = std::string(region) + "\x1b[14;1H\x1b[99A", .rows = {}, .row = 11, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "down_stops_at_the_bottom_margin", .text = std::string(region) + "\x1b[14;1H\x1b[99B", .rows = {}, .row = 15, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "down_from_above_stops_at_the_bottom_margin", .text = std::string(region) + "\x1b[5;1H\x1b[99B", .rows = {}, .row = 15, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "up_from_above_reaches_the_top", .text = std::string(region) + "\x1b[5;1H\x1b[99A", .rows = {}, .row = 0, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "down_from_below_reaches_the_bottom", .text = std::string(region) + "\x1b[20;3H\x1b[99B", .rows = {}, .row = 23, .column = 2, .screenRows = 24, .screenColumns = 80},
    {.name = "up_from_below_stops_at_the_top_margin", .text = std::string(region) + "\x1b[20;3H\x1b[99A", .rows = {}, .row = 11, .column = 2, .screenRows = 24, .screenColumns = 80},
    {.name = "next_line_stops_at_the_bottom_margin", .text = std::string(region) + "\x1b[14;5H\x1b[99E", .rows = {}, .row = 15, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "previous_line_stops_at_the_top_margin", .text = std::string(region) + "\x1b[14;5H\x1b[9F", .rows = {}, .row = 11, .column = 0, .screenRows = 24, .screenColumns = 80},
    // Relative positions go past the margins to the screen's edge, except
    // in origin mode.
    {.name = "line_position_forward_goes_past_the_bottom_margin", .text = std::string(region) + "\x1b[14;5H\x1b[99e", .rows = {}, .row = 23, .column = 4, .screenRows = 24, .screenColumns = 80},
    {.name = "line_position_forward_in_origin_mode_stops_at_the_bottom_margin", .text = std::string(region) + "\x1b[?6h\x1b[3;5H\x1b[99e", .rows = {}, .row = 15, .column = 4, .screenRows = 24, .screenColumns = 80},
    {.name = "a_short_move_then_text", .text = std::string(region) + "\x1b[14;5H\x1b[2AX", .rows = {"", "", "", "", "", "", "", "", "", "", "", "    X"}, .row = 11, .column = 5, .screenRows = 24, .screenColumns = 80},
    {.name = "right_stops_at_the_right_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b[99C", .rows = {}, .row = 2, .column = 19, .screenRows = 24, .screenColumns = 80},
    {.name = "right_from_outside_reaches_the_edge", .text = std::string(sideMargins) + "\x1b[3;25H\x1b[99C", .rows = {}, .row = 2, .column = 79, .screenRows = 24, .screenColumns = 80},
    {.name = "left_stops_at_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b[99D", .rows = {}, .row = 2, .column = 9, .screenRows = 24, .screenColumns = 80},
    {.name = "left_from_outside_reaches_the_edge", .text = std::string(sideMargins) + "\x1b[3;5H\x1b[99D", .rows = {}, .row = 2, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "character_position_forward_goes_past_the_right_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b[99a", .rows = {}, .row = 2, .column = 79, .screenRows = 24, .screenColumns = 80},
    {.name = "character_position_forward_in_origin_mode_stops_at_the_right_margin", .text = std::string(sideMargins) + "\x1b[?6h\x1b[3;5H\x1b[99a", .rows = {}, .row = 2, .column = 19, .screenRows = 24, .screenColumns = 80},
    // In origin mode an absolute column counts from the left margin.
    {.name = "column_in_origin_mode_from_the_left_margin", .text = std::string(sideMargins) + "\x1b[?6h\x1b[3;5H\x1b[3GX\x1b[4;5H\x1b[4`Y\x1b[5;5H\x1b[99GZ\x1b[6;5H\x1b[99G", .rows = {"", "", "           X", "            Y", "                   Z"}, .row = 5, .column = 19, .screenRows = 24, .screenColumns = 80},
    {.name = "column_without_origin_mode_from_the_screen_edge", .text = std::string(sideMargins) + "\x1b[3;5H\x1b[3GX\x1b[4;5H\x1b[4`Y", .rows = {"", "", "  X", "   Y"}, .row = 3, .column = 4, .screenRows = 24, .screenColumns = 80},
    {.name = "next_line_goes_to_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b[E", .rows = {}, .row = 3, .column = 9, .screenRows = 24, .screenColumns = 80},
    {.name = "in_origin_mode_the_region_holds", .text = std::string(region) + "\x1b[?6h\x1b[3;1H\x1b[99A", .rows = {}, .row = 11, .column = 0, .screenRows = 24, .screenColumns = 80},
    {.name = "without_margins_the_screen_edge", .text = "\x1b[14;1H\x1b[99A\x1b[99D", .rows = {}, .row = 0, .column = 0, .screenRows = 24, .screenColumns = 80},
    // Inserting or deleting lines leaves the cursor at the start of its line.
    {.name = "insert_line_goes_to_the_line_start", .text = "\x1b[3;10Habc\x1b[LA", .rows = {"", "", "A", "         abc"}, .row = 2, .column = 1, .screenRows = 24, .screenColumns = 80},
    {.name = "delete_line_goes_to_the_line_start", .text = "\x1b[3;10Habc\x1b[2MA", .rows = {"", "", "A"}, .row = 2, .column = 1, .screenRows = 24, .screenColumns = 80},
    {.name = "insert_line_inside_side_margins_goes_to_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b[LA", .rows = {"", "", "         A"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "delete_line_in_origin_mode_goes_to_the_left_margin", .text = std::string(sideMargins) + "\x1b[?6h\x1b[3;5H\x1b[MA", .rows = {"", "", "         A"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    // Tabs go no further than the right margin: from left of the margins
    // too, and from right of them they come back to it, as xterm's do.
    {.name = "tabs_stop_at_the_right_margin", .text = "\x1b[?69h\x1b[1;40s\x1b[3;30H\t\t", .rows = {}, .row = 2, .column = 39, .screenRows = 24, .screenColumns = 80},
    {.name = "forward_tabs_stop_at_the_right_margin", .text = "\x1b[?69h\x1b[1;40s\x1b[3;30H\x1b[2I", .rows = {}, .row = 2, .column = 39, .screenRows = 24, .screenColumns = 80},
    {.name = "a_tab_from_right_of_the_margins_comes_back_to_the_right_margin", .text = "\x1b[?69h\x1b[1;40s\x1b[3;45H\tX", .rows = {"", "", "                                       X"}, .row = 2, .column = 39, .screenRows = 24, .screenColumns = 80},
    {.name = "forward_tabs_from_left_of_the_margins_stop_at_the_right_margin", .text = "\x1b[?69h\x1b[21;60s\x1b[5;1H\x1b[9I+", .rows = {"", "", "", "", "                                                           +"}, .row = 4, .column = 59, .screenRows = 24, .screenColumns = 80},
    {.name = "a_tab_inside_the_margins_short_of_them", .text = "\x1b[?69h\x1b[1;40s\x1b[3;3H\tX", .rows = {"", "", "        X"}, .row = 2, .column = 9, .screenRows = 24, .screenColumns = 80},
    // A backspace stops at the left margin it starts at.
    {.name = "backspace_stops_at_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;10HA\bB\b\bC", .rows = {"", "", "         C"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "backspace_in_origin_mode_stops_at_the_left_margin", .text = std::string(sideMargins) + "\x1b[?6h\x1b[3;1H\bE", .rows = {"", "", "         E"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "backspace_from_left_of_the_margins_reaches_the_edge", .text = std::string(sideMargins) + "\x1b[3;3H\b\b\bD", .rows = {"", "", "D"}, .row = 2, .column = 1, .screenRows = 24, .screenColumns = 80},
    {.name = "backspace_inside_the_margins", .text = std::string(sideMargins) + "\x1b[3;15HAB\b\b\bC", .rows = {"", "", "             CAB"}, .row = 2, .column = 14, .screenRows = 24, .screenColumns = 80},
    // A carriage return and a next line go to the left margin from inside
    // the margins.
    {.name = "carriage_return_goes_to_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;15H\rX", .rows = {"", "", "         X"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "carriage_return_from_left_of_the_margins_reaches_the_edge", .text = std::string(sideMargins) + "\x1b[3;5H\rX", .rows = {"", "", "X"}, .row = 2, .column = 1, .screenRows = 24, .screenColumns = 80},
    {.name = "carriage_return_in_origin_mode", .text = std::string(sideMargins) + "\x1b[?6h\x1b[3;5H\rX", .rows = {"", "", "         X"}, .row = 2, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "next_line_escape_goes_to_the_left_margin", .text = std::string(sideMargins) + "\x1b[3;15H\x1b" "EX", .rows = {"", "", "", "         X"}, .row = 3, .column = 10, .screenRows = 24, .screenColumns = 80},
    {.name = "next_line_escape_at_the_bottom_margin_scrolls", .text = std::string(region) + sideMargins + "\x1b[12;12HA\x1b[13;12HB\x1b[16;15H\x1b" "EX", .rows = {"", "", "", "", "", "", "", "", "", "", "", "           B", "", "", "", "         X"}, .row = 15, .column = 10, .screenRows = 24, .screenColumns = 80},
    // Characters are inserted and deleted on rows outside the region too,
    // which stays.
    {.name = "insert_characters_below_the_region", .text = "\x1b[2;4r\x1b[6;1HABCD\x1b[6;1H\x1b[2@\x1b[3;1H\x1b[9A", .rows = {"", "", "", "", "", "  ABCD"}, .row = 1, .column = 0, .screenRows = 8, .screenColumns = 30},
    {.name = "delete_characters_above_the_region", .text = "\x1b[2;4r\x1b[1;1HABCD\x1b[1;2H\x1b[2P\x1b[3;1H\x1b[9B", .rows = {"AD"}, .row = 3, .column = 0, .screenRows = 8, .screenColumns = 30},
    {.name = "insert_characters_below_the_region_within_side_margins", .text = "\x1b[2;4r\x1b[6;1HABCDEFGHIJ\x1b[?69h\x1b[3;8s\x1b[6;4H\x1b[2@", .rows = {"", "", "", "", "", "ABC  DEFIJ"}, .row = 5, .column = 3, .screenRows = 8, .screenColumns = 30},
    {.name = "delete_characters_below_the_region_within_side_margins", .text = "\x1b[2;4r\x1b[6;1HABCDEFGHIJ\x1b[?69h\x1b[3;8s\x1b[6;4H\x1b[2P", .rows = {"", "", "", "", "", "ABCFGH  IJ"}, .row = 5, .column = 3, .screenRows = 8, .screenColumns = 30},
    {.name = "delete_characters_in_the_region", .text = "\x1b[2;4r\x1b[3;1HABCD\x1b[3;1H\x1b[P", .rows = {"", "", "BCD"}, .row = 2, .column = 0, .screenRows = 8, .screenColumns = 30},
    {.name = "insert_line_outside_the_region_leaves_the_cursor", .text = std::string(region) + "\x1b[5;5H\x1b[LA", .rows = {"", "", "", "", "    A"}, .row = 4, .column = 5, .screenRows = 24, .screenColumns = 80},
};

INSTANTIATE_TEST_SUITE_P(Moves, CursorMoveTest, testing::ValuesIn(cursorMoveCases), caseName);

// Resets, screens, identification and the line-drawing set.
class ScreenStateTest : public testing::TestWithParam<ScreenCase> {};

// Margins can't be read back from the screen here, so cases show them by their effect. After the
// alignment pattern a line feed on the last row leaves five rows of E and a blank one: the whole
// screen scrolled, so the region of rows 2 to 4 is gone. Likewise, after \x1b[0;1r seven lines on
// six rows push out only the first, as they would with no region at all.
TEST_P(ScreenStateTest, EndsAsInXterm)
{
    // Ignored regions are told from accepted ones by the cursor: an accepted one would send it
    // home, so an X that appears at row 2, column 3, where the cursor was put before, means that
    // nothing was set.
    checkScreen(GetParam());
}

// In soft_reset the q overwrites the middle z as a plain letter, so insert mode and line drawing
// are off. The restore then goes home and X lands on row 0. Last, "ab" at the bottom right corner
// wraps and scrolls the whole screen by one, which shows that autowrap is on and the region gone.
// The scroll also takes the X away, which is why the expected rows start with "zqz". Switching to
// the alternate screen by mode 47 keeps the cursor: after "main", ALT starts at column 4.
const ScreenCase screenStateCases[] = {
    {.name = "mode_47_shows_the_alternate_screen",
        .text = "main\x1b[?47hALT",
        .rows = {"    ALT"},
        .row = 0,
        .column = 7,
        .alternateScreen = true},
    {.name = "mode_47_reset_shows_the_normal_screen",
        .text = "main\x1b[?47hALT\x1b[?47l",
        .rows = {"main"},
        .row = 0,
        .column = 7,
        .alternateScreen = false},
    // A region, insert mode, no wrapping, line drawing, a red pen and a
    // saved cursor, then a soft reset at row 2, column 2: the cursor stays,
    // all the rest is gone, and a restore goes home.
    {.name = "soft_reset",
        .text = "\x1b[2;1Hzzz\x1b[2;4r\x1b[4h\x1b[?7l\x1b(0\x1b[31m\x1b[3;5H\x1b" "7\x1b[2;2H\x1b[!pq\x1b" "8X"
                "\x1b[6;20Hab\x1b[6n",
        .rows = {"zqz", "", "", "", "                   a", "b"},
        .row = 5,
        .column = 1,
        .answers = "\x1b[6;2R"},
    {.name = "soft_reset_leaves_origin_mode",
        .text = "\x1b[3;5r\x1b[?6h\x1b[2;1H\x1b[!p\x1b[6n",
        .rows = {},
        .row = 3,
        .column = 0,
        .answers = "\x1b[4;1R"},
    {.name = "alignment_homes_the_cursor_and_frees_the_margins",
        .text = "\x1b[2;4r\x1b[3;5H\x1b#8\x1b[6n\x1b[6;1H\n",
        .rows = {"EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE",
            "EEEEEEEEEEEEEEEEEEEE"},
        .row = 5,
        .column = 0,
        .answers = "\x1b[1;1R"},
    {.name = "identify_is_answered", .text = "\x1bZ", .rows = {}, .answers = "\x1b[?1;2c"},
    {.name = "a_repeat_only_right_after_a_character",
        .text = "+\x1b[0b\x1b[10b\r\ny\x1b[31m\x1b[2bz\x1b[2b\r\nw\r\x1b[2b\x1b[3;5H\x1b[2b",
        .rows = {"++", "yzzz", "w"},
        .row = 2,
        .column = 4},
    {.name = "underscore_is_a_blank_in_line_drawing",
        .text = "\x1b(0_q\x1b(Bq_",
        .rows = {" \u2500q_"},
        .row = 0,
        .column = 4},
    {.name = "signs_of_line_drawing_as_xterm_draws_them",
        .text = "\x1b(0`a{|}yz~\x1b(Byz",
        .rows = {"\u25c6\u2592\u03c0\u2260\u00a3\u2264\u2265\u00b7yz"},
        .row = 0,
        .column = 10},
    {.name = "underscore_of_the_shifted_in_line_drawing",
        .text = "\x1b)0\x0e_\x0f_",
        .rows = {" _"},
        .row = 0,
        .column = 2},
    {.name = "region_of_one_row_is_ignored",
        .text = "\x1b[3;4H\x1b[2;2rX",
        .rows = {"", "", "   X"},
        .row = 2,
        .column = 4},
    {.name = "region_upside_down_is_ignored",
        .text = "\x1b[3;4H\x1b[5;3rX",
        .rows = {"", "", "   X"},
        .row = 2,
        .column = 4},
    {.name = "region_of_the_first_row_alone_scrolls_the_whole_screen",
        .text = "\x1b[0;1ra\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng",
        .rows = {"b", "c", "d", "e", "f", "g"},
        .row = 5,
        .column = 1},
    {.name = "region_below_the_screen_is_ignored",
        .text = "\x1b[3;4H\x1b[9;12rX",
        .rows = {"", "", "   X"},
        .row = 2,
        .column = 4},
};

// The repeat case relies on the order of bytes: a count of 0 repeats once, and a second repeat, a
// colour change, a carriage return or a move in between leaves nothing to repeat. So "+" becomes
// "++" and "y" stays single, while "z" grows to three.
INSTANTIATE_TEST_SUITE_P(States, ScreenStateTest, testing::ValuesIn(screenStateCases), caseName);

// Backspace and cursor left at the left margin with reverse wraparound on
// (and autowrap): on at the right margin of the row above, from the top row
// to the bottom one; from the corner of the margins to their opposite one.
class ReverseWrapTest : public testing::TestWithParam<ScreenCase> {};

// The move left is counted across row ends. From row 2, column 2, five steps are two to column 0,
// one to column 19 of row 1 and two more to column 17, where X is written; the cursor then stands
// at 18.
TEST_P(ReverseWrapTest, GoesOnAtTheEndOfTheRowAbove)
{
    // The cases that begin with "not" show that two modes are needed, 45 and autowrap. When either
    // is off, the cursor stays at column 0 of its row and X is written there. A soft reset turns
    // mode 45 off again.
    checkScreen(GetParam());
}

// On 20 columns and 6 rows, 45 steps left from row 2, column 2 run past the top: 42 - 45 = -3,
// which comes in at cell 117 of 120, row 5, column 17. Starting in the top left corner is
// different, as a move of 3 ends at column 19 of the last row and not at 17. With a region of rows
// 2 to 4 the jump from its top goes to row 4, and with side margins at 5 to 10 a backspace from
// column 5 lands on column 10 of the row above.
const ScreenCase reverseWrapCases[] = {
    {.name = "backspace_to_the_row_above", .text = "\x1b[?45h\x1b[3;1H\bX", .rows = {"", "                   X"}, .row = 1, .column = 19},
    {.name = "cursor_left_over_rows", .text = "\x1b[?45h\x1b[3;3H\x1b[5DX", .rows = {"", "                 X"}, .row = 1, .column = 18},
    {.name = "cursor_left_past_the_top_comes_in_at_the_bottom", .text = "\x1b[?45h\x1b[3;3H\x1b[45DX", .rows = {"", "", "", "", "", "                 X"}, .row = 5, .column = 18},
    {.name = "top_left_corner_to_the_bottom_right", .text = "\x1b[?45h\x1b[H\x1b[3DX\r\x1b[6n", .rows = {"", "", "", "", "", "                   X"}, .row = 5, .column = 0, .answers = "\x1b[6;1R"},
    {.name = "region_top_to_the_region_bottom", .text = "\x1b[?45h\x1b[2;4r\x1b[2;1H\bX", .rows = {"", "", "", "                   X"}, .row = 3, .column = 19},
    {.name = "below_the_region_the_row_above", .text = "\x1b[?45h\x1b[2;3r\x1b[5;1H\bX", .rows = {"", "", "", "                   X"}, .row = 3, .column = 19},
    {.name = "side_margins", .text = "\x1b[?69h\x1b[5;10s\x1b[?45h\x1b[3;5H\bX\x1b[H", .rows = {"", "         X"}, .row = 0, .column = 0},
    {.name = "left_of_the_side_margins_the_screen", .text = "\x1b[?69h\x1b[5;10s\x1b[?45h\x1b[3;3H\bX", .rows = {"", "", " X"}, .row = 2, .column = 2},
    {.name = "in_origin_mode", .text = "\x1b[2;4r\x1b[?6h\x1b[?45h\x1b[1;1H\bX\x1b[6n", .rows = {"", "", "", "                   X"}, .row = 3, .column = 19, .answers = "\x1b[3;20R"},
    {.name = "a_short_move_stays_on_its_row", .text = "\x1b[?45h\x1b[3;5H\b\x1b[2DX", .rows = {"", "", " X"}, .row = 2, .column = 2},
    {.name = "not_without_autowrap", .text = "\x1b[?45h\x1b[?7l\x1b[3;1H\bX", .rows = {"", "", "X"}, .row = 2, .column = 1},
    {.name = "not_unless_asked", .text = "\x1b[3;1H\b\x1b[5DX", .rows = {"", "", "X"}, .row = 2, .column = 1},
    {.name = "not_once_reset", .text = "\x1b[?45h\x1b[?45l\x1b[3;1H\bX", .rows = {"", "", "X"}, .row = 2, .column = 1},
    {.name = "not_after_a_soft_reset", .text = "\x1b[?45h\x1b[!p\x1b[3;1H\bX", .rows = {"", "", "X"}, .row = 2, .column = 1},
};

INSTANTIATE_TEST_SUITE_P(Wraps, ReverseWrapTest, testing::ValuesIn(reverseWrapCases), caseName);

// Text while left and right margins are set (24 rows, 80 columns; mostly
// margins of columns 11 to 20), as in xterm: it wraps at the right margin to
// the left margin of the next line, from left of the margins too, and from
// right of them at the screen's edge; the character that reaches the margin
// leaves the wrap pending until the next character, which only a few
// sequences end.
class MarginWrapTest : public testing::TestWithParam<ScreenCase> {};

// Where text wraps depends on where it starts, but it goes on at the left margin in each case.
// From column 5, sixteen letters, A to P, fill indices 4 to 19, and Q starts the next row at index
// 10. From column 30, which is right of the margins, 51 characters fit up to the screen's edge,
// and the last 9 take indices 10 to 18 of the next row. A wide character with just one column left
// before the margin moves to the next row whole.
TEST_P(MarginWrapTest, WrapsAtTheRightMargin)
{
    // While a wrap is pending the cursor is still on the margin column, so it is reported as 20
    // and a backspace goes to 19, where X replaces the I. Line feed, carriage return, backspace,
    // erase and cursor moves end the wait, and the next character is written where the cursor is.
    // Renditions, tabs, scrolls, reports and a save followed by a restore keep it, so X goes to
    // the next row.
    checkScreen(GetParam());
}

// A wrap on the region's last row scrolls only the columns between the margins. In the case with
// a, b, c and d, the d moves up to replace the b, while a and c, outside the margins, stay in
// their row. A wrap from right of the margins on that row does not scroll: the text goes on at the
// left margin of the same row. In insert mode six letters push e to j out at the margin, and k,
// the first one beyond it, does not move.
const ScreenCase marginWrapCases[] = {
    {.name = "wraps_at_the_right_margin", .text = std::string("\x1b[?69h\x1b[1;40s\x1b[1;1H_123456789_123456789_123456789_123456789_123456789_123456789\x1b[6n"), .rows = {"_123456789_123456789_123456789_123456789", "_123456789_123456789"}, .row = 1, .column = 20, .answers = "\x1b[2;21R", .screenRows = 24, .screenColumns = 80},
    {.name = "from_left_of_the_margins_to_the_right_margin", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;5HABCDEFGHIJKLMNOPQRSTUVWXYZ\x1b[6n"), .rows = {"    ABCDEFGHIJKLMNOP", "          QRSTUVWXYZ"}, .row = 1, .column = 19, .answers = "\x1b[2;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "from_right_of_the_margins_to_the_screen_edge", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;30H_123456789_123456789_123456789_123456789_123456789_123456789\x1b[6n"), .rows = {"                             _123456789_123456789_123456789_123456789_123456789_", "          123456789"}, .row = 1, .column = 19, .answers = "\x1b[2;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "the_right_margin_at_the_screen_edge", .text = std::string("\x1b[?69h\x1b[11;80s\x1b[1;75HABCDEFGHIJ\x1b[6n"), .rows = {"                                                                          ABCDEF", "          GHIJ"}, .row = 1, .column = 14, .answers = "\x1b[2;15R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_wide_character_one_column_before_the_margin_wraps_early", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHI\u4e2dX\x1b[6n"), .rows = {"          ABCDEFGHI", "          \u4e2dX"}, .row = 1, .column = 13, .answers = "\x1b[2;14R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_wide_character_up_to_the_margin", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGH\u4e2d\x1b[6nX\x1b[6n"), .rows = {"          ABCDEFGH\u4e2d", "          X"}, .row = 1, .column = 11, .answers = "\x1b[1;20R\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_mark_after_the_margin_character_joins_it", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIe\u0301X\x1b[6n"), .rows = {"          ABCDEFGHIe\u0301", "          X"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_mark_after_the_character_at_the_screen_edge_joins_it", .text = std::string("\x1b[?69h\x1b[11;80s\x1b[1;71HABCDEFGHIe\u0301X\x1b[6n"), .rows = {"                                                                      ABCDEFGHIe\u0301", "          X"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_mark_after_the_margin_character_in_origin_mode", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[?6h\x1b[1;1HABCDEFGHIe\u0301X\x1b[?6l\x1b[6n"), .rows = {"          ABCDEFGHIe\u0301", "          X"}, .row = 0, .column = 0, .answers = "\x1b[1;1R", .screenRows = 24, .screenColumns = 80},
    {.name = "characters_of_two_bytes", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11H\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\x1b[6n"), .rows = {"          \u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3\u00a3", "          \u00a3\u00a3"}, .row = 1, .column = 12, .answers = "\x1b[2;13R", .screenRows = 24, .screenColumns = 80},
    {.name = "without_autowrap_the_last_character_is_written_over", .text = std::string("\x1b[?7l\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"          ABCDEFGHIO"}, .row = 0, .column = 19, .answers = "\x1b[1;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "without_autowrap_a_wide_character_past_the_margin_is_left_out", .text = std::string("\x1b[?7l\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\u4e2d\x1b[6n"), .rows = {"          ABCDEFGHIJ"}, .row = 0, .column = 19, .answers = "\x1b[1;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "without_autowrap_from_right_of_the_margins", .text = std::string("\x1b[?7l\x1b[?69h\x1b[11;20s\x1b[1;75HABCDEFGHIJ\x1b[6n"), .rows = {"                                                                          ABCDEJ"}, .row = 0, .column = 79, .answers = "\x1b[1;80R", .screenRows = 24, .screenColumns = 80},
    {.name = "the_region_bottom_scrolls_only_between_the_margins", .text = std::string("\x1b[3;5r\x1b[?69h\x1b[11;20s\x1b[3;1Ha\x1b[3;15Hb\x1b[3;25Hc\x1b[4;15Hd\x1b[5;11HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"", "", "a             d         c", "          ABCDEFGHIJ", "          KLMNO"}, .row = 4, .column = 15, .answers = "\x1b[5;16R", .screenRows = 24, .screenColumns = 80},
    {.name = "the_screen_bottom_scrolls_only_between_the_margins", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[23;1Ha\x1b[23;15Hb\x1b[23;25Hc\x1b[24;11HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "              b", "a         ABCDEFGHIJ    c", "          KLMNO"}, .row = 23, .column = 15, .answers = "\x1b[24;16R", .screenRows = 24, .screenColumns = 80},
    {.name = "below_the_region_the_last_row_stays", .text = std::string("\x1b[3;5r\x1b[?69h\x1b[11;20s\x1b[24;1Ha\x1b[24;25Hc\x1b[24;11HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "a         KLMNOFGHIJ    c"}, .row = 23, .column = 15, .answers = "\x1b[24;16R", .screenRows = 24, .screenColumns = 80},
    {.name = "from_right_of_the_margins_the_region_bottom_does_not_scroll", .text = std::string("\x1b[3;5r\x1b[?69h\x1b[11;20s\x1b[4;15Hd\x1b[5;75HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"", "", "", "              d", "          GHIJKLMNO                                                       ABCDEF"}, .row = 4, .column = 19, .answers = "\x1b[5;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "above_the_region_the_next_row", .text = std::string("\x1b[3;5r\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJKLMNO\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          KLMNO"}, .row = 1, .column = 15, .answers = "\x1b[2;16R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_pending_wrap_is_reported_at_the_margin", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[6n\x1b[?6nX\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          X"}, .row = 1, .column = 11, .answers = "\x1b[1;20R\x1b[?1;20;1R\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_pending_wrap_is_saved_with_the_cursor", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b" "7\x1b[10;1HQ\x1b" "8X\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          X", "", "", "", "", "", "", "", "Q"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_pending_wrap_is_saved_with_the_normal_screen", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[?1049hQ\x1b[?1049lX\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          X"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_line_feed_ends_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\nX\x1b[6n"), .rows = {"          ABCDEFGHIJ", "                   X"}, .row = 1, .column = 19, .answers = "\x1b[2;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_carriage_return_ends_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\rX\x1b[6n"), .rows = {"          XBCDEFGHIJ"}, .row = 0, .column = 11, .answers = "\x1b[1;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_backspace_ends_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\bX\x1b[6n"), .rows = {"          ABCDEFGHXJ"}, .row = 0, .column = 19, .answers = "\x1b[1;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "an_erase_ends_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[KX\x1b[6n"), .rows = {"          ABCDEFGHIX"}, .row = 0, .column = 19, .answers = "\x1b[1;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_move_to_the_same_place_ends_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[1;20HX\x1b[6n"), .rows = {"          ABCDEFGHIX"}, .row = 0, .column = 19, .answers = "\x1b[1;20R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_rendition_keeps_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[1mX\x1b[m\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          X"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_tab_keeps_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\tX\x1b[6n"), .rows = {"          ABCDEFGHIJ", "          X"}, .row = 1, .column = 11, .answers = "\x1b[2;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_tab_keeps_a_wrap_pending_at_the_screen_edge", .text = std::string("\x1b[?69h\x1b[21;60s\x1b[5;80HA\tX\x1b[6n"), .rows = {"", "", "", "", "                                                                               A", "                    X"}, .row = 5, .column = 21, .answers = "\x1b[6;22R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_tab_after_a_move_from_a_pending_wrap_goes_on", .text = std::string("\x1b[?69h\x1b[21;60s\x1b[5;55Habcdef\x1b[5;1H\x1b[0I+\x1b[6n"), .rows = {"", "", "", "", "        +                                             abcdef"}, .row = 4, .column = 9, .answers = "\x1b[5;10R", .screenRows = 24, .screenColumns = 80},
    {.name = "reverse_wraparound_after_a_move_from_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[1;15H\x1b[?45h\x1b[2DX\x1b[6n"), .rows = {"          ABXDEFGHIJ"}, .row = 0, .column = 13, .answers = "\x1b[1;14R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_scroll_keeps_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[2;11HABCDEFGHIJ\x1b[SX\x1b[6n"), .rows = {"          ABCDEFGHIJ", "", "          X"}, .row = 2, .column = 11, .answers = "\x1b[3;12R", .screenRows = 24, .screenColumns = 80},
    {.name = "reverse_wraparound_from_a_pending_wrap", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HABCDEFGHIJ\x1b[?45h\x1b[3DX\x1b[6n"), .rows = {"          ABCDEFGXIJ"}, .row = 0, .column = 18, .answers = "\x1b[1;19R", .screenRows = 24, .screenColumns = 80},
    {.name = "insert_mode_pushes_text_only_as_far_as_the_right_margin", .text = std::string("0123456789abcdefghijklmnopqrstuvwxyz\x1b[4h\x1b[?69h\x1b[11;20s\x1b[1;15HXYZWVUTSRQ\x1b[4l\x1b[6n"), .rows = {"0123456789abcdXYZWVUklmnopqrstuvwxyz", "          TSRQ"}, .row = 1, .column = 14, .answers = "\x1b[2;15R", .screenRows = 24, .screenColumns = 80},
    {.name = "a_repeat_wraps_at_the_right_margin", .text = std::string("\x1b[?69h\x1b[11;20s\x1b[1;11HA\x1b[15b\x1b[6n"), .rows = {"          AAAAAAAAAA", "          AAAAAA"}, .row = 1, .column = 16, .answers = "\x1b[2;17R", .screenRows = 24, .screenColumns = 80},
    {.name = "margins_of_one_column_are_left_out", .text = std::string("\x1b[?69h\x1b[3;5H\x1b[11;11sABC\x1b[6n"), .rows = {"", "", "    ABC"}, .row = 2, .column = 7, .answers = "\x1b[3;8R", .screenRows = 24, .screenColumns = 80},
};

// Without autowrap there is no wait: in ABCDEFGHIJKLMNO each letter from J on is written over
// index 19, which leaves O there, and a wide character that does not fit is left out.
INSTANTIATE_TEST_SUITE_P(Margins, MarginWrapTest, testing::ValuesIn(marginWrapCases), caseName);

// Questions for the state of a mode (DECRQM) and for the printer and the
// user-defined keys (DSR), answered as xterm answers them.
class ReportTest : public testing::TestWithParam<ScreenCase> {};

// In the answer to a mode question the number after the semicolon is the state: 1 is set, 2 is
// reset, 4 is permanently reset and 0 is a mode the screen does not know. Mode 2 with a question
// mark and mode 2 without one are separate questions, and each is answered in its own form.
TEST_P(ReportTest, AnswersAsXtermDoes)
{
    // Status strings are answered with 1$r and the setting when known, and with 0$r alone when
    // not. A question for the scroll region on the default six rows gives 1;6r, that is, the full
    // height.
    checkScreen(GetParam());
}

// The pen is reported in the screen's own order and form, not as it was sent: \x1b[0;2;4m comes
// back as 0;4;2, and 48;5;200 comes back with colons. The two resets differ: after a soft reset
// modes 4 and 67 are still set, while 45, 66 and insert mode are off; a full reset clears all four
// DEC modes and turns autowrap back on. In the last case but one, CAN breaks off a status
// question, so the m after it is plain text and the row reads "abcdm".
const ScreenCase reportCases[] = {
    {.name = "dec_modes_at_the_start",
        .text = "\x1b[?1$p\x1b[?3$p\x1b[?4$p\x1b[?6$p\x1b[?7$p\x1b[?18$p\x1b[?19$p\x1b[?25$p\x1b[?42$p\x1b[?45$p"
                "\x1b[?66$p\x1b[?67$p\x1b[?69$p\x1b[?1049$p\x1b[?1048$p\x1b[?2004$p",
        .answers = "\x1b[?1;2$y\x1b[?3;2$y\x1b[?4;2$y\x1b[?6;2$y\x1b[?7;1$y\x1b[?18;2$y\x1b[?19;2$y\x1b[?25;1$y"
                   "\x1b[?42;2$y\x1b[?45;2$y\x1b[?66;2$y\x1b[?67;2$y\x1b[?69;2$y\x1b[?1049;2$y\x1b[?1048;1$y"
                   "\x1b[?2004;2$y"},
    {.name = "dec_modes_set",
        .text = "\x1b[?1;4;7;18;19;25;42;45;66;67;2004h\x1b[?1$p\x1b[?4$p\x1b[?18$p\x1b[?19$p\x1b[?42$p\x1b[?45$p"
                "\x1b[?66$p\x1b[?67$p\x1b[?2004$p",
        .answers = "\x1b[?1;1$y\x1b[?4;1$y\x1b[?18;1$y\x1b[?19;1$y\x1b[?42;1$y\x1b[?45;1$y\x1b[?66;1$y\x1b[?67;1$y"
                   "\x1b[?2004;1$y"},
    {.name = "dec_modes_reset", .text = "\x1b[?7;25l\x1b[?7$p\x1b[?25$p", .answers = "\x1b[?7;2$y\x1b[?25;2$y", .cursorVisible = false},
    {.name = "column_mode_stays_at_eighty", .text = "\x1b[?3h\x1b[?3$p", .answers = "\x1b[?3;2$y"},
    {.name = "alternate_screen", .text = "\x1b[?1049h\x1b[?47$p\x1b[?1047$p\x1b[?1049$p", .answers = "\x1b[?47;1$y\x1b[?1047;1$y\x1b[?1049;1$y", .alternateScreen = true},
    {.name = "keypad_mode_from_its_escapes", .text = "\x1b=\x1b[?66$p\x1b>\x1b[?66$p", .answers = "\x1b[?66;1$y\x1b[?66;2$y"},
    {.name = "origin_and_side_margins", .text = "\x1b[?6;69h\x1b[?6$p\x1b[?69$p\x1b[H", .answers = "\x1b[?6;1$y\x1b[?69;1$y"},
    {.name = "unknown_dec_mode", .text = "\x1b[?9999$p\x1b[?2$p", .answers = "\x1b[?9999;0$y\x1b[?2;0$y"},
    {.name = "ansi_modes",
        .text = "\x1b[4$p\x1b[20$p\x1b[4;20h\x1b[4$p\x1b[20$p\x1b[4;20l\x1b[2$p\x1b[12$p\x1b[1$p\x1b[19$p",
        .answers = "\x1b[4;2$y\x1b[20;2$y\x1b[4;1$y\x1b[20;1$y\x1b[2;0$y\x1b[12;0$y\x1b[1;4$y\x1b[19;4$y"},
    {.name = "soft_reset_resets_some",
        .text = "\x1b[?4;45;66;67h\x1b[4h\x1b[!p\x1b[?4$p\x1b[?45$p\x1b[?66$p\x1b[?67$p\x1b[4$p",
        .answers = "\x1b[?4;1$y\x1b[?45;2$y\x1b[?66;2$y\x1b[?67;1$y\x1b[4;2$y"},
    {.name = "full_reset_resets_all",
        .text = "\x1b[?4;45;66;67h\x1b[?7l\x1b" "c\x1b[?4$p\x1b[?45$p\x1b[?66$p\x1b[?67$p\x1b[?7$p",
        .answers = "\x1b[?4;2$y\x1b[?45;2$y\x1b[?66;2$y\x1b[?67;2$y\x1b[?7;1$y"},
    {.name = "printer_and_keys_status", .text = "\x1b[?15n\x1b[?25n", .answers = "\x1b[?13n\x1b[?20n"},
    {.name = "extended_cursor_position_names_the_page", .text = "\x1b[3;7H\x1b[?6n\x1b[6n", .row = 2, .column = 6,
        .answers = "\x1b[?3;7;1R\x1b[3;7R"},
    {.name = "protection_status_string",
        .text = "\x1bP$q\"q\x1b\\\x1b[1\"q\x1bP$q\"q\x1b\\\x1b[2\"q\x1bP$q\"q\x1b\\",
        .answers = "\x1bP1$r0\"q\x1b\\\x1bP1$r1\"q\x1b\\\x1bP1$r0\"q\x1b\\"},
    {.name = "status_string_of_the_pen",
        .text = "\x1bP$qm\x1b\\\x1b[1;2;8;31m\x1bP$qm\x1b\\\x1b[0;3;38;2;10;20;30;48;5;200m\x1bP$qm\x1b\\"
                "\x1b[0;2;4m\x1bP$qm\x1b\\\x1b[0m",
        .answers = "\x1bP1$r0m\x1b\\\x1bP1$r0;1;2;8;31m\x1b\\\x1bP1$r0;3;38:2::10:20:30;48:5:200m\x1b\\"
                   "\x1bP1$r0;4;2m\x1b\\"},
    {.name = "status_string_of_the_cursor_style",
        .text = "\x1bP$q q\x1b\\\x1b[5 q\x1bP$q q\x1b\\\x1b[0 q\x1bP$q q\x1b\\\x1b[3 q\x1b[!p\x1bP$q q\x1b\\"
                "\x1b[4 q\x1b" "c\x1bP$q q\x1b\\",
        .answers = "\x1bP1$r2 q\x1b\\\x1bP1$r5 q\x1b\\\x1bP1$r1 q\x1b\\\x1bP1$r2 q\x1b\\\x1bP1$r2 q\x1b\\"},
    {.name = "status_strings_not_known_are_not_valid",
        .text = "\x1bP$q$}\x1b\\\x1bP$qzz\x1b\\\x1bP$q\"p\x07\x1bP$qr\x1b\\",
        .answers = "\x1bP0$r\x1b\\\x1bP0$r\x1b\\\x1bP0$r\x1b\\\x1bP1$r1;6r\x1b\\"},
    {.name = "other_device_control_strings_do_nothing",
        .text = "ab\x1bPq#0;2;0;0;0#0~~@@vv\r\n-\x1b\\\x1bP1;1|17/ab\x1b\\cd\x1bP$q\x18m",
        .rows = {"abcdm"},
        .row = 0,
        .column = 5},
    {.name = "in_order_with_other_answers", .text = "\x1b[c\x1b[?7$p\x1b[5n\x1b[?15n\x1b[6n", .answers = "\x1b[?1;2c\x1b[?7;1$y\x1b[0n\x1b[?13n\x1b[1;1R"},
};

// Rows are left out where the screen must stay blank, which also checks that no part of a question
// is printed as text.
INSTANTIATE_TEST_SUITE_P(Reports, ReportTest, testing::ValuesIn(reportCases), caseName);

// DEC private modes saved (XTSAVE) and restored (XTRESTORE).
class ModeSaveTest : public testing::TestWithParam<ScreenCase> {};

// A restore is shown by first changing the mode away from the saved value. A mode that was never
// saved keeps its current value, and restoring one mode of a saved list leaves the others alone:
// mode 1 stays set while 66 goes back to reset.
TEST_P(ModeSaveTest, RestoresWhatWasSaved)
{
    checkScreen(GetParam());
}

// With autowrap restored to on, 26 letters give "abcdefghijklmnopqrst" and "uvwxyz"; restored to
// off, they leave z in the last column. In origin_mode_restored the answer 2;1 would be the same
// with origin mode on. It is the cursor's row that decides: 1 counted from the screen's top, 3 if
// it were counted from the region's.
const ScreenCase modeSaveCases[] = {
    {.name = "autowrap_restored", .text = "\x1b[?7s\x1b[?7l\x1b[?7rabcdefghijklmnopqrstuvwxyz", .rows = {"abcdefghijklmnopqrst", "uvwxyz"}, .row = 1, .column = 6},
    {.name = "autowrap_off_restored", .text = "\x1b[?7l\x1b[?7s\x1b[?7h\x1b[?7rabcdefghijklmnopqrstuvwxyz", .rows = {"abcdefghijklmnopqrsz"}, .row = 0, .column = 19},
    {.name = "a_mode_never_saved_stays", .text = "\x1b[?7l\x1b[?7rabcdefghijklmnopqrstuvwxyz", .rows = {"abcdefghijklmnopqrsz"}, .row = 0, .column = 19},
    {.name = "a_list_saved_and_restored", .text = "\x1b[?25;45s\x1b[?25l\x1b[?45h\x1b[?25;45r\x1b[?45$p", .answers = "\x1b[?45;2$y", .cursorVisible = true},
    {.name = "origin_mode_restored", .text = "\x1b[3;5r\x1b[?6s\x1b[?6h\x1b[?6r\x1b[2;1H\x1b[6n", .row = 1, .column = 0, .answers = "\x1b[2;1R"},
    {.name = "restore_of_some_of_the_saved", .text = "\x1b[?1;66s\x1b[?1;66h\x1b[?66r\x1b[?1$p\x1b[?66$p", .answers = "\x1b[?1;1$y\x1b[?66;2$y"},
};

INSTANTIATE_TEST_SUITE_P(Saves, ModeSaveTest, testing::ValuesIn(modeSaveCases), caseName);

// Questions the screen answers itself, with the answer written to the
// program in order with the answers before it.
struct AnswerCase {
    // Used as the test name by the lambdas at each instantiation, since caseName accepts only
    // ScreenCase parameters.
    const char* name;
    std::string text;
    // An empty string is a real expectation: the text must draw no answer, as when it sets a
    // colour instead of asking for one.
    std::string answers;
};

void PrintTo(const AnswerCase& row, std::ostream* stream)
{
    *stream << row.name;
}

// The answers to `text` as the program writes it, cut in two at every byte
// (the questions are the filter's to take), on a screen of these colours.
void checkAnswers(const AnswerCase& expected)
{
    // Colour 1 is the only entry that is not black, so an answer taken from a wrong index of the
    // sixteen stands out.
    std::vector<QColor> palette(16, QColor(0, 0, 0));
    palette[1] = QColor(0xc0, 0x10, 0x20);
    const std::string& text = expected.text;
    // The bound is inclusive: at 0 and at the full size one of the pieces is empty and the text
    // arrives whole, and the values between cut it inside sequences.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        // A new screen for each cut keeps colours set by the last round, and anything half read,
        // out of the next one.
        TerminalScreen screen(6, 20);
        // The first colour is the foreground, answered for OSC 10, and the second the background,
        // answered for OSC 11. They differ in every channel, so a swap would show.
        screen.setColors(QColor(0x10, 0x20, 0x30), QColor(0xfa, 0xf0, 0xe6), palette);
        std::string answers;
        // Set before any text is delivered, because the answers are written while it is being
        // read.
        screen.onOutput = [&](const char* data, std::size_t length) { answers.append(data, length); };
        morwick::test::deliverSplit(screen, morwick::test::Delivery::received, text, split);
        EXPECT_EQ(answers, expected.answers) << "split at " << split;
    }
}

// Colour queries, answered with the colours the screen was given; the
// answer ends as the question did.
class ColorQueryTest : public testing::TestWithParam<AnswerCase> {};

// A question may ask for several colours at once. Each further question mark after OSC 10 asks for
// the next number, so the answer to \x1b]10;?;? holds two full sequences, for 10 and then 11.
TEST_P(ColorQueryTest, AnswersWithTheColours)
{
    checkAnswers(GetParam());
}

// Each channel of 8 bits is written twice to fill four hex digits, so 0xfa becomes fafa. Colours
// past the sixteen come from the fixed 256-colour table: 200 - 16 = 184 = 5 * 36 + 0 * 6 + 4,
// which is ff, 00, d7 in the cube, and greys are 8 + 10 * n, so 232 gives 08 and 255 gives 8 + 230
// = ee.
const AnswerCase colorQueryCases[] = {
    {"foreground", "\x1b]10;?\x07", "\x1b]10;rgb:1010/2020/3030\x07"},
    {"background_ended_by_string_terminator", "\x1b]11;?\x1b\\", "\x1b]11;rgb:fafa/f0f0/e6e6\x1b\\"},
    {"foreground_and_background_in_one", "\x1b]10;?;?\x07", "\x1b]10;rgb:1010/2020/3030\x07\x1b]11;rgb:fafa/f0f0/e6e6\x07"},
    {"palette_colour", "\x1b]4;1;?\x07", "\x1b]4;1;rgb:c0c0/1010/2020\x07"},
    {"palette_colours_past_the_sixteen", "\x1b]4;1;?;200;?\x07",
        "\x1b]4;1;rgb:c0c0/1010/2020\x07\x1b]4;200;rgb:ffff/0000/d7d7\x07"},
    {"greys_of_the_256", "\x1b]4;232;?;255;?\x07", "\x1b]4;232;rgb:0808/0808/0808\x07\x1b]4;255;rgb:eeee/eeee/eeee\x07"},
    {"a_colour_set_is_no_question", "\x1b]10;#ffffff\x07\x1b]4;1;red\x07", ""},
    {"after_the_answers_asked_before", "\x1b[c\x1b]11;?\x07\x1b[5n", "\x1b[?1;2c\x1b]11;rgb:fafa/f0f0/e6e6\x07\x1b[0n"},
};

// gtest expects a std::string from the naming function, so the char pointer is converted here.
INSTANTIATE_TEST_SUITE_P(Queries, ColorQueryTest, testing::ValuesIn(colorQueryCases),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Colours a program sets (OSC 4, 10, 11 and 12), asked for after, and reset
// (OSC 104, 110, 111 and 112, and the resets of the terminal): the theme's
// colours come back.
class ColorSettingTest : public testing::TestWithParam<AnswerCase> {};

// Most cases set colours, ask for them and compare the answer, so what is seen is the stored
// colour and not the text that was sent. A colour that can't be read leaves the old one in place
// and does not stop the sequences after it.
TEST_P(ColorSettingTest, TakesUpTheColoursAProgramSets)
{
    // A reset of the palette with an index gives back that one colour; without an index it gives
    // back all of them, those past the sixteen included.
    checkAnswers(GetParam());
}

// The two notations fill up short values differently. In rgb:f/8/0 a single digit is scaled,
// giving ff, 88 and 00, while in #abc the digits are the high ones, giving a0, b0 and c0. Longer
// values keep their top 8 bits, so 1234 is reported as 1212. After its own reset the cursor colour
// is answered with the foreground, 1010/2020/3030. A soft reset gives back the palette but leaves
// the foreground a program set.
const AnswerCase colorSettingCases[] = {
    {"foreground", "\x1b]10;#405060\x07\x1b]10;?\x07", "\x1b]10;rgb:4040/5050/6060\x07"},
    {"background_then_cursor_in_one", "\x1b]11;rgb:f/8/0;#abc\x07\x1b]11;?;?\x07",
        "\x1b]11;rgb:ffff/8888/0000\x07\x1b]12;rgb:a0a0/b0b0/c0c0\x07"},
    {"cursor", "\x1b]12;rgb:1234/5678/9abc\x1b\\\x1b]12;?\x1b\\", "\x1b]12;rgb:1212/5656/9a9a\x1b\\"},
    {"palette_colours", "\x1b]4;1;red;200;#102030\x07\x1b]4;1;?;200;?\x07",
        "\x1b]4;1;rgb:ffff/0000/0000\x07\x1b]4;200;rgb:1010/2020/3030\x07"},
    {"one_palette_colour_reset", "\x1b]4;1;red;200;#102030\x07\x1b]104;1\x07\x1b]4;1;?;200;?\x07",
        "\x1b]4;1;rgb:c0c0/1010/2020\x07\x1b]4;200;rgb:1010/2020/3030\x07"},
    {"every_palette_colour_reset", "\x1b]4;1;red;200;#102030\x07\x1b]104\x07\x1b]4;1;?;200;?\x07",
        "\x1b]4;1;rgb:c0c0/1010/2020\x07\x1b]4;200;rgb:ffff/0000/d7d7\x07"},
    {"foreground_background_and_cursor_reset",
        "\x1b]10;#111111;#222222;#333333\x07\x1b]110\x07\x1b]111\x07\x1b]112\x07\x1b]10;?;?;?\x07",
        "\x1b]10;rgb:1010/2020/3030\x07\x1b]11;rgb:fafa/f0f0/e6e6\x07\x1b]12;rgb:1010/2020/3030\x07"},
    {"full_reset_gives_back_the_theme", "\x1b]10;#111111;#222222;#333333\x07\x1b]4;1;red\x07\x1b" "c\x1b]10;?;?;?\x07\x1b]4;1;?\x07",
        "\x1b]10;rgb:1010/2020/3030\x07\x1b]11;rgb:fafa/f0f0/e6e6\x07\x1b]12;rgb:1010/2020/3030\x07"
        "\x1b]4;1;rgb:c0c0/1010/2020\x07"},
    {"soft_reset_gives_back_the_palette", "\x1b]10;#111111\x07\x1b]4;1;red\x07\x1b[!p\x1b]10;?\x07\x1b]4;1;?\x07",
        "\x1b]10;rgb:1111/1111/1111\x07\x1b]4;1;rgb:c0c0/1010/2020\x07"},
    {"a_wrong_colour_is_passed_over", "\x1b]4;1;#12;2;bogus\x07\x1b]10;rgb:1/2\x07\x1b]4;1;?\x07\x1b]10;?\x07",
        "\x1b]4;1;rgb:c0c0/1010/2020\x07\x1b]10;rgb:1010/2020/3030\x07"},
    {"names_as_the_window_system_has_them", "\x1b]4;1;Light Blue;2;gray;3;grey50\x07\x1b]4;1;?;2;?;3;?\x07",
        "\x1b]4;1;rgb:adad/d8d8/e6e6\x07\x1b]4;2;rgb:bebe/bebe/bebe\x07\x1b]4;3;rgb:7f7f/7f7f/7f7f\x07"},
    {"digits_of_a_hash_are_the_high_ones", "\x1b]4;1;#fff;2;#111222333\x07\x1b]4;1;?;2;?\x07",
        "\x1b]4;1;rgb:f0f0/f0f0/f0f0\x07\x1b]4;2;rgb:1111/2222/3333\x07"},
};

INSTANTIATE_TEST_SUITE_P(Settings, ColorSettingTest, testing::ValuesIn(colorSettingCases),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A cell of a colour a program set is drawn in it, and in the theme's
// again once the program resets it.
TEST(TerminalScreenColors, CellsTakeTheColoursAProgramSets)
{
    std::vector<QColor> palette(16, QColor(0, 0, 0));
    palette[1] = QColor(0xc0, 0x10, 0x20);
    TerminalScreen screen(4, 20);
    screen.setColors(QColor(0x10, 0x20, 0x30), QColor(0xfa, 0xf0, 0xe6), palette);
    // Reads the row anew on each call, so the style reflects the colours in force at that moment
    // and not those at the time the text was written.
    const auto firstCell = [&] { return screen.screenLine(0).cells.front().style; };
    // The colours are set after X and Y are on the screen, so the checks below show that cells
    // already drawn follow the palette: X through index 1 and Y through index 200, past the
    // theme's sixteen.
    const std::string text = "\x1b[31mX\x1b[38;5;200mY\x1b]4;1;#405060;200;#708090\x07";
    screen.receive(text.data(), text.size());
    EXPECT_EQ(QColor(firstCell().foreground).name(), QStringLiteral("#405060"));
    EXPECT_EQ(QColor(screen.screenLine(0).cells[1].style.foreground).name(), QStringLiteral("#708090"));
    EXPECT_TRUE(screen.programSetsPaletteColor(1));
    // The palette reset and the new background travel together, to show that they are kept apart:
    // the palette is the theme's again while the background counts as set by the program.
    const std::string reset = "\x1b]104\x07\x1b]11;#010203\x07";
    screen.receive(reset.data(), reset.size());
    EXPECT_EQ(QColor(firstCell().foreground).name(), QStringLiteral("#c01020"));
    // 200 is not in the theme's palette, so it falls back to the 256-colour table, the same ff,
    // 00, d7 that a colour query answers.
    EXPECT_EQ(QColor(screen.screenLine(0).cells[1].style.foreground).name(), QStringLiteral("#ff00d7"));
    EXPECT_FALSE(screen.programSetsPaletteColor(1));
    EXPECT_EQ(screen.background().name(), QStringLiteral("#010203"));
    EXPECT_TRUE(screen.programSetsBackground());
}

// A request for the terminal's parameters, answered as a terminal on a line
// of 38400 baud, 8 bits and no parity answers it.
class ParameterRequestTest : public testing::TestWithParam<AnswerCase> {};

// The first number of the answer is the kind asked for plus 2: kind 0, or none given, is answered
// with 2 and kind 1 with 3. The remaining numbers are the same for both.
TEST_P(ParameterRequestTest, AnswersWithTheLineParameters)
{
    checkAnswers(GetParam());
}

// With a question mark or a dollar sign the final x belongs to a different sequence, so \x1b[?1x
// and \x1b[1$x must draw no answer, and neither must kind 2.
const AnswerCase parameterRequestCases[] = {
    {"kind_left_out_is_zero", "\x1b[x", "\x1b[2;1;1;128;128;1;0x"},
    {"kind_zero", "\x1b[0x", "\x1b[2;1;1;128;128;1;0x"},
    {"kind_one_answered_as_asked", "\x1b[1x", "\x1b[3;1;1;128;128;1;0x"},
    {"other_kinds_unanswered", "\x1b[2x\x1b[?1x\x1b[1$x", ""},
    {"after_the_answers_asked_before", "\x1b[c\x1b[1x\x1b[5n", "\x1b[?1;2c\x1b[3;1;1;128;128;1;0x\x1b[0n"},
};

INSTANTIATE_TEST_SUITE_P(Requests, ParameterRequestTest, testing::ValuesIn(parameterRequestCases),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Renditions and colours of the first cell after a program's output.
struct RenditionCase {
    const char* name;
    std::string text;
    // The exact set of flags, not a minimum. It includes the default-colour bits, so a case that
    // sets one colour has to name the default bit of the other.
    quint16 flags;
    // Looked at only when the cell does not have the default-foreground flag, so 0 stands for "not
    // given" in cases without a colour. The background follows the same rule with its own flag.
    QRgb foreground = 0;
    QRgb background = 0;
    std::optional<bool> reverseScreen = {};
};

void PrintTo(const RenditionCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class RenditionTest : public testing::TestWithParam<RenditionCase> {};

// The flags are compared first because they decide which colours are looked at: a missing or extra
// default bit fails there, before a colour could be skipped without notice.
TEST_P(RenditionTest, DrawsTheCellAsAsked)
{
    const RenditionCase& expected = GetParam();
    // Palette colour i is (16 i, 100, 200).
    std::vector<QColor> palette;
    // Red and the other channels tell the index: colour 1 is 16, 100, 200, or 1064c8, and colour
    // 9, the bright one behind \x1b[101m, is 144, 100, 200, or 9064c8.
    for (int index = 0; index < 16; ++index)
        palette.emplace_back(16 * index, 100, 200);
    // Handed to forEveryDelivery, which calls it on each new screen before any output arrives, so
    // the colours are in force from the first byte.
    const auto prepare = [&](TerminalScreen& screen) { screen.setColors(Qt::black, Qt::white, palette); };
    forEveryDelivery(4, 20, expected.text, [&](TerminalScreen& screen, const std::string&) {
        const TerminalLine line = screen.screenLine(0);
        // A plain line is in the default pen throughout, so a default-made style stands in for its
        // first cell.
        const TerminalCellStyle style = line.isPlain() ? TerminalCellStyle{} : line.cells.front().style;
        EXPECT_EQ(style.flags, expected.flags);
        if (!(style.flags & TerminalCellStyle::defaultForeground)) {
            // Comparing by name uses the form #rrggbb, which has no alpha, so only red, green and
            // blue count.
            EXPECT_EQ(QColor(style.foreground).name(), QColor(expected.foreground).name());
        }
        if (!(style.flags & TerminalCellStyle::defaultBackground)) {
            EXPECT_EQ(QColor(style.background).name(), QColor(expected.background).name());
        }
        if (expected.reverseScreen) {
            EXPECT_EQ(screen.isReverseScreen(), *expected.reverseScreen);
        }
    }, prepare);
}

using Style = TerminalCellStyle;
// What a cell in the default pen carries; a case takes away one of the two bits when the text sets
// that colour.
constexpr quint16 defaults = Style::defaultForeground | Style::defaultBackground;

// The numbers after 38 and 48 belong to the colour, so the 2 in 38;5;2 is an index and not faint.
// Indices below 16 use the palette and get a palette flag; higher ones don't: 67 - 16 = 51 = 1 *
// 36 + 2 * 6 + 3 gives 5f87af, and grey 244 is 8 + 10 * 12 = 128, or 80 in hex. With colons, true
// colour may have a colour space before red: 2:1:10:20:30 skips the 1, while 2:0:200:255 has three
// values and so none to skip.
const RenditionCase renditionCases[] = {
    {"concealed", "\x1b[8mX", defaults | Style::concealed},
    {"concealed_ended", "\x1b[8m\x1b[28mX", defaults},
    {"faint", "\x1b[2mX", defaults | Style::faint},
    {"faint_ended_by_normal_intensity", "\x1b[2;22mX", defaults},
    {"faint_and_bold", "\x1b[1;2mX", defaults | Style::bold | Style::faint},
    {"reset_ends_both", "\x1b[2;8m\x1b[mX", defaults},
    {"a_font_choice_is_no_concealment", "\x1b[12mX", defaults},
    {"a_font_choice_keeps_faint", "\x1b[2;11mX", defaults | Style::faint},
    {"colour_index_two_is_no_faint", "\x1b[38;5;2;48;2;8;8;8mX", Style::paletteForeground, 0xff2064c8, 0xff080808},
    {"concealed_saved_with_the_cursor", "\x1b[8m\x1b" "7\x1b[m\x1b" "8X", defaults | Style::concealed},
    {"palette_colour", "\x1b[31mX", Style::defaultBackground | Style::paletteForeground, 0xff1064c8},
    {"bright_palette_background", "\x1b[101mX", Style::defaultForeground | Style::paletteBackground, 0, 0xff9064c8},
    {"colour_of_the_256_is_no_palette_colour", "\x1b[38;5;196mX", Style::defaultBackground, 0xffff0000},
    {"colour_of_the_256_cube", "\x1b[38;5;67mX", Style::defaultBackground, 0xff5f87af},
    {"grey_of_the_256", "\x1b[48;5;244mX", Style::defaultForeground, 0, 0xff808080},
    {"true_colour_with_an_empty_colour_space", "\x1b[38:2::0:200:255mX", Style::defaultBackground, 0xff00c8ff},
    {"true_colour_with_a_colour_space", "\x1b[48:2:1:10:20:30mX", Style::defaultForeground, 0, 0xff0a141e},
    {"true_colour_without_a_colour_space", "\x1b[38:2:0:200:255mX", Style::defaultBackground, 0xff00c8ff},
    {"true_colour_with_semicolons", "\x1b[1;38;2;0;200;255mX", Style::defaultBackground | Style::bold, 0xff00c8ff},
    {"reverse_screen_keeps_a_cell_colour", "\x1b[?5h\x1b[31mX", Style::defaultBackground | Style::paletteForeground,
        0xff1064c8, 0, true},
    {"reverse_cell_on_a_reverse_screen", "\x1b[?5h\x1b[7mX", defaults | Style::reverse, 0, 0, true},
    {"pen_restored_per_screen", "\x1b[31;1m\x1b" "7\x1b[?1047h\x1b[32m\x1b" "7\x1b[?1047l\x1b[m\x1b" "8X",
        Style::defaultBackground | Style::paletteForeground | Style::bold, 0xff1064c8},
    {"pen_of_every_kind_restored", "\x1b[3;4;9;38;2;1;2;3;48;5;100m\x1b[s\x1b[m\x1b[uX",
        Style::italic | Style::underline | Style::strike, 0xff010203, 0xff878700},
};

// Reverse screen and a cell's own reverse are separate: the first is asked of the screen and
// leaves the cell's flags and colours unchanged.
INSTANTIATE_TEST_SUITE_P(Renditions, RenditionTest, testing::ValuesIn(renditionCases),
    [](const testing::TestParamInfo<RenditionCase>& info) { return std::string(info.param.name); });

TEST(TerminalScreenLines, DoubleWidthAndDoubleHeightRowsKeepTheirSize)
{
    using Size = TerminalLine::Size;
    // A size belongs to the row the cursor is on when the sequence arrives. The line feed moves to
    // a row that is still single, row 3 asks for single itself, and row 4 is never touched.
    forEveryDelivery(5, 20, "\x1b#6AB\r\n\x1b#3T\r\n\x1b#4T\r\n\x1b#5x", [](TerminalScreen& screen, const std::string&) {
        EXPECT_EQ(screen.screenLine(0).size, Size::doubleWidth);
        EXPECT_EQ(screen.screenLine(0).toString().trimmed(), QStringLiteral("AB"));
        EXPECT_EQ(screen.screenLine(1).size, Size::doubleHeightTop);
        EXPECT_EQ(screen.screenLine(2).size, Size::doubleHeightBottom);
        EXPECT_EQ(screen.screenLine(3).size, Size::single);
        EXPECT_EQ(screen.screenLine(4).size, Size::single);
    });
    // And in the scrollback.
    TerminalScreen screen(3, 20);
    // The limit is well above what scrolls out below, so the oldest row is still there to be
    // checked.
    screen.setScrollbackLimit(10);
    // Four line feeds on three rows scroll twice: the first two reach the bottom row and the next
    // two push out "wide" and a blank row. Index 0 of the scrollback is the oldest, so it is the
    // double-width one.
    const std::string text = "\x1b#6wide\r\n\r\n\r\n\r\nlast";
    screen.receive(text.data(), text.size());
    // Stops the test before the first row is read from an empty scrollback.
    ASSERT_FALSE(screen.scrollback().empty());
    EXPECT_EQ(screen.scrollback()[0].size, Size::doubleWidth);
    EXPECT_EQ(screen.scrollback()[0].toString().trimmed(), QStringLiteral("wide"));
}

// What a paste sends to the program: never a control that could end a
// bracketed paste or do anything but type.
struct PasteCase {
    const char* name;
    QString pasted;
    // Whether the program has turned bracketed paste on before the paste, which puts \x1b[200~ and
    // \x1b[201~ around the text.
    bool bracketed;
    // The complete output, brackets included, so an extra byte anywhere fails the case.
    std::string sent;
};

void PrintTo(const PasteCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class PasteTest : public testing::TestWithParam<PasteCase> {};

// The screen shows nothing of the paste in this test; only what goes out through onOutput is
// compared.
TEST_P(PasteTest, SendsOnlyText)
{
    TerminalScreen screen(4, 20);
    std::string sent;
    screen.onOutput = [&](const char* data, std::size_t length) { sent.append(data, length); };
    // The length is given by hand: escape, bracket, question mark, 2004 and h are 8 bytes. The
    // mode is set before the paste and draws no answer, so the collected string holds the paste
    // alone.
    if (GetParam().bracketed)
        screen.receive("\x1b[?2004h", 8);
    screen.sendPaste(GetParam().pasted);
    EXPECT_EQ(sent, GetParam().sent);
}

// Dropping just the escape leaves the rest as text, so a pasted \x1b[201~ arrives as "[201~" and
// the one real end marker is the screen's own. Line ends become a carriage return, one for \r\n
// and not two. C1 controls go, but U+00A0, the next character after them, stays. The Latin-1
// strings give their length, since without it the one with a NUL would end after the a. When
// nothing is left, the brackets are not sent either.
const PasteCase pasteCases[] = {
    {"end_of_bracketed_paste_cannot_be_pasted", QStringLiteral("echo safe\x1b[201~\necho INJECTED\n"), true,
        "\x1b[200~echo safe[201~\recho INJECTED\r\x1b[201~"},
    {"escape_left_out_without_brackets", QStringLiteral("a\x1b[Ab\x1b"), false, "a[Ab"},
    {"c1_controls_left_out", QString::fromUtf8("a\xc2\x9b" "201~b\xc2\x85" "c\xc2\x9d" "0;x\xc2\x9c"), true,
        "\x1b[200~a201~bc0;x\x1b[201~"},
    {"other_controls_left_out", QString::fromLatin1("a\x03" "b\x04" "c\x08" "d\x7f" "e\x1a" "f\x07" "g", 13), false, "abcdefg"},
    {"nul_left_out", QString::fromLatin1("a\0b", 3), false, "ab"},
    {"tabs_and_line_ends_stay", QStringLiteral("a\tb\r\nc\nd\re"), false, "a\tb\rc\rd\re"},
    {"text_past_ascii_stays", QString::fromUtf8("h\xc3\xa9llo \xe6\xbc\xa2 \xf0\x9f\x98\x80 \xc2\xa0"), true,
        "\x1b[200~h\xc3\xa9llo \xe6\xbc\xa2 \xf0\x9f\x98\x80 \xc2\xa0\x1b[201~"},
    {"nothing_but_controls_sends_nothing", QStringLiteral("\x1b\x1b"), true, ""},
};

INSTANTIATE_TEST_SUITE_P(Pastes, PasteTest, testing::ValuesIn(pasteCases),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

} // namespace
