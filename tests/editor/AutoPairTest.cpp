/*
 * Checks how AutoPair reacts to a keystroke, finds an empty pair around the caret and decides
 * whether a caret sits in a block. Cases are written as marked text, where a bar is a caret,
 * square brackets enclose a selection and a backslash makes a square bracket literal. The tables
 * parse that notation, call AutoPair with the first caret and the plain text, and print the result
 * back in the same notation for comparison. The last test checks the pair table that holds the
 * characters and their followers.
 */
#include "MarkedText.h"

#include "editor/AutoPair.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

// What one keystroke does to a marked text: the text and caret afterwards,
// or "(none)" when the platform simply types it.
QString afterTyping(const QString& marked, const QString& typed)
{
    const MarkedText input = parseMarked(marked);
    // Only the first caret is used, so a row needs at least one mark.
    const auto action = AutoPair::action(typed, input.carets.first(), input.text);
    if (!action)
        return QStringLiteral("(none)");
    // The insertion's selection counts in the text after the replacement, so the text is changed
    // before printing. Typing "(" at "f|" gives "f()" with the caret at 2, printed as "f(|)". When
    // a selection is wrapped, the one replacement has to span it, since a character is added at
    // both ends.
    if (const auto* insert = std::get_if<AutoPair::Insert>(&*action)) {
        QString text = input.text;
        text.replace(insert->range.loc, insert->range.len, insert->text);
        return printMarked(text, {insert->selection});
    }
    // Stepping over leaves the text alone and only moves the caret. std::get throws if the action
    // holds another alternative, so a new kind of action needs its own branch above.
    return printMarked(input.text, {Range(std::get<AutoPair::StepOver>(*action).caret, 0)});
}

struct TypingRow {
    const char* name;
    const char* before;
    const char* typed;
    const char* after;
};

class AutoPairTyping : public testing::TestWithParam<TypingRow> {};

TEST_P(AutoPairTyping, DecidesFromTheTextAroundTheCaret)
{
    const TypingRow& row = GetParam();
    EXPECT_EQ(afterTyping(QString::fromUtf8(row.before), QString::fromUtf8(row.typed)), QString::fromUtf8(row.after));
}

// An opener pairs at the end of the text, before a space, tab or line break, or before one of its
// own followers: a semicolon suits "(" but not "{", and ">" suits a quote but not "(". Quotes also
// look back and stay plain after a letter, digit, underscore, combining mark or the same quote.
// Stepping over comes before that look back, so a quote typed at "ab| before its closing quote
// moves past it although b is a letter. Wrapping a selection ignores the surroundings.
INSTANTIATE_TEST_SUITE_P(Table, AutoPairTyping, testing::Values(
    TypingRow{"paren_at_text_end_pairs", "f|", "(", "f(|)"},
    TypingRow{"paren_in_empty_text_pairs", "|", "(", "(|)"},
    TypingRow{"closer_before_same_closer_steps_over", "f(|)", ")", "f()|"},
    TypingRow{"closer_typed_by_user_is_stepped_over_too", "a|\\]", "]", "a\\]|"},
    TypingRow{"paren_before_letter_is_plain", "|x", "(", "(none)"},
    TypingRow{"paren_before_space_pairs", "|  x", "(", "(|)  x"},
    TypingRow{"paren_before_tab_pairs", "|\tx", "(", "(|)\tx"},
    TypingRow{"paren_before_line_break_pairs", "a|\nb", "(", "a(|)\nb"},
    TypingRow{"paren_before_closing_paren_pairs", "(|)", "(", "((|))"},
    TypingRow{"bracket_before_brace_pairs", "|}", "[", "\\[|\\]}"},
    TypingRow{"paren_before_semicolon_pairs", "|;", "(", "(|);"},
    TypingRow{"brace_before_semicolon_is_plain", "|;", "{", "(none)"},
    TypingRow{"quote_before_angle_pairs", "=|>", "\"", "=\"|\">"},
    TypingRow{"paren_before_angle_is_plain", "|>", "(", "(none)"},
    TypingRow{"paren_before_nbsp_is_plain", "|\u00a0", "(", "(none)"},
    TypingRow{"quote_after_letter_is_plain", "a|", "\"", "(none)"},
    TypingRow{"quote_after_digit_is_plain", "1|", "\"", "(none)"},
    TypingRow{"quote_after_underscore_is_plain", "_|", "'", "(none)"},
    TypingRow{"quote_after_combining_mark_is_plain", "e\u0301|", "\"", "(none)"},
    TypingRow{"quote_after_same_quote_is_plain", "\"| ", "\"", "(none)"},
    TypingRow{"quote_after_space_pairs", "a |", "\"", "a \"|\""},
    TypingRow{"quote_after_paren_pairs", "(|)", "'", "('|')"},
    TypingRow{"quote_after_equals_pairs", "x=|\n", "\"", "x=\"|\"\n"},
    TypingRow{"quote_before_quote_steps_over_after_letter", "\"ab|\"", "\"", "\"ab\"|"},
    TypingRow{"emoji_after_caret_prevents_pairing", "|\U0001F600", "(", "(none)"},
    TypingRow{"emoji_before_caret_allows_quote", "\U0001F600|", "'", "\U0001F600'|'"},
    TypingRow{"wrap_word_in_brackets", "a [word] b", "[", "a \\[[word]\\] b"},
    TypingRow{"wrap_word_in_apostrophes", "[word]", "'", "'[word]'"},
    TypingRow{"wrap_ignores_what_follows", "[word]x", "(", "([word])x"},
    TypingRow{"closer_over_selection_is_plain", "[word]", "]", "(none)"},
    TypingRow{"back_quote_is_plain", "|", "`", "(none)"},
    TypingRow{"angle_is_plain", "|", "<", "(none)"},
    TypingRow{"two_characters_are_plain", "|", "((", "(none)"},
    TypingRow{"emoji_is_plain", "|", "\U0001F600", "(none)"},
    TypingRow{"letter_is_plain", "|", "a", "(none)"}
), RowName());

struct RangeRow {
    const char* name;
    const char* before;
    const char* pair; // the marked pair range, or "(none)"
};

class AutoPairEmptyPair : public testing::TestWithParam<RangeRow> {};

TEST_P(AutoPairEmptyPair, FindsAnAdjacentPair)
{
    const RangeRow& row = GetParam();
    const MarkedText input = parseMarked(QString::fromUtf8(row.before));
    // The range found covers both characters of the pair, so for "f(|)" it starts at 1 with length
    // 2 and prints as "f[()]".
    const auto pair = AutoPair::emptyPair(input.carets.first(), input.text);
    EXPECT_EQ(pair ? printMarked(input.text, {*pair}) : QStringLiteral("(none)"), QString::fromUtf8(row.pair));
}

// In the emoji row the caret stands between the second half of one surrogate pair and the first
// half of the next, so both neighbours are single UTF-16 units that form no pair. A selection is
// refused even when brackets surround it.
INSTANTIATE_TEST_SUITE_P(Table, AutoPairEmptyPair, testing::Values(
    RangeRow{"between_parens", "f(|)", "f[()]"},
    RangeRow{"between_quotes", "'|'", "['']"},
    RangeRow{"between_mismatched", "(|]", "(none)"},
    RangeRow{"at_text_start", "|()", "(none)"},
    RangeRow{"at_text_end", "()|", "(none)"},
    RangeRow{"with_selection", "([x])", "(none)"},
    RangeRow{"between_lone_surrogates", "\U0001F600|\U0001F600", "(none)"}
), RowName());

struct BlockRow {
    const char* name;
    const char* before;
    bool opens;
};

class AutoPairOpensBlock : public testing::TestWithParam<BlockRow> {};

TEST_P(AutoPairOpensBlock, OnlyBetweenBraces)
{
    const BlockRow& row = GetParam();
    const MarkedText input = parseMarked(QString::fromUtf8(row.before));
    EXPECT_EQ(AutoPair::opensBlock(input.carets.first(), input.text), row.opens);
}

// The start and end rows have a neighbour on one side only, so the lookup must not read outside
// the text.
INSTANTIATE_TEST_SUITE_P(Table, AutoPairOpensBlock, testing::Values(
    BlockRow{"between_braces", "f {|}", true},
    BlockRow{"between_parens", "f (|)", false},
    BlockRow{"at_start", "|{}", false},
    BlockRow{"at_end", "{}|", false},
    BlockRow{"with_selection", "{[x]}", false}
), RowName());

TEST(AutoPairTable, HasTheFiveRowsInLookupOrder)
{
    // Joining the openers in table order checks the number of rows, their characters and their
    // order in one comparison.
    QString opens;
    for (const AutoPair::Pair& pair : AutoPair::pairs())
        opens += pair.open;
    EXPECT_EQ(opens, QStringLiteral("([{\"'"));
    // Both lookups are dereferenced directly, so these characters must stay in the table. The two
    // checks are the source of the typing rows where "{" stays plain before a semicolon and a
    // double quote pairs before ">".
    EXPECT_FALSE(AutoPair::opener(u'{')->followers.contains(u';'));
    EXPECT_TRUE(AutoPair::closer(u'"')->followers.contains(u'>'));
}

} // namespace
