// Geometry: where a caret position is shown (its paragraph, piece, line and
// row), and the rectangles, rows and characters the view asks for, shaping
// only the pieces they fall in.

#include "textview/LayoutManager.h"

#include "textmodel/TextStorage.h"
#include "textview/LineSpans.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace morwick {

// Storage positions become view coordinates through place(), which finds paragraph, piece, layout
// line and row; caretRect() and the fragment rectangles build on its result. Points go the other
// way, from paragraphAtY() to indexInParagraph(). Rectangles of a range all come from
// forEachRect(). Pieces are shaped on demand, and shaping can change a piece's rows or width and
// its paragraph's height, so row numbers, piece offsets and paragraph tops are read after the
// pieces they depend on have been shaped. Paragraphs that take no room are handled before any
// piece of theirs is touched.
std::pair<int, int> LayoutManager::pieceLine(int index, Paragraph& p, int row)
{
    if (!wraps())
        return {0, 0};
    // Shaping a piece may change its row count, which moves the rows after
    // it: look again until the row stays in the piece.
    int k = p.pieceAtRow(row);
    for (;;) {
        const int first = p.firstRow(k);
        const Piece& piece = shaped(index, p, k);
        if (row < first + piece.rows || k + 1 == int(p.pieces.size()))
            return {k, std::clamp(row - first, 0, piece.layout->lineCount() - 1)};
        ++k;
    }
}

// The unwrapped counterpart of pieceLine(): a piece's width may change when it is shaped, so the
// search moves right until x lies before the measured right edge. An x beyond the text gives the
// last piece.
int LayoutManager::pieceUnder(int index, Paragraph& p, qreal x)
{
    int k = p.pieceAtX(x);
    for (;;) {
        const qreal left = p.pieceX(k);
        const Piece& piece = shaped(index, p, k);
        if (x < left + piece.width || k + 1 == int(p.pieces.size()))
            return k;
        ++k;
    }
}

LayoutManager::Place LayoutManager::place(int position, Affinity affinity)
{
    const int length = m_storage ? m_storage->length() : 0;
    position = resolveVisible(std::clamp(position, 0, length));
    Place pl;
    pl.paragraph = m_storage ? m_storage->paragraphIndex(position) : 0;
    if (!m_storage)
        return pl;
    Paragraph& p = paragraph(pl.paragraph);
    // Only the paragraph is filled in here; callers check takesNoRoom before they use the piece or
    // line.
    if (p.takesNoRoom)
        return pl;
    const int rel = position - m_storage->paragraphStart(pl.paragraph);
    // At a boundary of wrapped pieces, upstream is the end of the row above.
    pl.piece = p.pieceAt(std::min(rel, p.contentsLength), affinity == Affinity::Upstream && wraps());
    const Piece& piece = shaped(pl.paragraph, p, pl.piece);
    pl.layoutPos = piece.toLayout(rel - piece.start);
    int line = 0;
    for (int k = 0; k < piece.layout->lineCount(); ++k) {
        const QTextLine l = piece.layout->lineAt(k);
        if (pl.layoutPos >= l.textStart())
            line = k;
    }
    if (affinity == Affinity::Upstream && line > 0 && pl.layoutPos == piece.layout->lineAt(line).textStart())
        --line;
    pl.line = line;
    pl.row = wraps() ? p.firstRow(pl.piece) + line : 0;
    return pl;
}

// `line` is multiplied from the paragraph's top, so it must be a row of the paragraph such as
// Place::row, not a line within a piece. The rectangle includes the padding on both sides.
QRectF LayoutManager::rowRect(int paragraphIndex, int line) const
{
    const qreal width = wraps() ? m_wrapWidth : UnboundedWidth;
    return QRectF(0, paragraphTop(paragraphIndex) + line * m_rowHeight, width, m_rowHeight);
}

// Needs a storage. Each wrapped row ends exactly where the next one starts, so the rows leave no
// gap and no overlap, and hidden characters belong to some row too. The last row also takes the
// paragraph's line break.
Range LayoutManager::rowCharacters(int paragraphIndex, int row)
{
    const int start = m_storage->paragraphStart(paragraphIndex);
    int end = m_storage->paragraphEnd(paragraphIndex);
    Paragraph& p = paragraph(paragraphIndex);
    if (p.takesNoRoom)
        return Range::fromBounds(start, end);
    int from = 0;
    if (wraps()) {
        const auto [k, line] = pieceLine(paragraphIndex, p, row);
        const Piece& piece = p.pieces[size_t(k)];
        const int lines = piece.layout->lineCount();
        from = piece.start + (line == 0 ? 0 : piece.toParagraph(piece.layout->lineAt(line).textStart()));
        if (line + 1 < lines)
            return Range::fromBounds(start + from,
                                     start + piece.start + piece.toParagraph(piece.layout->lineAt(line + 1).textStart()));
        if (k + 1 < int(p.pieces.size()))
            return Range::fromBounds(start + from, start + p.pieces[size_t(k) + 1].start);
    }
    if (p.breakHidden) {
        // The row goes on through the hidden text to the visible line break
        // that ends it.
        int e = start + p.contentsLength;
        // Hops over hidden ranges that follow one another: with 20 to 30 and 30 to 42 hidden, e
        // goes from 20 to 30 to 42 and stops there. The guard limits the number of hops.
        for (int guard = 0; guard < 64; ++guard) {
            int next = e;
            for (Range r : hiddenIn(Range(e, 1))) {
                if (r.contains(e))
                    next = std::max(next, r.end());
            }
            if (next == e)
                break;
            e = next;
        }
        e = std::min(e, m_storage->length());
        const int q = m_storage->paragraphIndex(e);
        // If the hidden text ends in a later paragraph that takes no room, that paragraph has no
        // row of its own, so all of it is counted to this row.
        end = q > paragraphIndex && paragraph(q).takesNoRoom ? m_storage->paragraphEnd(q) : std::max(end, e);
    }
    return Range::fromBounds(start + from, end);
}

QRectF LayoutManager::caretRect(int position, Affinity affinity)
{
    const Place pl = place(position, affinity);
    if (!m_storage)
        return QRectF(m_padding, 0, 0, m_rowHeight);
    Paragraph& p = paragraph(pl.paragraph);
    if (p.takesNoRoom)
        return QRectF(m_padding, paragraphTop(pl.paragraph), 0, m_rowHeight);
    const Piece& piece = shaped(pl.paragraph, p, pl.piece);
    // Wrapped pieces are stacked and all start at the left padding; unwrapped ones lie side by
    // side. With padding 5, a piece at 800 and a cursor at 12.5 in it, the caret is at 817.5.
    const qreal x = wraps() ? 0 : p.pieceX(pl.piece);
    return QRectF(m_padding + x + piece.line(pl.line).cursorToX(pl.layoutPos),
                  paragraphTop(pl.paragraph) + pl.row * m_rowHeight, 0, m_rowHeight);
}

QRectF LayoutManager::lineFragmentRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.row) : Range();
    return rowRect(pl.paragraph, pl.row);
}

// Same row as lineFragmentRect(), but only as wide as its text plus padding on both sides: text
// 120 wide with padding 5 gives 130. Unwrapped, the row is the whole paragraph, so the paragraph's
// width counts.
QRectF LayoutManager::lineFragmentUsedRect(int index, Range* rowRange)
{
    const Place pl = place(index, Affinity::Downstream);
    if (rowRange)
        *rowRange = m_storage ? rowCharacters(pl.paragraph, pl.row) : Range();
    QRectF r = rowRect(pl.paragraph, pl.row);
    qreal width = 0;
    if (m_storage) {
        Paragraph& p = paragraph(pl.paragraph);
        if (!p.takesNoRoom)
            width = wraps() ? shaped(pl.paragraph, p, pl.piece).line(pl.line).naturalTextWidth() : p.width();
    }
    r.setWidth(width + 2 * m_padding);
    return r;
}

// The two coordinates have different origins: x is measured from the view's left edge, y is the
// baseline's distance below the top of the row, which shape() makes the same for every line.
QPointF LayoutManager::location(int index)
{
    const QRectF caret = caretRect(index, Affinity::Downstream);
    return QPointF(caret.x(), m_ascent);
}

QRectF LayoutManager::boundingRect(Range range)
{
    if (!m_storage)
        return QRectF();
    range = range.intersection(Range(0, m_storage->length()));
    if (range.len == 0)
        return caretRect(range.loc);
    QRectF result;
    forEachRect(range, [&result](const QRectF& r) { result = result.isNull() ? r : result.united(r); });
    return result;
}

// The rectangles come in the order forEachRect() makes them, the two end paragraphs before the
// block between them, so they are not sorted from top to bottom.
QList<QRectF> LayoutManager::rangeRects(Range range)
{
    QList<QRectF> rects;
    if (!m_storage)
        return rects;
    range = range.intersection(Range(0, m_storage->length()));
    if (range.len == 0)
        return {caretRect(range.loc)};
    forEachRect(range, [&rects](const QRectF& r) { rects.append(r); });
    return rects;
}

// Needs a storage and a range that is not empty, since the last paragraph is looked up at end() -
// 1. Only the first and last paragraphs are examined in detail; those between become one block, so
// a selection of the whole text costs little more than a short one.
void LayoutManager::forEachRect(Range range, const std::function<void(const QRectF&)>& unite)
{
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = m_storage->paragraphIndex(range.end() - 1);
    // The rows of one piece that the paragraph-relative span [a, b] meets.
    const auto piecePart = [&](int i, Paragraph& p, int k, int a, int b) {
        const Piece& piece = shaped(i, p, k);
        const int la = piece.toLayout(a - piece.start);
        const int lb = piece.toLayout(b - piece.start);
        const double top = paragraphTop(i) + (wraps() ? p.firstRow(k) : 0) * m_rowHeight;
        const qreal left = m_padding + (wraps() ? 0 : p.pieceX(k));
        const int lines = piece.layout->lineCount();
        const bool lastPiece = k + 1 == int(p.pieces.size()) || !wraps();
        for (int n = 0; n < lines; ++n) {
            const QTextLine l = piece.layout->lineAt(n);
            const int ls = l.textStart();
            const int le = ls + l.textLength();
            const bool lastLine = n + 1 == lines && lastPiece;
            if (lb < ls || la > le || (la == le && !lastLine) || (lb == ls && la != lb))
                continue;
            // One rectangle for each visual run of the part on this row.
            for (const LineSpans::Span& span :
                 LineSpans::spans(*piece.layout, n, std::max(la, ls), std::min(lb, le), piece.mayRunRightToLeft))
                unite(QRectF(left + span.left, top + n * m_rowHeight, span.right - span.left, m_rowHeight));
        }
    };
    const auto paragraphPart = [&](int i) {
        const int start = m_storage->paragraphStart(i);
        Paragraph& p = paragraph(i);
        const Range part = range.intersection(Range(start, p.length));
        if (p.takesNoRoom) {
            unite(caretRect(start));
            return;
        }
        // Both ends stop at the contents; a selected line break gets its own box further down.
        // With 10 characters and a break, the range 8 to 11 gives a = 8 and b = 10.
        const int a = std::min(part.loc - start, p.contentsLength);
        const int b = std::min(part.end() - start, p.contentsLength);
        const int k0 = p.pieceAt(a);
        // An end on a piece boundary counts to the piece before it, as long as the part is not
        // empty; otherwise the next piece would be shaped for no characters.
        const int k1 = p.pieceAt(b, b > a);
        // Only the pieces at the two ends are shaped; those between count
        // with the rows or the width they have.
        piecePart(i, p, k0, a, k0 == k1 ? b : p.pieces[size_t(k0)].end());
        if (k1 > k0)
            piecePart(i, p, k1, p.pieces[size_t(k1)].start, b);
        // Comes after both end pieces, because shaping the first one can move the rows or offsets
        // used here.
        if (k1 > k0 + 1) {
            const double top = paragraphTop(i);
            if (wraps()) {
                const int r0 = p.firstRow(k0 + 1);
                const int r1 = p.firstRow(k1);
                unite(QRectF(m_padding, top + r0 * m_rowHeight, std::max<qreal>(1, m_wrapWidth - 2 * m_padding),
                             (r1 - r0) * m_rowHeight));
            } else {
                const qreal x0 = p.pieceX(k0 + 1);
                unite(QRectF(m_padding + x0, top, p.pieceX(k1) - x0, m_rowHeight));
            }
        }
        // A visible line break in the range: a space-wide box at the row's end.
        const int breakAt = start + p.contentsLength;
        // Without a line break, as in a last paragraph that ends with the text, length equals
        // contentsLength and there is no box.
        if (p.length > p.contentsLength && range.contains(breakAt) && !p.breakHidden) {
            const int k = int(p.pieces.size()) - 1;
            const Piece& piece = shaped(i, p, k);
            const int last = piece.layout->lineCount() - 1;
            const qreal x = (wraps() ? 0 : p.pieceX(k)) + piece.layout->lineAt(last).cursorToX(piece.visibleLength);
            const int row = (wraps() ? p.firstRow(k) : 0) + last;
            unite(QRectF(m_padding + x, paragraphTop(i) + row * m_rowHeight, m_spaceWidth, m_rowHeight));
        }
    };
    paragraphPart(p0);
    if (p1 > p0)
        paragraphPart(p1);
    // The end paragraphs have been measured by now, so the tops read here are current and the
    // block meets the last paragraph without a gap.
    if (p1 > p0 + 1) {
        const double top = paragraphTop(p0 + 1);
        const qreal width = wraps() ? m_wrapWidth - 2 * m_padding : qreal(widths().widest());
        unite(QRectF(m_padding, top, std::max<qreal>(width, 1), paragraphTop(p1) - top));
    }
}

Range LayoutManager::characterRange(const QRectF& rect)
{
    if (!m_storage)
        return Range();
    const int i0 = paragraphAtY(rect.top());
    // The bottom edge is exclusive. With rows 20 high, a rectangle from 0 to 40 covers rows 0 and
    // 1; without the small step back, row 2 would be included.
    const int i1 = paragraphAtY(std::max(rect.top(), rect.bottom() - 0.001));
    const auto lineAt = [this](int i, double y) {
        return int(std::floor((y - paragraphTop(i)) / m_rowHeight));
    };
    const Range first = rowCharacters(i0, std::max(0, lineAt(i0, rect.top())));
    const Range last = rowCharacters(i1, std::max(0, lineAt(i1, rect.bottom() - 0.001)));
    int from = first.loc;
    int to = std::max(first.end(), last.end());
    if (!wraps()) {
        // Of an unwrapped long row only the pieces across the rectangle.
        Paragraph& top = paragraph(i0);
        if (top.isLong() && !top.takesNoRoom) {
            // Unlike pieceUnder(), this takes the piece from pieceAtX() without shaping it. `from`
            // can only move forward and `to` only back, so the result stays within the rows found
            // above.
            const int k = top.pieceAtX(rect.left() - m_padding);
            from = std::max(from, m_storage->paragraphStart(i0) + top.pieces[size_t(k)].start);
        }
        Paragraph& bottom = paragraph(i1);
        if (bottom.isLong() && !bottom.takesNoRoom) {
            const int k = bottom.pieceAtX(rect.right() - m_padding);
            // On the last piece `to` keeps the end of the row, and with it the line break.
            if (k + 1 < int(bottom.pieces.size()))
                to = std::min(to, m_storage->paragraphStart(i1) + bottom.pieces[size_t(k)].end());
        }
    }
    // The two cuts are made independently; if they cross, the range is empty and not negative.
    return Range::fromBounds(from, std::max(from, to));
}

// The paragraph must take room; both callers deal with the other case first. A point above or
// below the paragraph is held to its first or last row.
int LayoutManager::indexInParagraph(int i, const QPointF& point, bool onCharacter, qreal* fraction)
{
    Paragraph& p = paragraph(i);
    const int start = m_storage->paragraphStart(i);
    const int row = std::clamp(int(std::floor((point.y() - paragraphTop(i)) / m_rowHeight)), 0,
                               wraps() ? p.rows() - 1 : 0);
    const qreal x = point.x() - m_padding;
    int k = 0;
    int line = 0;
    if (wraps())
        std::tie(k, line) = pieceLine(i, p, row);
    else
        k = pieceUnder(i, p, x);
    const Piece& piece = shaped(i, p, k);
    const qreal left = wraps() ? 0 : p.pieceX(k);
    const QTextLine l = piece.line(line);
    int lp = l.xToCursor(x - left, onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    // The end of a wrapped row is the start of the next: stay on this row.
    const int lineEnd = l.textStart() + l.textLength();
    // Only a row with another after it in the same paragraph gives up its end position. For a row
    // from 0 to 10, a point right of the text gives 9; on the paragraph's last row it can give the
    // position after the last character.
    const bool rowFollows = wraps() && (line + 1 < piece.layout->lineCount() || k + 1 < int(p.pieces.size()));
    if (lp >= lineEnd && lineEnd > l.textStart() && rowFollows)
        lp = lineEnd - 1;
    // With character edges at 10 and 18 and the point at 12, the fraction is 0.25. Past the
    // visible text, or where the right edge is not greater than the left, the caller's value
    // stays, which characterIndex() has set to 0.
    if (fraction && lp < piece.visibleLength) {
        const qreal x0 = l.cursorToX(lp);
        const qreal x1 = l.cursorToX(lp + 1);
        if (x1 > x0)
            *fraction = std::clamp((x - left - x0) / (x1 - x0), 0.0, 1.0);
    }
    return start + piece.start + piece.toParagraph(lp);
}

// The result names a character, so it is at most length - 1, and 0 for an empty text.
// insertionIndex() names a gap between characters and may return the length itself.
int LayoutManager::characterIndex(const QPointF& point, qreal* fraction)
{
    if (fraction)
        *fraction = 0;
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    if (paragraph(i).takesNoRoom)
        return std::min(m_storage->paragraphStart(i), m_storage->length() - 1);
    return std::min(indexInParagraph(i, point, true, fraction), m_storage->length() - 1);
}

int LayoutManager::insertionIndex(const QPointF& point)
{
    if (!m_storage || m_storage->length() == 0)
        return 0;
    const int i = paragraphAtY(std::max<qreal>(0, point.y()));
    if (paragraph(i).takesNoRoom)
        return resolveVisible(m_storage->paragraphStart(i));
    return indexInParagraph(i, point, false, nullptr);
}

std::optional<QRectF> LayoutManager::extraLineFragmentRect()
{
    if (!m_storage)
        return std::nullopt;
    const int length = m_storage->length();
    // The extra row exists when the text is empty or a new paragraph starts right at its end: "ab"
    // followed by a line break has one, "ab" alone does not.
    if (length > 0 && !ParagraphTable::isStartAt(m_storage->string(), length))
        return std::nullopt;
    const int last = m_storage->paragraphCount() - 1;
    if (paragraph(last).takesNoRoom)
        return std::nullopt;
    return rowRect(last, 0);
}

QRectF LayoutManager::usedRect()
{
    // Unwrapped, the width covers only paragraphs whose widths have been recorded, so it can grow
    // as more are measured; updateHeight() records them once they are settled.
    const qreal width = wraps() ? m_wrapWidth : qreal(widths().widest()) + 2 * m_padding;
    return QRectF(0, 0, width, documentHeight());
}

} // namespace morwick
