/*
 * Checks how text offsets become line numbers, line ranges and line-and-column positions, and how
 * characters and words are counted. Most line tests first build the table of line starts from the
 * text and then pass both on, so a table must belong to the text it is used with. Offsets and
 * lengths are in UTF-16 units, while columns normally count the characters a reader sees. The last
 * test holds the storage's paragraph table to the same answers.
 */
#include "core/LineIndex.h"
#include "core/WordCount.h"
#include "textmodel/ParagraphTable.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QString>

using namespace morwick;
using Starts = LineIndex::Starts;
using LineRange = LineIndex::LineRange;
using Position = LineIndex::Position;

struct StartsRow {
    const char* name;
    friend void PrintTo(const StartsRow& row, std::ostream* os) { *os << row.name; }
    QString text;
    // Offsets of the line starts, beginning with 0 even for empty text. An empty line after a
    // final terminator has no entry here, so "a\n" gives {0}.
    Starts starts;
    // Counts that last empty line too, so it can be one more than the size of `starts`: 2 for
    // "a\n".
    qsizetype count;
};

class LineStarts : public ::testing::TestWithParam<StartsRow> {};

TEST_P(LineStarts, BreakAtEveryTerminator)
{
    const StartsRow& row = GetParam();
    const Starts starts = LineIndex::starts(row.text);
    EXPECT_EQ(starts, row.starts);
    EXPECT_EQ(LineIndex::count(row.text, starts), row.count);
}

// CRLF must not be split: in "a\r\nb" the second line starts at 3. In "\n\n" the starts are 0 and
// 1, and the third line is the empty one at the end.
INSTANTIATE_TEST_SUITE_P(LineIndex, LineStarts,
    ::testing::Values(StartsRow{"empty", QString(), {0}, 1},
        StartsRow{"one_line", QStringLiteral("abc"), {0}, 1},
        StartsRow{"lf", QStringLiteral("a\nb"), {0, 2}, 2},
        StartsRow{"final_lf_adds_an_empty_line", QStringLiteral("a\n"), {0}, 2},
        StartsRow{"crlf_is_one_terminator", QStringLiteral("a\r\nb"), {0, 3}, 2},
        StartsRow{"lone_cr", QStringLiteral("a\rb"), {0, 2}, 2},
        StartsRow{"lf_cr_is_two", QStringLiteral("a\n\rb"), {0, 2, 3}, 3},
        StartsRow{"next_line", QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"), {0, 2}, 2},
        StartsRow{"line_separator", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), {0, 2}, 2},
        StartsRow{"paragraph_separator_at_end", QStringLiteral("a") + QChar(0x2029), {0}, 2},
        StartsRow{"form_feed_is_no_terminator", QStringLiteral("a\fb\vc"), {0}, 1},
        StartsRow{"blank_lines", QStringLiteral("\n\n"), {0, 1}, 3}),
    [](const ::testing::TestParamInfo<StartsRow>& info) { return std::string(info.param.name); });

TEST(LineIndex, LinesOfOffsetsAreFoundByBinarySearch)
{
    const QString text = QStringLiteral("ab\ncd\nef");
    const Starts starts = LineIndex::starts(text);
    EXPECT_EQ(LineIndex::number(-5, starts), 1);
    EXPECT_EQ(LineIndex::number(0, starts), 1);
    EXPECT_EQ(LineIndex::number(2, starts), 1);
    EXPECT_EQ(LineIndex::number(3, starts), 2);
    EXPECT_EQ(LineIndex::number(6, starts), 3);
    EXPECT_EQ(LineIndex::number(100, starts), 3);
    // The empty line after a final terminator is never the line of an offset.
    EXPECT_EQ(LineIndex::number(2, LineIndex::starts(QStringLiteral("a\n"))), 1);
}

TEST(LineIndex, RangesOfLinesLeaveOutTheirTerminators)
{
    const QString crlf = QStringLiteral("a\r\nb");
    const Starts crlfStarts = LineIndex::starts(crlf);
    EXPECT_EQ(LineIndex::range(1, crlf, crlfStarts), (LineRange{0, 1}));
    EXPECT_EQ(LineIndex::range(2, crlf, crlfStarts), (LineRange{3, 1}));
    EXPECT_EQ(LineIndex::range(0, crlf, crlfStarts), (LineRange{0, 1})); // below 1: the first line
    EXPECT_EQ(LineIndex::range(9, crlf, crlfStarts), (LineRange{3, 1})); // past the count: the last line

    const QString trailing = QStringLiteral("a\n");
    // The empty line after the final terminator can be asked for by number, and gives an empty
    // range at the end of the text.
    EXPECT_EQ(LineIndex::range(2, trailing, LineIndex::starts(trailing)), (LineRange{2, 0}));
    EXPECT_EQ(LineIndex::range(1, QString(), LineIndex::starts(QString())), (LineRange{0, 0}));
    const QString ab = QStringLiteral("a\nb");
    EXPECT_EQ(LineIndex::range(2, ab, LineIndex::starts(ab)), (LineRange{2, 1}));
}

TEST(LineIndex, PositionsCountUserPerceivedCharacters)
{
    EXPECT_EQ(LineIndex::position(0, QString(), LineIndex::starts(QString())), (Position{1, 1}));
    const QString trailing = QStringLiteral("a\n");
    EXPECT_EQ(LineIndex::position(2, trailing, LineIndex::starts(trailing)), (Position{2, 1}));
    EXPECT_EQ(LineIndex::position(99, trailing, LineIndex::starts(trailing)), (Position{2, 1}));

    const QString accent = QStringLiteral("e") + QChar(0x0301) + QStringLiteral("x");
    // The letter and its combining accent are two units but one character, so offset 2 is column
    // 2.
    EXPECT_EQ(LineIndex::position(2, accent, LineIndex::starts(accent)), (Position{1, 2}));
    const QString emoji = QString::fromUtf8("😀x\n😀😀y");
    const Starts emojiStarts = LineIndex::starts(emoji);
    EXPECT_EQ(LineIndex::position(2, emoji, emojiStarts), (Position{1, 2}));
    EXPECT_EQ(LineIndex::position(8, emoji, emojiStarts), (Position{2, 3}));
}

TEST(LineIndex, VeryLongStretchesAreCountedInUnits)
{
    const QString atLimit = QString(100'000, QLatin1Char('a')) + QChar(0x0301);
    // 100,001 units: counted in units, so the combining mark counts too.
    EXPECT_EQ(LineIndex::position(atLimit.size(), atLimit, LineIndex::starts(atLimit)).column, 100'002);
    // At exactly 100,000 units the stretch is still counted by characters. The mark joins the last
    // 'a', leaving 99,999 characters before the end and so column 100,000.
    const QString below = QString(99'999, QLatin1Char('a')) + QChar(0x0301);
    EXPECT_EQ(LineIndex::position(below.size(), below, LineIndex::starts(below)).column, 100'000);
    // The arguments are a start and a length. Two units from -4 end before the text begins and
    // count 0; fifty from 1 are cut at the end, leaving "bc".
    EXPECT_EQ(LineIndex::characterCount(-4, 2, QStringLiteral("abc")), 0);
    EXPECT_EQ(LineIndex::characterCount(1, 50, QStringLiteral("abc")), 2);
}

TEST(LineIndex, CharactersAreCountedAcrossMarksBreaksAndPlainStretches)
{
    // CRLF counts as one character, so six units give 5, while a lone CR counts by itself.
    EXPECT_EQ(LineIndex::characterCount(0, 6, QStringLiteral("ab\r\ncd")), 5);
    EXPECT_EQ(LineIndex::characterCount(0, 3, QStringLiteral("a\rb")), 3);
    const QString marked = QStringLiteral("e") + QChar(0x0301) + QStringLiteral("\u00e9x");
    EXPECT_EQ(LineIndex::characterCount(0, 4, marked), 3);
    // U+02FF is the last code point before the combining diacritical marks at U+0300, so each of
    // these units is still its own character.
    EXPECT_EQ(LineIndex::characterCount(0, 3, QStringLiteral("\u00e9\u00ff\u02ff")), 3);
    const QString plain(5'000, QLatin1Char('x'));
    EXPECT_EQ(LineIndex::characterCount(0, plain.size(), plain), 5'000);
    // The mark belongs to the last 'x' of the plain run, so a shortcut for plain text must not
    // count it separately: 5,001 units are still 5,000 characters.
    const QString plainMarked = plain + QChar(0x0301);
    EXPECT_EQ(LineIndex::characterCount(0, plainMarked.size(), plainMarked), 5'000);
}

struct WordRow {
    const char* name;
    friend void PrintTo(const WordRow& row, std::ostream* os) { *os << row.name; }
    QString text;
    qsizetype words;
};

class WordCounting : public ::testing::TestWithParam<WordRow> {};

TEST_P(WordCounting, CountsWordsNotSpacesOrPunctuation)
{
    EXPECT_EQ(WordCount::words(0, GetParam().text.size(), GetParam().text), GetParam().words);
}

// An apostrophe or decimal point inside a word doesn't split it, so "it's 3.14 now" is three
// words. Punctuation standing alone counts for nothing.
INSTANTIATE_TEST_SUITE_P(WordCount, WordCounting,
    ::testing::Values(WordRow{"empty", QString(), 0},
        WordRow{"spaces_only", QStringLiteral("   \n\t "), 0},
        WordRow{"punctuation_only", QStringLiteral("-- ... !?"), 0},
        WordRow{"sentence", QStringLiteral("Hello, world! How are you?"), 5},
        WordRow{"contraction_and_number", QStringLiteral("it's 3.14 now"), 3},
        WordRow{"accents", QString::fromUtf8("café déjà vu"), 3}),
    [](const ::testing::TestParamInfo<WordRow>& info) { return std::string(info.param.name); });

struct LimitRow {
    const char* name;
    qsizetype length;
    bool counted;
};

void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.name; }

class WordCountLimit : public ::testing::TestWithParam<LimitRow> {};

TEST_P(WordCountLimit, DocumentsUpToTwoMillionUnitsAreCounted)
{
    EXPECT_EQ(WordCount::countsDocument(GetParam().length), GetParam().counted);
}

// The limit is inclusive: 2,000,000 units are counted and one more is not.
INSTANTIATE_TEST_SUITE_P(Lengths, WordCountLimit,
    ::testing::Values(LimitRow{"empty", 0, true}, LimitRow{"exactly_two_million", 2'000'000, true},
        LimitRow{"one_more", 2'000'001, false}, LimitRow{"sixty_four_mebi", qsizetype(64) << 20, false}),
    [](const ::testing::TestParamInfo<LimitRow>& info) { return std::string(info.param.name); });

TEST(WordCount, CountsOnlyTheRange)
{
    const QString text = QStringLiteral("one two three four");
    // Nine units from offset 4 are "two three". A start past the end of the text gives 0.
    EXPECT_EQ(WordCount::words(4, 9, text), 2);
    EXPECT_EQ(WordCount::words(100, 5, text), 0);
}

// The storage's paragraph table gives every offset the same position as a
// table of line starts built from the text.
TEST(LineIndex, PositionsFromTheParagraphTableMatchTheLineStarts)
{
    // The texts cover empty text, each kind of terminator, final terminators, stacked combining
    // marks and a character outside the BMP.
    const QString texts[] = {
        QString(),
        QStringLiteral("one"),
        QStringLiteral("one\n"),
        QStringLiteral("a\r\nb\rc\nd"),
        QStringLiteral("a\r\n\r\n"),
        QStringLiteral("x\u2028y\u2029z\u0085"),
        QStringLiteral("e\u0301\u0301 cafe\u0301\n\U0001F600 end"),
    };
    for (const QString& text : texts) {
        ParagraphTable paragraphs;
        paragraphs.reset(text);
        const LineIndex::Starts starts = LineIndex::starts(text);
        // The end offset is included because the two tables could differ there after a final
        // terminator. Offsets inside a CRLF or a combined character are compared too.
        for (qsizetype offset = 0; offset <= text.size(); ++offset) {
            EXPECT_EQ(LineIndex::position(offset, text, paragraphs), LineIndex::position(offset, text, starts))
                << "offset " << offset << " of " << text.toStdString();
        }
    }
}
