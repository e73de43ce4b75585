#include "EditorViewFixture.h"

#include "platform/commands/MenuItem.h"

#include <QDir>
#include <QFile>

#include <vector>

using namespace morwick;
using namespace morwick::test;

namespace {

// How the view is set up before its item is validated.
struct Setup {
    bool readOnly = false;
    bool unselectable = false;
    bool withoutDocument = false;
    // The document is this file in the home folder; untitled when empty.
    QString fileName;
    std::vector<int> bookmarks;
    // Folds the block headed by the first line.
    bool foldFirstLine = false;
};

struct Row {
    std::string name;
    QString marked;
    QString action;
    bool enabled;
    Setup setup;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class EditorValidation : public EditorViewTest, public testing::WithParamInterface<Row> {};

TEST_P(EditorValidation, EnablesTheItemAsItsRuleSays)
{
    const Row& row = GetParam();
    if (row.setup.fileName.isEmpty()) {
        open(row.marked);
    } else {
        const QString path = QDir::home().filePath(row.setup.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openFile(path, row.marked);
    }
    if (!row.setup.bookmarks.empty())
        document->setBookmarks(row.setup.bookmarks);
    if (row.setup.foldFirstLine) {
        ASSERT_TRUE(view->applyFold(0));
    }
    view->setEditable(!row.setup.readOnly);
    view->setSelectable(!row.setup.unselectable);
    if (row.setup.withoutDocument)
        view->setDocument(nullptr);
    MenuItem item(QStringLiteral("Item"), row.action);
    EXPECT_EQ(view->validateUserInterfaceItem(&item), row.enabled);
    // Validation never retitles an editor item.
    EXPECT_EQ(item.text(), QStringLiteral("Item"));
}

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

Setup withoutDocument(std::vector<int> bookmarks = {})
{
    Setup s;
    s.withoutDocument = true;
    s.bookmarks = std::move(bookmarks);
    return s;
}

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

Setup folded()
{
    Setup s;
    s.foldFirstLine = true;
    return s;
}

const QString twoLines = QStringLiteral("a|\n  b\n");

INSTANTIATE_TEST_SUITE_P(
    Rules, EditorValidation,
    testing::Values(
        // 1: copy needs a selectable view only (an empty caret copies its line).
        Row{"copy_with_empty_caret", "ab|c", "copy:", true, {}},
        Row{"copy_when_read_only", "ab|c", "copy:", true, readOnly()},
        Row{"copy_when_unselectable", "a[b]c", "copy:", false, unselectable()},
        // 2: cut needs an editable view only.
        Row{"cut_with_empty_caret", "ab|c", "cut:", true, {}},
        Row{"cut_when_read_only", "a[b]c", "cut:", false, readOnly()},
        // 3: fold and unfold at the caret need text.
        Row{"fold_with_text", twoLines, "foldAtCaret:", true, {}},
        Row{"fold_in_empty_text", "|", "foldAtCaret:", false, {}},
        Row{"unfold_in_empty_text", "|", "unfoldAtCaret:", false, {}},
        Row{"unfold_with_text_without_folds", "a|", "unfoldAtCaret:", true, {}},
        // 4: unfold all needs a fold.
        Row{"unfold_all_without_folds", twoLines, "unfoldAll:", false, {}},
        Row{"unfold_all_with_a_fold", twoLines, "unfoldAll:", true, folded()},
        // 5: the matching bracket needs text.
        Row{"matching_bracket_in_empty_text", "|", "goToMatchingBracket:", false, {}},
        Row{"matching_bracket_with_text", "(|)", "goToMatchingBracket:", true, {}},
        // 6: toggling a bookmark needs a document.
        Row{"toggle_bookmark_without_bookmarks", "a|", "toggleBookmark:", true, {}},
        Row{"toggle_bookmark_when_read_only", "a|", "toggleBookmark:", true, readOnly()},
        Row{"toggle_bookmark_without_document", "a|", "toggleBookmark:", false, withoutDocument()},
        // 7: the other bookmark commands need a bookmark.
        Row{"next_bookmark_without_bookmarks", "a|\nb", "nextBookmark:", false, {}},
        Row{"next_bookmark_with_a_bookmark", "a|\nb", "nextBookmark:", true, bookmarked({2})},
        Row{"previous_bookmark_with_a_bookmark", "a|\nb", "previousBookmark:", true, bookmarked({0})},
        Row{"select_all_bookmarks_without_bookmarks", "a|", "selectAllBookmarks:", false, {}},
        Row{"clear_bookmarks_with_a_bookmark", "a|", "clearBookmarks:", true, bookmarked({0})},
        Row{"clear_bookmarks_without_document", "a|", "clearBookmarks:", false, withoutDocument({0})},
        // 8: line and caret commands need an editable view.
        Row{"move_lines_up", "a|\nb", "moveLinesUp:", true, {}},
        Row{"move_lines_down_when_read_only", "a|\nb", "moveLinesDown:", false, readOnly()},
        Row{"duplicate_lines", "a|", "duplicateLines:", true, {}},
        Row{"indent_lines_when_read_only", "a|", "indentLines:", false, readOnly()},
        Row{"outdent_lines", "a|", "outdentLines:", true, {}},
        Row{"insert_line_after", "a|", "insertLineAfter:", true, {}},
        Row{"insert_line_before_when_read_only", "a|", "insertLineBefore:", false, readOnly()},
        Row{"trim_trailing_whitespace", "a |", "trimTrailingWhitespace:", true, {}},
        Row{"add_cursor_above_when_read_only", "a\nb|", "addCursorAbove:", false, readOnly()},
        Row{"add_cursor_below", "a|\nb", "addCursorBelow:", true, {}},
        // 9: comments need an editable view of a file whose language has them.
        Row{"comment_in_untitled_document", "a|", "toggleComment:", false, {}},
        Row{"comment_in_cpp_file", "a|", "toggleComment:", true, file("main.cpp")},
        Row{"block_comment_in_cpp_file", "a|", "toggleBlockComment:", true, file("main.cpp")},
        Row{"comment_in_json_file", "a|", "toggleComment:", false, file("data.json")},
        Row{"comment_in_read_only_cpp_file", "a|", "toggleComment:", false, file("main.cpp", true)},
        Row{"comment_without_document", "a|", "toggleComment:", false, withoutDocument()},
        // 10: rearranging lines needs a selection.
        Row{"sort_with_empty_carets", "a|\nb|", "sortLines:", false, {}},
        Row{"sort_when_the_second_caret_selects", "a|\n[b]", "sortLines:", true, {}},
        Row{"sort_case_sensitive_with_selection", "[a\nb]", "sortLinesCaseSensitive:", true, {}},
        Row{"reverse_with_empty_caret", "a|\nb", "reverseLines:", false, {}},
        Row{"unique_with_selection", "[a\na]", "uniqueLines:", true, {}},
        Row{"shuffle_with_selection_when_read_only", "[a\nb]", "shuffleLines:", false, readOnly()},
        // 11: case conversions and occurrences need a selection or a word at a caret.
        Row{"upper_case_inside_a_word", "ab|c", "convertToUpperCase:", true, {}},
        Row{"lower_case_right_after_a_word", "abc| d", "convertToLowerCase:", true, {}},
        Row{"title_case_right_before_a_word", "x |abc", "convertToTitleCase:", true, {}},
        Row{"swap_case_between_two_spaces", "a | b", "swapCase:", false, {}},
        Row{"snake_case_with_digits_and_underscore", "x_1|", "convertToSnakeCase:", true, {}},
        Row{"kebab_case_with_a_selection_of_spaces", "a[  ]b", "convertToKebabCase:", true, {}},
        Row{"camel_case_in_a_word_when_read_only", "ab|c", "convertToLowerCamelCase:", false, readOnly()},
        Row{"upper_camel_case_in_empty_text", "|", "convertToUpperCamelCase:", false, {}},
        Row{"next_occurrence_in_a_word", "ab|c", "addNextOccurrence:", true, {}},
        Row{"all_occurrences_between_spaces", "a | b", "selectAllOccurrences:", false, {}},
        Row{"upper_case_when_the_second_caret_is_in_a_word", "a |, b|c", "convertToUpperCase:", true, {}},
        // 12: splitting needs a selection that goes on past its first line.
        Row{"split_character_break_character", "[a\nb]", "splitSelectionIntoLines:", true, {}},
        Row{"split_character_and_break", "[a\n]b", "splitSelectionIntoLines:", false, {}},
        Row{"split_when_read_only", "[a\nb]", "splitSelectionIntoLines:", true, readOnly()},
        Row{"split_with_empty_carets", "a|\nb|", "splitSelectionIntoLines:", false, {}},
        Row{"split_within_one_line", "[ab]\nc", "splitSelectionIntoLines:", false, {}},
        // Others: the text view's own rules.
        Row{"select_all_with_text", "a|", "selectAll:", true, {}},
        Row{"delete_with_empty_caret", "a|", "delete:", false, {}}),
    RowName());

} // namespace
