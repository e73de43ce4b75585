// The highlighter with the bundled highlight.js, and with small stand-in
// scripts that show how it loads, calls and fails.
#include "core/SyntaxLanguage.h"
#include "colouring/ColouringChunks.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxHighlighterTestAccess.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace morwick {


namespace {

using K = SyntaxKind;

// Collects the log lines written while it lives.
class LogCapture {
public:
    // Capturing starts here, so whether a highlighter is made before or after this object decides
    // if its loading messages are counted.
    LogCapture()
    {
        // The list is shared by all captures and outlives them; without this, lines from an
        // earlier test would be counted in this one.
        lines().clear();
        // Qt takes a plain function pointer, so the lambda can capture nothing and has to reach
        // the list through a static function. Messages are kept here and not passed on to the
        // previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            lines().append(message);
        });
    }
    // Puts back the handler found at construction. Captures that overlap must therefore end in the
    // reverse order of their start, as locals in nested scopes do.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    // The handler that was in place before this capture, null if Qt says so; held only to be
    // restored.
    QtMessageHandler m_previous;
};

// ---- Golden output: the bundle's runs for small files of five languages.

struct GoldenCase {
    const char* name;
    const char* language;
    const char16_t* text;
    // Locations and lengths count UTF-16 units of the source text, line breaks included.
    QList<SyntaxToken> expected;
};

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, gives_the_expected_runs)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const QList<SyntaxToken> tokens =
        SyntaxHighlighter::shared().tokens(text, QString::fromLatin1(GetParam().language));
    // Both lists are described against the same text, so the comparison is between two
    // descriptions and not between bare offsets.
    EXPECT_EQ(describe(tokens, text), describe(GetParam().expected, text));
}

// The offsets can be checked by hand. In the cpp case the include line is 17 units and a line
// break, so the comment starts at 18; it is 17 units long and ends at 35, and after its line break
// the word template starts at 36. A nested span splits the run around it: the hash sign is an
// attribute run of one unit, include is a keyword, and the space after it is an attribute again.
const GoldenCase goldenCases[] = {
    {"cpp", "cpp",
     u"#include <vector>\n"
     u"// Sum of squares\n"
     u"template <typename T>\n"
     u"int sum(const std::vector<T>& xs) {\n"
     u"    int total = 0x1F; /* start */\n"
     u"    for (auto x : xs) total += x * x;\n"
     u"    return total > 10 ? total : -1;\n"
     u"}\n",
     {{0, 1, K::attribute},  {1, 7, K::keyword},   {8, 1, K::attribute},   {9, 8, K::string},
      {18, 17, K::comment},  {36, 8, K::keyword},  {46, 8, K::keyword},    {58, 3, K::type},
      {61, 1, K::type},      {62, 3, K::type},     {65, 1, K::attribute},  {66, 5, K::type},
      {71, 20, K::attribute}, {91, 1, K::type},    {98, 3, K::type},       {110, 4, K::number},
      {116, 11, K::comment}, {132, 3, K::keyword}, {137, 4, K::keyword},   {170, 6, K::keyword},
      {185, 2, K::number},   {198, 2, K::number}}},
    // Identifiers beyond ASCII need the grammar's Unicode property escapes;
    // the two characters outside the basic plane count two units each.
    {"python_with_non_ascii_identifiers", "python",
     u"@dataclass\n"
     u"class Größe:\n"
     u"    \"\"\"Maße \U0001D518\"\"\"\n"
     u"    def fläche(self, ñ=2.5):\n"
     u"        return self.länge * ñ  # \U0001F600 done\n",
     {{0, 10, K::attribute}, {11, 5, K::keyword}, {17, 5, K::type},      {28, 13, K::string},
      {46, 3, K::keyword},   {50, 6, K::type},    {57, 8, K::attribute}, {65, 3, K::number},
      {79, 6, K::keyword},   {86, 4, K::attribute}, {102, 9, K::comment}}},
    {"haskell", "haskell",
     u"module Main where\n"
     u"-- | Entry point\n"
     u"main :: IO ()\n"
     u"main = do\n"
     u"  let xs = [1, 2, 3] :: [Int]\n"
     u"  putStrLn (\"sum: \" ++ show (sum xs))\n",
     {{0, 6, K::keyword}, {12, 5, K::keyword}, {18, 16, K::comment}, {35, 4, K::type}, {43, 2, K::type},
      {49, 4, K::type},   {56, 2, K::keyword}, {61, 3, K::keyword},  {71, 1, K::number}, {74, 1, K::number},
      {77, 1, K::number}, {84, 3, K::type},    {101, 7, K::string}}},
    // The source's own "&amp;" and "&lt;" come back escaped twice and must
    // still map onto their five and four source units.
    {"xml", "xml",
     u"<?xml version=\"1.0\"?>\n"
     u"<!-- note -->\n"
     u"<note id=\"a&amp;b\">Tom &lt;3 <b>bold</b></note>\n",
     {{0, 14, K::attribute}, {14, 5, K::string}, {19, 2, K::attribute}, {22, 13, K::comment}, {36, 1, K::type},
      {37, 4, K::type},      {41, 1, K::type},   {42, 2, K::attribute}, {44, 1, K::type},     {45, 2, K::string},
      {47, 5, K::attribute}, {52, 2, K::string}, {54, 1, K::type},      {59, 4, K::attribute}, {65, 1, K::type},
      {66, 1, K::type},      {67, 1, K::type},   {72, 2, K::type},      {74, 1, K::type},      {75, 1, K::type},
      {76, 2, K::type},      {78, 4, K::type},   {82, 1, K::type}}},
    {"zig", "zig",
     u"const std = @import(\"std\");\n"
     u"pub fn main() !void {\n"
     u"    const x: u32 = 42;\n"
     u"    std.debug.print(\"{d}\\n\", .{x});\n"
     u"}\n",
     {{0, 5, K::keyword},  {12, 7, K::keyword}, {20, 5, K::string}, {28, 3, K::keyword}, {32, 2, K::keyword},
      {34, 5, K::type},    {42, 1, K::keyword}, {43, 4, K::type},   {54, 5, K::keyword}, {63, 3, K::type},
      {69, 2, K::number},  {93, 4, K::string},  {97, 2, K::string}, {99, 1, K::string}}},
    // Embedded languages: the style sheet and the script are coloured by
    // the grammars the page's grammar names.
    {"html_with_style_and_script", "xml",
     u"<style>p { color: red; }</style>\n"
     u"<script>let n = 1; // one\n</script>\n",
     {{0, 1, K::type},    {1, 5, K::type},      {6, 1, K::type},      {7, 1, K::keyword},  {11, 5, K::attribute},
      {24, 2, K::type},   {26, 5, K::type},     {31, 1, K::type},     {33, 1, K::type},    {34, 6, K::type},
      {40, 1, K::type},   {41, 3, K::keyword},  {49, 1, K::number},   {52, 6, K::comment}, {59, 2, K::type},
      {61, 6, K::type},   {67, 1, K::type}}},
};

INSTANTIATE_TEST_SUITE_P(Bundle, GoldenTest, ::testing::ValuesIn(goldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The bundle's languages and limits.

TEST(SyntaxHighlighterBundle, supports_all_35_languages)
{
    const auto& languages = SyntaxLanguage::all();
    // The fixed count makes a language added to or dropped from the list show up here, which the
    // loop alone would not.
    ASSERT_EQ(languages.size(), 35u);
    for (const auto& language : languages)
        EXPECT_TRUE(SyntaxHighlighter::shared().supports(language.identifier)) << language.identifier.toStdString();
}

TEST(SyntaxHighlighterBundle, does_not_support_an_unknown_language)
{
    EXPECT_FALSE(SyntaxHighlighter::shared().supports(QStringLiteral("no-such-language")));
    // A null string is a language name that must be refused too, not a request for some default.
    EXPECT_FALSE(SyntaxHighlighter::shared().supports(QString()));
}

TEST(SyntaxHighlighterBundle, empty_text_gives_no_runs)
{
    EXPECT_TRUE(SyntaxHighlighter::shared().tokens(QString(), QStringLiteral("cpp")).isEmpty());
}

// Builds C++ text of exactly the given length from whole lines of 20 units. For 400000 that is
// 20000 lines and no filling; for 400001 it is the same lines and one space.
QString textOfLength(qsizetype length)
{
    const QString line = QStringLiteral("int x = 42; // note\n");
    QString text;
    text.reserve(length);
    while (text.size() + line.size() <= length)
        text += line;
    // The loop stops before a line would go past the length, so between 0 and 19 spaces are
    // missing here and the count is never negative.
    text += QString(length - text.size(), u' ');
    return text;
}

TEST(SyntaxHighlighterBundle, colours_exactly_400000_units_and_not_one_more)
{
    const QString limit = textOfLength(SyntaxHighlighter::maximumLength);
    ASSERT_EQ(limit.size(), 400000);
    const QList<SyntaxToken> tokens = SyntaxHighlighter::shared().tokens(limit, QStringLiteral("cpp"));
    ASSERT_FALSE(tokens.isEmpty());
    // The leading int is coloured as a type and not as a keyword, which shows that the text at the
    // limit really went through the grammar.
    EXPECT_EQ(tokens.first(), (SyntaxToken{0, 3, K::type}));
    EXPECT_LE(tokens.last().end(), limit.size());

    const QString over = textOfLength(SyntaxHighlighter::maximumLength + 1);
    ASSERT_EQ(over.size(), 400001);
    // Capturing starts after the text at the limit was coloured, so the empty log below speaks for
    // the longer text alone: it is turned down without a message.
    LogCapture log;
    EXPECT_TRUE(SyntaxHighlighter::shared().tokens(over, QStringLiteral("cpp")).isEmpty());
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST(SyntaxHighlighterBundle, unknown_language_logs_the_script_exception_and_gives_no_runs)
{
    const QString text = QStringLiteral("int x;");
    SyntaxHighlighter::shared(); // loaded before capturing
    LogCapture log;
    EXPECT_TRUE(SyntaxHighlighter::shared().tokens(text, QStringLiteral("no-such-language")).isEmpty());
    // An assertion and not an expectation, because the next check takes the first line and there
    // must be one.
    ASSERT_EQ(LogCapture::lines().size(), 1) << LogCapture::lines().join(u'\n').toStdString();
    EXPECT_EQ(LogCapture::lines().first(),
              QStringLiteral("Morwick syntax: JS exception Error: Unknown language: \"no-such-language\""));
}

TEST(SyntaxHighlighterBundle, runs_are_ordered_disjoint_and_inside_the_text)
{
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("def f%1(a, b='x'):\n    return a * %1  # c\n").arg(i);
    const QList<SyntaxToken> tokens = SyntaxHighlighter::shared().tokens(text, QStringLiteral("python"));
    ASSERT_FALSE(tokens.isEmpty());
    // Starting at 0 also rules out a negative location for the first run.
    qsizetype previousEnd = 0;
    for (const SyntaxToken& token : tokens) {
        EXPECT_GT(token.length, 0);
        // Equality is allowed: runs may touch, as nested spans make them do, but they may not
        // overlap or go backwards.
        EXPECT_GE(token.location, previousEnd);
        previousEnd = token.end();
    }
    EXPECT_LE(previousEnd, text.size());
}

// ---- Chunk by chunk.


TEST(SyntaxHighlighterChunks, a_comment_and_a_string_go_on_into_the_next_chunks)
{
    QString text = QStringLiteral("int a = 1;\n/* a long note\n");
    // The note alone grows to about twice the longest chunk, so at least one chunk has to end
    // inside it and the next must start with the comment still open.
    while (text.size() < 2 * ColouringChunks::maximumLength)
        text += QStringLiteral("   still the note, int and return are words here\n");
    // The closing mark is appended on the next line; the 2 counts its two units, so this is the
    // place just after the slash.
    const qsizetype commentEnd = text.size() + 2;
    text += QStringLiteral("*/\nconst char* s = \"");
    // The last unit so far is the opening quote, and the quote belongs to the string's run.
    const qsizetype stringStart = text.size() - 1;
    // Each line ends in a backslash before its line break, which in C++ carries the string literal
    // on to the next line; without it the string would end at the first line break.
    while (text.size() < 4 * ColouringChunks::maximumLength)
        text += QStringLiteral("text of a raw string \\\n");
    text += QStringLiteral("end\";\nreturn 7;\n");
    const QList<SyntaxToken> tokens = SyntaxHighlighter::shared().tokens(text, QStringLiteral("cpp"));
    const std::vector<int> kinds = kindsPerUnit(tokens, text.size());
    const qsizetype commentStart = text.indexOf(u"/*");
    // Stops at the first wrong unit; an expectation would report thousands of units once the state
    // is lost at a chunk's end.
    for (qsizetype i = commentStart; i < commentEnd; ++i)
        ASSERT_EQ(kinds[size_t(i)], int(K::comment)) << "at " << i;
    // The 4 takes in the three letters of end and the closing quote, so the whole literal is
    // checked from quote to quote.
    for (qsizetype i = stringStart; i < text.indexOf(u"end\"") + 4; ++i)
        ASSERT_EQ(kinds[size_t(i)], int(K::string)) << "at " << i;
    // Code after the string must be coloured as code again. The search includes the 7 because the
    // note contains the word return as well.
    EXPECT_EQ(kinds[size_t(text.indexOf(QStringLiteral("return 7")))], int(K::keyword));
    EXPECT_EQ(kinds[size_t(text.indexOf(QStringLiteral("7;\n")))], int(K::number));
}

// Ordinary code coloured chunk by chunk has the colours of one pass over it
// all.
struct WholeCase {
    const char* language;
    // One piece of source that is repeated to fill the text; every @ in it is replaced by the
    // number of the copy.
    const char* block;
};

class SyntaxHighlighterWhole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(SyntaxHighlighterWhole, chunk_by_chunk_colours_as_one_pass_does)
{
    const WholeCase& c = GetParam();
    QString text;
    // Numbering the copies keeps them from being identical, so f0, f1 and so on give lines that
    // differ. Chunk ends depend on the text of lines, and equal copies would offer the same few
    // candidates again and again.
    for (int i = 0; text.size() < 4 * ColouringChunks::maximumLength; ++i)
        text += QString::fromUtf8(c.block).replace(QStringLiteral("@"), QString::number(i));
    const QList<SyntaxToken> chunked = SyntaxHighlighter::shared().tokens(text, QString::fromUtf8(c.language));
    // The reference: the same text given to the script in a single call, with no chunk ends in it.
    const QList<SyntaxToken> whole = SyntaxHighlighter::shared().tokensInOneCall(text, QString::fromUtf8(c.language));
    // Two empty results would be equal, so the comparison means something only if the reference
    // has runs.
    ASSERT_FALSE(whole.isEmpty());
    // Compared unit by unit and not run by run, since a chunk's end may cut one run into two of
    // the same kind without changing any colour.
    EXPECT_EQ(kindsPerUnit(chunked, text.size()), kindsPerUnit(whole, text.size()));
}

// Each block has something that stays open over a line break, such as a block comment, a docstring
// or a template literal. A chunk may end at just that line break, and the next one has to go on in
// the right state.
INSTANTIATE_TEST_SUITE_P(
    Languages, SyntaxHighlighterWhole,
    ::testing::Values(
        WholeCase{"cpp", "// f@ adds\nstatic int f@(const char* s, int n)\n{\n    /* a note\n       on two lines */\n"
                         "    if (n > @) return n * 2.5f;\n    return std::strlen(\"x@\\n\");\n}\n\n"},
        WholeCase{"python", "# f@\ndef f@(a, b='x'):\n    \"\"\"Two\n    lines.\"\"\"\n    return a * @  # c\n\n"},
        WholeCase{"javascript", "// f@\nfunction f@(a) {\n  const s = `x${a}\n  y`;\n  return /a+/.test(s) && @;\n}\n"},
        WholeCase{"xml", "<item id=\"@\">\n  <!-- a note\n  on two lines -->\n  <name>n@</name>\n</item>\n"}),
    [](const auto& info) { return std::string(info.param.language); });

// ---- Loading and calling, with stand-in scripts.

class StandInScript : public ::testing::Test {
protected:
    // Gives back the path of a new file for each call. The file is closed when the local QFile
    // goes out of scope, so the contents are complete before a highlighter reads them. The check
    // on opening is an expectation because GoogleTest's assertions cannot be used in a function
    // that returns a value.
    QString write(const QByteArray& contents)
    {
        const QString path = m_folder.filePath(QStringLiteral("script%1.js").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

private:
    // Removes the folder and its scripts with the fixture. GoogleTest makes a new fixture for each
    // test, so no test sees the scripts of another.
    QTemporaryDir m_folder;
    int m_count = 0;
};

// Echoes its call back as HTML: the text as one keyword span when the options
// are exactly what highlight.js expects.
const QByteArray echoScript = R"(
var hljs = {
  getLanguage: function (name) { return name === "echo" ? {} : (name === "null" ? null : undefined); },
  highlight: function (text, options) {
    var ok = arguments.length === 2 && options.language === "echo" && options.ignoreIllegals === true;
    return { value: ok ? '<span class="hljs-keyword">' + text.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</span>" : "" };
  }
};
)";

TEST_F(StandInScript, calls_highlight_with_the_text_and_the_options)
{
    const auto highlighter = SyntaxHighlighterTestAccess::make(write(echoScript));
    // The text has a less-than sign and an ampersand, which the script sends back as references,
    // and a character of two units. The run must still cover the 8 units of the source, not the
    // longer HTML.
    const QString text = QStringLiteral("a<b & \U0001F600");
    // With any other options or number of arguments the script answers with an empty value, and
    // the list would be empty.
    EXPECT_EQ(highlighter->tokens(text, QStringLiteral("echo")), (QList<SyntaxToken>{{0, text.size(), K::keyword}}));
    EXPECT_TRUE(highlighter->supports(QStringLiteral("echo")));
    // The script returns null for this name and undefined for the next; both must count as not
    // supported.
    EXPECT_FALSE(highlighter->supports(QStringLiteral("null")));
    EXPECT_FALSE(highlighter->supports(QStringLiteral("other")));
}

// A core that registers grammars as highlight.js does and answers every
// pass with one keyword run as long as the number of grammars it has.
const QByteArray registeringCore = R"(
var hljs = {
  langs: {}, aliases: {},
  registerLanguage: function (name, make) {
    var lang = make(hljs);
    this.langs[name] = lang;
    (lang.aliases || []).forEach(function (a) { hljs.aliases[a] = name; });
  },
  getLanguage: function (name) {
    name = String(name).toLowerCase();
    return this.langs[name] || this.langs[this.aliases[name]];
  },
  highlight: function (text, options) {
    return { value: '<span class="hljs-keyword">' + "x".repeat(Object.keys(this.langs).length) + "</span>" };
  }
};
)";

// How many grammars the highlighter's script has loaded.
int loadedGrammars(const SyntaxHighlighter& highlighter)
{
    // Runs end with the text: it is longer than the most grammars there are.
    const QList<SyntaxToken> tokens = highlighter.tokens(QStringLiteral("tttttttt"), QStringLiteral("a"));
    // The core answers with a run one unit long per registered grammar, so the length of the first
    // run is the count. The request is itself for the language a, so it can load that grammar too;
    // the test therefore asks about a before it counts.
    return tokens.isEmpty() ? 0 : int(tokens.first().length);
}

TEST(GrammarFiles, a_language_loads_its_grammar_and_those_it_embeds_and_an_alias_loads_all)
{
    QTemporaryDir folder;
    // Writes one file below the temporary folder. The assertion leaves just this lambda, not the
    // test, so after a failed write the test still goes on.
    const auto put = [&folder](const QString& name, const QByteArray& contents) {
        QDir(folder.path()).mkpath(QStringLiteral("grammars"));
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    put(QStringLiteral("core.js"), registeringCore);
    // Names the four grammars that may be loaded; x is left out on purpose of the count below.
    put(QStringLiteral("grammars.txt"), "a\nb\nc\nd\n");
    // The grammar a names b as a sub-language, which is what must pull b in along with it.
    put(QStringLiteral("grammars/a.js"),
        R"(hljs.registerLanguage("a", function () { return { contains: [{ begin: /</, subLanguage: "b" }] }; });)");
    put(QStringLiteral("grammars/b.js"), R"(hljs.registerLanguage("b", function () { return {}; });)");
    put(QStringLiteral("grammars/c.js"),
        R"(hljs.registerLanguage("c", function () { return { aliases: ["cc"] }; });)");
    put(QStringLiteral("grammars/d.js"), R"(hljs.registerLanguage("d", function () { return {}; });)");
    // Lies beside the core and not in the grammars folder, exactly where the name ../x would lead
    // if it were joined to that folder's path.
    put(QStringLiteral("x.js"), R"(hljs.registerLanguage("x", function () { return {}; });)");
    const auto highlighter = SyntaxHighlighterTestAccess::make(folder.filePath(QStringLiteral("core.js")));

    // The upper-case name has to find the lower-case grammar file.
    EXPECT_TRUE(highlighter->supports(QStringLiteral("A")));
    // That is a and the b it embeds; c and d are not loaded yet.
    EXPECT_EQ(loadedGrammars(*highlighter), 2);
    // Not a grammar's name: never a path outside the grammars.
    EXPECT_FALSE(highlighter->supports(QStringLiteral("../x")));
    // A name not in the list may be an alias, and aliases are known only once the grammars are
    // registered, so all four listed ones are loaded now. A count of 5 would mean that x.js had
    // been run.
    EXPECT_EQ(loadedGrammars(*highlighter), 4);
    // The alias comes from the grammar c, which the refused name above has already brought in, so
    // the count stays at 4.
    EXPECT_TRUE(highlighter->supports(QStringLiteral("cc")));
    EXPECT_EQ(loadedGrammars(*highlighter), 4);
}

TEST_F(StandInScript, missing_script_answers_nothing_and_logs_nothing)
{
    // Set up before the highlighter is made, so that a message from the failed loading would be
    // caught as well.
    LogCapture log;
    const auto highlighter = SyntaxHighlighterTestAccess::make(QStringLiteral("/no/such/highlight.min.js"));
    EXPECT_TRUE(highlighter->tokens(QStringLiteral("int x;"), QStringLiteral("cpp")).isEmpty());
    for (const auto& language : SyntaxLanguage::all())
        EXPECT_FALSE(highlighter->supports(language.identifier)) << language.identifier.toStdString();
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST_F(StandInScript, script_that_is_not_utf8_is_not_loaded)
{
    QByteArray bytes = echoScript;
    // These two bytes never occur in UTF-8. They stand in a script comment after the complete echo
    // script, so a lenient decoding would leave a working highlighter and the checks below would
    // fail.
    bytes.append("// \xff\xfe\n");
    const auto highlighter = SyntaxHighlighterTestAccess::make(write(bytes));
    EXPECT_FALSE(highlighter->supports(QStringLiteral("echo")));
    EXPECT_TRUE(highlighter->tokens(QStringLiteral("x"), QStringLiteral("echo")).isEmpty());
}

TEST_F(StandInScript, exception_while_loading_is_logged_and_the_context_stays_in_use)
{
    LogCapture log;
    // The throw comes after hljs is defined, so what the script has set up by then can still be
    // called.
    const auto highlighter = SyntaxHighlighterTestAccess::make(write(echoScript + "throw 'boom';\n"));
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("Morwick syntax: JS exception boom")});
    EXPECT_TRUE(highlighter->supports(QStringLiteral("echo")));
}

TEST_F(StandInScript, exception_without_a_string_form_is_logged_as_unknown)
{
    LogCapture log;
    // Asking this object for its text throws again, so there is nothing to print and the fixed
    // word takes its place. The highlighter is dropped at once; the message comes from loading
    // alone.
    SyntaxHighlighterTestAccess::make(write("throw { toString: function () { throw 1; } };\n"));
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("Morwick syntax: JS exception unknown")});
}

TEST_F(StandInScript, exception_text_is_logged_literally)
{
    LogCapture log;
    // The thrown text is full of percent signs. It has to reach the log as data: used as a format,
    // it would ask for arguments that nobody passed.
    const auto highlighter = SyntaxHighlighterTestAccess::make(
        write("var hljs = { highlight: function () { throw '%s %n 100%'; } };\n"));
    EXPECT_TRUE(highlighter->tokens(QStringLiteral("x"), QStringLiteral("any")).isEmpty());
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("Morwick syntax: JS exception %s %n 100%")});
}

struct BrokenScriptCase {
    const char* name;
    const char* script;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BrokenScriptTest : public StandInScript, public ::testing::WithParamInterface<BrokenScriptCase> {};

TEST_P(BrokenScriptTest, gives_no_runs_and_supports_nothing)
{
    const auto highlighter = SyntaxHighlighterTestAccess::make(write(GetParam().script));
    // The language is asked for by tokens first and by supports afterwards, so a call that failed
    // must leave the highlighter able to answer the next.
    EXPECT_TRUE(highlighter->tokens(QStringLiteral("if x"), QStringLiteral("any")).isEmpty());
    EXPECT_FALSE(highlighter->supports(QStringLiteral("any")));
}

// Each script breaks a different step: hljs is absent or undefined, highlight returns nothing or
// an object without a value, the members are numbers and cannot be called, or the file is empty.
// The log is not checked here, so these cases say nothing about messages.
const BrokenScriptCase brokenScripts[] = {
    {"no_hljs", "var other = 1;"},
    {"hljs_undefined", "var hljs = undefined;"},
    {"highlight_returns_nothing", "var hljs = { highlight: function () {}, getLanguage: function () {} };"},
    {"value_missing", "var hljs = { highlight: function () { return {}; }, getLanguage: function () { return null; } };"},
    {"highlight_not_a_function", "var hljs = { highlight: 3, getLanguage: 4 };"},
    {"empty_script", ""},
};

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenScriptTest, ::testing::ValuesIn(brokenScripts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
