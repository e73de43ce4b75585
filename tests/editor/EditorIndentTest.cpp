/*
 * Presses Tab, Backtab, Return and Shift+Return in a real view and compares text and carets with a
 * marked-up expectation. A table covers single key presses, with the row's indentation style
 * written to the settings before its text is opened. The plain tests after it look at what a table
 * row cannot show: undo steps, the undo title and a read-only view.
 */
#include "EditorViewFixture.h"


using namespace morwick;
using namespace morwick::test;

namespace {

// Which key one row presses.
enum class Key { tab, backtab, returnKey, lineBreak };

struct IndentRow {
    // Becomes part of the test's name through RowName(), so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    bool usesTabs;
    const char* before;
    Key key;
    const char* after;
};

class EditorIndent : public EditorViewTest, public testing::WithParamInterface<IndentRow> {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // A new untitled document follows the settings' indentation.
        AppSettings::setTabWidth(4);
        // Written before the test body calls open(), because the document takes its style from the
        // settings.
        AppSettings::setIndentUsingTabs(GetParam().usesTabs);
    }
};

TEST_P(EditorIndent, KeyAtEveryCaret)
{
    const IndentRow& row = GetParam();
    open(QString::fromUtf8(row.before));
    switch (row.key) {
    case Key::tab:
        press(Qt::Key_Tab);
        break;
    case Key::backtab:
        // Qt reports Shift+Tab as Key_Backtab with Shift still held, so the press is sent in that
        // form.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Key::returnKey:
        press(Qt::Key_Return);
        break;
    case Key::lineBreak:
        press(Qt::Key_Return, Qt::ShiftModifier);
        break;
    }
    EXPECT_EQ(marked(), QString::fromUtf8(row.after));
}

// The tab width is 4 throughout. From column 6 the next stop is 8, so Tab adds two spaces; a tab
// character already reaches column 4, so four more spaces follow it. A selection starting at
// column 1 is replaced by three spaces. Return copies only the indentation before the caret: in "
// |  a" two spaces are copied and the two behind the caret move down, giving four. Between braces
// indented by 4, the new inner line gets 8 and the closing brace goes back to 4.
INSTANTIATE_TEST_SUITE_P(Table, EditorIndent, testing::Values(
    IndentRow{"tab_at_column_0_inserts_width_spaces", false, "|x", Key::tab, "    |x"},
    IndentRow{"tab_at_column_6_reaches_next_stop", false, "abcdef|", Key::tab, "abcdef  |"},
    IndentRow{"tab_after_tab_character_counts_its_stop", false, "\t|x", Key::tab, "\t    |x"},
    IndentRow{"tab_with_tabs_style_inserts_one_tab", true, "ab|", Key::tab, "ab\t|"},
    IndentRow{"tab_replaces_selection_within_line", false, "a[bc]d", Key::tab, "a   |d"},
    IndentRow{"tab_over_two_lines_indents_both", false, "a[b\nc]d", Key::tab, "    a[b\n    c]d"},
    IndentRow{"tab_at_three_carets_each_to_its_stop", false, "|a\nab|\nabc|", Key::tab,
              "    |a\nab  |\nabc |"},
    IndentRow{"backtab_outdents_every_caret_line", false, "    a|\n\tb|\n  c", Key::backtab, "a|\nb|\n  c"},
    IndentRow{"return_keeps_line_indentation", false, "    a|", Key::returnKey, "    a\n    |"},
    IndentRow{"return_inside_indentation_copies_what_is_before", false, "  |  a", Key::returnKey, "  \n  |  a"},
    IndentRow{"return_on_unindented_line_is_plain", false, "ab|cd", Key::returnKey, "ab\n|cd"},
    IndentRow{"return_between_braces_opens_block", false, "    if (x) {|}", Key::returnKey,
              "    if (x) {\n        |\n    }"},
    IndentRow{"return_between_braces_with_tabs", true, "\t{|}", Key::returnKey, "\t{\n\t\t|\n\t}"},
    IndentRow{"return_between_parens_does_not_open_block", false, "  f(|)", Key::returnKey, "  f(\n  |)"},
    IndentRow{"return_at_end_never_opens_block", false, "{}|", Key::returnKey, "{}\n|"},
    IndentRow{"return_at_three_carets_keeps_each_indentation", false, "a|\n  b|\n    c|", Key::returnKey,
              "a\n|\n  b\n  |\n    c\n    |"},
    IndentRow{"line_break_does_what_return_does", false, "  a|", Key::lineBreak, "  a\n  |"}
), RowName());

class EditorBlock : public EditorViewTest {};

TEST_F(EditorBlock, ReturnBetweenBracesIsOneUndoStep)
{
    AppSettings::setTabWidth(4);
    AppSettings::setIndentUsingTabs(false);
    open(QStringLiteral("    if (x) {|}"));
    press(Qt::Key_Return);
    ASSERT_EQ(marked(), QStringLiteral("    if (x) {\n        |\n    }"));
    undo();
    EXPECT_EQ(marked(), QStringLiteral("    if (x) {|}"));
    // The line breaks, the inner indentation and the moved brace were a single step, so nothing is
    // left after one undo.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(EditorBlock, TabOverTwoLinesIsNamedIndent)
{
    AppSettings::setTabWidth(2);
    open(QStringLiteral("[a\nb]"));
    press(Qt::Key_Tab);
    EXPECT_EQ(view->string(), QStringLiteral("  a\n  b"));
    EXPECT_EQ(document->undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Indent"));
}

TEST_F(EditorBlock, BacktabInReadOnlyViewChangesNothing)
{
    open(QStringLiteral("    a|"));
    view->setEditable(false);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->string(), QStringLiteral("    a"));
    // An edit that left the text the same would still fail here if it registered an undo step.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

} // namespace
