#include "textview/LineSpans.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>

namespace morwick::LineSpans {

namespace {

qreal xAt(const QTextLine& line, int position)
{
    return line.cursorToX(position);
}

// Where the line's trailing blanks begin: a wrapped row's blanks after its
// last word take no glyph run of their own.
int trailingBlanks(const QString& text, int lineStart, int lineEnd)
{
    int at = lineEnd;
    while (at > lineStart && text.at(at - 1).isSpace())
        --at;
    return at;
}

} // namespace

QList<Span> spans(const QTextLayout& layout, int lineIndex, int from, int to, bool mayRunRightToLeft)
{
    const QTextLine line = layout.lineAt(lineIndex);
    const int start = line.textStart();
    const int end = start + line.textLength();
    from = std::clamp(from, start, end);
    to = std::clamp(to, from, end);
    if (mayRunRightToLeft)
        return spansByRuns(layout, lineIndex, from, to);
    // Left to right throughout: the characters lie between their two ends.
    const qreal x1 = xAt(line, from);
    const qreal x2 = xAt(line, to);
    return {Span{x1, std::max(x1, x2)}};
}

QList<Span> spansByRuns(const QTextLayout& layout, int lineIndex, int from, int to)
{
    const QTextLine line = layout.lineAt(lineIndex);
    const int start = line.textStart();
    const int end = start + line.textLength();
    from = std::clamp(from, start, end);
    to = std::clamp(to, from, end);
    QList<Span> pieces;
    if (to > from) {
        // Each glyph run covers what it shows of the range (Qt gives the
        // run's selection bounds as its bounding rectangle).
        for (const QGlyphRun& run : line.glyphRuns(from, to - from)) {
            const QRectF box = run.boundingRect();
            if (box.width() > 0)
                pieces.append(Span{box.left(), box.right()});
        }
        // Tabs have no glyphs, and a wrapped row's trailing blanks no run:
        // each such character lies between its two ends, which lie beside
        // each other whatever the direction.
        const QString text = layout.text();
        const bool wraps = layout.textOption().wrapMode() != QTextOption::NoWrap;
        const int blanks = wraps ? trailingBlanks(text, start, end) : end;
        for (int at = from; at < to; ++at) {
            if (text.at(at) != u'\t' && at < blanks)
                continue;
            const qreal x1 = xAt(line, at);
            const qreal x2 = xAt(line, at + 1);
            if (x1 != x2)
                pieces.append(Span{std::min(x1, x2), std::max(x1, x2)});
        }
    }
    if (pieces.isEmpty()) {
        const qreal x = xAt(line, from);
        return {Span{x, x}};
    }
    std::sort(pieces.begin(), pieces.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    // Pieces that touch or overlap are one visual run.
    constexpr qreal touching = 1.0 / 128;
    QList<Span> merged;
    for (const Span& piece : std::as_const(pieces)) {
        if (!merged.isEmpty() && piece.left <= merged.last().right + touching)
            merged.last().right = std::max(merged.last().right, piece.right);
        else
            merged.append(piece);
    }
    return merged;
}

} // namespace morwick::LineSpans
