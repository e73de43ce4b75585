/*
 * Checks how headings and code declarations are found in a text and reported as symbols. Markdown
 * goes through its own scanner, other languages through a table of regular expressions, and
 * SymbolIndex::symbols picks between them by the language's name. The tests compare names, depths,
 * lines and ranges, then check the table itself and samples from some of its languages.
 */
#include "syntax/SymbolIndex.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace morwick {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// Symbol's namespace, outside the unnamed one.
void PrintTo(const Symbol& symbol, std::ostream* out)
{
    *out << "{" << symbol.name.toStdString() << ", depth " << symbol.depth << ", line " << symbol.line << ", at "
         << symbol.location << "+" << symbol.length << "}";
}

namespace {

// An expected symbol is given as name, depth, line, location and length. Depth counts from 0,
// lines from 1.
struct HeadingCase {
    const char* text;
    QList<Symbol> expected;
};

class MarkdownHeadings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(MarkdownHeadings, AreFoundWithTheirLevelLineAndRange)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(SymbolIndex::markdownSymbols(text), GetParam().expected);
    // The general entry point must give the same result as the scanner called directly.
    EXPECT_EQ(SymbolIndex::symbols(text, QStringLiteral("markdown")), GetParam().expected);
}

// The range covers the name without its marks: in "### Deep ###" it starts at 4 and is 4 long.
// Locations count from the start of the text, so B after the front matter is at 4 + 9 + 4 + 2 =
// 19. They are in QString's UTF-16 units, not bytes, which makes "Ünïcode" 7 long. Front matter or
// a code fence left open hides the headings after it, and a fence is not closed by a shorter one
// or by the other mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownHeadings,
    ::testing::Values(HeadingCase{"# Title", {{"Title", 0, 1, 2, 5}}},
                      HeadingCase{"### Deep ###", {{"Deep", 2, 1, 4, 4}}},
                      HeadingCase{"###### Six", {{"Six", 5, 1, 7, 3}}},
                      HeadingCase{"#Title\n####### Seven\n    # Indented", {}},
                      HeadingCase{"# C#", {{"C", 0, 1, 2, 1}}},
                      HeadingCase{"Title\n=====", {{"Title", 0, 1, 0, 5}}},
                      HeadingCase{"  Title\n---", {{"Title", 1, 1, 2, 5}}},
                      HeadingCase{"- item\n---\n> quote\n---\n| a | b |\n---", {}},
                      HeadingCase{"\n===", {}},
                      HeadingCase{"---\ntitle: A\n---\n# B", {{"B", 0, 4, 19, 1}}},
                      HeadingCase{"---\ntitle: A\n# Hidden", {}},
                      HeadingCase{"text\n\n---\n# After", {{"After", 0, 4, 12, 5}}},
                      HeadingCase{"```\n# No\n```\n# Yes", {{"Yes", 0, 4, 15, 3}}},
                      HeadingCase{"````\n# No\n```\n# Still no", {}},
                      HeadingCase{"```\n# No\n~~~\n# Still no", {}},
                      HeadingCase{"# Ünïcode\n## Zwei", {{"Ünïcode", 0, 1, 2, 7}, {"Zwei", 1, 2, 13, 4}}}));

TEST(SymbolIndex, SwiftDeclarationsComeWithLinesAndNameRanges)
{
    const QString text = QStringLiteral("func a() {}\nstruct B {}\n    func c()");
    // The first two lines are 12 characters each with their line break, so B is at 12 + 7 = 19 and
    // c at 24 + 9 = 33. Indentation does not add depth.
    const QList<Symbol> expected{{"a", 0, 1, 5, 1}, {"B", 0, 2, 19, 1}, {"c", 0, 3, 33, 1}};
    EXPECT_EQ(SymbolIndex::symbols(text, QStringLiteral("swift")), expected);
}

TEST(SymbolIndex, LineAnchorsMatchAtEveryLineStart)
{
    const QString text = QStringLiteral("class A:\n    def method(self):\n        pass");
    const QList<Symbol> symbols = SymbolIndex::symbols(text, QStringLiteral("python"));
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0].name, u"A");
    EXPECT_EQ(symbols[1].name, u"method");
    EXPECT_EQ(symbols[1].line, 2);
}

// The JSON text holds words that would look like a class elsewhere; without expressions for the
// language they are not searched for.
TEST(SymbolIndex, UnknownOrMissingLanguagesHaveNoSymbols)
{
    EXPECT_TRUE(SymbolIndex::symbols(QStringLiteral("{\"class A\": 1}"), QStringLiteral("json")).isEmpty());
    EXPECT_TRUE(SymbolIndex::symbols(QStringLiteral("func a() {}"), std::nullopt).isEmpty());
}

TEST(SymbolIndex, TwoExpressionsAtOneLocationGiveBothInExpressionOrder)
{
    const QList<QRegularExpression> patterns{QRegularExpression(QStringLiteral("(\\w+) =")),
                                             QRegularExpression(QStringLiteral("(\\w+)"))};
    const QList<Symbol> symbols = SymbolIndex::codeSymbols(QStringLiteral("x = 1"), patterns);
    // At least two, because the second expression also matches the 1.
    ASSERT_GE(symbols.size(), 2);
    EXPECT_EQ(symbols[0], (Symbol{"x", 0, 1, 0, 1}));
    EXPECT_EQ(symbols[1], (Symbol{"x", 0, 1, 0, 1}));
}

TEST(SymbolIndex, TheTableHasItsLanguagesAndEverySourceCompiles)
{
    const SymbolIndex::Sources& sources = SymbolIndex::codeSources();
    // These two totals are fixed on purpose: adding a language or an expression to the table means
    // changing them here, 29 languages and 48 expressions.
    EXPECT_EQ(sources.size(), 29u);
    qsizetype count = 0;
    for (const auto& [language, list] : sources) {
        count += list.size();
        // Asserted first, as the next line follows the pointer. Equal sizes then show that each
        // source has its compiled pattern.
        ASSERT_NE(SymbolIndex::codePatterns(language), nullptr) << language.toStdString();
        EXPECT_EQ(SymbolIndex::codePatterns(language)->size(), list.size()) << language.toStdString();
    }
    EXPECT_EQ(count, 48);
}

TEST(SymbolIndex, SomeLanguagesFindTheirDeclarations)
{
    // The names are expected in the order of the text. Some samples hold something to pass over:
    // the receiver before Serve in Go, and the assignment to CC in the makefile, which is no
    // target.
    const struct {
        const char* language;
        const char* text;
        QStringList names;
    } cases[] = {
        {"cpp", "namespace app {\nint main(int argc, char** argv)\n{", {"app", "main"}},
        {"go", "func (s *Server) Serve() {\ntype Config struct {", {"Serve", "Config"}},
        {"sql", "CREATE OR REPLACE VIEW report.daily AS", {"report.daily"}},
        {"css", ".card .title {\n#main{", {".card .title", "#main"}},
        {"makefile", "all: build\nCC := gcc\nbuild:", {"all", "build"}},
        {"bash", "deploy() {\nfunction clean() {", {"deploy", "clean"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const Symbol& symbol : SymbolIndex::symbols(QString::fromUtf8(c.text), QString::fromUtf8(c.language)))
            names.append(symbol.name);
        EXPECT_EQ(names, c.names) << c.language;
    }
}

} // namespace

} // namespace morwick
