// Shaping: a piece of a paragraph is laid out with QTextLayout in the
// storage's font and tab interval, at the wrap width or unwrapped, with the
// temporary attributes as formats; the pieces of an unwrapped line cut beside
// an edit keep the tab stops of the whole line. Only the pieces of a long
// paragraph looked at last keep their layouts.

#include "textview/LayoutManager.h"

#include "textview/TabStops.h"
#include "textview/TextDirection.h"
#include "textmodel/TextStorage.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace morwick {

void LayoutManager::dropOldPieceLayouts(Paragraph& p)
{
    // Only the pieces looked at most recently keep their layouts; the others
    // keep what they measured.
    constexpr size_t Kept = 48;
    std::vector<quint64> uses;
    for (const Piece& piece : p.pieces) {
        if (piece.layout)
            uses.push_back(piece.lastUse);
    }
    if (uses.size() <= Kept)
        return;
    std::nth_element(uses.begin(), uses.end() - Kept, uses.end());
    const quint64 keepFrom = *(uses.end() - Kept);
    for (Piece& piece : p.pieces) {
        if (piece.layout && piece.lastUse < keepFrom)
            piece.layout.reset();
    }
}

LayoutManager::Piece& LayoutManager::shaped(int index, Paragraph& p, int pieceIndex)
{
    Piece& piece = p.pieces[size_t(pieceIndex)];
    piece.lastUse = ++m_pieceTick;
    if (!piece.layout)
        shape(index, p, pieceIndex);
    return piece;
}

void LayoutManager::settle(int index, Paragraph& p)
{
    const qint64 interval = TabStops::interval64(m_storage->textAttributes().tabInterval);
    qint64 x = 0;
    for (int k = 0; k < int(p.pieces.size()); ++k) {
        Piece& piece = p.pieces[size_t(k)];
        // A piece with tabs moved by other than whole tab stops puts its tabs,
        // and so its end, elsewhere; its end then lies where it did or whole
        // stops away, so the pieces after it keep their tabs.
        if (!piece.measured || (piece.hasTabs && (x - piece.origin) % interval != 0)) {
            piece.layout.reset();
            shape(index, p, k);
            piece.lastUse = ++m_pieceTick;
        }
        x += qRound64(piece.width * 64);
    }
    p.unsettled = false;
    updateHeight(index, p);
}

void LayoutManager::shape(int index, Paragraph& p, int pieceIndex)
{
    Piece& piece = p.pieces[size_t(pieceIndex)];
    ++m_layoutCount;
    m_shapedCharacters += piece.visibleLength;
    const QString& text = m_storage->string();
    const int start = m_storage->paragraphStart(index) + piece.start;
    QString visible;
    if (piece.hidden.empty()) {
        visible = text.mid(start, piece.length);
    } else {
        int at = 0;
        for (Range h : piece.hidden) {
            if (h.loc > at)
                visible += QStringView(text).mid(start + at, h.loc - at);
            at = std::max(at, h.end());
        }
        if (at < piece.length)
            visible += QStringView(text).mid(start + at, piece.length - at);
    }
    piece.layout = std::make_unique<QTextLayout>(visible, m_font);
    QTextOption option;
    const qreal tabInterval = std::max<qreal>(1, m_storage->textAttributes().tabInterval);
    option.setTabStopDistance(tabInterval);
    // Unwrapped pieces of a paragraph cut beside an edit lie at exact places
    // on its row; one that holds a tab and starts off the tab grid gets the
    // grid's stops as its own, as far as its text can reach.
    const bool cutBesideEdit = p.cutBesideEdit && !wraps();
    piece.origin = cutBesideEdit ? qRound64(p.pieceX(pieceIndex) * 64) : 0;
    piece.hasTabs = visible.contains(u'\t');
    piece.mayRunRightToLeft = TextDirection::mayRunRightToLeft(visible);
    piece.inkStaysInRows = m_asciiInkFits && isPrintableAscii(visible);
    const qint64 interval = TabStops::interval64(tabInterval);
    const bool offGrid = cutBesideEdit && piece.hasTabs && piece.origin % interval != 0;
    qint64 reach = 0;
    if (offGrid) {
        const qreal widest = std::max({m_averageCharWidth, m_spaceWidth, QFontMetricsF(m_font).maxWidth()});
        reach = piece.origin + interval * (visible.count(u'\t') + 1) + qint64(64 * widest * (visible.size() + 1));
        option.setTabs(TabStops::gridFrom(piece.origin, interval, reach));
    }
    option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (!wraps())
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    piece.layout->setTextOption(option);
    piece.layout->setCacheEnabled(true);
    // Colours of the temporary attributes are formats of the layout.
    std::vector<RunList::Run> runs;
    QList<QTextLayout::FormatRange> formats;
    const int end = start + piece.length;
    const auto addFormats = [&](const RunList& list, bool background) {
        runs.clear();
        list.collect(Range(start, piece.length), runs);
        for (const RunList::Run& r : runs) {
            const int a = piece.toLayout(std::max(r.start, start) - start);
            const int b = piece.toLayout(std::min(r.end, end) - start);
            if (b <= a)
                continue;
            QTextLayout::FormatRange f;
            f.start = a;
            f.length = b - a;
            if (background)
                f.format.setBackground(QColor::fromRgba(r.color));
            else
                f.format.setForeground(QColor::fromRgba(r.color));
            formats.append(f);
        }
    };
    addFormats(m_background, true);
    addFormats(m_emphasizedBackground, true);
    piece.drawsBackgrounds = !formats.isEmpty();
    addFormats(m_foreground, false);
    if (!formats.isEmpty())
        piece.layout->setFormats(formats);
    const qreal lineWidth = wraps() ? std::max<qreal>(1, m_wrapWidth - 2 * m_padding) : UnboundedWidth;
    int row = 0;
    qreal widest = 0;
    for (;;) {
        piece.layout->beginLayout();
        row = 0;
        widest = 0;
        for (;;) {
            QTextLine line = piece.layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, row * m_rowHeight + (m_ascent - line.ascent())));
            widest = std::max(widest, line.naturalTextWidth());
            ++row;
        }
        piece.layout->endLayout();
        // Past its last stop a tab would follow Qt's own grid: a text that
        // reaches so far (glyphs wider than the font's widest) gets more.
        if (!offGrid || piece.origin + qRound64(widest * 64) < reach - interval)
            break;
        reach = 2 * reach;
        option.setTabs(TabStops::gridFrom(piece.origin, interval, reach));
        piece.layout->setTextOption(option);
    }
    piece.rows = std::max(1, row);
    piece.width = widest;
    piece.measured = true;
    if (p.isLong())
        dropOldPieceLayouts(p);
    updateHeight(index, p);
}

} // namespace morwick
