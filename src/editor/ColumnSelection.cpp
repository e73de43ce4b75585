/*
 * Converts between text offsets and visual columns, and builds column selections from that.
 * point() and offset() walk a line in the same steps, advance() for the width and nextBoundary()
 * for the next character, so that their columns agree. ranges() goes down the lines between two
 * points and asks offset() for both edges on each.
 */
#include "editor/ColumnSelection.h"

#include "editor/TextLines.h"

#include <algorithm>

namespace morwick::ColumnSelection {

namespace {

// The end of the composed character sequence that starts at `i`.
int nextBoundary(const QString& text, int i, int end)
{
    const auto codePointAt = [&text, end](int at, int* size) {
        // A surrogate counts as a pair only when both halves lie before `end`; a lone one is taken
        // as a single unit.
        if (at + 1 < end && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) {
            *size = 2;
            return QChar::surrogateToUcs4(text[at], text[at + 1]);
        }
        *size = 1;
        return char32_t(text[at].unicode());
    };
    int size = 1;
    codePointAt(i, &size);
    i += size;
    while (i < end) {
        const char32_t mark = codePointAt(i, &size);
        const QChar::Category category = QChar::category(mark);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            break;
        i += size;
    }
    return std::min(i, end);
}

int advance(int column, QChar c, int tabWidth)
{
    // With a tab width of 4, a tab at column 5 leads to 8, and one at column 4 also leads to 8.
    if (c == u'\t')
        return column + std::max(1, tabWidth - column % tabWidth);
    return column + 1;
}

} // namespace

Point point(int i, const QString& text, int tabWidth)
{
    tabWidth = std::max(1, tabWidth);
    i = std::clamp(i, 0, int(text.size()));
    const TextLines::Span line = TextLines::lineAt(text, i);
    const int stop = std::min(i, line.contentsEnd);
    int column = 0;
    // An offset between a character and its combining mark counts the whole character, since the
    // step that starts before `stop` is taken in full.
    for (int at = line.start; at < stop;) {
        column = advance(column, text[at], tabWidth);
        at = nextBoundary(text, at, line.contentsEnd);
    }
    return {line.start, column};
}

int offset(int column, int lineStart, const QString& text, int tabWidth)
{
    tabWidth = std::max(1, tabWidth);
    const TextLines::Span line = TextLines::lineAt(text, lineStart);
    int running = 0;
    int at = line.start;
    while (at < line.contentsEnd && running < column) {
        running = advance(running, text[at], tabWidth);
        at = nextBoundary(text, at, line.contentsEnd);
    }
    return at;
}

QList<Range> ranges(Point a, Point b, const QString& text, int tabWidth, const QList<Range>& hidden)
{
    QList<Range> result;
    const int length = int(text.size());
    const int low = std::min(a.column, b.column);
    const int high = std::max(a.column, b.column);
    const int last = std::max(a.lineStart, b.lineStart);
    int at = std::clamp(std::min(a.lineStart, b.lineStart), 0, length);
    for (;;) {
        const TextLines::Span line = TextLines::lineAt(text, at);
        // The line on which a fold begins isn't skipped, because the fold's start must lie before
        // the line's start.
        const bool folded = std::any_of(hidden.begin(), hidden.end(), [&line](Range h) {
            return h.loc < line.start && line.start <= h.end();
        });
        if (!folded) {
            const int start = offset(low, line.start, text, tabWidth);
            const int end = offset(high, line.start, text, tabWidth);
            result.append(Range::fromBounds(start, std::max(start, end)));
        }
        // The loop needs a line break to move on, so it also ends at the last line when `last`
        // lies beyond it.
        if (line.start >= last || !line.endsWithBreak() || line.end > length)
            break;
        at = line.end;
    }
    return result;
}

} // namespace morwick::ColumnSelection
