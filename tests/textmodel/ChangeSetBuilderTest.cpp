#include "textview/MarkedText.h"

#include "textmodel/ChangeSetBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace morwick;
using namespace morwick::test;

namespace {

// One caret's visit as a view makes it: the text in the caret's own frame
// (the unedited text with only this caret's edits made), its selection
// there, and its edit of the unedited text joined from every edit it made.
struct CaretFrame {
    const QString& unedited;
    QString text;
    Range selection;
    std::optional<TextEdit> made;

    void replace(Range range, const QString& replacement, Range after)
    {
        made = made ? ChangeSetBuilder::joined(unedited, *made, range, replacement) : TextEdit{range, replacement};
        text.replace(range.loc, range.len, replacement);
        selection = after;
    }
};

using Command = std::function<void(CaretFrame&)>;

Command type(const QString& typed)
{
    return [typed](CaretFrame& f) {
        f.replace(f.selection, typed, Range(f.selection.loc + int(typed.size()), 0));
    };
}

// Deletes the selection, or the character (a surrogate pair whole) before the caret.
void backspace(CaretFrame& f)
{
    Range gone = f.selection;
    if (gone.len == 0) {
        if (gone.loc == 0)
            return;
        const int back = gone.loc >= 2 && f.text[gone.loc - 1].isLowSurrogate() ? 2 : 1;
        gone = Range::fromBounds(gone.loc - back, gone.loc);
    }
    f.replace(gone, QString(), Range(gone.loc, 0));
}

void deleteWordBackward(CaretFrame& f)
{
    int start = f.selection.loc;
    while (start > 0 && f.text[start - 1].isLetter())
        --start;
    f.replace(Range::fromBounds(start, f.selection.loc), QString(), Range(start, 0));
}

// Two edits at one caret, the later one before the earlier: the selection
// ends up in parentheses and stays selected.
void wrapInParentheses(CaretFrame& f)
{
    const Range s = f.selection;
    f.replace(Range(s.end(), 0), QStringLiteral(")"), s);
    f.replace(Range(s.loc, 0), QStringLiteral("("), Range(s.loc + 1, s.len));
}

Command pasteSelecting(const QString& pasted)
{
    return [pasted](CaretFrame& f) {
        f.replace(f.selection, pasted, Range(f.selection.loc, int(pasted.size())));
    };
}

// A tab at the start of the caret's line; the caret stays where it was in its line.
void indentLine(CaretFrame& f)
{
    int start = f.selection.loc;
    while (start > 0 && f.text[start - 1] != u'\n')
        --start;
    f.replace(Range(start, 0), QStringLiteral("\t"), Range(f.selection.loc + 1, f.selection.len));
}

// No edit: the next character is selected.
void selectNextCharacter(CaretFrame& f)
{
    f.selection = Range(f.selection.loc, std::min(1, int(f.text.size()) - f.selection.loc));
}

struct BuildRow {
    const char* name;
    QString before; // carets marked, ascending
    Command command;
    QString after;  // the edited text with each caret's selection
    int edits;      // how many edits the change set holds
};

void PrintTo(const BuildRow& row, std::ostream* os)
{
    *os << row.name;
}

class ChangeSetBuilding : public testing::TestWithParam<BuildRow> {};

TEST_P(ChangeSetBuilding, GivesTheEditsAndWhereEachCaretLands)
{
    const BuildRow& row = GetParam();
    const Marked before = parseMarked(row.before);
    QList<ChangeSetBuilder::CaretEdit> carets;
    for (const Range& caret : before.ranges) {
        CaretFrame frame{before.text, before.text, caret, std::nullopt};
        row.command(frame);
        // The joined edit, made to the unedited text, gives the caret's frame.
        QString remade = before.text;
        if (frame.made)
            remade.replace(frame.made->range.loc, frame.made->range.len, frame.made->replacement);
        ASSERT_EQ(remade, frame.text) << "caret at " << caret.loc;
        ASSERT_EQ(ChangeSetBuilder::frameLength(int(before.text.size()), frame.made), int(frame.text.size()));
        carets.append(ChangeSetBuilder::CaretEdit{frame.selection, frame.made});
    }

    const ChangeSetBuilder::ChangeSet changeSet = ChangeSetBuilder::build(carets);
    EXPECT_EQ(changeSet.edits.size(), row.edits);
    ASSERT_EQ(changeSet.carets.size(), carets.size());
    QString text = before.text;
    int previousEnd = 0;
    for (const TextEdit& edit : changeSet.edits) {
        EXPECT_GE(edit.range.loc, previousEnd) << "edits overlap or are out of order";
        previousEnd = edit.range.end();
    }
    for (auto it = changeSet.edits.crbegin(); it != changeSet.edits.crend(); ++it)
        text.replace(it->range.loc, it->range.len, it->replacement);
    EXPECT_EQ(printMarked(text, changeSet.carets), row.after);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeSetBuilding, testing::Values(
    BuildRow{"typing_at_two_carets_leaves_each_after_its_text", QStringLiteral("a|b|c"), type(QStringLiteral("X")),
             QStringLiteral("aX|bX|c"), 2},
    BuildRow{"typing_over_selections_replaces_each", QStringLiteral("[ab]c[de]"), type(QStringLiteral("X")),
             QStringLiteral("X|cX|"), 2},
    BuildRow{"typing_into_an_empty_document", QStringLiteral("|"), type(QStringLiteral("hi")), QStringLiteral("hi|"),
             1},
    // The second caret's deletion reaches into the word the first one
    // already took: only the rest is its own, and both carets meet.
    BuildRow{"a_word_deleted_from_two_carets_in_it_is_deleted_once", QStringLiteral("one tw|o| three"),
             deleteWordBackward, QStringLiteral("one || three"), 2},
    BuildRow{"a_caret_that_edits_nothing_follows_the_others", QStringLiteral("|ab|c"), backspace,
             QStringLiteral("|a|c"), 1},
    BuildRow{"a_removed_surrogate_pair_moves_the_carets_by_two_units",
             QStringLiteral("a\U0001F600|b\U0001F600|"), backspace, QStringLiteral("a|b|"), 2},
    BuildRow{"two_edits_at_one_caret_are_joined_into_one", QStringLiteral("[ab] [cd]"), wrapInParentheses,
             QStringLiteral("([ab]) ([cd])"), 2},
    BuildRow{"a_selection_of_inserted_text_stays_on_it", QStringLiteral("a|b|"),
             pasteSelecting(QStringLiteral("XY")), QStringLiteral("a[XY]b[XY]"), 2},
    BuildRow{"an_edit_before_the_caret_moves_it_with_its_text", QStringLiteral("ab|c\nd|e"), indentLine,
             QStringLiteral("\tab|c\n\td|e"), 2},
    BuildRow{"carets_that_edit_nothing_keep_their_selections", QStringLiteral("a|b|"), selectNextCharacter,
             QStringLiteral("a[b]|"), 0}
), [](const testing::TestParamInfo<BuildRow>& info) { return std::string(info.param.name); });

} // namespace
