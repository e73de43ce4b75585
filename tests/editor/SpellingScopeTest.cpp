/*
 * Tests the text rules behind spell checking on plain strings, without a view: which parts of a
 * text count, where a word ends, what is code in Markdown, and the search for the next
 * misspelling. The larger sets are tables whose rows give a text and the words or pieces expected
 * from it. Found ranges are mostly turned back into text before they are compared, so a failure
 * shows words instead of offsets. Only the search needs a dictionary.
 */
#include "editor/SpellingScope.h"

#include "platform/SpellChecker.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

using namespace morwick;

namespace {

// A text with its caret written "|" and, optionally, the regions spelling
// looks at written "{…}"; without braces the whole text counts.
struct Scoped {
    QString text;
    int caret = 0;
    QList<Range> regions;
};

// Takes the marks out in one pass. Positions are the length of the text collected so far, so marks
// are never counted: "Thsi is |the" puts the caret at 8. Braces do not nest, because a "}" closes
// the latest "{".
Scoped parse(const char16_t* marked)
{
    Scoped result;
    const QString source = QString::fromUtf16(marked);
    int open = -1;
    bool braces = false;
    for (const QChar c : source) {
        if (c == u'|') {
            result.caret = int(result.text.size());
        } else if (c == u'{') {
            open = int(result.text.size());
            braces = true;
        } else if (c == u'}') {
            result.regions.append(Range::fromBounds(open, int(result.text.size())));
        } else {
            result.text += c;
        }
    }
    // Tells a text without braces, which counts as a whole, from "{}", which gives one empty
    // region and so nothing to check.
    if (!braces)
        result.regions = {Range(0, int(result.text.size()))};
    return result;
}

struct NextCase {
    const char* name;
    const char16_t* marked;
    const char* found; // the word selected, empty for none
};

// Without this, gtest would print the bytes of the struct as the parameter's value.
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class NextMisspelling : public ::testing::TestWithParam<NextCase> {
protected:
    // The folder has to be declared before the checker: members are initialised in this order, and
    // the checker's word list path is taken from the folder. It also outlives the checker.
    QTemporaryDir folder;
    SpellChecker checker{QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt"))};
};

} // namespace

TEST_P(NextMisspelling, FindsTheWordFromTheCaretWrappingOnce)
{
    ASSERT_TRUE(checker.isAvailable());
    const Scoped scoped = parse(GetParam().marked);
    const std::optional<Range> word = SpellingScope::nextMisspelling(scoped.text, scoped.regions, scoped.caret, checker);
    // No result and an expected "" match, because Qt treats null and empty strings as equal.
    EXPECT_EQ(word ? scoped.text.mid(word->loc, word->len) : QString(), QString::fromUtf8(GetParam().found));
}

// A word that starts at the caret is found first, but one that the caret stands inside comes last,
// after the wrap. "Thsi wr|old" therefore gives "Thsi", and "All wr|old" gives "wrold" as there is
// nothing else.
INSTANTIATE_TEST_SUITE_P(Table, NextMisspelling,
    ::testing::Values(
        NextCase{"after_the_caret", u"Thsi is |the wrold.", "wrold"},
        NextCase{"wraps_round", u"Thsi is the wrold|.", "Thsi"},
        NextCase{"word_at_the_caret_first", u"Thsi |wrold", "wrold"},
        NextCase{"word_holding_the_caret_last", u"Thsi wr|old", "Thsi"},
        NextCase{"only_the_word_holding_the_caret", u"All wr|old", "wrold"},
        NextCase{"none", u"All |right here.", ""},
        NextCase{"empty", u"|", ""},
        NextCase{"only_inside_regions", u"|wrold = grnd; {// a commment} x = {\"misteak\"};", "commment"},
        NextCase{"regions_wrap", u"{// a commment} wrold |= {\"fine\"};", "commment"},
        NextCase{"no_regions", u"{}wrold |grnd", ""}
    ),
    [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

TEST(SpellingScope, ARegionListJoinsTouchingCommentsAndStringsAndDropsTheRest)
{
    // The comment covers 4 to 9 and the string 9 to 11, so they join into (4, 7). The next string
    // starts at 12, one character further on, and stays apart. The number touches it at 16 but is
    // dropped by its kind.
    const QList<SyntaxToken> tokens{{0, 3, SyntaxKind::keyword}, {4, 5, SyntaxKind::comment},
                                    {9, 2, SyntaxKind::string}, {12, 4, SyntaxKind::string},
                                    {16, 1, SyntaxKind::number}};
    EXPECT_EQ(SpellingScope::regions(tokens), (QList<Range>{Range(4, 7), Range(12, 4)}));
}

TEST(SpellingScope, ABoundaryNeverCutsAWord)
{
    const QString text = QStringLiteral("ab don't cd");
    EXPECT_EQ(SpellingScope::boundary(text, 0), 0);
    // An offset inside a word moves forward to the word's end. "don't" covers 3 to 8 with its
    // apostrophe, so 5 becomes 8; an offset beyond the text is cut to its length.
    EXPECT_EQ(SpellingScope::boundary(text, 1), 2);
    EXPECT_EQ(SpellingScope::boundary(text, 2), 2);
    EXPECT_EQ(SpellingScope::boundary(text, 5), 8);
    EXPECT_EQ(SpellingScope::boundary(text, 99), int(text.size()));
}

TEST(SpellingScope, TheWordATypedCharacterEnds)
{
    const auto word = [](const QString& text, int caret) {
        const std::optional<Range> found = SpellingScope::wordEndingAt(text, caret);
        return found ? text.mid(found->loc, found->len) : QString();
    };
    EXPECT_EQ(word(QStringLiteral("I saw teh"), 9), QStringLiteral("teh"));
    EXPECT_EQ(word(QStringLiteral("they don't"), 10), QStringLiteral("don't"));
    // The caret at 9 stands before the final "n", so the word is not finished.
    EXPECT_EQ(word(QStringLiteral("split tehn"), 9), QString()) << "a letter follows";
    EXPECT_EQ(word(QStringLiteral("main.cpp"), 8), QString()) << "a file name";
    EXPECT_EQ(word(QStringLiteral("a camelCase"), 11), QString());
    EXPECT_EQ(word(QStringLiteral("I saw "), 6), QString());
    EXPECT_EQ(word(QString(), 0), QString());
    EXPECT_TRUE(SpellingScope::endsWord(u' '));
    EXPECT_TRUE(SpellingScope::endsWord(u'\n'));
    EXPECT_TRUE(SpellingScope::endsWord(u'.'));
    EXPECT_TRUE(SpellingScope::endsWord(u')'));
    // An apostrophe, a hyphen or an underscore can be followed by more of the same word, so typing
    // one does not end it.
    EXPECT_FALSE(SpellingScope::endsWord(u'\''));
    EXPECT_FALSE(SpellingScope::endsWord(u'-'));
    EXPECT_FALSE(SpellingScope::endsWord(u'_'));
    EXPECT_FALSE(SpellingScope::endsWord(u'x'));
}

namespace {

struct CodeCase {
    const char* name;
    const char16_t* text;
    // The code and link targets found, in order.
    std::vector<const char16_t*> code;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class MarkdownCode : public ::testing::TestWithParam<CodeCase> {};

} // namespace

TEST_P(MarkdownCode, FindsInlineCodeAndLinkTargets)
{
    const QString text = QString::fromUtf16(GetParam().text);
    QStringList found;
    for (const Range r : SpellingScope::markdownCode(text, Range(0, int(text.size()))))
        found.append(text.mid(r.loc, r.len));
    QStringList expected;
    for (const char16_t* code : GetParam().code)
        expected.append(QString::fromUtf16(code));
    // Comparing whole lists also catches extra pieces and a wrong order.
    EXPECT_EQ(found, expected);
}

// Code spans include their backticks, and targets or addresses in angle brackets include the
// brackets. A plain link target leaves out its parentheses and its title, so the title is still
// checked as prose.
INSTANTIATE_TEST_SUITE_P(Table, MarkdownCode, ::testing::Values(
    CodeCase{"inline_code", u"Use `badcodeword` here", {u"`badcodeword`"}},
    CodeCase{"double_backticks_hold_one", u"a ``x ` y`` b", {u"``x ` y``"}},
    CodeCase{"unclosed_backtick_is_text", u"a `b c", {}},
    CodeCase{"escaped_backticks_are_text", u"a \\`b\\` c", {}},
    CodeCase{"code_closes_on_its_own_line", u"`a\nb`", {}},
    CodeCase{"each_line_its_code", u"`a`\n`b`", {u"`a`", u"`b`"}},
    CodeCase{"link_target", u"[a link](http://example.com/badword) and", {u"http://example.com/badword"}},
    CodeCase{"link_title_is_prose", u"[x](url \"A tittle\")", {u"url"}},
    CodeCase{"image_source", u"![alt](pic.png)", {u"pic.png"}},
    CodeCase{"parentheses_inside_a_target", u"[x](a(b)c) d", {u"a(b)c"}},
    CodeCase{"angle_target", u"[x](<a b>)", {u"<a b>"}},
    CodeCase{"autolink", u"see <https://x.org/badword> now", {u"<https://x.org/badword>"}},
    CodeCase{"mail_autolink", u"<me@example.com>", {u"<me@example.com>"}},
    CodeCase{"comparison_is_no_autolink", u"a < b > c", {}},
    CodeCase{"bare_address", u"visit https://ex.org/wrold today", {u"https://ex.org/wrold"}},
    CodeCase{"bare_www_address", u"www.exmaple.org is", {u"www.exmaple.org"}},
    CodeCase{"address_inside_a_word_is_text", u"xhttp://a", {}},
    CodeCase{"link_definition", u"[ref]: http://x.org/y \"Title\"", {u"http://x.org/y"}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(SpellingScope, OutsideCodeLeavesTheProseOfAMarkdownText)
{
    const QString text = QStringLiteral("A `b` c\n```\nd\n```\ne [f](g)");
    QStringList parts;
    for (const Range r : SpellingScope::outsideCode(text))
        parts.append(text.mid(r.loc, r.len));
    // The fenced block ends before the break after its closing fence, so that break begins the
    // third piece. The link target "g" is cut out between the last two.
    EXPECT_EQ(parts, (QStringList{QStringLiteral("A "), QStringLiteral(" c\n"), QStringLiteral("\ne [f]("),
                                  QStringLiteral(")")}));
}
