/*
 * Splits a text at its digits, shapes each piece once, and joins the cached glyphs into one run
 * for the painter. `draw` settles the font first, emptying the caches when it differs;
 * `drawFromPieces` then asks `seamIsInvisible` about each joint, and a refusal sends the whole
 * text to drawText. Cached pieces and seams hold for `m_font` alone. The positions of the last
 * draw stay behind for `drawnAt`.
 */
#include "textview/ShortTextGlyphs.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace morwick {

namespace {

// Pieces kept at most; the texts drawn hold a handful of distinct ones.
constexpr qsizetype MostPieces = 256;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that shape one glyph each in a plain left-to-right run: no
// controls, no soft hyphen, nothing outside Latin-1 (no marks, no
// surrogates, no right-to-left text).
bool isPlainLatin1(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff && u != 0xad);
}

} // namespace

ShortTextGlyphs::Piece ShortTextGlyphs::shape(const QString& text)
{
    ++m_shaped;
    Piece piece;
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(int(text.size()));
    layout.endLayout();
    if (!line.isValid())
        return piece;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A Piece holds a single font and glyph list, so a text split into several runs comes back
    // with `drawable` still false.
    if (runs.size() != 1)
        return piece;
    const QGlyphRun& run = runs.first();
    const QPointF baseline(line.x(), line.y() + line.ascent());
    piece.font = run.rawFont();
    piece.glyphs = run.glyphIndexes();
    piece.positions = run.positions();
    // With the baseline taken off, a piece can be set anywhere in a text by adding an x alone.
    for (QPointF& at : piece.positions)
        at -= baseline;
    piece.advance = line.horizontalAdvance();
    piece.drawable = !piece.glyphs.isEmpty();
    return piece;
}

const ShortTextGlyphs::Piece& ShortTextGlyphs::piece(const QString& text)
{
    auto found = m_pieces.constFind(text);
    // Pieces that cannot be drawn are cached too. The reference returned points into the hash and
    // holds only until the next insertion.
    if (found == m_pieces.constEnd())
        found = m_pieces.insert(text, shape(text));
    return *found;
}

bool ShortTextGlyphs::shapesApart(const QString& text)
{
    const Piece whole = shape(text);
    if (!whole.drawable)
        return false;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal x = 0;
    for (QChar c : text) {
        const Piece& one = piece(QString(c));
        if (!one.drawable || one.font != whole.font)
            return false;
        glyphs += one.glyphs;
        for (const QPointF& at : one.positions)
            positions.append(at + QPointF(x, 0));
        x += one.advance;
    }
    // A ligature changes the glyph list, and kerning moves a position or the total advance; either
    // makes the answer false.
    return glyphs == whole.glyphs && positions == whole.positions && x == whole.advance;
}

bool ShortTextGlyphs::seamIsInvisible(QChar left, QChar right)
{
    const auto key = [](QChar a, QChar b) { return (quint32(a.unicode()) << 16) | b.unicode(); };
    if (const auto known = m_seams.constFind(key(left, right)); known != m_seams.constEnd())
        return *known;
    // The seams around digits are told apart all at once: every pair of
    // digits side by side, or a character on both sides of every digit.
    if (isDigit(left) && isDigit(right)) {
        // Becomes 000102 and so on up to 99, so one shaping of 200 characters can settle all 100
        // pairs. If it fails, the asked pair is judged alone below.
        QString pairs;
        for (char16_t a = u'0'; a <= u'9'; ++a) {
            for (char16_t b = u'0'; b <= u'9'; ++b)
                pairs += QString(QChar(a)) + QChar(b);
        }
        if (shapesApart(pairs)) {
            for (char16_t a = u'0'; a <= u'9'; ++a) {
                for (char16_t b = u'0'; b <= u'9'; ++b)
                    m_seams.insert(key(a, b), true);
            }
            return true;
        }
    } else if (isDigit(left) != isDigit(right)) {
        const QChar other = isDigit(left) ? right : left;
        // For a colon this becomes :0:1:2 and so on up to :9:, which settles 20 seams at once.
        QString around = other;
        for (char16_t d = u'0'; d <= u'9'; ++d)
            around += QString(QChar(d)) + other;
        if (shapesApart(around)) {
            for (char16_t d = u'0'; d <= u'9'; ++d) {
                m_seams.insert(key(other, d), true);
                m_seams.insert(key(d, other), true);
            }
            return true;
        }
    }
    const bool apart = shapesApart(QString(left) + right);
    m_seams.insert(key(left, right), apart);
    return apart;
}

bool ShortTextGlyphs::drawFromPieces(QPainter* painter, const QPointF& baseline, const QString& text, qreal left)
{
    m_drawn.clear();
    for (QChar c : text) {
        if (!isPlainLatin1(c))
            return false;
    }
    m_glyphs.clear();
    m_positions.clear();
    QRawFont font;
    qreal x = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        if (!isDigit(text[i])) {
            while (end < text.size() && !isDigit(text[end]))
                ++end;
        }
        if (i > 0 && !seamIsInvisible(text[i - 1], text[i]))
            return false;
        const Piece& next = piece(text.mid(i, end - i));
        // One glyph run carries one font, so a piece in another font ends the attempt, before
        // anything is painted.
        if (!next.drawable || (i > 0 && next.font != font))
            return false;
        font = next.font;
        for (qsizetype k = 0; k < next.glyphs.size(); ++k) {
            m_glyphs.append(next.glyphs[k]);
            m_positions.append(next.positions[k] + QPointF(x, 0));
        }
        x += next.advance;
        i = end;
    }
    m_drawn = text;
    m_drawnAdvance = x;
    // Glyphs set more than two lines' height left of `left` reach nowhere near it.
    const qreal from = left - baseline.x() - 2 * QFontMetricsF(m_font).height();
    // The binary search relies on positions growing from left to right. With `left` 100, the
    // baseline at x 10 and a height of 15, `from` is 60 and glyphs set before 60 are skipped; a
    // `left` of minus infinity skips none.
    const qsizetype skipped =
        std::partition_point(m_positions.cbegin(), m_positions.cend(), [from](const QPointF& at) { return at.x() < from; })
        - m_positions.cbegin();
    if (skipped == m_glyphs.size())
        return true;
    QGlyphRun run;
    run.setRawFont(font);
    if (skipped == 0) {
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
    } else {
        run.setGlyphIndexes(m_glyphs.mid(skipped));
        run.setPositions(m_positions.mid(skipped));
    }
    painter->drawGlyphRun(baseline, run);
    return true;
}

std::optional<qreal> ShortTextGlyphs::drawnAt(const QString& text, qsizetype index) const
{
    // `index` counts characters and the positions count glyphs, so equal sizes are required.
    if (m_drawn.isEmpty() || text != m_drawn || m_positions.size() != text.size() || index < 0 || index > text.size())
        return std::nullopt;
    return index == text.size() ? m_drawnAdvance : m_positions[index].x();
}

void ShortTextGlyphs::draw(QPainter* painter, const QPointF& baseline, const QString& text, qreal left)
{
    // Cleared first, so that after a text drawn whole `drawnAt` has no answer instead of a stale
    // one.
    m_drawn.clear();
    if (text.isEmpty())
        return;
    if (painter->font() != m_font || m_pieces.size() > MostPieces) {
        m_font = painter->font();
        m_pieces.clear();
        m_seams.clear();
    }
    if (drawFromPieces(painter, baseline, text, left))
        return;
    ++m_shaped;
    painter->drawText(baseline, text);
}

} // namespace morwick
