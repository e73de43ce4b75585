/*
 * Sends raw terminal bytes to TerminalScreen and compares what it then holds: the text in the
 * scrollback and on the screen, the cursor, and the titles, reports and answers it hands to
 * callbacks. One group of tests gives the same bytes to two screens, in larger reads to one and a
 * byte at a time to the other. The second is the yardstick there, so no expected text is written
 * out. The rest send chosen escape sequences and check for fixed results. Random input comes from
 * fixed seeds, so a failing run can be repeated. Callbacks are set before the first bytes that
 * could trigger them.
 */
#include "TerminalScreenDelivery.h"

#include "terminal/TerminalScreen.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

using namespace morwick;
using morwick::test::Delivery;
using morwick::test::deliverSplit;
using morwick::test::forEveryDelivery;

namespace {

// Scrollback first, then the rows on the screen, so the list runs from the oldest line to the
// newest. Trimming makes padding at the ends irrelevant, which also means a difference in blanks
// there goes unnoticed; tests that care look at the cursor's column.
QStringList everything(const TerminalScreen& screen)
{
    QStringList lines;
    for (const TerminalLine& line : screen.scrollback())
        lines.append(line.toString().trimmed());
    for (int row = 0; row < screen.rows(); ++row)
        lines.append(screen.screenLine(row).toString().trimmed());
    return lines;
}

// The length comes from the string, but a literal passed here becomes a std::string first and
// would end at a NUL byte.
void receive(TerminalScreen& screen, const std::string& bytes)
{
    screen.receive(bytes.data(), bytes.size());
}

// Lines of random length (some wider than the screen), in CR LF.
std::string randomLines(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::string text;
    for (int line = 0; line < count; ++line) {
        // The upper bound is excluded, so 0 to 29 letters, and the line's number comes after them.
        // On 20 columns a line of 29 letters and "399" is 32 wide and wraps onto a second row,
        // while a line of no letters still shows its number.
        const int length = random.bounded(0, 30);
        for (int index = 0; index < length; ++index)
            text.push_back(char('a' + random.bounded(0, 26)));
        text += std::to_string(line) + "\r\n";
    }
    return text;
}

TEST(TerminalScreen, ManyPlainLinesInOneReadMatchLinesReadOneByOne)
{
    for (const quint32 seed : {1u, 2u, 3u}) {
        // The coloured start puts escape sequences ahead of the plain lines, and the unfinished
        // tail leaves the cursor inside a row, so its column is worth comparing.
        const std::string text = "\x1b[31mred\x1b[0m start\r\n" + randomLines(400, seed) + "tail without end";
        TerminalScreen whole(6, 20);
        whole.setScrollbackLimit(150);
        receive(whole, text);
        TerminalScreen piecewise(6, 20);
        piecewise.setScrollbackLimit(150);
        for (const char c : text)
            piecewise.receive(&c, 1);
        EXPECT_EQ(everything(whole), everything(piecewise)) << "seed " << seed;
        // More than 400 rows are written and only 6 stay on the screen, so far more than 150
        // scroll off and the limit must be reached exactly. This also shows the comparison above
        // was not between two empty lists.
        EXPECT_EQ(int(whole.scrollback().size()), 150);
        EXPECT_EQ(whole.cursor().row, piecewise.cursor().row);
        EXPECT_EQ(whole.cursor().column, piecewise.cursor().column);
    }
}

TEST(TerminalScreen, PlainLinesInManyReadsMatchLinesReadOneByOne)
{
    // The bold word puts escape sequences between two long plain runs, so the screen has to go
    // from plain text to styled text and back in the middle of the input.
    const std::string text = randomLines(2000, 11) + "\x1b[1mbold\x1b[0m\r\n" + randomLines(2000, 12);
    TerminalScreen chunked(5, 16);
    for (std::size_t start = 0; start < text.size(); start += 700)
        receive(chunked, text.substr(start, 700));
    TerminalScreen piecewise(5, 16);
    for (const char c : text)
        piecewise.receive(&c, 1);
    EXPECT_EQ(everything(chunked), everything(piecewise));
}

// Counting lines as a listing prints them, read in pieces that end
// anywhere: inside a line, between its CR and LF, right after it.
class SplitReadsTest : public testing::TestWithParam<std::size_t> {};

// Lines are 3 bytes ("7" with CR LF) to 7 bytes ("21000") long, so the place where a read ends
// moves through them. None wraps at 40 columns: 3000 lines and the prompt's row make 3001 rows, of
// which 6 are on the screen and 500 in the scrollback, leaving 2495 dropped.
TEST_P(SplitReadsTest, LinesSplitAcrossReadsMatchLinesReadOneByOne)
{
    std::string text;
    for (int line = 1; line <= 3000; ++line)
        text += std::to_string(line * 7) + "\r\n";
    text += "$ ";
    TerminalScreen chunked(6, 40);
    chunked.setScrollbackLimit(500);
    for (std::size_t start = 0; start < text.size(); start += GetParam())
        receive(chunked, text.substr(start, GetParam()));
    TerminalScreen piecewise(6, 40);
    piecewise.setScrollbackLimit(500);
    for (const char c : text)
        piecewise.receive(&c, 1);
    EXPECT_EQ(everything(chunked), everything(piecewise));
    EXPECT_EQ(chunked.droppedLines(), piecewise.droppedLines());
    // The prompt is "$" and a blank. The trimmed lines can't show that blank, but the column can.
    EXPECT_EQ(chunked.cursor().column, 2);
}

// Where the lines are 7 bytes long, 700 and 4095 are whole multiples of 7 and cut each line at the
// same place, while 701, 703 and 9 move the cut by 1, 3 and 2 bytes with every read.
INSTANTIATE_TEST_SUITE_P(Sizes, SplitReadsTest, testing::Values(700, 701, 703, 4095, 9));

// The screen looked at after every few reads (the emulator catching up with
// the fast way then) is the screen of the same bytes read one by one.
struct LookedAtReads {
    std::size_t readSize;
    // With 1 the screens are compared after every read; a higher number lets several reads pile up
    // before anything asks for the lines.
    int readsPerLook;
    // A first read of this size, when not 0: several screens at once start
    // the fast way, and the short reads after it go on in it.
    std::size_t firstRead = 0;
};

class LookedAtReadsTest : public testing::TestWithParam<LookedAtReads> {};

TEST_P(LookedAtReadsTest, TheScreenBetweenReadsMatchesBytesReadOneByOne)
{
    const auto [readSize, readsPerLook, firstRead] = GetParam();
    const std::string text = randomLines(600, 21) + "half a li" + "ne\r\n" + randomLines(300, 22)
        + "\x1b[1mbold\x1b[0m\r\n" + randomLines(300, 23) + "prompt$ ";
    TerminalScreen chunked(6, 24);
    chunked.setScrollbackLimit(200);
    TerminalScreen piecewise(6, 24);
    piecewise.setScrollbackLimit(200);
    int reads = 0;
    // The step adds the size just used to start and only then changes to readSize; the other way
    // round would skip or repeat bytes after a longer first read. With readSize 37 and firstRead
    // 2000 the reads start at 0, 2000, 2037 and so on.
    for (std::size_t start = 0, size = firstRead > 0 ? firstRead : readSize; start < text.size(); start += size, size = readSize) {
        const std::string piece = text.substr(start, size);
        receive(chunked, piece);
        for (const char c : piece)
            piecewise.receive(&c, 1);
        // The last read is compared whatever its number, so the final state is checked even when
        // the count of reads is no multiple of readsPerLook.
        if (++reads % readsPerLook != 0 && start + size < text.size())
            continue;
        // ASSERT ends the case at the first difference, as later ones would mostly follow from it,
        // and the byte offset tells where in the text to look.
        ASSERT_EQ(everything(chunked), everything(piecewise)) << "after byte " << start + piece.size();
        ASSERT_EQ(chunked.cursor().row, piecewise.cursor().row) << "after byte " << start + piece.size();
        ASSERT_EQ(chunked.cursor().column, piecewise.cursor().column) << "after byte " << start + piece.size();
    }
    EXPECT_EQ(chunked.droppedLines(), piecewise.droppedLines());
    // Then written past the fast way: on top of the same screen.
    chunked.feed(QByteArrayLiteral("\x1b[2;3Hx"));
    // Both screens get the "x" at row 2, column 3 through feed() instead of receive(). If the
    // chunked screen's state had lagged behind what it showed, writing over it would bring the
    // difference out.
    piecewise.feed(QByteArrayLiteral("\x1b[2;3Hx"));
    EXPECT_EQ(everything(chunked), everything(piecewise));
}

// Entries with two values leave firstRead at its default of 0, so all their reads have the same
// size.
INSTANTIATE_TEST_SUITE_P(Splits, LookedAtReadsTest,
    testing::Values(LookedAtReads{4095, 1}, LookedAtReads{1000, 1}, LookedAtReads{451, 1}, LookedAtReads{450, 3},
        LookedAtReads{997, 4}, LookedAtReads{37, 7}, LookedAtReads{37, 1, 2000}, LookedAtReads{9, 5, 2000},
        LookedAtReads{60, 3, 2000}));

TEST(TerminalScreen, ARowsCountStaysWithItWhileOldRowsLeave)
{
    TerminalScreen screen(4, 20);
    screen.setScrollbackLimit(10);
    std::string text;
    for (int line = 0; line < 30; ++line)
        text += "row " + std::to_string(line) + "\r\n";
    receive(screen, text);
    const qint64 dropped = screen.droppedLines();
    // 31 rows less 4 on the screen and 10 in the scrollback gives 17 dropped. Adding the dropped
    // count to a row's place in the scrollback therefore gives a number that doesn't change when
    // older rows leave.
    EXPECT_EQ(qint64(screen.scrollback().size()) + dropped + 4, 31); // 30 lines and the cursor's row
    receive(screen, "\x1b[3J");
    // Rows erased from the scrollback count as dropped too: 17 becomes 27. Without that, the rows
    // still on the screen would be renumbered.
    EXPECT_EQ(screen.droppedLines(), dropped + 10);
}

TEST(TerminalScreen, AScrollRegionKeepsLinesInsideIt)
{
    // The region is rows 2 to 5 and the cursor starts on its last row, so the very first line feed
    // already scrolls inside it, with rows above and below that must stay as they are.
    const std::string text = "\x1b[2;5r\x1b[5;1H" + randomLines(100, 7);
    TerminalScreen whole(8, 20);
    receive(whole, text);
    TerminalScreen piecewise(8, 20);
    for (const char c : text)
        piecewise.receive(&c, 1);
    EXPECT_EQ(everything(whole), everything(piecewise));
}

TEST(TerminalScreen, ClearingTheScrollbackEmptiesIt)
{
    TerminalScreen screen(4, 20);
    receive(screen, randomLines(50, 3));
    // Makes sure there is something to clear; otherwise the check at the end would hold without
    // the sequence doing anything.
    ASSERT_FALSE(screen.scrollback().empty());
    receive(screen, "\x1b[3J");
    EXPECT_TRUE(screen.scrollback().empty());
}

TEST(TerminalScreen, WideAndCombiningCharactersKeepTheirColumns)
{
    TerminalScreen screen(4, 20);
    // The literals are split before "b" and "c" because both are hex digits and would be read as
    // part of the escape before them.
    receive(screen, "a\xe4\xb8\xad" "b e\xcc\x81" "c\x1b[38;2;1;2;3mT\x1b[38;5;196mX");
    const TerminalLine line = screen.screenLine(0);
    EXPECT_EQ(line.toString(), QString::fromUtf8("a\xe4\xb8\xad" "b e\xcc\x81" "cTX"));
    // The Chinese character takes two columns and the accent joins its "e" without taking one: 1 +
    // 2 + 1 + 1 + 1 + 1 + 1 + 1 = 9.
    EXPECT_EQ(line.columnCount(), 9);
    // The checks below index cells, so the test must stop here if the line is held as plain text.
    ASSERT_FALSE(line.isPlain());
    EXPECT_EQ(line.cells[1].width, 2);
    const TerminalLine::Cell& trueColour = line.cells[line.cells.size() - 2];
    EXPECT_EQ(trueColour.style.foreground, qRgb(1, 2, 3));
    // Colour 196 lies in the 6x6x6 cube that starts at 16: 196 - 16 = 180 = 5 * 36, so red is at
    // its highest step and green and blue are at 0.
    EXPECT_EQ(line.cells.back().style.foreground, qRgb(255, 0, 0));
}

struct Collected final {
    QStringList titles;
    QStringList reports;
};

TEST(TerminalScreen, TitlesAndDirectoryReportsSurviveAnySplit)
{
    const std::string text = "before\x1b]2;h\xc3\xa9llo world\x07mid\x1b]7;file:///tmp/a%20b\x1b\\after\x1b]0;two\x07";
    // Both ends are included, so the first and last rounds have one empty read. In between, the
    // cut falls inside the two-byte "é", inside each introducer and between the ESC and the
    // backslash that end the directory report.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        TerminalScreen screen(4, 40);
        Collected collected;
        screen.onTitle = [&](const QString& title) { collected.titles.append(title); };
        screen.onDirectoryReport = [&](const QString& report) { collected.reports.append(report); };
        receive(screen, text.substr(0, split));
        receive(screen, text.substr(split));
        EXPECT_EQ(collected.titles, (QStringList{QString::fromUtf8("h\xc3\xa9llo world"), QStringLiteral("two")}))
            << "split at " << split;
        // The "%20" is still encoded: the screen passes the report on as it came.
        EXPECT_EQ(collected.reports, QStringList{QStringLiteral("file:///tmp/a%20b")}) << "split at " << split;
        EXPECT_EQ(screen.screenLine(0).toString().trimmed(), QStringLiteral("beforemidafter")) << "split at " << split;
    }
}

// How a full reset reaches the screen: as the program's output (through the
// filter) or written past it, in one read or with the ESC and the "c" in two.
enum class ResetPath { received, fed };
enum class ResetReads { whole, split };

// Lets one test body run over both ways in, so the expectations for them can't drift apart.
void deliver(TerminalScreen& screen, ResetPath path, const std::string& bytes)
{
    if (path == ResetPath::received)
        screen.receive(bytes.data(), bytes.size());
    else
        screen.feed(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// Whether any cell of the screen is drawn in reverse video.
bool anyCellReversed(const TerminalScreen& screen)
{
    for (int row = 0; row < screen.rows(); ++row) {
        for (const TerminalLine::Cell& cell : screen.screenLine(row).cells) {
            // flags is a set of bits, so the mask finds reverse video whatever other attributes
            // the cell has.
            if (cell.style.flags & TerminalCellStyle::reverse)
                return true;
        }
    }
    return false;
}

class FullResetTest : public testing::TestWithParam<std::tuple<ResetPath, ResetReads>> {};

TEST_P(FullResetTest, LeavesANormalScreen)
{
    const auto [path, reads] = GetParam();
    TerminalScreen screen(4, 12);
    std::string answers;
    screen.onOutput = [&](const char* data, std::size_t length) { answers.append(data, length); };
    // Reverse video of the whole screen, mouse reports in the SGR encoding,
    // bracketed paste, a hidden cursor and the alternate screen.
    deliver(screen, path, "primary\r\n\x1b[?5h\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[?25l\x1b[?1049hfull");
    // These make sure each mode was really on; if one had never been set, finding it off after the
    // reset would prove nothing.
    ASSERT_TRUE(screen.isReverseScreen());
    ASSERT_TRUE(screen.wantsMouse());
    ASSERT_TRUE(screen.isAlternateScreen());
    ASSERT_FALSE(screen.cursor().visible);

    if (reads == ResetReads::whole) {
        deliver(screen, path, "\x1b" "c");
    } else {
        // The lone ESC has to be remembered between the two calls, or the "c" would be printed as
        // a letter.
        deliver(screen, path, "\x1b");
        deliver(screen, path, "c");
    }

    // Every row blank and drawn the ordinary way: no cell left to paint.
    EXPECT_FALSE(screen.isReverseScreen());
    EXPECT_FALSE(anyCellReversed(screen));
    for (int row = 0; row < screen.rows(); ++row) {
        const TerminalLine line = screen.screenLine(row);
        EXPECT_TRUE(line.isPlain() && line.plain.empty()) << "row " << row << ": " << line.toString().toStdString();
    }
    EXPECT_FALSE(screen.wantsMouse());
    EXPECT_FALSE(screen.isAlternateScreen());
    EXPECT_TRUE(screen.cursor().visible);
    EXPECT_EQ(screen.cursor().row, 0);
    EXPECT_EQ(screen.cursor().column, 0);

    // A paste is not bracketed.
    answers.clear();
    screen.sendPaste(QStringLiteral("x"));
    // With bracketed paste still on, the "x" would arrive between ESC [200~ and ESC [201~.
    EXPECT_EQ(answers, "x");

    // What the next program writes is drawn plainly, on the normal screen.
    deliver(screen, path, "after\r\n");
    const TerminalLine first = screen.screenLine(0);
    EXPECT_TRUE(first.isPlain());
    EXPECT_EQ(first.plain, "after");
    EXPECT_FALSE(anyCellReversed(screen));
    // Reports asked for again come in their first encoding.
    deliver(screen, path, "\x1b[?1000h");
    answers.clear();
    screen.sendMouse(0, 0, 1, true, 0);
    // An SGR report would start with ESC [< instead. Only the prefix is compared, since the bytes
    // after it hold the button and the position.
    EXPECT_EQ(answers.substr(0, 3), "\x1b[M");
}

INSTANTIATE_TEST_SUITE_P(Ways, FullResetTest,
    testing::Combine(testing::Values(ResetPath::received, ResetPath::fed), testing::Values(ResetReads::whole, ResetReads::split)),
    [](const testing::TestParamInfo<std::tuple<ResetPath, ResetReads>>& info) {
        return std::string(std::get<0>(info.param) == ResetPath::received ? "received" : "fed")
            + (std::get<1>(info.param) == ResetReads::whole ? "_whole" : "_split");
    });

// A change of column mode, set or reset, after text, a scroll region, origin
// mode and a moved cursor.
class ColumnModeTest : public testing::TestWithParam<const char*> {};

TEST_P(ColumnModeTest, ClearsTheScreenHomesTheCursorAndGivesBackTheWholeScreen)
{
    // Each piece leaves something to undo: text on three rows, a region of rows 2 to 4, origin
    // mode, and a cursor away from home. The request for the position comes last, so its answer
    // describes the screen after the mode change.
    const std::string text = "one\r\ntwo\r\nthree\x1b[2;4r\x1b[?6h\x1b[2;5H" + std::string(GetParam()) + "\x1b[6n";
    forEveryDelivery(6, 20, text, [](TerminalScreen& screen, const std::string& answers) {
        for (int row = 0; row < screen.rows(); ++row)
            EXPECT_EQ(screen.screenLine(row).toString().trimmed(), QString()) << "row " << row;
        EXPECT_EQ(screen.cursor().row, 0);
        EXPECT_EQ(screen.cursor().column, 0);
        EXPECT_EQ(answers, "\x1b[1;1R");
        // Lines past the bottom scroll the whole screen, not a region.
        receive(screen, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
        // Seven lines on six rows scroll once, so "1" leaves the top. Were rows 2 to 4 still a
        // region, the scrolling would happen inside it and "1" would stay in the first row.
        EXPECT_EQ(screen.screenLine(0).toString().trimmed(), QStringLiteral("2"));
        EXPECT_EQ(screen.screenLine(5).toString().trimmed(), QStringLiteral("7"));
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, ColumnModeTest, testing::Values("\x1b[?3h", "\x1b[?3l"),
    [](const testing::TestParamInfo<const char*>& info) {
        // Index 4 is the final letter, after ESC, "[", "?" and "3".
        return std::string(info.param[4] == 'h' ? "set" : "reset");
    });

// Output that asks where the cursor is, the answers it gets, and where the
// cursor is on the screen (24 rows, 80 columns).
struct CursorReportCase {
    const char* name;
    std::string text;
    std::string answers;
    // Counted from 0 at the screen's top left corner, unlike the answers, which count from 1 and,
    // in origin mode, from the margins.
    int row;
    int column;
};

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// struct's contents.
void PrintTo(const CursorReportCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class CursorReportTest : public testing::TestWithParam<CursorReportCase> {};

TEST_P(CursorReportTest, CountsFromTheOriginTheProgramChose)
{
    const CursorReportCase& report = GetParam();
    forEveryDelivery(24, 80, report.text, [&](TerminalScreen& screen, const std::string& answers) {
        EXPECT_EQ(answers, report.answers);
        EXPECT_EQ(screen.cursor().row, report.row);
        EXPECT_EQ(screen.cursor().column, report.column);
    });
}

// In a region starting at row 4, row 5 is the screen's row 8, or 7 counted from 0. With a left
// margin at 10, column 3 is the screen's column 12, or 11 from 0. Setting a new region sends the
// cursor to its origin, so the last case answers 1;1 while the cursor stands on row 9.
const CursorReportCase cursorReportCases[] = {
    {"home_of_the_region", "\x1b[4;20r\x1b[?6h\x1b[1;1H\x1b[6n", "\x1b[1;1R", 3, 0},
    {"fifth_row_of_the_region", "\x1b[4;20r\x1b[?6h\x1b[5;1H\x1b[6n", "\x1b[5;1R", 7, 0},
    {"without_origin_mode_from_the_screen", "\x1b[4;20r\x1b[5;1H\x1b[6n", "\x1b[5;1R", 4, 0},
    {"private_report", "\x1b[4;20r\x1b[?6h\x1b[5;7H\x1b[?6n", "\x1b[?5;7;1R", 7, 6},
    {"left_and_right_margins", "\x1b[?69h\x1b[10;40s\x1b[4;20r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R", 4, 11},
    {"origin_mode_ended", "\x1b[4;20r\x1b[?6h\x1b[2;1H\x1b[6n\x1b[?6l\x1b[9;2H\x1b[6n", "\x1b[2;1R\x1b[9;2R", 8, 1},
    {"region_moved_after_a_report", "\x1b[4;20r\x1b[?6h\x1b[3;1H\x1b[6n\x1b[10;20r\x1b[6n", "\x1b[3;1R\x1b[1;1R", 9, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, CursorReportTest, testing::ValuesIn(cursorReportCases),
    [](const testing::TestParamInfo<CursorReportCase>& info) { return std::string(info.param.name); });

// Whatever margins, modes, resets and resizes came before, the cursor sent
// to the origin is reported there.
TEST(TerminalScreen, TheOriginIsReportedAsOneOneAfterAnyMargins)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        QRandomGenerator random(seed);
        // One screen lives through all 150 rounds of a seed, so margins, modes and saved cursors
        // from earlier rounds carry over into later ones.
        TerminalScreen screen(12, 30);
        std::string answers;
        screen.onOutput = [&](const char* data, std::size_t length) { answers.append(data, length); };
        for (int round = 0; round < 150; ++round) {
            std::string text;
            for (int part = random.bounded(1, 5); part > 0; --part) {
                // 0 to 39 on a screen that starts with 12 rows and 30 columns, so margins also
                // come out as zero, reversed or beyond the edge.
                const auto number = [&] { return std::to_string(random.bounded(0, 40)); };
                switch (random.bounded(0, 12)) {
                case 0:
                    text += "\x1b[" + number() + ';' + number() + 'r';
                    break;
                case 1:
                    text += "\x1b[" + number() + ';' + number() + 's';
                    break;
                case 2:
                    text += "\x1b[" + number() + 'r';
                    break;
                case 3:
                    text += random.bounded(0, 2) ? "\x1b[?6h" : "\x1b[?6l";
                    break;
                case 4:
                    text += random.bounded(0, 2) ? "\x1b[?69h" : "\x1b[?69l";
                    break;
                case 5:
                    text += random.bounded(0, 2) ? "\x1b[?7;6h" : "\x1b[?6;7l";
                    break;
                case 6:
                    text += random.bounded(0, 2) ? "\x1b" "7" : "\x1b" "8";
                    break;
                case 7:
                    text += random.bounded(0, 2) ? "\x1b[?1049h" : "\x1b[?1049l";
                    break;
                case 8:
                    // Three times in four a column mode reset, once in four a full reset, so that
                    // state has time to build up between full resets.
                    text += random.bounded(0, 4) ? "\x1b[?3l" : "\x1b" "c";
                    break;
                case 9:
                    // Takes effect at once, while the round's text is delivered only after the
                    // loop; a resize therefore comes before every sequence of its round.
                    screen.resize(random.bounded(2, 16), random.bounded(2, 40));
                    break;
                default:
                    text += "\x1b[" + number() + ';' + number() + "Htext\r\n";
                    break;
                }
            }
            text += "\x1b[1;1H\x1b[6n";
            answers.clear();
            // The added 1 makes up for the excluded upper bound, so the cut can also fall at the
            // very end.
            deliverSplit(screen, Delivery::received, text, std::size_t(random.bounded(0, int(text.size()) + 1)));
            ASSERT_EQ(answers, "\x1b[1;1R") << "seed " << seed << ", round " << round;
        }
    }
}

// A "c" that ends another escape sequence is no reset.
TEST(TerminalScreen, AnEscapeSequenceEndingInCIsNoReset)
{
    TerminalScreen screen(4, 12);
    // The length is 5 bytes for the mode and 3 for ESC ( c, which chooses a character set. Reverse
    // video is on first so that a mistaken reset would show.
    screen.receive("\x1b[?5h\x1b(c", 8);
    EXPECT_TRUE(screen.isReverseScreen());
}

} // namespace

// Lines that scroll off the top go to the scrollback however short the
// screen (a drawer opening is one row tall for a moment), and a taller
// screen takes them back.
class ShortScreenTest : public testing::TestWithParam<int> {};

TEST_P(ShortScreenTest, LinesScrolledOffComeBackInATallerScreen)
{
    TerminalScreen screen(GetParam(), 80);
    receive(screen, "\x1b[?2004hroot@vm:~# ");
    receive(screen, "echo hello\r\n\x1b[?2004l\rhello\r\n\x1b[?2004hroot@vm:~# ");
    EXPECT_EQ(everything(screen).join(QLatin1Char('|')).trimmed().toStdString(), "root@vm:~# echo hello|hello|root@vm:~#")
        << screen.rows() << " rows";
    // Growing to 10 rows must bring the lines back from the scrollback to the top of the screen,
    // in order. From a one-row screen that is two lines above the prompt.
    screen.resize(10, 80);
    QStringList shown;
    for (int row = 0; row < 3; ++row)
        shown.append(screen.screenLine(row).toString().trimmed());
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), "root@vm:~# echo hello|hello|root@vm:~#");
}

// 0 asks for a screen without rows and must still lose no line; 3 is just tall enough for all
// three lines, so nothing has scrolled off.
INSTANTIATE_TEST_SUITE_P(Rows, ShortScreenTest, testing::Values(0, 1, 2, 3));
