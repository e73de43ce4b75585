/*
 * Checks the plans that EditingCommands makes for typing and deleting at several carets at once,
 * and how an EditPlan takes over a finished change set. Each table row is a marked text, a command
 * and the marked text expected afterwards; the test runs the command to get a plan, and after()
 * carries the plan out on a copy of the text. Plans are plain data here: their edits refer to the
 * unedited text, their carets to the edited one.
 */
#include "textview/MarkedText.h"

#include "textmodel/EditingCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace morwick;
using namespace morwick::test;

namespace editing_commands_test {

struct RowName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

// The marked text after a plan: its edits made from the last to the first,
// its carets where it puts them.
QString after(const QString& text, const EditPlan& plan)
{
    QString edited = text;
    // Going backwards keeps the offsets of the remaining edits valid: with insertions at 0, 1 and
    // 2, making the one at 0 first would put the others one character too early. The index is
    // signed, so a plan without edits skips the loop.
    for (qsizetype k = plan.edits.size() - 1; k >= 0; --k)
        edited.replace(plan.edits[k].range.loc, plan.edits[k].range.len, plan.edits[k].replacement);
    return printMarked(edited, plan.caretsAfter());
}

using Command = std::function<EditPlan(const QString& text, const CaretSet& carets)>;

// The strings are UTF-8 with carets marked. In a hex escape, a hex digit written straight after
// the last byte would be read as part of it.
struct CommandRow {
    const char* name;
    const char* before;
    Command command;
    const char* after;
};

void PrintTo(const CommandRow& row, std::ostream* os)
{
    *os << row.name;
}

class EditingCommand : public testing::TestWithParam<CommandRow> {};

TEST_P(EditingCommand, ActsAtEveryCaret)
{
    const CommandRow& row = GetParam();
    const Marked input = parseMarked(QString::fromUtf8(row.before));
    const CaretSet carets = CaretSet::fromRanges(input.ranges, int(input.text.size()));
    EXPECT_EQ(after(input.text, row.command(input.text, carets)), QString::fromUtf8(row.after));
}

EditPlan typing(const QString& typed, const CaretSet& carets)
{
    return EditingCommands::typing(carets, typed);
}

// The command keeps the pointer, not a copy, so the text must outlive it; the rows pass string
// literals.
Command typed(const char* text)
{
    return [text](const QString&, const CaretSet& carets) { return typing(QString::fromUtf8(text), carets); };
}

// Turns a function that finds the span to delete from a caret's offset into a command. The span is
// used for empty carets; a selection is deleted as it stands.
Command deleting(Range (*span)(const QString&, int))
{
    return [span](const QString& text, const CaretSet& carets) {
        return EditingCommands::deleting(
            carets, [&text, span](int caret) { return span(text, caret); }, QString(), EditPlan::Kind::typing);
    };
}

const Command backward = deleting(&EditingCommands::previousCharacter);
const Command forward = deleting(&EditingCommands::nextCharacter);
const Command wordBackward = deleting(&EditingCommands::previousWord);
const Command wordForward = deleting(&EditingCommands::nextWord);

// Each caret ends up after its own text, moved by the edits before it. In "[ab] c| [de]", typing
// "xy" puts the carets at 2, 6 and 9: the insertion at 4 moves the last selection's start from 5
// to 7.
INSTANTIATE_TEST_SUITE_P(Typing, EditingCommand, testing::Values(
    CommandRow{"one_caret", "ab|c", typed("x"), "abx|c"},
    CommandRow{"three_carets", "|a|b|", typed("x"), "x|ax|bx|"},
    CommandRow{"over_selections_and_a_caret", "[ab] c| [de]", typed("xy"), "xy| cxy| xy|"},
    CommandRow{"a_line_break_at_two_carets", "a|b|", typed("\n"), "a\n|b\n|"},
    CommandRow{"a_surrogate_pair", "|a|", typed("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80|a\xF0\x9F\x98\x80|"}),
    RowName());

// Carets that meet are not merged, so each one still prints its own mark. In "ab|cd|" the word
// spans are 0 to 2 and 0 to 4; the shared part is removed once and both carets land at 0.
INSTANTIATE_TEST_SUITE_P(Deleting, EditingCommand, testing::Values(
    CommandRow{"backward_at_two_carets", "ab|cd|", backward, "a|c|"},
    CommandRow{"backward_at_the_start_does_nothing_there", "|ab|", backward, "|a|"},
    CommandRow{"backward_takes_a_whole_surrogate_pair", "a\xF0\x9F\x98\x80|", backward, "a|"},
    CommandRow{"backward_deletes_each_selection", "[ab]c|d[ef]", backward, "||d|"},
    CommandRow{"forward_at_two_carets", "|ab|cd", forward, "|b|d"},
    CommandRow{"forward_at_the_end_does_nothing_there", "a|b|", forward, "a||"},
    CommandRow{"word_backward_from_two_carets", "one two| three four|", wordBackward, "one | three |"},
    // Two carets whose words overlap delete the text once.
    CommandRow{"word_backward_from_two_carets_in_one_word", "ab|cd|", wordBackward, "||"},
    CommandRow{"word_forward_from_two_carets", "|one two |three", wordForward, "| two |"}),
    RowName());

// Unlike deleting at every caret, this leaves a single caret. The bare caret at 4 removes nothing
// and is not kept, and "abcdefg" becomes "ade" with the caret at 1.
TEST(EditingCommands, DeletingSelectionsLeavesOneCaretWhereTheFirstWas)
{
    const Marked input = parseMarked(QStringLiteral("a[bc]d|e[fg]"));
    const CaretSet carets = CaretSet::fromRanges(input.ranges, int(input.text.size()));
    const auto plan = EditingCommands::deletingSelections(carets, QStringLiteral("Delete"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(after(input.text, *plan), QStringLiteral("a|de"));
    EXPECT_EQ(plan->actionName, QStringLiteral("Delete"));

    // Without a selection there is no plan at all, rather than a plan with no edits.
    const Marked none = parseMarked(QStringLiteral("a|b|"));
    EXPECT_FALSE(EditingCommands::deletingSelections(CaretSet::fromRanges(none.ranges, 2), QString()));
}

// A change set's carets, as a plan places them, are exactly where the
// change set put them, whether they sit in an edit, at its end, before it,
// reach over it, or stand in text no edit touched.
TEST(EditPlanFromChangeSet, PlacesEveryCaretWhereTheChangeSetPutIt)
{
    // The edits are in old offsets, the carets in new ones. "XX" fills 2 to 4 afterwards and "Y" 7
    // to 8, since the first edit moves the second by two. So 3 lies inside "XX", 4 at its end, 1
    // to 6 reaches over it, 6 is in untouched text and 9 is behind both edits.
    const ChangeSetBuilder::ChangeSet set{
        {TextEdit{Range(2, 0), QStringLiteral("XX")}, TextEdit{Range(5, 3), QStringLiteral("Y")}},
        {Range(0, 1), Range(3, 0), Range(4, 0), Range(1, 5), Range(6, 0), Range(9, 0)}};
    const EditPlan plan = EditPlan::fromChangeSet(set, QStringLiteral("Name"), EditPlan::Kind::typing,
                                                  EditPlan::Scroll::firstCaret);
    // Order and overlaps have to survive too: the range from 1 to 6 covers carets listed before
    // it.
    EXPECT_EQ(plan.caretsAfter(), set.carets);
    EXPECT_EQ(plan.edits, set.edits);
    EXPECT_EQ(plan.kind, EditPlan::Kind::typing);
}

} // namespace editing_commands_test
