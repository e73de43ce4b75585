#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <limits>
#include <optional>

class QPainter;

namespace morwick {

// Draws a short line of text that changes often but is made of few distinct
// pieces ("Line 12, Column 40": the words between the numbers, and the ten
// digits) from glyphs shaped once per piece, instead of shaping the whole
// text on every paint. Each ASCII digit is a piece of its own and so is each
// run of other characters; two pieces are set side by side only where the
// font shapes the two characters of their seam apart exactly as it shapes
// them together (no kerning, ligature or substitution across it). A text
// the pieces cannot draw exactly (a character outside printable Latin-1, a
// piece that needs another font, a seam that shapes otherwise together) is
// drawn whole by QPainter::drawText, so the pixels are the same either way.
class ShortTextGlyphs {
public:
    // Draws `text` in the painter's font and pen with the left end of its
    // baseline at `baseline`, as painter->drawText(baseline, text) would.
    // A painter with another font than the last forgets every piece. Right
    // of `left` the pixels are those of the whole text; glyphs set so far
    // left of it that none of their ink reaches it may be left out.
    void draw(QPainter* painter, const QPointF& baseline, const QString& text,
              qreal left = -std::numeric_limits<qreal>::infinity());

    // Where the last draw set the character at `index` of `text` (or the
    // text's end, at its length), from the left end of the baseline: known
    // when that draw was of `text` from pieces, a glyph per character.
    std::optional<qreal> drawnAt(const QString& text, qsizetype index) const;

    // How many texts or pieces were shaped so far: each piece and each seam
    // once, and a text drawn whole on every paint. Benchmarks count them.
    quint64 shapedCount() const { return m_shaped; }

private:
    struct Piece {
        bool drawable = false;
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions; // from the left end of the baseline
        qreal advance = 0;
    };
    Piece shape(const QString& text);
    const Piece& piece(const QString& text);
    // Whether the text shaped whole has the glyphs of its characters shaped
    // one by one, set side by side.
    bool shapesApart(const QString& text);
    bool seamIsInvisible(QChar left, QChar right);
    bool drawFromPieces(QPainter* painter, const QPointF& baseline, const QString& text, qreal left);

    QFont m_font;
    QHash<QString, Piece> m_pieces;
    QHash<quint32, bool> m_seams;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    // What the last draw set from pieces, and the x of its end.
    QString m_drawn;
    qreal m_drawnAdvance = 0;
    quint64 m_shaped = 0;
};

} // namespace morwick
