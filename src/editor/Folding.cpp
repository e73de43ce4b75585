/*
 * Works out which text a fold hides below a header line, and answers questions about the folds a
 * view holds. A fold runs from the end of the header's contents to the end of its last body line's
 * contents, so the header and the break after the body stay visible. The list functions expect
 * folds in ascending order with unique starts. endCeilings adds the running maximum of their ends,
 * which lets isHidden and foldsMeeting search by halves despite nesting; it must be built again
 * whenever the folds change. No state is kept here.
 */
#include "editor/Folding.h"

#include "editor/TextLines.h"

#include <algorithm>

namespace morwick::Folding {

namespace {

// An empty line counts as blank, since the loop then has nothing to reject.
bool isBlank(const TextLines::Span& line, const QString& text)
{
    for (int i = line.start; i < line.contentsEnd; ++i) {
        if (text[i] != u' ' && text[i] != u'\t')
            return false;
    }
    return true;
}

} // namespace

std::optional<int> headingLevel(int lineStart, const QString& text)
{
    const TextLines::Span line = TextLines::lineAt(text, lineStart);
    if (line.contentsEnd == line.start)
        return std::nullopt;
    int at = line.start;
    while (at < line.contentsEnd && text[at] == u'#')
        ++at;
    const int count = at - line.start;
    if (count == 0 || count > 6)
        return std::nullopt;
    // The marks must be followed by a blank or the line's end: "## A" and a bare "##" give 2,
    // while "##A" is ordinary text.
    if (at == line.contentsEnd || text[at] == u' ' || text[at] == u'\t')
        return count;
    return std::nullopt;
}

// A section ends before the next heading of the same or a lower level number, so a level 2 fold
// takes in level 3 headings and stops at a level 1 or 2.
std::optional<Range> markdownFoldRange(int headerStart, int level, const QString& text)
{
    const int length = int(text.size());
    const TextLines::Span header = TextLines::lineAt(text, headerStart);
    if (header.end >= length)
        return std::nullopt;
    const TextLines::Span next = TextLines::lineAt(text, header.end);
    // A heading directly followed by such a heading has no body to hide.
    if (const auto nextLevel = headingLevel(next.start, text); nextLevel && *nextLevel <= level)
        return std::nullopt;
    int body = next.contentsEnd;
    int at = next.end;
    while (at < length) {
        const TextLines::Span line = TextLines::lineAt(text, at);
        if (const auto lineLevel = headingLevel(line.start, text); lineLevel && *lineLevel <= level)
            break;
        body = line.contentsEnd;
        // Stops a last line that does not advance from looping forever.
        if (line.end <= at)
            break;
        at = line.end;
    }
    if (body <= header.contentsEnd)
        return std::nullopt;
    return Range::fromBounds(header.contentsEnd, body);
}

int indentationWidth(int lineStart, const QString& text, int tabWidth)
{
    // Zero or less would break the remainder below.
    tabWidth = std::max(1, tabWidth);
    // Only the leading blanks are read: a line break is not one.
    const int length = int(text.size());
    // A tab goes to the next stop rather than adding a fixed amount: with a tab width of 4, one
    // space and a tab give 1 + 3 = 4, the same as a tab alone.
    int width = 0;
    for (int i = TextLines::lineStart(text, lineStart); i < length; ++i) {
        if (text[i] == u' ')
            width += 1;
        else if (text[i] == u'\t')
            width += tabWidth - width % tabWidth;
        else
            break;
    }
    return width;
}

std::optional<Range> indentFoldRange(int headerStart, const QString& text, int tabWidth)
{
    const int length = int(text.size());
    const TextLines::Span header = TextLines::lineAt(text, headerStart);
    if (isBlank(header, text))
        return std::nullopt;
    const int headerWidth = indentationWidth(header.start, text, tabWidth);
    if (header.end >= length)
        return std::nullopt;
    std::optional<int> body;
    int at = header.end;
    while (at < length) {
        const TextLines::Span line = TextLines::lineAt(text, at);
        if (!isBlank(line, text)) {
            if (indentationWidth(line.start, text, tabWidth) <= headerWidth)
                break;
            // Only lines with text move the end of the body. Blank lines between body lines are
            // hidden with them, but those trailing the block stay visible.
            body = line.contentsEnd;
        }
        if (line.end <= at)
            break;
        at = line.end;
    }
    if (!body || *body <= header.contentsEnd)
        return std::nullopt;
    return Range::fromBounds(header.contentsEnd, *body);
}

std::optional<Range> foldRange(int offset, const QString& text, int tabWidth, bool isMarkdown)
{
    if (text.isEmpty())
        return std::nullopt;
    const int start = TextLines::lineAt(text, std::clamp(offset, 0, int(text.size()))).start;
    if (isMarkdown) {
        // Markdown lines that are not headings, such as nested list items, fall through to folding
        // by indentation.
        if (const auto level = headingLevel(start, text))
            return markdownFoldRange(start, *level, text);
    }
    return indentFoldRange(start, text, tabWidth);
}

bool isFoldable(int offset, const QString& text, int tabWidth, bool isMarkdown)
{
    // The whole fold is computed just to see whether there is one, so the cost grows with the
    // length of the body.
    return foldRange(offset, text, tabWidth, isMarkdown).has_value();
}

// ---- A view's folds

QList<int> endCeilings(const QList<Range>& folds)
{
    // Folds 10 to 40, 20 to 25 and 50 to 60 give 40, 40, 60. The second entry shows that the outer
    // fold still reaches past the inner one's end.
    QList<int> ceilings;
    ceilings.reserve(folds.size());
    int ceiling = 0;
    for (Range f : folds) {
        ceiling = std::max(ceiling, f.end());
        ceilings.append(ceiling);
    }
    return ceilings;
}

bool isHidden(int c, const QList<Range>& folds, const QList<int>& ceilings)
{
    const auto after = std::upper_bound(folds.begin(), folds.end(), c, [](int x, Range f) { return x < f.loc; });
    const qsizetype k = after - folds.begin();
    // The first k folds start at or before c, so c is hidden if the furthest of their ends lies
    // beyond it. With folds 10 to 40 and 20 to 25, character 30 is hidden by the outer one and 40
    // is visible.
    return k > 0 && k <= ceilings.size() && c < ceilings[k - 1];
}

QList<Range> foldsMeeting(Range range, const QList<Range>& folds, const QList<int>& ceilings)
{
    QList<Range> result;
    if (folds.isEmpty() || ceilings.size() != folds.size())
        return result;
    // An empty range is treated as one character long, so a caret position can be looked up too.
    const int end = std::max(range.end(), range.loc + 1);
    // Folds that start before the range's end form a prefix; of those, only
    // the ones from the first whose ceiling passes the range's start may reach it.
    const auto limit = std::lower_bound(folds.begin(), folds.end(), end, [](Range f, int x) { return f.loc < x; });
    const auto first = std::upper_bound(ceilings.begin(), ceilings.end(), range.loc);
    for (qsizetype i = first - ceilings.begin(); i < limit - folds.begin(); ++i) {
        // The prefix may hold inner folds that ended earlier: for a start of 30, the fold 20 to 25
        // is dropped and 10 to 40 kept.
        if (folds[i].end() > range.loc)
            result.append(folds[i]);
    }
    return result;
}

std::optional<Range> outermostFold(int p, const QList<Range>& folds)
{
    for (Range f : folds) {
        // Position p at a fold's start is the visible end of its header. As folds ascend, the
        // first match is also the outermost.
        if (f.loc >= p)
            break;
        if (hidesCaret(f, p))
            return f;
    }
    return std::nullopt;
}

std::optional<qsizetype> insertionIndex(Range fold, const QList<Range>& folds)
{
    for (Range existing : folds) {
        if (!existing.intersects(fold))
            continue;
        if (existing.loc == fold.loc)
            return std::nullopt;
        // Folds may nest but not cross: 10 to 30 is refused against 20 to 50, because it starts
        // first and ends inside. Equal ends are allowed.
        if (fold.loc < existing.loc ? fold.end() < existing.end() : existing.end() < fold.end())
            return std::nullopt;
    }
    const auto at = std::upper_bound(folds.begin(), folds.end(), fold.loc, [](int x, Range f) { return x < f.loc; });
    return at - folds.begin();
}

Adjustment adjusted(const QList<Range>& folds, Range editedRange, int changeInLength)
{
    Adjustment result;
    if (folds.isEmpty())
        return result;
    const int newEnd = editedRange.end();
    // The edited range is given in the new text, while the folds still hold old positions. Three
    // characters typed at 10 give a new end of 13 and an old end of 10.
    const int oldEnd = newEnd - changeInLength;
    result.folds.reserve(folds.size());
    for (Range f : folds) {
        if (f.loc >= oldEnd) {
            // A fold that starts right where the edit ended moves along with the text.
            result.folds.append(Range(f.loc + changeInLength, f.len));
            if (changeInLength != 0)
                result.changed = true;
        } else if (editedRange.loc >= f.end()) {
            result.folds.append(f);
        } else {
            // An edit inside or across a fold drops it, and its span is reported in new positions.
            // For a fold from 5 to 25 with three characters typed at 10, that is 5 to 28.
            const int start = std::min(f.loc, editedRange.loc);
            const int end = std::max(f.end() + changeInLength, newEnd);
            result.dropped = result.dropped.united(Range(start, std::max(0, end - start)));
            result.changed = true;
        }
    }
    return result;
}

} // namespace morwick::Folding
