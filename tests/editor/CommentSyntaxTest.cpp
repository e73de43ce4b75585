/*
 * Checks how comment markers are chosen for a language or file name, and how toggling them edits
 * text and carets. The table tests parse marked text into a string and carets, look up the
 * language's tokens, ask for an edit plan and print the text as the plan leaves it. The last tests
 * call the helpers directly, to pin down the offsets they return for finding a closer, recognising
 * a comment around a range and building edits line by line.
 */
#include "MarkedText.h"

#include "editor/CommentSyntax.h"

#include <gtest/gtest.h>

using namespace morwick;
using namespace morwick::CommentSyntax;

namespace {

std::optional<Tokens> language(const char* identifier)
{
    return tokensForLanguage(QString::fromLatin1(identifier));
}

// Tokens holds the line marker first and the block pair second, and either may be absent. A
// language without comments gives no Tokens at all. The block delimiters are stored with their
// inner space.
TEST(CommentTokens, ByLanguageIdentifier)
{
    const Block cBlock{QStringLiteral("/* "), QStringLiteral(" */")};
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(language("java"), (Tokens{QStringLiteral("//"), cBlock}));
    EXPECT_EQ(language("cpp"), (Tokens{QStringLiteral("//"), cBlock}));
    EXPECT_EQ(language("sql"), (Tokens{QStringLiteral("--"), cBlock}));
    EXPECT_EQ(language("haskell"), (Tokens{QStringLiteral("--"), Block{QStringLiteral("{- "), QStringLiteral(" -}")}}));
    EXPECT_EQ(language("lua"), (Tokens{QStringLiteral("--"), Block{QStringLiteral("--[[ "), QStringLiteral(" ]]")}}));
    EXPECT_EQ(language("zig"), (Tokens{QStringLiteral("//"), std::nullopt}));
    EXPECT_EQ(language("clojure"), (Tokens{QStringLiteral(";"), std::nullopt}));
    EXPECT_EQ(language("makefile"), (Tokens{QStringLiteral("#"), std::nullopt}));
    EXPECT_EQ(language("css"), (Tokens{std::nullopt, cBlock}));
    EXPECT_EQ(language("markdown"), (Tokens{std::nullopt, Block{QStringLiteral("<!-- "), QStringLiteral(" -->")}}));
    EXPECT_EQ(language("json"), std::nullopt);
    EXPECT_EQ(language("diff"), std::nullopt);
    EXPECT_EQ(language("Python"), std::nullopt); // identifiers are lower case
}

// The extension is matched whatever its case, and a name without one, such as Makefile, can still
// identify a language.
TEST(CommentTokens, ByFileExtensionThenLanguageOfTheName)
{
    const Tokens hash{QStringLiteral("#"), std::nullopt};
    EXPECT_EQ(tokens(QStringLiteral("/p/Cargo.toml")), hash); // no language, but an extension entry
    EXPECT_EQ(tokens(QStringLiteral("/p/SETTINGS.TOML")), hash);
    EXPECT_EQ(tokens(QStringLiteral("/p/Main.java")), language("java"));
    EXPECT_EQ(tokens(QStringLiteral("/p/script.py")), language("python"));
    EXPECT_EQ(tokens(QStringLiteral("/p/Makefile")), language("makefile"));
    EXPECT_EQ(tokens(QStringLiteral("/p/a.json")), std::nullopt);
    EXPECT_EQ(tokens(QStringLiteral("/p/a.diff")), std::nullopt);
    EXPECT_EQ(tokens(QStringLiteral("/p/notes.unknown")), std::nullopt);
    EXPECT_EQ(tokens(std::nullopt), std::nullopt); // untitled
}

struct CommentRow {
    const char* name;
    const char* language;
    Preferred preferred;
    const char* before;
    const char* after;
    // Left empty in rows that expect "(nothing)": they give no plan, so there is no action name to
    // compare.
    const char* action = "";
};

class ToggleComment : public testing::TestWithParam<CommentRow> {};

TEST_P(ToggleComment, TogglesAtEveryCaret)
{
    const CommentRow& row = GetParam();
    const MarkedText input = parseMarked(QString::fromUtf8(row.before));
    const auto plan = toggle(input.carets, input.text, language(row.language), row.preferred, 4);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(row.after));
    if (plan) {
        EXPECT_EQ(plan->actionName, QString::fromUtf8(row.action));
        EXPECT_EQ(plan->scroll, EditPlan::Scroll::none);
    }
}

constexpr auto line = Preferred::line;
constexpr auto block = Preferred::block;

// Lines in one selection share the smallest indent: with indents 4 and 2 the marker goes in at
// column 2, leaving two spaces of the deeper indent behind it. Blank lines count neither for that
// column nor for the choice to uncomment. Unless every other line is commented, all get a marker,
// so "// a" becomes "// // a" and a second toggle can restore it. Without the preferred kind of
// marker the other is used, and the action name follows the kind used. Backslashes in the Lua row
// mark brackets that are text, not selection marks.
INSTANTIATE_TEST_SUITE_P(Table, ToggleComment, testing::Values(
    CommentRow{"marker_after_indent_moves_caret_past_it", "java", line, "    |foo", "    // |foo", "Toggle Comment"},
    CommentRow{"uncomment_restores_line_and_caret", "java", line, "    // |foo", "    |foo", "Toggle Comment"},
    CommentRow{"lines_share_smallest_indent_column", "java", line, "[    a\n  b]", "[  //   a\n  // b]", "Toggle Comment"},
    CommentRow{"blank_middle_line_left_untouched", "java", line, "[a\n\nb]", "[// a\n\n// b]", "Toggle Comment"},
    CommentRow{"blank_middle_line_ignored_when_uncommenting", "java", line, "[// a\n  \n// b]", "[a\n  \nb]", "Toggle Comment"},
    CommentRow{"mixed_lines_all_commented_again", "java", line, "[// a\nb]", "[// // a\n// b]", "Toggle Comment"},
    CommentRow{"selection_to_line_start_two_below_toggles_two_lines", "java", line, "[a\nb\n]c", "[// a\n// b\n]c", "Toggle Comment"},
    CommentRow{"token_followed_by_text_removed_alone", "java", line, "//a|", "a|", "Toggle Comment"},
    CommentRow{"token_followed_by_two_spaces_loses_one", "java", line, "//  a|", " a|", "Toggle Comment"},
    CommentRow{"caret_at_line_start_ends_behind_marker", "java", line, "|a", "// |a", "Toggle Comment"},
    CommentRow{"each_caret_has_its_own_column", "java", line, "  a|\n    b|", "  // a|\n    // b|", "Toggle Comment"},
    CommentRow{"tab_stepped_over_when_it_passes_the_column", "java", line, "[\ta\n  b]", "[\t// a\n  // b]", "Toggle Comment"},
    CommentRow{"two_carets_on_one_line_toggle_it_once", "java", line, "a|b|", "// a|b|", "Toggle Comment"},
    CommentRow{"surrogate_pair_line", "java", line, "\xF0\x9F\x98\x80|", "// \xF0\x9F\x98\x80|", "Toggle Comment"},
    CommentRow{"combining_mark_at_line_start_is_content", "java", line, "\xCC\x81" "a|", "// \xCC\x81" "a|", "Toggle Comment"},
    CommentRow{"only_blank_lines_do_nothing", "java", line, "  |\n", "(nothing)"},
    CommentRow{"empty_document_does_nothing", "java", line, "|", "(nothing)"},
    CommentRow{"hash_languages", "python", line, "x = 1|", "# x = 1|", "Toggle Comment"},
    CommentRow{"block_preferred_falls_back_to_line_comments", "python", block, "x|", "# x|", "Toggle Comment"},
    CommentRow{"json_has_no_comments", "json", line, "{}|", "(nothing)"},
    CommentRow{"css_wraps_each_line_after_its_indent", "css", line, "[  a\n  b]", "[  /* a */\n  /* b] */", "Toggle Comment"},
    CommentRow{"css_unwraps_spaced_delimiters", "css", line, "/* a */|", "a|", "Toggle Comment"},
    CommentRow{"css_unwraps_delimiters_without_spaces", "css", line, "/*a*/|", "a|", "Toggle Comment"},
    // The stored closer would overlap the opener; the bare one is found.
    CommentRow{"css_empty_comment_unwraps", "css", line, "/* */|", "|", "Toggle Comment"},
    CommentRow{"block_wraps_selected_word_and_keeps_it_selected", "java", block, "x [word] y", "x /* [word] */ y", "Toggle Block Comment"},
    CommentRow{"block_unwraps_word_still_selected", "java", block, "x /* [word] */ y", "x [word] y", "Toggle Block Comment"},
    CommentRow{"block_unwraps_whole_selected_comment", "java", block, "x [/* word */] y", "x [word] y", "Toggle Block Comment"},
    CommentRow{"block_at_empty_caret_puts_caret_between_spaces", "java", block, "a|b", "a/* | */b", "Toggle Block Comment"},
    CommentRow{"block_at_empty_caret_again_removes_it", "java", block, "a/* | */b", "a|b", "Toggle Block Comment"},
    CommentRow{"block_comments_all_when_one_range_is_not_a_comment", "java", block, "/* [a] */ [b]", "/* /* [a] */ */ /* [b] */", "Toggle Block Comment"},
    CommentRow{"block_at_document_start_and_end", "java", block, "[ab]", "/* [ab] */", "Toggle Block Comment"},
    CommentRow{"lua_block_delimiters", "lua", block, "[x]", "--\\[\\[ [x] \\]\\]", "Toggle Block Comment"}),
    RowName());

TEST(CommentClosing, FindsStoredOrBareCloserAtLineEnd)
{
    const Block b{QStringLiteral("/* "), QStringLiteral(" */")};
    const QString text = QStringLiteral("/* a */");
    EXPECT_EQ(closing(b, 7, 3, text), Range(4, 3));
    EXPECT_EQ(closing(b, 7, 6, text), std::nullopt);
    EXPECT_EQ(closing(b, 5, 3, QStringLiteral("/* */")), Range(3, 2));
    EXPECT_EQ(closing(b, 2, 0, QStringLiteral("ab")), std::nullopt);
}

TEST(CommentWrap, RangeIsOrSitsInComment)
{
    const Block b{QStringLiteral("/* "), QStringLiteral(" */")};
    const QString text = QStringLiteral("/* ab */");
    EXPECT_EQ(wrap(Range(0, 8), text, b), (Wrap{Range(0, 8), Range(3, 2)}));
    EXPECT_EQ(wrap(Range(3, 2), text, b), (Wrap{Range(0, 8), Range(3, 2)}));
    EXPECT_EQ(wrap(Range(3, 1), text, b), std::nullopt);
    EXPECT_EQ(wrap(Range(0, 4), QStringLiteral("/**/"), b), (Wrap{Range(0, 4), Range(2, 0)}));
}

// Every offset refers to the text before any edit, so the insertions don't shift one another. The
// first line has no indent, which makes the shared column 0: the second opener goes in at offset
// 2, before the two spaces, not after them. The closers go at the line ends, 1 and 5.
TEST(CommentLineEdits, AreAscendingAndWrapAtTheCaretsSmallestColumn)
{
    const MarkedText input = parseMarked(QStringLiteral("[a\n  b]"));
    const auto edits = lineEdits(input.carets, input.text, LineMarker::block(Block{QStringLiteral("<!-- "), QStringLiteral(" -->")}), 4);
    EXPECT_EQ(edits, (QList<TextEdit>{{Range(0, 0), QStringLiteral("<!-- ")},
                                      {Range(1, 0), QStringLiteral(" -->")},
                                      {Range(2, 0), QStringLiteral("<!-- ")},
                                      {Range(5, 0), QStringLiteral(" -->")}}));
}

} // namespace
