/*
 * Plans the toggling of comments without changing the text. toggle() picks the form from a file's
 * tokens: toggleLineComment() gets its edits from lineEdits(), while toggleBlockComment() tests
 * each range with wrap(). Both remove comments only when everything they look at is commented, and
 * add them otherwise. The plans carry carets along with the edits, either tied to one edit by its
 * index or left to be shifted by all of them.
 */
#include "editor/CommentSyntax.h"

#include "core/SyntaxLanguage.h"
#include "editor/LineOperations.h"

#include <algorithm>

namespace morwick::CommentSyntax {

namespace {

bool isIndentChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The bounds are tested first because sliced() requires a range within the string; callers may
// pass offsets before the text or near its end.
bool matchesAt(const QString& text, int at, const QString& token)
{
    return at >= 0 && at + token.size() <= text.size() && QStringView(text).sliced(at, token.size()) == token;
}

// The form with its spaces comes first, so that uncommenting takes the inner space along when
// there is one; the trimmed form then catches comments written without it.
QStringList candidates(const QString& token)
{
    QStringList result{token};
    const QString trimmed = token.trimmed();
    if (!trimmed.isEmpty() && trimmed != token)
        result.append(trimmed);
    return result;
}

struct CommentLine {
    int start = 0;
    int contentsEnd = 0;
    int first = 0; // first offset that is neither space nor tab
    int group = 0; // index of the caret whose lines these are
};

// The ranges a commented line loses when uncommented; none when the line is
// not commented.
std::optional<QList<Range>> removals(const CommentLine& line, const QString& text, const LineMarker& marker)
{
    if (const QString* token = marker.lineToken()) {
        const int n = int(token->size());
        if (n == 0 || line.first + n > line.contentsEnd || !matchesAt(text, line.first, *token))
            return std::nullopt;
        // One space after the token goes with it, undoing the space that lineEdits() adds; a tab
        // or further spaces stay.
        const bool space = line.first + n < line.contentsEnd && text[line.first + n] == u' ';
        return QList<Range>{Range(line.first, n + (space ? 1 : 0))};
    }
    const Block& block = *marker.wrap();
    for (const QString& open : candidates(block.open)) {
        const int n = int(open.size());
        if (n == 0 || line.first + n > line.contentsEnd || !matchesAt(text, line.first, open))
            continue;
        if (const auto closer = closing(block, line.contentsEnd, line.first + n, text))
            return QList<Range>{Range(line.first, n), *closer};
        // The first opener form that matches decides; the trimmed one would only match the same
        // place again.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

const QHash<QString, Tokens>& byLanguage()
{
    // Built once, on the first call, and shared from then on; callers get a reference to it.
    static const QHash<QString, Tokens> table = [] {
        QHash<QString, Tokens> t;
        const Block cBlock{QStringLiteral("/* "), QStringLiteral(" */")};
        for (const char* id : {"swift", "javascript", "typescript", "go", "rust", "java", "kotlin", "csharp", "c", "cpp",
                               "objectivec", "php", "scss", "less", "scala", "dart"})
            t.insert(QString::fromLatin1(id), Tokens{QStringLiteral("//"), cBlock});
        t.insert(QStringLiteral("sql"), Tokens{QStringLiteral("--"), cBlock});
        t.insert(QStringLiteral("haskell"), Tokens{QStringLiteral("--"), Block{QStringLiteral("{- "), QStringLiteral(" -}")}});
        t.insert(QStringLiteral("lua"), Tokens{QStringLiteral("--"), Block{QStringLiteral("--[[ "), QStringLiteral(" ]]")}});
        t.insert(QStringLiteral("zig"), Tokens{QStringLiteral("//"), std::nullopt});
        for (const char* id : {"clojure", "ini"})
            t.insert(QString::fromLatin1(id), Tokens{QStringLiteral(";"), std::nullopt});
        for (const char* id : {"ruby", "python", "perl", "r", "bash", "yaml", "graphql", "makefile"})
            t.insert(QString::fromLatin1(id), Tokens{QStringLiteral("#"), std::nullopt});
        t.insert(QStringLiteral("css"), Tokens{std::nullopt, cBlock});
        const Block markup{QStringLiteral("<!-- "), QStringLiteral(" -->")};
        t.insert(QStringLiteral("xml"), Tokens{std::nullopt, markup});
        t.insert(QStringLiteral("markdown"), Tokens{std::nullopt, markup});
        return t;
    }();
    return table;
}

const QHash<QString, Tokens>& byExtension()
{
    static const QHash<QString, Tokens> table{{QStringLiteral("toml"), Tokens{QStringLiteral("#"), std::nullopt}}};
    return table;
}

std::optional<Tokens> tokens(const std::optional<QString>& filePath)
{
    if (!filePath)
        return std::nullopt;
    // The extension is lower-cased to match the table's keys, so "TOML" is found as well.
    const QString extension = SyntaxLanguage::pathExtension(*filePath).toLower();
    if (!extension.isEmpty()) {
        const auto hit = byExtension().constFind(extension);
        if (hit != byExtension().constEnd())
            return *hit;
    }
    return tokensForLanguage(SyntaxLanguage::identifier(filePath, std::nullopt));
}

std::optional<Tokens> tokensForLanguage(const std::optional<QString>& identifier)
{
    if (!identifier)
        return std::nullopt;
    const auto hit = byLanguage().constFind(*identifier);
    if (hit == byLanguage().constEnd())
        return std::nullopt;
    return *hit;
}

std::optional<Range> closing(const Block& block, int endingAt, int notBefore, const QString& text)
{
    for (const QString& close : candidates(block.close)) {
        const int c = int(close.size());
        // The closer must end exactly at `endingAt`; text or spaces behind it on the line make the
        // match fail.
        const int s = endingAt - c;
        if (s >= notBefore && s >= 0 && c >= 1 && matchesAt(text, s, close))
            return Range(s, c);
    }
    return std::nullopt;
}

QList<TextEdit> lineEdits(const QList<Range>& ranges, const QString& text, const LineMarker& marker, int tabWidth)
{
    tabWidth = std::max(1, tabWidth);
    QList<CommentLine> lines;
    const auto touched = LineOperations::touchedLines(ranges, text);
    // Lines stay grouped by the caret that touched them, since each group later gets its own
    // marker column. Lines holding only spaces and tabs are dropped here, so they neither receive
    // a marker nor prevent uncommenting.
    for (int group = 0; group < touched.size(); ++group) {
        for (const Indentation::Line& line : touched[group]) {
            int first = line.start;
            while (first < line.contentsEnd && isIndentChar(text[first]))
                ++first;
            if (first < line.contentsEnd)
                lines.append({line.start, line.contentsEnd, first, group});
        }
    }
    if (lines.isEmpty())
        return {};

    QList<TextEdit> edits;
    // Removals are gathered while checking; the first line that isn't commented ends the check and
    // turns the whole command into adding.
    bool allCommented = true;
    for (const CommentLine& line : lines) {
        const auto removed = removals(line, text, marker);
        if (!removed) {
            allCommented = false;
            break;
        }
        for (const Range& r : *removed)
            edits.append({r, QString()});
    }
    if (allCommented)
        return edits;

    // The removals gathered before the check failed must go, or they would be mixed with the
    // insertions.
    edits.clear();
    const auto column = [&](int from, int to) {
        int col = 0;
        // A tab goes to the next multiple of the width: with a width of 4, from column 1 to 4 and
        // from 4 to 8.
        for (int i = from; i < to; ++i)
            col = text[i] == u'\t' ? (col / tabWidth + 1) * tabWidth : col + 1;
        return col;
    };
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype groupEnd = i;
        int smallest = INT_MAX;
        // Lines were appended group by group, so one group is a consecutive stretch. Its smallest
        // indentation becomes the column for all of its markers, which keeps them aligned.
        while (groupEnd < lines.size() && lines[groupEnd].group == lines[i].group) {
            smallest = std::min(smallest, column(lines[groupEnd].start, lines[groupEnd].first));
            ++groupEnd;
        }
        for (; i < groupEnd; ++i) {
            const CommentLine& line = lines[i];
            int at = line.start;
            int col = 0;
            // Stops at the first offset whose column reaches the smallest. A tab can't be split:
            // with a smallest of 2 and a tab width of 4, a line that starts with a tab gets its
            // marker behind the tab, at column 4.
            while (col < smallest && at < line.first) {
                col = text[at] == u'\t' ? (col / tabWidth + 1) * tabWidth : col + 1;
                ++at;
            }
            if (const QString* token = marker.lineToken()) {
                edits.append({Range(at, 0), *token + u' '});
            } else {
                // Opener before closer keeps the edits ascending; the line has content, so the two
                // offsets differ.
                edits.append({Range(at, 0), marker.wrap()->open});
                edits.append({Range(line.contentsEnd, 0), marker.wrap()->close});
            }
        }
    }
    return edits;
}

std::optional<Wrap> wrap(Range r, const QString& text, const Block& block)
{
    const int length = int(text.size());
    for (const QString& open : candidates(block.open)) {
        const int o = int(open.size());
        for (const QString& close : candidates(block.close)) {
            const int c = int(close.size());
            if (r.len >= o + c && matchesAt(text, r.loc, open) && matchesAt(text, r.end() - c, close))
                return Wrap{r, Range(r.loc + o, r.len - o - c)};
            if (r.loc - o >= 0 && r.end() + c <= length && matchesAt(text, r.loc - o, open) && matchesAt(text, r.end(), close))
                return Wrap{Range(r.loc - o, o + r.len + c), r};
        }
    }
    return std::nullopt;
}

std::optional<EditPlan> toggleLineComment(const QList<Range>& ranges, const QString& text, const LineMarker& marker, int tabWidth)
{
    EditPlan plan;
    plan.actionName = QStringLiteral("Toggle Comment");
    plan.edits = lineEdits(ranges, text, marker, tabWidth);
    if (plan.edits.isEmpty())
        return std::nullopt;
    // The index -1 ties the caret to no edit, so caretsAfter() shifts the range past the edits
    // instead.
    for (const Range& r : ranges)
        plan.carets.append({r, -1, 0, r.len});
    return plan;
}

std::optional<EditPlan> toggleBlockComment(const QList<Range>& ranges, const QString& text, const Block& block)
{
    if (ranges.isEmpty())
        return std::nullopt;
    QList<std::optional<Wrap>> wraps;
    for (const Range& r : ranges)
        wraps.append(wrap(r, text, block));
    // One range without a comment makes the command wrap them all, even those that already sit in
    // one.
    const bool uncomment = std::all_of(wraps.begin(), wraps.end(), [](const auto& w) { return w.has_value(); });

    EditPlan plan;
    plan.actionName = QStringLiteral("Toggle Block Comment");
    std::optional<int> lastReplacedEnd;
    int lastReference = 0;
    int lastOffset = 0; // where the last edit's selection begins in its replacement
    int lastLength = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const Range r = ranges[i];
        const Range replaced = uncomment ? wraps[i]->replace : r;
        // A second caret inside the comment just edited makes no edit of its
        // own; it keeps its place inside that edit's new selection.
        if (lastReplacedEnd && (r.loc < *lastReplacedEnd || replaced.loc < *lastReplacedEnd)) {
            // The place is measured from the start of the last kept text and cut to its length:
            // with a reference of 10 and a length of 5, a range at 12 of length 9 gets offset 2
            // and length 3.
            const int offset = std::clamp(r.loc - lastReference, 0, lastLength);
            const int length = std::min(r.len, lastLength - offset);
            plan.carets.append({r, int(plan.edits.size()) - 1, lastOffset + offset, length});
            continue;
        }
        if (uncomment) {
            const Range keep = wraps[i]->keep;
            // The number of edits before the append is the index of the edit about to be added, so
            // the caret has to be appended first.
            plan.carets.append({r, int(plan.edits.size()), 0, keep.len});
            plan.edits.append({replaced, text.mid(keep.loc, keep.len)});
            lastReference = keep.loc;
            lastOffset = 0;
            lastLength = keep.len;
        } else {
            // The selection begins behind the opener, so the delimiters stay outside it.
            plan.carets.append({r, int(plan.edits.size()), int(block.open.size()), r.len});
            plan.edits.append({r, block.open + text.mid(r.loc, r.len) + block.close});
            lastReference = r.loc;
            lastOffset = int(block.open.size());
            lastLength = r.len;
        }
        // Only the latest edit's end is remembered, which relies on ranges in ascending order.
        lastReplacedEnd = replaced.end();
    }
    return plan;
}

std::optional<EditPlan> toggle(const QList<Range>& ranges, const QString& text, const std::optional<Tokens>& tokens,
                               Preferred preferred, int tabWidth)
{
    if (!tokens)
        return std::nullopt;
    // A preferred block form that the language lacks falls through to its line token.
    if (preferred == Preferred::block && tokens->block)
        return toggleBlockComment(ranges, text, *tokens->block);
    if (tokens->line)
        return toggleLineComment(ranges, text, LineMarker::line(*tokens->line), tabWidth);
    if (tokens->block)
        return toggleLineComment(ranges, text, LineMarker::block(*tokens->block), tabWidth);
    return std::nullopt;
}

} // namespace morwick::CommentSyntax
