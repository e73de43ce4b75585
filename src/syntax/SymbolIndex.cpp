/*
 * Builds the symbol list of a text, choosing between two scanners by language identifier.
 * symbols() sends "markdown" to a line scanner that steps over front matter and fenced code, and
 * sends a language of the table to codeSymbols(), which runs that language's expressions over the
 * whole text and merges their hits by position. The expressions are compiled on first use and kept
 * for the life of the process.
 */
#include "syntax/SymbolIndex.h"

#include "core/LineIndex.h"

#include <QHash>

#include <algorithm>

namespace morwick::SymbolIndex {

namespace {

using Option = QRegularExpression::PatternOption;

std::optional<QRegularExpression> compiled(const QString& source, QRegularExpression::PatternOptions options)
{
    // Unicode properties let \w and \b work on letters beyond ASCII, so a name such as "größe" is
    // captured whole.
    QRegularExpression expression(source, options | Option::UseUnicodePropertiesOption);
    if (!expression.isValid())
        return std::nullopt;
    expression.optimize();
    return expression;
}

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Strips blanks and tabs only. The result is a view into the same characters, empty when the line
// holds nothing else.
QStringView trimmedSpaces(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlankOrTab(line[start]))
        ++start;
    while (end > start && isBlankOrTab(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

} // namespace

// codeSymbols() reads group 1 and no other, so a new expression must capture the name first and
// use (?:...) for its other groups.
const Sources& codeSources()
{
    static const Sources table = [] {
        // The lazy name leaves the blanks before the brace to \s*: ".btn:hover {" gives
        // ".btn:hover".
        const QString css = QStringLiteral(R"(^\s*([.#]?[\w][\w\-.:#\[\]="' ]*?)\s*\{)");
        const QString functionNamed = QStringLiteral(R"(\bfunction\s+(\w+))");
        // Needs "function" or an opening parenthesis after the equals sign: "const run = async (x)
        // => x" gives "run", "const limit = 5" gives nothing.
        const QString arrowConst = QStringLiteral(R"(\b(?:const|let|var)\s+(\w+)\s*=\s*(?:async\s*)?(?:function\b|\())");
        return Sources{
            {"swift", {R"(\bfunc\s+(\w+))", R"(\b(?:class|struct|enum|protocol|extension|actor)\s+(\w+))"}},
            {"javascript", {functionNamed, R"(\b(?:class)\s+(\w+))", arrowConst}},
            {"typescript", {functionNamed, R"(\b(?:class|interface|type|enum)\s+(\w+))", arrowConst}},
            {"python", {R"(^\s*def\s+(\w+))", R"(^\s*class\s+(\w+))"}},
            {"ruby", {R"(^\s*def\s+([\w.?!=]+))", R"(^\s*(?:class|module)\s+([\w:]+))"}},
            {"go", {R"(^\s*func\s+(?:\([^)]*\)\s*)?(\w+))", R"(^\s*type\s+(\w+))"}},
            {"rust", {R"(\bfn\s+(\w+))", R"(\b(?:struct|enum|trait|impl|mod)\s+(\w+))"}},
            {"java", {R"(\b(?:class|interface|enum|record)\s+(\w+))"}},
            {"kotlin", {R"(\bfun\s+(\w+))", R"(\b(?:class|object|interface)\s+(\w+))"}},
            {"csharp", {R"(\b(?:class|struct|interface|enum|record)\s+(\w+))"}},
            {"scala", {R"(\bdef\s+(\w+))", R"(\b(?:class|object|trait|enum)\s+(\w+))"}},
            {"dart",
             {R"(^\s*(?!return\b|await\b|yield\b|throw\b|if\b|for\b|while\b|switch\b)[\w<>,\[\]?]+\s+(\w+)\s*\()",
              R"(\b(?:class|mixin|extension|typedef|enum)\s+(\w+))"}},
            {"haskell", {R"(^([a-z_][\w']*)\s*::)", R"(^(?:data|newtype|type|class|instance)\s+(?:\w+\s+=>\s+)?([\w.]+))"}},
            {"clojure", {R"(\(def[\w-]*\s+(?:\^\S+\s+)?([^\s()\[\]{}]+))", R"(\(ns\s+([\w.\-]+))"}},
            {"zig", {R"(\bfn\s+(\w+))", R"(\bconst\s+(\w+)\s*=\s*(?:extern\s+|packed\s+)?(?:struct|enum|union|opaque)\b)"}},
            {"c", {R"(^\w[\w \t*]*\s\**(\w+)\s*\([^;]*$)", R"(^\s*(?:struct|enum|union)\s+(\w+))"}},
            {"cpp", {R"(^\w[\w \t*:<>]*\s\**(\w+)\s*\([^;]*$)", R"(^\s*(?:class|struct|enum|namespace)\s+(\w+))"}},
            {"objectivec", {R"(^\s*[-+]\s*\([^)]*\)\s*(\w+))", R"(^\s*@(?:interface|implementation|protocol)\s+(\w+))"}},
            {"php", {functionNamed, R"(\b(?:class|trait|interface)\s+(\w+))"}},
            {"bash", {R"(^\s*(?:function\s+)?(\w+)\s*\(\s*\))"}},
            {"perl", {R"(^\s*sub\s+(\w+))"}},
            {"lua", {R"(^\s*(?:local\s+)?function\s+([\w.:]+))"}},
            {"r", {R"(^\s*([\w.]+)\s*(?:<-|=)\s*function)"}},
            {"sql", {R"((?i)\bcreate\s+(?:or\s+replace\s+)?(?:table|view|function|procedure)\s+([\w.]+))"}},
            {"css", {css}},
            {"scss", {css}},
            {"less", {css}},
            {"yaml", {R"(^([\w][\w\- ]*):)"}},
            {"makefile", {R"(^([\w][\w\-.]*):(?!=))"}},
        };
    }();
    return table;
}

// The pointer leads into a constant static table, so callers may keep it without owning it. It is
// null for an identifier that is not in the table.
const QList<QRegularExpression>* codePatterns(const QString& language)
{
    static const QHash<QString, QList<QRegularExpression>> patterns = [] {
        QHash<QString, QList<QRegularExpression>> result;
        for (const auto& [identifier, sources] : codeSources()) {
            // Creates the entry before anything compiles, so a language whose sources all fail
            // still gets an empty list, not null.
            QList<QRegularExpression>& list = result[identifier];
            for (const QString& source : sources) {
                // The multi-line option makes ^ and $ hold at each line, which codeSymbols() needs
                // because it searches the text as one string.
                if (std::optional<QRegularExpression> expression = compiled(source, Option::MultilineOption))
                    list.append(*expression);
            }
        }
        return result;
    }();
    const auto found = patterns.constFind(language);
    return found == patterns.cend() ? nullptr : &found.value();
}

const std::optional<QRegularExpression>& atxHeading()
{
    static const std::optional<QRegularExpression> expression =
        compiled(QStringLiteral(R"(^ {0,3}(#{1,6})[ \t]+(.+?)[ \t]*#*[ \t]*$)"), Option::MultilineOption);
    return expression;
}

const std::optional<QRegularExpression>& setextUnderline()
{
    static const std::optional<QRegularExpression> expression =
        compiled(QStringLiteral(R"(^ {0,3}(=+|-+)[ \t]*$)"), Option::NoPatternOption);
    return expression;
}

// Not anchored at the end, so an opening fence may carry a language name. Group 1 is the whole
// run, whose character and length decide what closes the block.
const std::optional<QRegularExpression>& codeFence()
{
    static const std::optional<QRegularExpression> expression =
        compiled(QStringLiteral(R"(^ {0,3}(`{3,}|~{3,}))"), Option::NoPatternOption);
    return expression;
}

QList<Symbol> symbols(const QString& text, const std::optional<QString>& language)
{
    if (!language)
        return {};
    if (*language == u"markdown")
        return markdownSymbols(text);
    if (const QList<QRegularExpression>* patterns = codePatterns(*language))
        return codeSymbols(text, *patterns);
    return {};
}

QList<Symbol> codeSymbols(const QString& text, const QList<QRegularExpression>& patterns)
{
    const LineIndex::Starts starts = LineIndex::starts(text);
    QList<Symbol> result;
    for (const QRegularExpression& pattern : patterns) {
        QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // An optional group that took no part in the match starts at -1; such hits have no
            // name to list.
            if (match.lastCapturedIndex() < 1 || match.capturedStart(1) < 0 || match.capturedLength(1) == 0)
                continue;
            const qsizetype start = match.capturedStart(1);
            result.append(Symbol{match.captured(1), 0, LineIndex::number(start, starts), start, match.capturedLength(1)});
        }
    }
    // Hits were gathered expression by expression. At equal locations the stable sort keeps the
    // order of the expressions in the list.
    std::stable_sort(result.begin(), result.end(),
                     [](const Symbol& a, const Symbol& b) { return a.location < b.location; });
    return result;
}

QList<Symbol> markdownSymbols(const QString& text)
{
    const LineIndex::Starts starts = LineIndex::starts(text);
    const qsizetype count = std::max<qsizetype>(1, LineIndex::count(text, starts));
    const auto lineAt = [&](qsizetype n) {
        const LineIndex::LineRange range = LineIndex::range(n, text, starts);
        return std::pair{range.location, QStringView(text).mid(range.location, range.length)};
    };
    // An expression that did not compile gives an empty match, so its marker is simply not found.
    const auto matches = [](const std::optional<QRegularExpression>& expression, QStringView line) {
        return expression ? expression->match(line) : QRegularExpressionMatch();
    };

    QList<Symbol> result;
    bool inFrontMatter = trimmedSpaces(lineAt(1).second) == u"---";
    QChar fenceCharacter;
    qsizetype fenceLength = 0;
    // Starts after the opening "---", which would otherwise be read at once as the closing one.
    for (qsizetype n = inFrontMatter ? 2 : 1; n <= count; ++n) {
        const auto [start, line] = lineAt(n);
        if (inFrontMatter) {
            if (trimmedSpaces(line) == u"---")
                inFrontMatter = false;
            continue;
        }
        // Tested before the headings, so that a "# comment" line inside a code block is not
        // listed.
        if (const QRegularExpressionMatch fence = matches(codeFence(), line); fence.hasMatch()) {
            const QStringView run = fence.capturedView(1);
            // A length of 0 means outside a block. After an opening run of four backticks, a run
            // of three or one of tildes leaves the block open; four or more backticks close it.
            if (fenceLength == 0) {
                fenceCharacter = run.front();
                fenceLength = run.size();
            } else if (run.front() == fenceCharacter && run.size() >= fenceLength) {
                fenceLength = 0;
            }
            continue;
        }
        if (fenceLength > 0)
            continue;
        if (const QRegularExpressionMatch heading = matches(atxHeading(), line); heading.hasMatch()) {
            // For "## Usage" on a line starting at offset 40, group 2 starts at 3: depth 1,
            // location 43, length 5.
            result.append(Symbol{heading.captured(2), int(heading.capturedLength(1)) - 1, n,
                                 start + heading.capturedStart(2), heading.capturedLength(2)});
            continue;
        }
        if (n + 1 > count)
            continue;
        const QRegularExpressionMatch underline = matches(setextUnderline(), lineAt(n + 1).second);
        const QStringView title = trimmedSpaces(line);
        // A row of dashes under a blank line has no title and makes no entry.
        if (!underline.hasMatch() || title.isEmpty())
            continue;
        // Lines opening with these characters are not taken as titles, so "- item" above "---" is
        // no heading.
        static const QString blockStarts = QStringLiteral("#>-*+|");
        if (blockStarts.contains(title.front()))
            continue;
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        // An underline of = ranks with "#" (depth 0), one of - with "##" (depth 1).
        result.append(Symbol{title.toString(), underline.capturedView(1).front() == u'=' ? 0 : 1, n, start + spaces,
                             title.size()});
    }
    return result;
}

} // namespace morwick::SymbolIndex
