/*
 * Checks the status text for a caret or a selection. One overload of describe takes a line and
 * column, the other a selected range with the text and its line starts, and both may add a word
 * count. The tables cover the wording and which parts are left out. The separate tests cover long
 * selections, where counting user-visible characters gives way to counting UTF-16 units, and
 * ranges that reach past the text.
 */
#include "MarkedText.h"

#include "editor/CaretReadout.h"

#include <gtest/gtest.h>

using namespace morwick;
using namespace morwick::CaretReadout;

namespace {

TEST(CaretReadoutCounted, GroupsDigitsAndPluralises)
{
    // Only 1 takes the singular, so zero reads as a plural.
    EXPECT_EQ(counted(0, QStringLiteral("character")), QStringLiteral("0 characters"));
    EXPECT_EQ(counted(1, QStringLiteral("character")), QStringLiteral("1 character"));
    EXPECT_EQ(counted(2, QStringLiteral("line")), QStringLiteral("2 lines"));
    EXPECT_EQ(counted(999, QStringLiteral("word")), QStringLiteral("999 words"));
    EXPECT_EQ(counted(1024, QStringLiteral("character")), QStringLiteral("1,024 characters"));
    EXPECT_EQ(counted(1234567, QStringLiteral("word")), QStringLiteral("1,234,567 words"));
}

struct CaretRow {
    const char* name;
    LineIndex::Position position;
    // Two levels of absence: no value means that words are not part of the readout, while a Words
    // without a number means the count is not known yet. Both leave the part out, as a count of
    // zero does.
    std::optional<Words> words;
    const char* text;
};

class CaretText : public testing::TestWithParam<CaretRow> {};

TEST_P(CaretText, DescribesLineAndColumn)
{
    EXPECT_EQ(describe(GetParam().position, GetParam().words), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, CaretText, testing::Values(
    CaretRow{"document_start", {1, 1}, std::nullopt, "Line 1, Column 1"},
    CaretRow{"with_grouped_word_count", {12, 5}, Words{1234}, "Line 12, Column 5 \xC2\xB7 1,234 words"},
    CaretRow{"one_word", {3, 2}, Words{1}, "Line 3, Column 2 \xC2\xB7 1 word"},
    CaretRow{"line_number_is_not_grouped", {12345, 1}, std::nullopt, "Line 12345, Column 1"},
    CaretRow{"no_words_part_for_zero_words", {1, 1}, Words{0}, "Line 1, Column 1"},
    CaretRow{"no_words_part_while_count_unknown", {1, 1}, Words{std::nullopt}, "Line 1, Column 1"}),
    RowName());

struct SelectionRow {
    const char* name;
    const char* marked; // one selection
    bool countsWords;
    const char* text;
};

class SelectionText : public testing::TestWithParam<SelectionRow> {};

TEST_P(SelectionText, DescribesLinesWordsAndCharacters)
{
    const MarkedText input = parseMarked(QString::fromUtf8(GetParam().marked));
    ASSERT_EQ(input.carets.size(), 1);
    // An empty Words only asks for the words part. No number is passed in, so describe has to
    // count the words in the selection itself.
    const auto words = GetParam().countsWords ? std::optional<Words>(Words{}) : std::nullopt;
    EXPECT_EQ(describe(input.carets[0], input.text, LineIndex::starts(input.text), words), QString::fromUtf8(GetParam().text));
}

// Line breaks count as characters: the three-line row has 7 + 10 + 4 letters and spaces plus 2
// breaks, 23 in all. A selection ending at a line start does not count that line, so "c" and "d"
// with their breaks make two lines. The lines part appears only from two lines up, and the words
// part only when there is at least one word. An emoji or a letter with its combining mark is one
// character.
INSTANTIATE_TEST_SUITE_P(Table, SelectionText, testing::Values(
    SelectionRow{"one_character", "[a]b", false, "1 character selected"},
    SelectionRow{"words_and_characters", "[hello world]", true, "2 words, 11 characters selected"},
    SelectionRow{"lines_words_and_characters", "[one two\nthree four\nfive]", true, "3 lines, 5 words, 23 characters selected"},
    SelectionRow{"words_part_only_for_counted_documents", "[hello world]", false, "11 characters selected"},
    SelectionRow{"no_words_part_without_words", "[  ]", true, "2 characters selected"},
    SelectionRow{"line_start_to_line_start_counts_two_lines", "a\nb\n[c\nd\n]e", false, "2 lines, 4 characters selected"},
    SelectionRow{"middle_to_middle_counts_two_lines", "a\nb\nc[c\nd]d", false, "2 lines, 3 characters selected"},
    SelectionRow{"within_one_line_no_lines_part", "a[bc]d\ne", false, "2 characters selected"},
    SelectionRow{"emoji_is_one_character", "[\xF0\x9F\x98\x80]", false, "1 character selected"},
    SelectionRow{"combining_mark_joins_its_letter", "[e\xCC\x81x]", false, "2 characters selected"},
    SelectionRow{"to_empty_last_line", "[a\n]", false, "2 characters selected"}),
    RowName());

// Decodes first and repeats afterwards, so the length in UTF-16 units is the decoded length times
// the count.
QString repeated(const char* utf8, int times)
{
    return QString::fromUtf8(utf8).repeated(times);
}

TEST(SelectionText, PastTheLimitCountsUnitsAndDropsWords)
{
    // 60,000 emoji of two units each: 120,000 units, too many to enumerate.
    const QString emoji = repeated("\xF0\x9F\x98\x80", 60000);
    // Words are asked for here, yet the text must have no words part. 120,000 is the number of
    // units, twice the number of emoji.
    EXPECT_EQ(describe(Range(0, int(emoji.size())), emoji, LineIndex::starts(emoji), Words{}),
              QStringLiteral("120,000 characters selected"));
}

TEST(SelectionText, ExactlyAtTheLimitIsEnumerated)
{
    // e with a combining acute: two units, one character.
    const QString accents = repeated("e\xCC\x81", 50000);
    // 50,000 pairs make exactly 100,000 units, the longest selection still counted by character.
    EXPECT_EQ(describe(Range(0, 100000), accents, LineIndex::starts(accents), std::nullopt),
              QStringLiteral("50,000 characters selected"));
    // One unit more switches to counting units, so the reported number jumps from 50,000 to
    // 100,001 although only one letter was added.
    const QString longer = accents + u'x';
    EXPECT_EQ(describe(Range(0, 100001), longer, LineIndex::starts(longer), std::nullopt),
              QStringLiteral("100,001 characters selected"));
}

TEST(SelectionText, HugeSelectionOverTwoLines)
{
    // 625,000 and 624,999 letters plus the break make 1,250,000 units. The lines part stays even
    // at this size, unlike the words part.
    const QString text = QString(625000, u'a') + u'\n' + QString(624999, u'b');
    EXPECT_EQ(describe(Range(0, int(text.size())), text, LineIndex::starts(text), Words{}),
              QStringLiteral("2 lines, 1,250,000 characters selected"));
}

TEST(SelectionText, SelectionIsClippedToTheText)
{
    const QString text = QStringLiteral("abc");
    // The range asks for 50 units from position 1, but only "bc" is there, so 2 are reported. An
    // empty range at the very end is valid and gives zero.
    EXPECT_EQ(describe(Range(1, 50), text, LineIndex::starts(text), std::nullopt), QStringLiteral("2 characters selected"));
    EXPECT_EQ(describe(Range(3, 0), text, LineIndex::starts(text), std::nullopt), QStringLiteral("0 characters selected"));
}

} // namespace
