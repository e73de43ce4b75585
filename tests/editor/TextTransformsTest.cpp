/*
 * Checks the case conversions in three layers: splitting a string into words, converting a plain
 * string, and planning the edits for a document with carets. The tables feed UTF-8 bytes through
 * QString, so offsets in the results count UTF-16 units. For the third layer a marked string, with
 * "|" for a caret and "[...]" for a selection, is parsed into text and carets, convertCase() makes
 * a plan from them, and the text after the plan is printed in the same notation. The locale test
 * changes the process-wide default locale and puts it back after each conversion.
 */
#include "MarkedText.h"

#include "editor/TextTransforms.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace morwick;
using namespace morwick::TextTransforms;

namespace {

struct WordsRow {
    const char* name;
    const char* input;
    const char* words; // joined with "|"
};

class Words : public testing::TestWithParam<WordsRow> {};

TEST_P(Words, SplitsIdentifiers)
{
    EXPECT_EQ(words(QString::fromUtf8(GetParam().input)).join(u'|'), QString::fromUtf8(GetParam().words));
}

// In a run of capitals the last one starts the next word when a lower-case letter follows:
// "XMLParser" breaks before the P, while "ABC" stays whole. A digit starts no word, so
// "version2Update" breaks only before the U. The emoji literals are cut in two before "b" because
// a hex escape takes in every hex digit that follows it, and b is one.
INSTANTIATE_TEST_SUITE_P(Table, Words, testing::Values(
    WordsRow{"acronym_then_words", "XMLParserError", "XML|Parser|Error"},
    WordsRow{"digits_stay_inside_words", "version2Update", "version2|Update"},
    WordsRow{"leading_and_trailing_separators_vanish", "__init__", "init"},
    WordsRow{"all_three_separators", "foo_bar-baz qux", "foo|bar|baz|qux"},
    WordsRow{"camel_case", "fooBar", "foo|Bar"},
    WordsRow{"all_capitals_is_one_word", "ABC", "ABC"},
    WordsRow{"repeated_spaces", "a  \tb", "a|b"},
    WordsRow{"empty", "", ""},
    WordsRow{"accented_capital_splits", "caf\xC3\xA9\xC3\x89t\xC3\xA9", "caf\xC3\xA9|\xC3\x89t\xC3\xA9"},
    WordsRow{"emoji_stays_inside_a_word", "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b"}),
    RowName());

struct ConvertRow {
    const char* name;
    const char* input;
    Conversion conversion;
    const char* output;
};

class Converted : public testing::TestWithParam<ConvertRow> {};

TEST_P(Converted, AppliesTheTextRule)
{
    EXPECT_EQ(converted(QString::fromUtf8(GetParam().input), GetParam().conversion), QString::fromUtf8(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(Table, Converted, testing::Values(
    ConvertRow{"acronym_to_lower_camel", "XMLParserError", Conversion::lowerCamelCase, "xmlParserError"},
    ConvertRow{"acronym_to_upper_camel", "XMLParserError", Conversion::upperCamelCase, "XmlParserError"},
    ConvertRow{"acronym_to_snake", "XMLParserError", Conversion::snakeCase, "xml_parser_error"},
    ConvertRow{"acronym_to_kebab", "XMLParserError", Conversion::kebabCase, "xml-parser-error"},
    ConvertRow{"mixed_separators_to_upper_camel", "foo_bar-baz qux", Conversion::upperCamelCase, "FooBarBazQux"},
    ConvertRow{"dunder_to_snake", "__init__", Conversion::snakeCase, "init"},
    ConvertRow{"only_separators_stay", "__", Conversion::snakeCase, "__"},
    ConvertRow{"sharp_s_upper_cases_to_two_letters", "\xC3\x9F", Conversion::upperCase, "SS"},
    ConvertRow{"upper_is_not_locale_sensitive", "i", Conversion::upperCase, "I"},
    ConvertRow{"lower", "HeLLo", Conversion::lowerCase, "hello"},
    ConvertRow{"title_hyphenated_compound_keeps_first_part_capitalised", "x-ray machine", Conversion::titleCase, "X-ray Machine"},
    ConvertRow{"title_lowers_the_rest_of_each_word", "hello-world AGAIN", Conversion::titleCase, "Hello-world Again"},
    ConvertRow{"title_keeps_apostrophe_inside_word", "don't stop", Conversion::titleCase, "Don't Stop"},
    ConvertRow{"swap", "Hello World", Conversion::swapCase, "hELLO wORLD"},
    ConvertRow{"swap_sharp_s", "a\xC3\x9F", Conversion::swapCase, "ASS"},
    ConvertRow{"swap_keeps_emoji", "a\xF0\x9F\x98\x80" "B", Conversion::swapCase, "A\xF0\x9F\x98\x80" "b"}),
    RowName());

// A range is a start and a length, and a caret touching either end of a word belongs to that word.
TEST(WordRange, FindsWordAroundCaret)
{
    // The text has ten units: "foo" at 0 to 2, "bar_1" at 4 to 8 and blanks at 3 and 9. Offset 10
    // is the end, with a blank before it and nothing after, so no word touches it. Offset 99 lies
    // past the end and must give no range either.
    const QString text = QStringLiteral("foo bar_1 ");
    EXPECT_EQ(wordRange(0, text), Range(0, 3));
    EXPECT_EQ(wordRange(3, text), Range(0, 3)); // right after a word
    EXPECT_EQ(wordRange(4, text), Range(4, 5)); // right before a word
    EXPECT_EQ(wordRange(10, text), std::nullopt);
    EXPECT_EQ(wordRange(99, text), std::nullopt);
    EXPECT_EQ(wordRange(0, QString()), std::nullopt);
}

TEST(WordRange, NeverCrossesSurrogatePairs)
{
    // The emoji takes two UTF-16 units, at 2 and 3, so "cd" starts at 4. Offsets 2 and 4 touch a
    // word on one side only; a range that reached into the emoji would cut the pair when it is
    // replaced.
    const QString text = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd");
    EXPECT_EQ(wordRange(2, text), Range(0, 2));
    EXPECT_EQ(wordRange(4, text), Range(4, 2));
    EXPECT_EQ(wordRange(3, text), std::nullopt); // between the halves
}

// Both strings are in marked notation; "(nothing)" is expected where the conversion has no change
// to make.
struct CaseRow {
    const char* name;
    const char* before;
    Conversion conversion;
    const char* after;
};

class ConvertCase : public testing::TestWithParam<CaseRow> {};

TEST_P(ConvertCase, ConvertsAtEveryCaret)
{
    const MarkedText input = parseMarked(QString::fromUtf8(GetParam().before));
    const auto plan = convertCase(input.carets, input.text, GetParam().conversion);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(GetParam().after));
    // Rows that expect "(nothing)" may come without a plan, so the name and scroll are checked
    // only when there is one.
    if (plan) {
        EXPECT_EQ(plan->actionName, QStringLiteral("Convert Case"));
        EXPECT_EQ(plan->scroll, EditPlan::Scroll::none);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertCase, testing::Values(
    CaseRow{"caret_in_word_converts_and_selects_it", "foo|Bar", Conversion::snakeCase, "[foo_bar]"},
    CaseRow{"caret_between_spaces_does_nothing", "a | b", Conversion::upperCase, "(nothing)"},
    CaseRow{"unchanged_selection_does_nothing", "[ABC]", Conversion::upperCase, "(nothing)"},
    CaseRow{"empty_document_does_nothing", "|", Conversion::upperCase, "(nothing)"},
    CaseRow{"three_carets_in_three_words", "a|a b|b c|c", Conversion::upperCase, "[AA] [BB] [CC]"},
    CaseRow{"sharp_s_grows_and_shifts_later_caret", "[\xC3\x9F] |", Conversion::upperCase, "[SS] |"},
    CaseRow{"caret_after_last_letter_takes_the_word", "foo| bar", Conversion::upperCase, "[FOO] bar"},
    CaseRow{"caret_at_document_start", "|abc", Conversion::upperCase, "[ABC]"},
    CaseRow{"caret_at_document_end", "abc|", Conversion::upperCase, "[ABC]"},
    CaseRow{"word_stops_at_emoji_before_it", "\xF0\x9F\x98\x80|ab", Conversion::upperCase, "\xF0\x9F\x98\x80[AB]"},
    CaseRow{"word_stops_at_emoji_after_it", "ab|\xF0\x9F\x98\x80", Conversion::upperCase, "[AB]\xF0\x9F\x98\x80"},
    CaseRow{"two_carets_in_one_word_merge", "f|o|o", Conversion::upperCase, "[FOO]"},
    CaseRow{"caret_word_merges_with_touching_selection", "[ab]|c", Conversion::upperCase, "[ABC]"},
    CaseRow{"unchanged_range_stays_selected_beside_changed_one", "[ABC] d|ef", Conversion::upperCase, "[ABC] [DEF]"},
    CaseRow{"selection_over_lines", "[foo bar\nbaz]", Conversion::titleCase, "[Foo Bar\nBaz]"},
    CaseRow{"combining_mark_belongs_to_the_word", "cafe\xCC\x81|", Conversion::upperCase, "[CAFE\xCC\x81]"},
    CaseRow{"combining_mark_kept_in_snake_case", "cafe\xCC\x81" "Au|Lait", Conversion::snakeCase, "[cafe\xCC\x81_au_lait]"}),
    RowName());

TEST(ConvertCase, GrowingWordsShiftTheCaretsAfterThem)
{
    const MarkedText input = parseMarked(QString::fromUtf8("\xC3\x9F| \xC3\x9F|"));
    const auto plan = convertCase(input.carets, input.text, Conversion::upperCase);
    ASSERT_TRUE(plan);
    // One edit for each word. The second word starts at 2 in the old text and at 3 in the new one,
    // since the first has grown from one unit to two, and its selection has to follow.
    ASSERT_EQ(plan->edits.size(), 2);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8("[SS] [SS]"));
}

} // namespace

namespace {

TEST(TitleCase, FollowsTheUsersLocale)
{
    // A default-constructed QLocale takes the current default, so it has to be made before
    // setDefault() is called.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString result = converted(QStringLiteral("istanbul"), Conversion::titleCase);
    // The locale goes back before the result is checked, so no other code runs under the Turkish
    // one. The expected first letter is the dotted capital I, U+0130.
    QLocale::setDefault(saved);
    EXPECT_EQ(result, QString::fromUtf8("\xC4\xB0stanbul"));
    // Upper case is the Unicode default mapping, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString upper = converted(QStringLiteral("i"), Conversion::upperCase);
    QLocale::setDefault(saved);
    EXPECT_EQ(upper, QStringLiteral("I"));
}

} // namespace
