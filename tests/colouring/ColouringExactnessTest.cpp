// Colouring a text a stretch at a time, and again after edits, gives the
// colours of one call of the script over the whole text: on real files the
// checkout holds (its own sources, the pinned script packages, fixtures in
// several languages), on constructs cut where a stretch ends,
// after another text was coloured in between, and with every stretch going
// on in another highlighter from the state the one before stopped in.
#include "colouring/ColouringChunks.h"
#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxHighlighter.h"
#include "colouring/SyntaxHighlighterTestAccess.h"
#include "colouring/SyntaxTokenPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace morwick {

namespace {

// Where two colourings first differ, and how many units differ, for the
// failure message.
struct Difference {
    qsizetype units = 0;
    qsizetype first = -1;
};

Difference difference(const std::vector<int>& a, const std::vector<int>& b)
{
    Difference d;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            if (d.first < 0)
                d.first = qsizetype(i);
            ++d.units;
        }
    }
    return d;
}

::testing::AssertionResult coloursAsOneCall(const SyntaxHighlighter& highlighter, const QList<SyntaxToken>& tokens,
                                            const QString& text, const QString& language, const QString& name)
{
    const std::vector<int> expected = kindsPerUnit(highlighter.tokensInOneCall(text, language), text.size());
    const std::vector<int> actual = kindsPerUnit(tokens, text.size());
    const Difference d = difference(expected, actual);
    if (d.units == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << name.toStdString() << " (" << language.toStdString() << "): " << d.units << " of " << text.size()
        << " units differ from one call, the first at " << d.first << ": \""
        << text.mid(d.first, 40).toStdString() << "\"";
}

// A highlighter of its own that has compiled other grammars first, and the
// runs of `text` coloured a stretch at a time, each stretch going on in the
// other highlighter from the state the one before stopped in: what a new
// colouring process does with the states an ended one left.
std::unique_ptr<SyntaxHighlighter> anotherHighlighter()
{
    std::unique_ptr<SyntaxHighlighter> other = SyntaxHighlighterTestAccess::make();
    for (const char* language : {"python", "css", "javascript", "bash"})
        other->tokens(QStringLiteral("x = 'a' // b\n"), QString::fromUtf8(language));
    return other;
}

QList<SyntaxToken> tokensInTurns(const SyntaxHighlighter& one, const SyntaxHighlighter& other, const QString& text,
                                 const QString& language)
{
    const IncrementalColouring::ColourChunk colourers[] = {one.chunkColourer(text, language),
                                                           other.chunkColourer(text, language)};
    int turn = 0;
    return IncrementalColouring::colourFromStart(text, int(text.size()),
                                                 [&](const IncrementalColouring::Checkpoint& from, int stopAt) {
                                                     return colourers[turn++ % 2](from, stopAt);
                                                 })
        .value_or(QList<SyntaxToken>());
}

// ---- Real files

struct FileGroup {
    const char* name;
    const char* language;
    // Folders and files of the checkout searched, and the file names taken.
    std::vector<const char*> paths;
    QStringList patterns;
    // At most how many files of the group are compared.
    int most;
    // A fixture shorter than three stretches is repeated until it is that
    // long; other files that short are passed over.
    bool repeated = false;
};

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

// The files of a group, in the order of their paths: only those short
// enough to be coloured and, unless the group's are repeated, long enough to
// be coloured in several stretches.
QStringList filesOf(const FileGroup& group)
{
    QStringList found;
    for (const char* relative : group.paths) {
        const QString path = QStringLiteral(MORWICK_SOURCE_DIR "/") + QString::fromUtf8(relative);
        QStringList candidates;
        if (QFileInfo(path).isFile()) {
            candidates.append(path);
        } else {
            QDirIterator it(path, group.patterns, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext())
                candidates.append(it.next());
        }
        for (const QString& candidate : std::as_const(candidates)) {
            const QFileInfo info(candidate);
            if ((group.repeated || info.size() >= 3 * ColouringChunks::maximumLength) && info.size() <= 120000
                && !info.fileName().contains(QStringLiteral(".min.")))
                found.append(info.filePath());
        }
    }
    found.sort();
    // Spread over the whole list, not the first folder's files only.
    QStringList taken;
    const qsizetype step = std::max<qsizetype>(1, found.size() / group.most);
    for (qsizetype i = 0; i < found.size() && taken.size() < group.most; i += step)
        taken.append(found[i]);
    return taken;
}

// The text a group compares for a file: a fixture repeated to three
// stretches at least.
std::optional<QString> groupText(const FileGroup& group, const QString& path)
{
    std::optional<QString> text = readText(path);
    if (!text || !group.repeated || text->isEmpty())
        return text;
    QString repeated;
    while (repeated.size() < 3 * ColouringChunks::maximumLength)
        repeated += *text;
    return repeated;
}

class RealFiles : public ::testing::TestWithParam<FileGroup> {
protected:
    // Colours each of `files` with `colour` and compares with one call;
    // how many files were read.
    int compareWithOneCall(const QStringList& files,
                           const std::function<QList<SyntaxToken>(const QString&, const QString&)>& colour)
    {
        const QString language = QString::fromUtf8(GetParam().language);
        int compared = 0;
        for (const QString& path : files) {
            const std::optional<QString> text = groupText(GetParam(), path);
            if (!text)
                continue;
            ++compared;
            EXPECT_TRUE(coloursAsOneCall(SyntaxHighlighter::shared(), colour(*text, language), *text, language, path));
        }
        EXPECT_GT(compared, 0);
        return compared;
    }
};

TEST_P(RealFiles, colour_as_one_call)
{
    const QStringList files = filesOf(GetParam());
    ASSERT_FALSE(files.isEmpty()) << "no " << GetParam().name << " files in the checkout";
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    RecordProperty("files", compareWithOneCall(files, [&](const QString& text, const QString& language) {
                       return highlighter.tokens(text, language);
                   }));
}

TEST_P(RealFiles, colour_as_one_call_going_on_in_another_highlighter_at_every_stretch)
{
    // A third of the group's files: the keys of the states are what is
    // looked at, and every group has many.
    QStringList files = filesOf(GetParam());
    files = files.mid(0, std::max<qsizetype>(1, files.size() / 3));
    ASSERT_FALSE(files.isEmpty()) << "no " << GetParam().name << " files in the checkout";
    const std::unique_ptr<SyntaxHighlighter> other = anotherHighlighter();
    compareWithOneCall(files, [&](const QString& text, const QString& language) {
        return tokensInTurns(SyntaxHighlighter::shared(), *other, text, language);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Checkout, RealFiles,
    ::testing::Values(
        FileGroup{"javascript", "javascript", {"node_modules", "resources/highlight"}, {QStringLiteral("*.js")}, 25},
        FileGroup{"cpp_sources", "cpp", {"src"}, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, 8},
        FileGroup{"c", "c", {"tests/colouring/fixtures/ring_buffer.c"}, {}, 1, true},
        FileGroup{"markdown", "markdown", {"node_modules", "tests/colouring/fixtures/guide.md"},
                  {QStringLiteral("*.md")}, 20, true},
        FileGroup{"perl", "perl", {"tests/colouring/fixtures/inventory.pl"}, {}, 1, true},
        FileGroup{"python", "python", {"tests/colouring/fixtures/scheduler.py"}, {}, 1, true},
        FileGroup{"shell", "bash",
                  {"tests/colouring/fixtures/backup.sh", "scripts/setup", "scripts/check-batches", "scripts/screenshot"},
                  {}, 4, true},
        FileGroup{"html", "xml", {"tests/colouring/fixtures/catalogue.html"}, {}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The small fixtures are shorter than a stretch: each is coloured again
// after lines that push a stretch's end into every place of it.
TEST(ColouringFixtures, colour_as_one_call_wherever_a_stretch_ends)
{
    struct Fixture {
        const char* file;
        const char* language;
        const char* filler;
    };
    const Fixture fixtures[] = {{"heredoc-two.sh", "bash", "echo \"a filler line\"\n"},
                                {"decl.h", "c", "int filler;\n"},
                                {"define.h", "c", "int filler;\n"},
                                {"script.html", "xml", "<p>filler</p>\n"}};
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    for (const Fixture& fixture : fixtures) {
        const std::optional<QString> text =
            readText(QStringLiteral(MORWICK_SOURCE_DIR "/tests/syntax/fixtures/") + QString::fromUtf8(fixture.file));
        ASSERT_TRUE(text) << fixture.file;
        const QString language = QString::fromUtf8(fixture.language);
        QString filled;
        for (int lines = 0; lines < 400; lines += 7) {
            filled = QString(QString::fromUtf8(fixture.filler)).repeated(lines) + *text;
            ASSERT_TRUE(coloursAsOneCall(highlighter, highlighter.tokens(filled, language), filled, language,
                                         QString::fromUtf8(fixture.file) + QStringLiteral(" after %1 lines").arg(lines)));
        }
    }
}

// Real files edited at random places, a key or a piece of a construct at a
// time: after each pass the colours are one call's wherever the pass left
// nothing to confirm, and after the confirmation everywhere. The slow path
// (one call over the whole text) is the reference; the files are the
// fixtures (behind a few hundred lines, so that stretches come before
// them) and sources of the checkout.
TEST(ColouringFixtures, edited_at_random_colour_as_one_call_after_each_pass_or_confirmation)
{
    struct Edited {
        const char* file;
        const char* language;
        const char* filler;
        QStringList pieces;
    };
    const QStringList common{QStringLiteral("\n"), QStringLiteral("x"), QStringLiteral("\""), QStringLiteral("("),
                             QStringLiteral(")"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(" ")};
    const Edited files[] = {
        {"tests/syntax/fixtures/decl.h", "c", "int filler;\n", common + QStringList{QStringLiteral("/*"), QStringLiteral("*/")}},
        {"tests/syntax/fixtures/define.h", "c", "int filler;\n", common + QStringList{QStringLiteral("\\\n"), QStringLiteral("#define Y ")}},
        {"tests/syntax/fixtures/heredoc-two.sh", "bash", "echo \"a filler line\"\n",
         common + QStringList{QStringLiteral("<<EOF\n"), QStringLiteral("\nEOF\n"), QStringLiteral("'")}},
        {"tests/syntax/fixtures/script.html", "xml", "<p>filler</p>\n",
         common + QStringList{QStringLiteral("<script>"), QStringLiteral("</script>"), QStringLiteral("<!--"), QStringLiteral("-->")}},
        {"src/colouring/IncrementalColouring.cpp", "cpp", "", common + QStringList{QStringLiteral("/*"), QStringLiteral("R\"(")}},
        {"resources/highlight/reading-reach.js", "javascript", "",
         common + QStringList{QStringLiteral("`"), QStringLiteral("=>"), QStringLiteral("/"), QStringLiteral("<div>")}},
    };
    const auto highlighter = SyntaxHighlighterTestAccess::make();
    std::uint32_t seed = 2024;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    int exactAtOnce = 0;
    for (const Edited& file : files) {
        const std::optional<QString> read = readText(QStringLiteral(MORWICK_SOURCE_DIR "/") + QString::fromUtf8(file.file));
        ASSERT_TRUE(read) << file.file;
        const QString language = QString::fromUtf8(file.language);
        QString text = QString::fromUtf8(file.filler).repeated(300) + *read;
        IncrementalColouring colouring;
        ASSERT_TRUE(colouring.colour(text, int(text.size()), highlighter->chunkColourer(text, language)));
        for (int step = 0; step < 12; ++step) {
            // Edits in the file itself, after the filler.
            const int from = int(text.size() - read->size());
            const int at = from + int(next(std::uint32_t(text.size() - from + 1)));
            if (next(3) != 0)
                text.insert(at, file.pieces[qsizetype(next(std::uint32_t(file.pieces.size())))]);
            else
                text.remove(at, qsizetype(next(40)) + 1);
            const IncrementalColouring::Colourers colourers = highlighter->colourers(text, language);
            const std::optional<QList<SyntaxToken>> tokens =
                colouring.colour(text, int(text.size()), colourers.colourChunk, colourers.findReach);
            ASSERT_TRUE(tokens);
            const QString name = QStringLiteral("%1, step %2").arg(QString::fromUtf8(file.file)).arg(step);
            if (!colouring.needsConfirming()) {
                ++exactAtOnce;
                ASSERT_TRUE(coloursAsOneCall(*highlighter, *tokens, text, language, name + QStringLiteral(", the pass")));
                continue;
            }
            const std::optional<QList<SyntaxToken>> confirmed = colouring.confirm(colourers.colourChunk);
            ASSERT_FALSE(colouring.needsConfirming());
            ASSERT_TRUE(coloursAsOneCall(*highlighter, confirmed.value_or(*tokens), text, language,
                                         name + QStringLiteral(", confirmed")));
        }
    }
    // Most passes need no confirmation at all.
    EXPECT_GT(exactAtOnce, 6 * 12 / 2);
}

// ---- Constructs a stretch's end falls inside

struct CutCase {
    const char* name;
    const char* language;
    // Text before the construct, the construct with "@" where the filler
    // goes, and the filler: a line repeated until the construct spans
    // several stretches.
    const char* before;
    const char* construct;
    const char* filler;
};

class ConstructsCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ConstructsCut, colour_as_one_call)
{
    const CutCase& c = GetParam();
    const QString language = QString::fromUtf8(c.language);
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    // Fillers of several lengths, so that stretches end at many places of
    // the construct, and the construct twice, so that the second meets the
    // state the first left.
    for (int lines : {3, 40, 130, 260}) {
        const QString filler = QString::fromUtf8(c.filler).repeated(lines);
        QString text = QString::fromUtf8(c.before).repeated(lines / 3 + 1);
        for (int copy = 0; copy < 2; ++copy)
            text += QString::fromUtf8(c.construct).replace(QStringLiteral("@"), filler);
        ASSERT_TRUE(coloursAsOneCall(highlighter, highlighter.tokens(text, language), text, language,
                                     QStringLiteral("%1 with %2 filler lines").arg(QString::fromUtf8(c.name)).arg(lines)));
    }
}

TEST_P(ConstructsCut, colour_as_one_call_going_on_in_another_highlighter_at_every_stretch)
{
    const CutCase& c = GetParam();
    const QString language = QString::fromUtf8(c.language);
    const SyntaxHighlighter& highlighter = SyntaxHighlighter::shared();
    const std::unique_ptr<SyntaxHighlighter> other = anotherHighlighter();
    for (int lines : {3, 40, 130}) {
        const QString filler = QString::fromUtf8(c.filler).repeated(lines);
        QString text = QString::fromUtf8(c.before).repeated(lines / 3 + 1);
        for (int copy = 0; copy < 2; ++copy)
            text += QString::fromUtf8(c.construct).replace(QStringLiteral("@"), filler);
        ASSERT_TRUE(coloursAsOneCall(highlighter, tokensInTurns(highlighter, *other, text, language), text, language,
                                     QStringLiteral("%1 with %2 filler lines").arg(QString::fromUtf8(c.name)).arg(lines)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConstructsCut,
    ::testing::Values(
        CutCase{"heredocs_with_two_words", "bash", "echo \"before\"\n",
                "cat <<EOF\n@EOF\necho \"after\"\nif true; then echo yes; fi\ncat <<END\n@END\necho tail\n",
                "a body line with EOF and END inside it\n"},
        CutCase{"raw_string", "cpp", "int before = 1;\n",
                "const char* s = R\"xy(\n@)\" still inside )x\" too\n)xy\";\nint after = 2;\n", "text of the raw string\n"},
        CutCase{"define_continued", "c", "int before;\n",
                "#define MACRO(a, b) \\\n@    ((a) + (b))\nint after(void) { return 0; }\n",
                "    do { something(a, \"str\"); } while (0); \\\n"},
        CutCase{"declaration_over_two_lines", "c", "int before;\n",
                "@static int\nfunction_name(int a, const char *b)\n{\n    return a;\n}\n", "int x;\n"},
        CutCase{"shell_function_brace_on_next_line", "bash", "echo before\n",
                "@name()\n{\n    echo \"in the function\"\n}\n", "echo filler\n"},
        CutCase{"ini_value_on_next_line", "ini", "[section]\n", "@key =\n  value\n", "other = 1\n"},
        CutCase{"ruby_squiggly_heredoc", "ruby", "x = 1\n", "text = <<~EOS\n@  EOS\nputs text\n",
                "  a line of the here-document\n"},
        CutCase{"jsx_closed_later", "javascript", "const a = 1;\n",
                "const view = (\n  <div className=\"box\">\n@  </div>\n);\n", "    <span>{value}</span>\n"},
        CutCase{"perl_regex", "perl", "my $x = 1;\n", "@$s =~ s/a\\/b/c/g;\nmy @list = split /,\\s*/, $line;\n",
                "print \"filler\\n\";\n"},
        CutCase{"markdown_fence_and_indented_code", "markdown", "Some text.\n\n",
                "```c\n@```\n\n    indented code\n@\nA paragraph.\n", "int line_of_code;\n"},
        CutCase{"html_script_and_style", "xml", "<p>before</p>\n",
                "<script>\n/* licence\n@*/\nvar x = \"s\";\n</script>\n<style>\n@p { color: red; }\n</style>\n",
                "  a line of the comment\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Edits, and other texts coloured in between

// A here-document text whose first document closes with `word`.
QString hereDocuments(const QString& word, int bodyLines)
{
    QString text = QStringLiteral("echo \"start\"\ncat <<%1\n").arg(word);
    for (int i = 0; i < bodyLines; ++i)
        text += QStringLiteral("body line %1 of the document\n").arg(i);
    text += word + QStringLiteral("\necho \"after\"\nif true; then echo yes; fi\n");
    return text;
}

TEST(ColouringAfterEdits, another_text_coloured_in_between_changes_nothing)
{
    // Each text remembers its colouring in a highlighter of its own, as the
    // worker keeps one per view.
    const auto highlighter = SyntaxHighlighterTestAccess::make();
    const QString language = QStringLiteral("bash");
    QString first = hereDocuments(QStringLiteral("EOF"), 1500);
    const QString second = hereDocuments(QStringLiteral("END"), 1500);
    IncrementalColouring firstColouring;
    IncrementalColouring secondColouring;
    ASSERT_TRUE(firstColouring.colour(first, int(first.size()), highlighter->chunkColourer(first, language)));
    ASSERT_TRUE(secondColouring.colour(second, int(second.size()), highlighter->chunkColourer(second, language)));

    // A key typed inside the first document, near its end.
    first.insert(first.indexOf(QStringLiteral("body line 1490")), u'X');
    const std::optional<QList<SyntaxToken>> tokens =
        firstColouring.colour(first, int(first.size()), highlighter->chunkColourer(first, language));
    ASSERT_TRUE(tokens);
    EXPECT_TRUE(coloursAsOneCall(*highlighter, *tokens, first, language, QStringLiteral("the first text")));
    const std::vector<int> kinds = kindsPerUnit(*tokens, first.size());
    EXPECT_EQ(kinds[size_t(first.indexOf(QStringLiteral("if true")))], int(SyntaxKind::keyword));
}

TEST(ColouringAfterEdits, random_edits_colour_as_one_call)
{
    const auto highlighter = SyntaxHighlighterTestAccess::make();
    struct Start {
        const char* language;
        QString text;
        QStringList pieces;
    };
    const std::vector<Start> starts = {
        {"bash", hereDocuments(QStringLiteral("EOF"), 400),
         {QStringLiteral("\nEOF\n"), QStringLiteral("cat <<END\n"), QStringLiteral("\"a"), QStringLiteral("x")}},
        {"cpp", QStringLiteral("int a = 1; /* note */\nconst char* s = R\"z(raw\n)z\";\n").repeated(300),
         {QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("R\"q("), QStringLiteral(")q\""), QStringLiteral("\n")}},
        {"xml", QStringLiteral("<p a=\"1\">t</p>\n<script>var x = 1; /* c */</script>\n").repeated(200),
         {QStringLiteral("<script>"), QStringLiteral("</script>"), QStringLiteral("<!--"), QStringLiteral("-->")}},
    };
    std::uint32_t seed = 99;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (const Start& start : starts) {
        const QString language = QString::fromUtf8(start.language);
        QString text = start.text;
        IncrementalColouring colouring;
        for (int step = 0; step < 25; ++step) {
            const int at = int(next(std::uint32_t(text.size() + 1)));
            if (next(2) == 0)
                text.insert(at, start.pieces[qsizetype(next(std::uint32_t(start.pieces.size())))]);
            else
                text.remove(at, qsizetype(next(300)) + 1);
            const std::optional<QList<SyntaxToken>> tokens =
                colouring.colour(text, int(text.size()), highlighter->chunkColourer(text, language));
            ASSERT_TRUE(tokens);
            ASSERT_TRUE(coloursAsOneCall(*highlighter, *tokens, text, language,
                                         QStringLiteral("step %1").arg(step)));
        }
    }
}

// ---- Edits that change colours far before them

// A text, a place in it, what replaces how many units there: the grammar
// decides something before the place by a pattern that reads on past it,
// further than the pass after the edit colours again. Ordinary lines come
// first, so that the pass after the edit starts from a stop of the script
// after the text's start.
struct FarEdit {
    const char* name;
    const char* language;
    QString opening;
    QString filler;
    QString construct;
    QString replaced;
    QString replacement;
    // Whether the searches of the grammar say that nothing before the
    // construct can read as far as the edit (a pattern that reads across
    // any text without parentheses, as the arrow functions' does, may read
    // from anywhere before it).
    bool confirmsFromTheConstruct = true;

    QString text() const { return opening + filler.repeated(400) + construct; }
};

QString repeatedLines(const QString& pattern, int count)
{
    QString lines;
    for (int i = 0; i < count; ++i)
        lines += pattern.arg(i);
    return lines;
}

std::vector<FarEdit> farEdits()
{
    return {
        // A return type whose parenthesis comes more than a kilobyte later,
        // with comments (or strings) in it that the script stops after.
        {"cpp_template_return_type", "cpp", {}, QStringLiteral("int filler = 1;\n"),
         QStringLiteral("Foo<\n") + repeatedLines(QStringLiteral("    SomeType%1, // note %1\n"), 100)
             + QStringLiteral("    Last> lookup = 1;\nint after = 2;\n"),
         QStringLiteral(" = 1;"), QStringLiteral("(int key) {\n  return key;\n}")},
        {"c_template_return_type", "c", {}, QStringLiteral("int filler = 1;\n"),
         QStringLiteral("Foo<\n") + repeatedLines(QStringLiteral("    \"a string %1\",\n"), 150)
             + QStringLiteral("    Last> lookup = 1;\nint after = 2;\n"),
         QStringLiteral(" = 1;"), QStringLiteral("(int key) {\n  return key;\n}")},
        // A call of a template whose parenthesis comes far later.
        {"cpp_template_call", "cpp", QStringLiteral("void f() {\n"), QStringLiteral("  int filler = 1;\n"),
         QStringLiteral("  make<\n") + repeatedLines(QStringLiteral("    Part%1, // note %1\n"), 100)
             + QStringLiteral("    Last>;\n}\n"),
         QStringLiteral(">;"), QStringLiteral(">(1);")},
        // A quoted key: a lone quote far above, its partner typed below.
        {"ini_quoted_key", "ini", {}, QStringLiteral("filler = 1\n"),
         QStringLiteral("\"\n") + repeatedLines(QStringLiteral("key%1 = value %1\n"), 290)
             + QStringLiteral(" = 301\nlast = 1\n"),
         QStringLiteral(" = 301"), QStringLiteral("\" = 301")},
        // Parameters whose arrow comes after their long list.
        {"javascript_arrow_parameters", "javascript", {}, QStringLiteral("let filler = 1;\n"),
         QStringLiteral("const f = (\n") + repeatedLines(QStringLiteral("  argumentNumber%1, // note\n"), 80)
             + QStringLiteral(");\nconst after = 2;\n"),
         QStringLiteral(");"), QStringLiteral(") => 0;"), false},
        {"typescript_arrow_parameters", "typescript", {}, QStringLiteral("let filler = 1;\n"),
         QStringLiteral("const f = (\n") + repeatedLines(QStringLiteral("  argumentNumber%1, // note\n"), 80)
             + QStringLiteral(");\nconst after = 2;\n"),
         QStringLiteral(");"), QStringLiteral(") => 0;"), false},
        // A here-document that counts as one once its closing word comes.
        {"ruby_heredoc_closed_far_below", "ruby", {}, QStringLiteral("filler = 1\n"),
         QStringLiteral("text = <<~EOS\n")
             + repeatedLines(QStringLiteral("  line %1 of the text, \"quoted\" and 42\n"), 80)
             + QStringLiteral("puts text\n"),
         QStringLiteral("puts text"), QStringLiteral("EOS\nputs text")},
    };
}

class FarReachingEdits : public ::testing::TestWithParam<FarEdit> {};

// After the pass the edit makes, and the confirmation once edits pause, the
// colours are those of one call over the edited text.
TEST_P(FarReachingEdits, colour_as_one_call_after_the_pause)
{
    const FarEdit& edit = GetParam();
    const auto highlighter = SyntaxHighlighterTestAccess::make();
    const QString language = QString::fromUtf8(edit.language);
    const QString original = edit.text();
    QString text = original;
    IncrementalColouring colouring;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), highlighter->chunkColourer(text, language)));
    ASSERT_FALSE(colouring.needsConfirming());

    const qsizetype at = text.lastIndexOf(edit.replaced);
    ASSERT_GT(at, IncrementalColouring::editLookahead) << "the edit is too near the start to reach far";
    // The old text is selected and deleted, the new one typed a key at a
    // time, each edit coloured as it comes.
    const auto colourAgain = [&] {
        const IncrementalColouring::Colourers colourers = highlighter->colourers(text, language);
        return colouring.colour(text, int(text.size()), colourers.colourChunk, colourers.findReach);
    };
    text.remove(at, edit.replaced.size());
    std::optional<QList<SyntaxToken>> edited = colourAgain();
    ASSERT_TRUE(edited);
    for (qsizetype typed = 0; typed < edit.replacement.size(); ++typed) {
        text.insert(at + typed, edit.replacement.at(typed));
        edited = colourAgain();
        ASSERT_TRUE(edited);
    }
    // The grammar does decide something further before the edit than the
    // pass coloured again: one call's colours changed there.
    const std::vector<int> before = kindsPerUnit(highlighter->tokensInOneCall(original, language), original.size());
    const std::vector<int> after = kindsPerUnit(highlighter->tokensInOneCall(text, language), text.size());
    ASSERT_NE(std::vector<int>(before.begin(), before.begin() + at - IncrementalColouring::editLookahead),
              std::vector<int>(after.begin(), after.begin() + at - IncrementalColouring::editLookahead));

    // The pass after each key coloured again only a short way before it:
    // what it kept from further before is not yet what one call gives.
    ASSERT_FALSE(coloursAsOneCall(*highlighter, *edited, text, language, QStringLiteral("after typing")));
    ASSERT_TRUE(colouring.needsConfirming());
    // The confirmation starts at the stretch of the construct, not at the
    // text's start, where the grammar's searches say they cannot read far.
    if (edit.confirmsFromTheConstruct) {
        const qsizetype construct = edit.opening.size() + edit.filler.size() * 400;
        EXPECT_LE(colouring.confirmationStart(), construct);
        EXPECT_GT(colouring.confirmationStart(), construct - ColouringChunks::maximumLength - 80);
    }
    const std::optional<QList<SyntaxToken>> confirmed = colouring.confirm(highlighter->chunkColourer(text, language));
    EXPECT_FALSE(colouring.needsConfirming());
    EXPECT_TRUE(coloursAsOneCall(*highlighter, confirmed.value_or(*edited), text, language,
                                 QStringLiteral("after the pause")));
}

INSTANTIATE_TEST_SUITE_P(Table, FarReachingEdits, ::testing::ValuesIn(farEdits()),
                         [](const auto& info) { return std::string(info.param.name); });

// A tag in a script counts as one when its closing tag comes anywhere later:
// an edit far below it changes its colours, which only a confirmation from
// the start finds.
TEST(ColouringAfterEdits, a_confirmation_finds_what_a_grammar_decided_by_looking_far_ahead)
{
    const auto highlighter = SyntaxHighlighterTestAccess::make();
    const QString language = QStringLiteral("javascript");
    QString text = QStringLiteral("const view = <div>\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("let value%1 = compute(%1, \"text\");\n").arg(i);
    IncrementalColouring colouring;
    ASSERT_TRUE(colouring.colour(text, int(text.size()), highlighter->chunkColourer(text, language)));
    EXPECT_FALSE(colouring.needsConfirming());

    text += QStringLiteral("const end = </div>;\n");
    ASSERT_TRUE(colouring.colour(text, int(text.size()), highlighter->chunkColourer(text, language)));
    ASSERT_TRUE(colouring.needsConfirming());
    const std::optional<QList<SyntaxToken>> confirmed = colouring.confirm(highlighter->chunkColourer(text, language));
    EXPECT_FALSE(colouring.needsConfirming());
    ASSERT_TRUE(confirmed) << "the tag's colours were expected to change";
    EXPECT_TRUE(coloursAsOneCall(*highlighter, *confirmed, text, language, QStringLiteral("confirmed")));
    // Confirmed again after nothing changed: nothing to do.
    EXPECT_FALSE(colouring.confirm(highlighter->chunkColourer(text, language)));
}

} // namespace
} // namespace morwick
