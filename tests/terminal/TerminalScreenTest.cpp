#include "terminal/TerminalScreen.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>

using namespace morwick;

namespace {

QStringList everything(const TerminalScreen& screen)
{
    QStringList lines;
    for (const TerminalLine& line : screen.scrollback())
        lines.append(line.toString().trimmed());
    for (int row = 0; row < screen.rows(); ++row)
        lines.append(screen.screenLine(row).toString().trimmed());
    return lines;
}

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
        const std::string text = "\x1b[31mred\x1b[0m start\r\n" + randomLines(400, seed) + "tail without end";
        TerminalScreen whole(6, 20);
        whole.setScrollbackLimit(150);
        receive(whole, text);
        TerminalScreen piecewise(6, 20);
        piecewise.setScrollbackLimit(150);
        for (const char c : text)
            piecewise.receive(&c, 1);
        EXPECT_EQ(everything(whole), everything(piecewise)) << "seed " << seed;
        EXPECT_EQ(int(whole.scrollback().size()), 150);
        EXPECT_EQ(whole.cursor().row, piecewise.cursor().row);
        EXPECT_EQ(whole.cursor().column, piecewise.cursor().column);
    }
}

TEST(TerminalScreen, PlainLinesInManyReadsMatchLinesReadOneByOne)
{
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
    EXPECT_EQ(chunked.cursor().column, 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SplitReadsTest, testing::Values(700, 701, 703, 4095, 9));

// The screen looked at after every few reads (the emulator catching up with
// the fast way then) is the screen of the same bytes read one by one.
struct LookedAtReads {
    std::size_t readSize;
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
    for (std::size_t start = 0, size = firstRead > 0 ? firstRead : readSize; start < text.size(); start += size, size = readSize) {
        const std::string piece = text.substr(start, size);
        receive(chunked, piece);
        for (const char c : piece)
            piecewise.receive(&c, 1);
        if (++reads % readsPerLook != 0 && start + size < text.size())
            continue;
        ASSERT_EQ(everything(chunked), everything(piecewise)) << "after byte " << start + piece.size();
        ASSERT_EQ(chunked.cursor().row, piecewise.cursor().row) << "after byte " << start + piece.size();
        ASSERT_EQ(chunked.cursor().column, piecewise.cursor().column) << "after byte " << start + piece.size();
    }
    EXPECT_EQ(chunked.droppedLines(), piecewise.droppedLines());
    // Then written past the fast way: on top of the same screen.
    chunked.feed(QByteArrayLiteral("\x1b[2;3Hx"));
    piecewise.feed(QByteArrayLiteral("\x1b[2;3Hx"));
    EXPECT_EQ(everything(chunked), everything(piecewise));
}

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
    EXPECT_EQ(qint64(screen.scrollback().size()) + dropped + 4, 31); // 30 lines and the cursor's row
    receive(screen, "\x1b[3J");
    EXPECT_EQ(screen.droppedLines(), dropped + 10);
}

TEST(TerminalScreen, AScrollRegionKeepsLinesInsideIt)
{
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
    ASSERT_FALSE(screen.scrollback().empty());
    receive(screen, "\x1b[3J");
    EXPECT_TRUE(screen.scrollback().empty());
}

TEST(TerminalScreen, WideAndCombiningCharactersKeepTheirColumns)
{
    TerminalScreen screen(4, 20);
    receive(screen, "a\xe4\xb8\xad" "b e\xcc\x81" "c\x1b[38;2;1;2;3mT\x1b[38;5;196mX");
    const TerminalLine line = screen.screenLine(0);
    EXPECT_EQ(line.toString(), QString::fromUtf8("a\xe4\xb8\xad" "b e\xcc\x81" "cTX"));
    EXPECT_EQ(line.columnCount(), 9);
    ASSERT_FALSE(line.isPlain());
    EXPECT_EQ(line.cells[1].width, 2);
    const TerminalLine::Cell& trueColour = line.cells[line.cells.size() - 2];
    EXPECT_EQ(trueColour.style.foreground, qRgb(1, 2, 3));
    EXPECT_EQ(line.cells.back().style.foreground, qRgb(255, 0, 0));
}

struct Collected final {
    QStringList titles;
    QStringList reports;
};

TEST(TerminalScreen, TitlesAndDirectoryReportsSurviveAnySplit)
{
    const std::string text = "before\x1b]2;h\xc3\xa9llo world\x07mid\x1b]7;file:///tmp/a%20b\x1b\\after\x1b]0;two\x07";
    for (std::size_t split = 0; split <= text.size(); ++split) {
        TerminalScreen screen(4, 40);
        Collected collected;
        screen.onTitle = [&](const QString& title) { collected.titles.append(title); };
        screen.onDirectoryReport = [&](const QString& report) { collected.reports.append(report); };
        receive(screen, text.substr(0, split));
        receive(screen, text.substr(split));
        EXPECT_EQ(collected.titles, (QStringList{QString::fromUtf8("h\xc3\xa9llo world"), QStringLiteral("two")}))
            << "split at " << split;
        EXPECT_EQ(collected.reports, QStringList{QStringLiteral("file:///tmp/a%20b")}) << "split at " << split;
        EXPECT_EQ(screen.screenLine(0).toString().trimmed(), QStringLiteral("beforemidafter")) << "split at " << split;
    }
}

} // namespace
