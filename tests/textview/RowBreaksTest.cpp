/*
 * Tables of cases for three questions RowBreaks answers about a row of text: whether a span holds
 * a place to break, whether an edit leaves the row above as it is, and whether a row was broken
 * inside a word. Each suite passes its table rows straight to one function, with positions counted
 * in UTF-16 units and the end of a span left out.
 */
#include "textview/RowBreaks.h"

#include "support/RowName.h"

#include <gtest/gtest.h>

#include <QString>

using namespace morwick;

namespace {

struct WithinRow {
    const char* name;
    const char16_t* text;
    // May lie before the text, as `to` may lie past its end; the span is clipped to the text.
    int from;
    int to;
    bool expected;
};

class RowBreaksWithin : public testing::TestWithParam<WithinRow> {};

TEST_P(RowBreaksWithin, FindsABlankFollowedByAWord)
{
    const WithinRow& row = GetParam();
    EXPECT_EQ(RowBreaks::breaksWithin(QStringView(row.text), row.from, row.to), row.expected);
}

// The blank and the word's first character must both be inside the span. In "ab cd" the blank is
// at 2 and "c" at 3, so 0 to 3 finds no break while 0 to 4 does.
INSTANTIATE_TEST_SUITE_P(Table, RowBreaksWithin, testing::Values(
    WithinRow{"space_before_a_word", u"ab cd", 0, 5, true},
    WithinRow{"tab_before_a_word", u"ab\tcd", 0, 5, true},
    WithinRow{"one_word", u"abcdef", 0, 6, false},
    WithinRow{"blanks_before_blanks_then_word", u"ab \t cd", 0, 7, true},
    WithinRow{"blank_at_the_span_end_is_no_break", u"ab cd", 0, 3, false},
    WithinRow{"word_after_the_blank_just_inside", u"ab cd", 0, 4, true},
    WithinRow{"break_before_the_span", u"ab cd", 3, 5, false},
    WithinRow{"span_past_the_text_is_clipped", u"ab ", 0, 50, false},
    WithinRow{"span_from_before_the_text_is_clipped", u"a b", -4, 3, true},
    WithinRow{"no_break_space_is_no_blank", u"ab\u00a0cd", 0, 5, false},
    WithinRow{"empty_span", u"ab cd", 2, 2, false}
), test::rowName<WithinRow>);

struct KeepsRow {
    const char* name;
    const char16_t* text;
    int from;
    int to;
    int at;
    // How far ahead of `at` the edit can still matter.
    int reach;
    bool expected;
};

class RowBreaksKeepsRowAbove : public testing::TestWithParam<KeepsRow> {};

TEST_P(RowBreaksKeepsRowAbove, OnlyWhenNoTextCanMoveUp)
{
    const KeepsRow& row = GetParam();
    // In "two three four" from 4, the first word's break ends at 8. With a reach of 2, an edit at
    // 10 touches it (8 + 2 = 10) and one at 11 doesn't. A row that is all one word is kept if the
    // edit is not before its end, even with a reach of 8.
    EXPECT_EQ(RowBreaks::keepsRowAbove(QStringView(row.text), row.from, row.to, row.at, row.reach), row.expected);
}

// The rows are "two three four" of "one two three four" (from 4).
INSTANTIATE_TEST_SUITE_P(Table, RowBreaksKeepsRowAbove, testing::Values(
    KeepsRow{"break_after_the_first_word_before_the_edit", u"one two three four", 4, 18, 17, 2, true},
    KeepsRow{"break_within_the_edits_reach", u"one two three four", 4, 18, 10, 2, false},
    KeepsRow{"break_just_out_of_reach", u"one two three four", 4, 18, 11, 2, true},
    KeepsRow{"edit_in_the_first_word", u"one two three four", 4, 18, 5, 0, false},
    KeepsRow{"one_word_longer_than_a_row_before_the_edit", u"abcdefghij klm", 0, 10, 12, 2, true},
    KeepsRow{"one_word_edited_inside", u"abcdefghij klm", 0, 10, 5, 2, false},
    KeepsRow{"one_word_ending_at_the_edit", u"abcdefghij klm", 0, 10, 10, 8, true},
    KeepsRow{"trailing_blank_only", u"abc def", 0, 4, 6, 0, false},
    KeepsRow{"empty_row", u"abc def", 3, 3, 6, 0, false}
), test::rowName<KeepsRow>);

// Shares KeepsRow with the suite above; here `to` is also where the next row starts.
class RowBreaksInsideWord : public testing::TestWithParam<KeepsRow> {};

TEST_P(RowBreaksInsideWord, OnlyInLettersDigitsAndUnderscoresOutOfTheEditsReach)
{
    const KeepsRow& row = GetParam();
    // The edit must lie beyond `to` plus the reach: with 4 and 2, 7 passes and 6 doesn't. One
    // hyphen, accented letter or wide character anywhere in the row gives false, even with plain
    // letters on both sides of the break.
    EXPECT_EQ(RowBreaks::brokenInsideWord(QStringView(row.text), row.from, row.to, row.at, row.reach), row.expected);
}

// The row is "abcd" or what stands there, the next one starts at 4.
INSTANTIATE_TEST_SUITE_P(Table, RowBreaksInsideWord, testing::Values(
    KeepsRow{"letters_edited_past_the_reach", u"abcdefghij", 0, 4, 7, 2, true},
    KeepsRow{"digits_and_underscores", u"a1_2b3c_d4", 0, 4, 7, 2, true},
    KeepsRow{"edit_within_the_reach", u"abcdefghij", 0, 4, 6, 2, false},
    KeepsRow{"edit_at_the_next_rows_start", u"abcdefghij", 0, 4, 4, 0, false},
    KeepsRow{"next_row_starts_after_a_blank", u"abcd efghij", 0, 4, 9, 2, false},
    KeepsRow{"hyphen_inside", u"ab-defghij", 0, 4, 8, 2, false},
    KeepsRow{"hyphen_starts_the_next_row", u"abcd-fghij", 0, 4, 8, 2, false},
    KeepsRow{"wide_character", u"ab漢defghij", 0, 4, 8, 2, false},
    KeepsRow{"accented_letter", u"abédefghij", 0, 4, 8, 2, false},
    KeepsRow{"no_next_row", u"abcd", 0, 4, 9, 2, false},
    KeepsRow{"empty_row", u"abcdefghij", 4, 4, 9, 2, false}
), test::rowName<KeepsRow>);

} // namespace
