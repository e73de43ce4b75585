// Reading highlight.js HTML into runs, and the kind of one tag: pure
// functions, no script involved.
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

namespace morwick {
namespace {

using K = SyntaxKind;

struct ParseCase {
    const char* name;
    const char16_t* html;
    // Each run is location, length and kind, counted in UTF-16 units of the decoded text and not
    // of the HTML. In keyword_then_string the quoted x takes eleven units of HTML but three of
    // text, and its run starts at 3: two units for the word if, one for the space.
    QList<SyntaxToken> expected;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, gives_the_runs_of_the_decoded_text)
{
    // The lists must match run for run, so two neighbouring runs of the same kind that came back
    // merged into one would fail here as well.
    EXPECT_EQ(SyntaxHighlighter::parse(QStringView(GetParam().html)), GetParam().expected);
}

// A span without a kind of its own takes the kind around it, yet its tags still end the current
// run. That is why the string with an inner subst span gives three runs: quote and a at 0 to 2,
// the four units of the inner span at 2 to 6, c and quote at 6 to 8. The two reference cases
// around the limit differ by one letter: with seven letters the semicolon is the eighth unit after
// the ampersand and the whole counts as one unit, with eight letters all ten units are text and
// the number starts at 10.
const ParseCase parseCases[] = {
    {"empty_html", u"", {}},
    {"text_outside_every_span_has_no_kind", u"a&lt;b", {}},
    {"keyword_then_string",
     u"<span class=\"hljs-keyword\">if</span> <span class=\"hljs-string\">&#x27;x&#x27;</span>",
     {{0, 2, K::keyword}, {3, 3, K::string}}},
    {"inner_span_splits_a_string_into_three_adjacent_runs",
     u"<span class=\"hljs-string\">&quot;a<span class=\"hljs-subst\">${b}</span>c&quot;</span>",
     {{0, 2, K::string}, {2, 4, K::string}, {6, 2, K::string}}},
    {"first_known_class_of_several_decides", u"<span class=\"hljs-title function_\">f</span>", {{0, 1, K::type}}},
    {"sub_language_span_has_no_kind_but_its_children_do",
     u"<span class=\"language-xml\">a<span class=\"hljs-tag\">&lt;b&gt;</span>c</span>", {{1, 3, K::type}}},
    {"nbsp_and_apostrophe_count_one_unit_each", u"<span class=\"hljs-string\">&nbsp;&#x27;&#39;</span>x",
     {{0, 3, K::string}}},
    {"markup_references_count_one_unit_each", u"<span class=\"hljs-string\">&amp;&lt;&gt;&quot;</span>x",
     {{0, 4, K::string}}},
    {"reference_outside_the_table_counts_one_unit", u"&copy;<span class=\"hljs-number\">1</span>",
     {{1, 1, K::number}}},
    {"reference_of_nine_units_is_one_unit", u"&abcdefg;<span class=\"hljs-number\">1</span>", {{1, 1, K::number}}},
    {"ampersand_without_semicolon_in_eight_units_is_text", u"&abcdefgh;<span class=\"hljs-number\">1</span>",
     {{10, 1, K::number}}},
    {"lone_ampersand_at_the_end_is_text", u"<span class=\"hljs-string\">a&amp;&</span>", {{0, 3, K::string}}},
    {"character_outside_the_basic_plane_counts_two", u"<span class=\"hljs-comment\"># \U0001F600!</span>x",
     {{0, 5, K::comment}}},
    {"unterminated_tag_keeps_the_runs_before_it", u"<span class=\"hljs-keyword\">if</span> <span class=\"hljs-str",
     {{0, 2, K::keyword}}},
    {"unterminated_tag_closes_the_open_run", u"<span class=\"hljs-keyword\">if <span", {{0, 3, K::keyword}}},
    {"self_closing_tag_ends_the_run_and_keeps_the_stack", u"<span class=\"hljs-string\">ab<br/>cd</span>",
     {{0, 2, K::string}, {2, 2, K::string}}},
    {"closing_tag_with_empty_stack_is_ignored", u"</span>a<span class=\"hljs-number\">1</span></span>2",
     {{1, 1, K::number}}},
    {"innermost_kind_wins", u"<span class=\"hljs-meta\">#<span class=\"hljs-keyword\">if</span> x</span>",
     {{0, 1, K::attribute}, {1, 2, K::keyword}, {3, 2, K::attribute}}},
    {"zig_numbers_class_is_a_number", u"<span class=\"hljs-numbers\">42</span>", {{0, 2, K::number}}},
    {"empty_span_gives_no_run", u"<span class=\"hljs-string\"></span>a", {}},
};

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Html, ParseTest, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TagCase {
    const char* name;
    // The whole opening tag with its angle brackets, not just the value of its class attribute.
    const char16_t* tag;
    // Empty when no class in the tag maps to a kind; the parser cases show such a span taking the
    // kind of the span around it, if there is one.
    std::optional<SyntaxKind> expected;
};

class KindForTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(KindForTagTest, reads_the_first_known_class)
{
    // Both sides are optionals: an empty one equals only another empty one, so a tag wrongly given
    // some kind fails as surely as one given the wrong kind.
    EXPECT_EQ(SyntaxHighlighter::kind(QStringView(GetParam().tag)), GetParam().expected);
}

// Classes are tried from left to right and those without a kind are skipped: subst followed by
// string gives string. The hljs- prefix alone is not enough, as section shows, and a class value
// without its closing quote gives nothing even though the name in it is a known one.
const TagCase tagCases[] = {
    {"keyword", u"<span class=\"hljs-keyword\">", K::keyword},
    {"title_function", u"<span class=\"hljs-title function_\">", K::type},
    {"variable_language", u"<span class=\"hljs-variable language_\">", K::attribute},
    {"sub_language", u"<span class=\"language-xml\">", std::nullopt},
    {"unknown_class", u"<span class=\"hljs-subst\">", std::nullopt},
    {"unknown_then_known", u"<span class=\"hljs-subst hljs-string\">", K::string},
    {"extra_spaces", u"<span class=\"  foo   hljs-number \">", K::number},
    {"no_class", u"<span>", std::nullopt},
    {"unterminated_value", u"<span class=\"hljs-keyword>", std::nullopt},
    {"attribute_name_is_case_sensitive", u"<span CLASS=\"hljs-keyword\">", std::nullopt},
    {"bare_prefix", u"<span class=\"hljs-\">", std::nullopt},
    {"prefix_without_dash", u"<span class=\"hljskeyword\">", std::nullopt},
    {"template_tag_is_a_string", u"<span class=\"hljs-template-tag\">", K::string},
    {"doctag_is_a_keyword", u"<span class=\"hljs-doctag\">", K::keyword},
    {"selector_id_is_a_type", u"<span class=\"hljs-selector-id\">", K::type},
    {"link_is_an_attribute", u"<span class=\"hljs-link\">", K::attribute},
    {"quote_is_a_comment", u"<span class=\"hljs-quote\">", K::comment},
    {"section_has_no_kind", u"<span class=\"hljs-section\">", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Tags, KindForTagTest, ::testing::ValuesIn(tagCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
