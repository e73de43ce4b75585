/*
 * Runs the typing rules as functions from a text, its carets and some options to an EditPlan, and
 * compares the text after the plan in marked notation. The tables cover pairing, line breaks and
 * tabs, with several carets in many rows, since a rule decides for each caret by itself. The last
 * test plugs in a spelling callback that receives only a range, so the test has to keep the
 * callback pointed at the text being typed into.
 */
#include "MarkedText.h"

#include "editor/TypingRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace morwick;

namespace typing_rules_test {

using Rule = std::function<EditPlan(const QString& text, const CaretSet& carets, const TypingRules::Options& options)>;

// Fixes the typed text so that typing() fits the same signature as the other rules. The lambda
// keeps the pointer, not a copy, and runs only when the test does, so pass a string literal.
Rule typed(const char* text)
{
    return [text](const QString& t, const CaretSet& carets, const TypingRules::Options& options) {
        return TypingRules::typing(t, carets, QString::fromUtf8(text), options);
    };
}

const Rule newline = &TypingRules::newline;
const Rule tab = &TypingRules::tab;
const Rule backspace = &TypingRules::deletingBackward;

struct TypingRow {
    const char* name;
    const char* before;
    Rule rule;
    const char* after;
    bool autoPair = true;
    // As the rows show, true indents with tab characters and false with spaces, to stops 4 columns
    // apart.
    IndentationStyle indentation{false, 4};
};

// GoogleTest finds this by argument-dependent look-up, so it must stay in the namespace of
// TypingRow. Without it a failing row would be shown as raw bytes.
void PrintTo(const TypingRow& row, std::ostream* os)
{
    *os << row.name;
}

class TypingRule : public testing::TestWithParam<TypingRow> {};

TEST_P(TypingRule, ActsAtEveryCaret)
{
    const TypingRow& row = GetParam();
    const MarkedText input = parseMarked(QString::fromUtf8(row.before));
    TypingRules::Options options;
    options.autoPair = row.autoPair;
    options.indentation = row.indentation;
    const EditPlan plan = row.rule(input.text, CaretSet::fromRanges(input.carets, int(input.text.size())), options);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(row.after));
    // Holds for every row, also for those that wrap a selection or delete; only a correction,
    // tested further down, gives another kind.
    EXPECT_EQ(plan.kind, EditPlan::Kind::typing);
}

// A backslash in the marked text keeps a bracket literal, so "\\[|\\]" is a caret inside an empty
// pair of square brackets. Typing ")" there inserts it, because the next character is another
// closer, while the caret before ")" just moves past it.
INSTANTIATE_TEST_SUITE_P(Pairing, TypingRule, testing::Values(
    TypingRow{"opener_gets_its_closer_at_each_caret", "a| b|", typed("("), "a(|) b(|)"},
    TypingRow{"closer_steps_over_only_its_own", "(|) \\[|\\]", typed(")"), "()| \\[)|\\]"},
    TypingRow{"opener_wraps_each_selection", "[ab] [cd]", typed("\""), "\"[ab]\" \"[cd]\""},
    TypingRow{"no_pairing_when_off", "a|", typed("("), "a(|", false},
    TypingRow{"quote_after_a_word_is_not_paired", "it|", typed("'"), "it'|"},
    TypingRow{"backspace_between_an_empty_pair_takes_both", "(|) \\[|\\]", backspace, "| |"},
    TypingRow{"backspace_deletes_a_character_elsewhere", "ab| cd|", backspace, "a| c|"},
    TypingRow{"backspace_keeps_a_pair_when_pairing_is_off", "(|)", backspace, "|)", false}),
    RowName());

// The new indent is copied from the caret's own line, and a block between braces adds one level:
// two spaces become six. Tab fills up to the next multiple of 4 columns, counting a tab as
// reaching its stop. After "ab" that takes 2 spaces; after a tab and "x" the column is 5, so 3
// spaces lead to 8.
INSTANTIATE_TEST_SUITE_P(Lines, TypingRule, testing::Values(
    TypingRow{"return_keeps_each_lines_indent", "  a|\n\tb|", newline, "  a\n  |\n\tb\n\t|"},
    TypingRow{"return_between_braces_opens_a_block", "  {|}", newline, "  {\n      |\n  }"},
    TypingRow{"return_between_braces_with_tabs", "{|}", newline, "{\n\t|\n}", true, IndentationStyle{true, 4}},
    TypingRow{"return_replaces_a_selection", "a[bc]d", newline, "a\n|d"},
    TypingRow{"tab_goes_to_the_next_stop_at_each_caret", "|a\nab|c", tab, "    |a\nab  |c"},
    TypingRow{"tab_counts_tabs_before_the_caret", "\tx|", tab, "\tx   |"},
    TypingRow{"tab_with_tabs_inserts_a_tab", "a|", tab, "a\t|", true, IndentationStyle{true, 4}}),
    RowName());

// A character that ends a misspelled word corrects it, at the caret that
// typed it, in the same edit: one undo step named for the correction.
TEST(TypingRuleCorrection, TypingThatEndsAWordCorrectsItInTheSameEdit)
{
    const MarkedText input = parseMarked(QStringLiteral("teh| ok| (teh|"));
    // The correction callback is given a range without its text. It reads through this pointer,
    // which must be moved to the new text before each typing() call that uses another one.
    const QString* current = &input.text;
    TypingRules::Options options;
    options.correction = [&current](Range word) -> std::optional<QString> {
        if (current->mid(word.loc, word.len) == QStringLiteral("teh"))
            return QStringLiteral("the");
        // No value means the word is left as typed, as with "ok".
        return std::nullopt;
    };
    const CaretSet carets = CaretSet::fromRanges(input.carets, int(input.text.size()));

    const EditPlan spaced = TypingRules::typing(input.text, carets, QStringLiteral(" "), options);
    EXPECT_EQ(printAfter(input.text, spaced), QStringLiteral("the | ok | (the |"));
    EXPECT_EQ(spaced.kind, EditPlan::Kind::other);
    EXPECT_EQ(spaced.actionName, QStringLiteral("Correct Spelling"));
    // Two corrections and three blanks make three edits, one for each caret.
    EXPECT_EQ(spaced.edits.size(), 3);

    // A closer that steps over still ends the word.
    const MarkedText closing = parseMarked(QStringLiteral("(teh|)"));
    current = &closing.text;
    const EditPlan stepped = TypingRules::typing(
        closing.text, CaretSet::fromRanges(closing.carets, int(closing.text.size())), QStringLiteral(")"), options);
    EXPECT_EQ(printAfter(closing.text, stepped), QStringLiteral("(the)|"));

    // Text typed inside a word ends nothing.
    current = &input.text;
    const EditPlan letter = TypingRules::typing(input.text, carets, QStringLiteral("x"), options);
    // The "x" makes the word longer instead of ending it, so no correction is due and the plan is
    // plain typing again.
    EXPECT_EQ(printAfter(input.text, letter), QStringLiteral("tehx| okx| (tehx|"));
    EXPECT_EQ(letter.kind, EditPlan::Kind::typing);

    // Typed before a line's text (the word runs on into it until the blank
    // goes in), the word ends where typing goes on; a word split in two is
    // left alone.
    const MarkedText lineStart = parseMarked(QStringLiteral("teh|word\nteh|\nx teh|n"));
    current = &lineStart.text;
    // The text has 18 units and the carets stand at 3, 11 and 17. Size minus one is thus the last
    // caret, the one inside "tehn".
    const int split = int(lineStart.text.size()) - 1;
    // Answers true for the carets at 3 and 11, so "teh" is corrected there although "word" follows
    // the first directly. At 17 it answers false and only the blank goes in.
    options.typingAt = [split](int caret) { return caret != split; };
    const EditPlan atLineStart = TypingRules::typing(
        lineStart.text, CaretSet::fromRanges(lineStart.carets, int(lineStart.text.size())), QStringLiteral(" "), options);
    EXPECT_EQ(printAfter(lineStart.text, atLineStart), QStringLiteral("the |word\nthe |\nx teh |n"));
}

} // namespace typing_rules_test
