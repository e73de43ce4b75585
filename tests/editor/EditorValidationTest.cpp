/*
 * Checks when the editor view enables a menu item, with a table in which each row gives a marked
 * text, an action and the expected answer. One test body serves every row: it opens the document,
 * brings the view into the row's state and then asks the view to validate an item with that
 * action. The action is not carried out, so a row speaks of enabling alone. Small helper functions
 * build the states, and a row with an empty state uses a plain editable view of an untitled
 * document.
 */
#include "EditorViewFixture.h"
#include "editor/FoldingPart.h"

#include "platform/commands/MenuItem.h"

#include <QDir>
#include <QFile>

#include <vector>

using namespace morwick;
using namespace morwick::test;

namespace {

// How the view is set up before its item is validated.
struct Setup {
    // The defaults describe an editable, selectable view with a document, so a row names just what
    // differs.
    bool readOnly = false;
    bool unselectable = false;
    // Takes the document from the view after it has opened; the fixture still owns it.
    bool withoutDocument = false;
    // The document is this file in the home folder; untitled when empty.
    QString fileName;
    // Handed to the document as they are; when empty, the document's bookmarks are not touched.
    std::vector<int> bookmarks;
    // Folds the block headed by the first line.
    bool foldFirstLine = false;
};

// One row of the table; the name also labels the test, so googletest needs it to be unique and
// made of letters, digits and underscores.
struct ValidationRow {
    std::string name;
    // The text with "|" for a caret and brackets for a selection. Several marks give several
    // carets, as in "a|\n[b]", where the first is empty and the second selects.
    QString marked;
    // The action's name with its closing colon, as a menu item carries it.
    QString action;
    bool enabled;
    Setup setup;
};

void PrintTo(const ValidationRow& row, std::ostream* os)
{
    *os << row.name;
}

class EditorValidation : public EditorViewTest, public testing::WithParamInterface<ValidationRow> {};

// The order of the steps matters: opening replaces the text, so bookmarks and folds come after it,
// and the document is taken away last, once the steps that need it are done.
TEST_P(EditorValidation, EnablesTheItemAsItsRuleSays)
{
    const ValidationRow& row = GetParam();
    if (row.setup.fileName.isEmpty()) {
        open(row.marked);
    } else {
        // The file is created empty, for its name alone: that decides the language, which the
        // comment commands depend on. The row's text is put in after loading.
        const QString path = QDir::home().filePath(row.setup.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openFile(path, row.marked);
    }
    if (!row.setup.bookmarks.empty())
        document->setBookmarks(row.setup.bookmarks);
    if (row.setup.foldFirstLine) {
        // Position 0 lies in the first line. If nothing folds there, the row stops here, since its
        // answer would no longer be about a folded text.
        ASSERT_TRUE(view->folding().applyFold(0));
    }
    // Both flags are set for every row, so the result does not rest on how a new view starts out.
    view->setEditable(!row.setup.readOnly);
    view->setSelectable(!row.setup.unselectable);
    // In the row "clear_bookmarks_without_document" the document does hold a bookmark by now. The
    // item must still be disabled, because the view can no longer reach it.
    if (row.setup.withoutDocument)
        view->setDocument(nullptr);
    // The item has a title of its own that no rule would produce, so a changed title would be
    // noticed below.
    MenuItem item(QStringLiteral("Item"), row.action);
    EXPECT_EQ(view->validateUserInterfaceItem(&item), row.enabled);
    // Validation never retitles an editor item.
    EXPECT_EQ(item.text(), QStringLiteral("Item"));
}

// This and the next functions each return a default state with one thing changed, so that a row in
// the table reads almost as a sentence.
Setup readOnly()
{
    Setup s;
    s.readOnly = true;
    return s;
}

Setup unselectable()
{
    Setup s;
    s.unselectable = true;
    return s;
}

// Bookmarks may be given too, to show that they do not count once the view has lost its document.
Setup withoutDocument(std::vector<int> bookmarks = {})
{
    Setup s;
    s.withoutDocument = true;
    s.bookmarks = std::move(bookmarks);
    return s;
}

// Can also make the view read-only, for the row where the language has comments but the text may
// not be edited. The file itself stays writable.
Setup file(const char* name, bool isReadOnly = false)
{
    Setup s;
    s.fileName = QString::fromLatin1(name);
    s.readOnly = isReadOnly;
    return s;
}

Setup bookmarked(std::vector<int> bookmarks)
{
    Setup s;
    s.bookmarks = std::move(bookmarks);
    return s;
}

// Goes with a text whose first line heads a block, such as `twoLines`; with another the fold would
// fail and stop the test.
Setup folded()
{
    Setup s;
    s.foldFirstLine = true;
    return s;
}

// The second line is indented under the first, which gives the first line a block to fold. The
// caret is in the first line.
const QString twoLines = QStringLiteral("a|\n  b\n");

// Most rules are tried from both sides, with a row that meets the condition and one that just
// misses it. For splitting, "[a\nb]" selects something on the second line and is enabled, while
// "[a\n]b" ends right behind the break and is not. For case conversions a caret inside a word,
// right after it or right before it will do, but one between two blanks will not. With several
// carets one that meets the condition is enough: "a |, b|c" is enabled by its second caret.
INSTANTIATE_TEST_SUITE_P(
    Rules, EditorValidation,
    testing::Values(
        // 1: copy needs a selectable view only (an empty caret copies its line).
        ValidationRow{"copy_with_empty_caret", "ab|c", "copy:", true, {}},
        ValidationRow{"copy_when_read_only", "ab|c", "copy:", true, readOnly()},
        ValidationRow{"copy_when_unselectable", "a[b]c", "copy:", false, unselectable()},
        // 2: cut needs an editable view only.
        ValidationRow{"cut_with_empty_caret", "ab|c", "cut:", true, {}},
        ValidationRow{"cut_when_read_only", "a[b]c", "cut:", false, readOnly()},
        // 3: fold and unfold at the caret need text.
        ValidationRow{"fold_with_text", twoLines, "foldAtCaret:", true, {}},
        ValidationRow{"fold_in_empty_text", "|", "foldAtCaret:", false, {}},
        ValidationRow{"unfold_in_empty_text", "|", "unfoldAtCaret:", false, {}},
        ValidationRow{"unfold_with_text_without_folds", "a|", "unfoldAtCaret:", true, {}},
        // 4: unfold all needs a fold.
        ValidationRow{"unfold_all_without_folds", twoLines, "unfoldAll:", false, {}},
        ValidationRow{"unfold_all_with_a_fold", twoLines, "unfoldAll:", true, folded()},
        // 5: the matching bracket needs text.
        ValidationRow{"matching_bracket_in_empty_text", "|", "goToMatchingBracket:", false, {}},
        ValidationRow{"matching_bracket_with_text", "(|)", "goToMatchingBracket:", true, {}},
        // 6: toggling a bookmark needs a document.
        ValidationRow{"toggle_bookmark_without_bookmarks", "a|", "toggleBookmark:", true, {}},
        ValidationRow{"toggle_bookmark_when_read_only", "a|", "toggleBookmark:", true, readOnly()},
        ValidationRow{"toggle_bookmark_without_document", "a|", "toggleBookmark:", false, withoutDocument()},
        // 7: the other bookmark commands need a bookmark.
        ValidationRow{"next_bookmark_without_bookmarks", "a|\nb", "nextBookmark:", false, {}},
        ValidationRow{"next_bookmark_with_a_bookmark", "a|\nb", "nextBookmark:", true, bookmarked({2})},
        ValidationRow{"previous_bookmark_with_a_bookmark", "a|\nb", "previousBookmark:", true, bookmarked({0})},
        ValidationRow{"select_all_bookmarks_without_bookmarks", "a|", "selectAllBookmarks:", false, {}},
        ValidationRow{"clear_bookmarks_with_a_bookmark", "a|", "clearBookmarks:", true, bookmarked({0})},
        ValidationRow{"clear_bookmarks_without_document", "a|", "clearBookmarks:", false, withoutDocument({0})},
        // 8: line and caret commands need an editable view.
        ValidationRow{"move_lines_up", "a|\nb", "moveLinesUp:", true, {}},
        ValidationRow{"move_lines_down_when_read_only", "a|\nb", "moveLinesDown:", false, readOnly()},
        ValidationRow{"duplicate_lines", "a|", "duplicateLines:", true, {}},
        ValidationRow{"indent_lines_when_read_only", "a|", "indentLines:", false, readOnly()},
        ValidationRow{"outdent_lines", "a|", "outdentLines:", true, {}},
        ValidationRow{"insert_line_after", "a|", "insertLineAfter:", true, {}},
        ValidationRow{"insert_line_before_when_read_only", "a|", "insertLineBefore:", false, readOnly()},
        ValidationRow{"trim_trailing_whitespace", "a |", "trimTrailingWhitespace:", true, {}},
        ValidationRow{"add_cursor_above_when_read_only", "a\nb|", "addCursorAbove:", false, readOnly()},
        ValidationRow{"add_cursor_below", "a|\nb", "addCursorBelow:", true, {}},
        // 9: comments need an editable view of a file whose language has them.
        ValidationRow{"comment_in_untitled_document", "a|", "toggleComment:", false, {}},
        ValidationRow{"comment_in_cpp_file", "a|", "toggleComment:", true, file("main.cpp")},
        ValidationRow{"block_comment_in_cpp_file", "a|", "toggleBlockComment:", true, file("main.cpp")},
        ValidationRow{"comment_in_json_file", "a|", "toggleComment:", false, file("data.json")},
        ValidationRow{"comment_in_read_only_cpp_file", "a|", "toggleComment:", false, file("main.cpp", true)},
        ValidationRow{"comment_without_document", "a|", "toggleComment:", false, withoutDocument()},
        // 10: rearranging lines needs a selection.
        ValidationRow{"sort_with_empty_carets", "a|\nb|", "sortLines:", false, {}},
        ValidationRow{"sort_when_the_second_caret_selects", "a|\n[b]", "sortLines:", true, {}},
        ValidationRow{"sort_case_sensitive_with_selection", "[a\nb]", "sortLinesCaseSensitive:", true, {}},
        ValidationRow{"reverse_with_empty_caret", "a|\nb", "reverseLines:", false, {}},
        ValidationRow{"unique_with_selection", "[a\na]", "uniqueLines:", true, {}},
        ValidationRow{"shuffle_with_selection_when_read_only", "[a\nb]", "shuffleLines:", false, readOnly()},
        // 11: case conversions and occurrences need a selection or a word at a caret.
        ValidationRow{"upper_case_inside_a_word", "ab|c", "convertToUpperCase:", true, {}},
        ValidationRow{"lower_case_right_after_a_word", "abc| d", "convertToLowerCase:", true, {}},
        ValidationRow{"title_case_right_before_a_word", "x |abc", "convertToTitleCase:", true, {}},
        ValidationRow{"swap_case_between_two_spaces", "a | b", "swapCase:", false, {}},
        ValidationRow{"snake_case_with_digits_and_underscore", "x_1|", "convertToSnakeCase:", true, {}},
        ValidationRow{"kebab_case_with_a_selection_of_spaces", "a[  ]b", "convertToKebabCase:", true, {}},
        ValidationRow{"camel_case_in_a_word_when_read_only", "ab|c", "convertToLowerCamelCase:", false, readOnly()},
        ValidationRow{"upper_camel_case_in_empty_text", "|", "convertToUpperCamelCase:", false, {}},
        ValidationRow{"next_occurrence_in_a_word", "ab|c", "addNextOccurrence:", true, {}},
        ValidationRow{"all_occurrences_between_spaces", "a | b", "selectAllOccurrences:", false, {}},
        ValidationRow{"upper_case_when_the_second_caret_is_in_a_word", "a |, b|c", "convertToUpperCase:", true, {}},
        // 12: splitting needs a selection that goes on past its first line.
        ValidationRow{"split_character_break_character", "[a\nb]", "splitSelectionIntoLines:", true, {}},
        ValidationRow{"split_character_and_break", "[a\n]b", "splitSelectionIntoLines:", false, {}},
        ValidationRow{"split_when_read_only", "[a\nb]", "splitSelectionIntoLines:", true, readOnly()},
        ValidationRow{"split_with_empty_carets", "a|\nb|", "splitSelectionIntoLines:", false, {}},
        ValidationRow{"split_within_one_line", "[ab]\nc", "splitSelectionIntoLines:", false, {}},
        // Others: the text view's own rules.
        ValidationRow{"select_all_with_text", "a|", "selectAll:", true, {}},
        ValidationRow{"delete_with_empty_caret", "a|", "delete:", false, {}}),
    RowName());

} // namespace
