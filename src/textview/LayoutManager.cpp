// Set-up and metrics, the cache of laid-out paragraphs (each made when
// first asked for, its hidden text cut out) and drawing. The other parts of
// the layout manager live beside it: heights, shaping and tabs, geometry,
// hidden text, temporary attributes, edits and edit damage.

#include "textview/LayoutManager.h"

#include "textview/TextView.h"
#include "textmodel/TextStorage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

// Past this many cached paragraphs, those not used in the last CacheKeep
// look-ups are dropped.
constexpr size_t CacheLimit = 1200;
constexpr quint64 CacheKeep = 600;

// Draws the glyphs of `line` between the layout's x `left` and `right` (of a
// left-to-right line whose formats only colour text), a character more on
// each side, as line.draw() draws them: each format's run in its colour, the
// rest in the painter's pen.
void drawLineBetween(QPainter* painter, const QTextLayout& layout, const QTextLine& line, const QPointF& at,
                     qreal left, qreal right)
{
    const int from = std::max(line.textStart(), line.xToCursor(left) - 1);
    const int to = std::min(line.textStart() + line.textLength(), line.xToCursor(right) + 1);
    const QPen pen = painter->pen();
    const auto draw = [&](int a, int b, const QPen& inPen) {
        if (b <= a)
            return;
        painter->setPen(inPen);
        for (const QGlyphRun& run : line.glyphRuns(a, b - a))
            painter->drawGlyphRun(at, run);
    };
    // The formats lie in order and apart (runs of one list).
    int x = from;
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    for (const QTextLayout::FormatRange& f : formats) {
        if (f.start >= to)
            break;
        const int a = std::max(f.start, x);
        const int b = std::min(f.start + f.length, to);
        if (b <= a)
            continue;
        draw(x, a, pen);
        draw(a, b, f.format.foreground().style() == Qt::NoBrush ? pen : QPen(f.format.foreground(), 0));
        x = b;
    }
    draw(x, to, pen);
    painter->setPen(pen);
}

} // namespace

LayoutManager::LayoutManager(QObject* parent) : QObject(parent)
{
    updateMetrics();
}

LayoutManager::~LayoutManager()
{
    blockSignals(true);
    if (m_storage)
        m_storage->removeListener(this);
}

void LayoutManager::setTextView(TextView* view)
{
    if (m_storage && m_textView)
        m_storage->removeListener(m_textView);
    m_textView = view;
    if (m_storage && m_textView)
        m_storage->addListener(m_textView);
}

void LayoutManager::setTextStorage(TextStorage* storage)
{
    if (m_storage && m_textView)
        m_storage->removeListener(m_textView);
    m_storage = storage;
    if (m_storage && m_textView)
        m_storage->addListener(m_textView);
    m_cache.clear();
    updateMetrics();
    rebuildHeights();
    forgetWidths();
    Q_EMIT layoutInvalidated();
}

void LayoutManager::setDelegate(LayoutManagerDelegate* delegate)
{
    m_delegate = delegate;
    m_cache.clear();
}

void LayoutManager::setWrapWidth(qreal width)
{
    if (width < 0)
        width = Unbounded;
    if (qFuzzyCompare(width + 2, m_wrapWidth + 2))
        return;
    m_wrapWidth = width;
    m_cache.clear();
    forgetWidths();
    rebuildHeights();
    Q_EMIT layoutInvalidated();
}

void LayoutManager::setLineFragmentPadding(qreal padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    m_cache.clear();
    rebuildHeights();
    Q_EMIT layoutInvalidated();
}

qreal LayoutManager::defaultLineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

void LayoutManager::updateMetrics()
{
    const TextAttributes attributes = m_storage ? m_storage->textAttributes() : TextAttributes{};
    m_font = attributes.font;
    const QFontMetricsF fm(m_font);
    m_rowHeight = defaultLineHeight(m_font) + std::max<qreal>(0, attributes.lineSpacing);
    m_ascent = fm.ascent();
    // What unshaped text is estimated at: exact for a fixed-pitch font.
    const qreal average = QFontInfo(m_font).fixedPitch() ? fm.horizontalAdvance(QLatin1Char('0')) : fm.averageCharWidth();
    m_averageCharWidth = std::max<qreal>(1, average);
    m_spaceWidth = fm.horizontalAdvance(QLatin1Char(' '));
    m_asciiInkFits = true;
    qreal reach = 0;
    for (char16_t c = 0x21; c < 0x7f && m_asciiInkFits; ++c) {
        const QRectF ink = fm.boundingRect(QChar(c));
        m_asciiInkFits = fm.inFont(QChar(c)) && std::floor(m_ascent + ink.top()) >= 0
            && std::ceil(m_ascent + ink.bottom()) <= m_rowHeight;
        reach = std::max({reach, -ink.left(), ink.right() - fm.horizontalAdvance(QChar(c))});
    }
    m_asciiInkReach = std::ceil(reach) + 1;
}

bool LayoutManager::isPrintableAscii(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7e || (u < 0x20 && u != u'\t'))
            return false;
    }
    return true;
}

bool LayoutManager::keepsInkInRows(int position)
{
    if (!m_storage || !m_asciiInkFits)
        return false;
    const Paragraph& p = paragraph(m_storage->paragraphIndex(std::clamp(position, 0, m_storage->length())));
    if (p.takesNoRoom)
        return false;
    for (const Piece& piece : p.pieces) {
        if (!piece.layout || !piece.inkStaysInRows)
            return false;
    }
    return true;
}

void LayoutManager::trimCache()
{
    if (m_cache.size() <= CacheLimit)
        return;
    // Only layouts unused for a while go, so references handed out by recent
    // look-ups stay valid.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second->lastUse + CacheKeep < m_useTick)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

LayoutManager::Paragraph& LayoutManager::paragraph(int index)
{
    ++m_useTick;
    auto found = m_cache.find(index);
    if (found != m_cache.end()) {
        found->second->lastUse = m_useTick;
        if (found->second->unsettled)
            settle(index, *found->second);
        return *found->second;
    }
    trimCache();
    auto p = std::make_unique<Paragraph>();
    p->lastUse = m_useTick;
    const QString& text = m_storage->string();
    const int start = m_storage->paragraphStart(index);
    const int end = m_storage->paragraphEnd(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    p->length = end - start;
    std::vector<Range> hidden;
    for (Range h : mergedHiddenIn(Range(start, end - start))) {
        const Range clipped = h.intersection(Range(start, end - start));
        if (clipped.len > 0)
            hidden.push_back(Range(clipped.loc - start, clipped.len));
    }
    p->cut(QStringView(text).mid(start, contentsEnd - start), hidden);
    p->breakHidden = p->length > p->contentsLength && !hidden.empty() && hidden.back().end() > p->contentsLength;
    int visible = 0;
    for (const Piece& piece : p->pieces)
        visible += piece.visibleLength;
    p->joinsPrevious = index > 0 && isHidden(start - 1);
    p->takesNoRoom = visible == 0
        && (p->joinsPrevious || p->breakHidden || (p->contentsLength > 0 && p->length == p->contentsLength));
    estimatePieces(*p);
    Paragraph& result = *p;
    m_cache.emplace(index, std::move(p));
    // A short paragraph is shaped at once; a long one piece by piece as it
    // is looked at.
    if (!result.takesNoRoom && !result.isLong())
        shaped(index, result, 0);
    updateHeight(index, result);
    return result;
}

void LayoutManager::estimate(Piece& piece) const
{
    piece.width = piece.visibleLength * m_averageCharWidth;
    if (!wraps()) {
        piece.rows = 1;
        return;
    }
    const qreal width = std::max<qreal>(1, m_wrapWidth - 2 * m_padding);
    piece.rows = std::max(1, int(std::ceil(piece.width / width)));
}

void LayoutManager::estimatePieces(Paragraph& p) const
{
    for (Piece& piece : p.pieces) {
        if (!piece.measured)
            estimate(piece);
    }
}

void LayoutManager::dropCached(int first, int last)
{
    if (last < first)
        return;
    if (size_t(last - first) > m_cache.size()) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (it->first >= first && it->first <= last)
                it = m_cache.erase(it);
            else
                ++it;
        }
        return;
    }
    for (int i = first; i <= last; ++i)
        m_cache.erase(i);
}

void LayoutManager::ensureLayout(Range range)
{
    if (!m_storage)
        return;
    const int length = m_storage->length();
    range = range.intersection(Range(0, length));
    const int p0 = m_storage->paragraphIndex(range.loc);
    const int p1 = m_storage->paragraphIndex(range.end());
    // Far ranges keep their estimated heights.
    for (int i = p0; i <= std::min(p1, p0 + 512); ++i)
        paragraph(i);
}

void LayoutManager::ensureLayoutForRect(const QRectF& rect)
{
    if (!m_storage)
        return;
    int i = paragraphAtY(rect.top());
    const int n = m_storage->paragraphCount();
    while (i < n && paragraphTop(i) <= rect.bottom()) {
        forPiecesIn(i, rect, [](const Piece&, const QPointF&) {});
        i = nextShown(i);
    }
}

void LayoutManager::forPiecesIn(int index, const QRectF& rect, const std::function<void(const Piece&, const QPointF&)>& f)
{
    Paragraph& p = paragraph(index);
    if (p.takesNoRoom)
        return;
    const double top = paragraphTop(index);
    if (!p.isLong()) {
        f(shaped(index, p, 0), QPointF(m_padding, top));
        return;
    }
    // Pieces are shaped in order, so each one's place counts what the pieces
    // before it measured.
    if (wraps()) {
        int row = 0;
        for (int k = 0; k < int(p.pieces.size()) && top + row * m_rowHeight < rect.bottom(); ++k) {
            if (top + (row + p.pieces[size_t(k)].rows) * m_rowHeight > rect.top())
                f(shaped(index, p, k), QPointF(m_padding, top + row * m_rowHeight));
            row += p.pieces[size_t(k)].rows;
        }
    } else {
        qreal x = m_padding;
        for (int k = 0; k < int(p.pieces.size()) && x < rect.right(); ++k) {
            if (x + p.pieces[size_t(k)].width > rect.left())
                f(shaped(index, p, k), QPointF(x, top));
            x += p.pieces[size_t(k)].width;
        }
    }
}

void LayoutManager::drawText(QPainter* painter, const QRectF& rect, const QPointF& origin)
{
    if (!m_storage)
        return;
    const int n = m_storage->paragraphCount();
    // Only the rows in the rect are drawn, and those within a row of it whose
    // glyphs may reach past their rows (accents stacked high, emoji).
    const QRectF reach = rect.adjusted(0, -m_rowHeight, 0, m_rowHeight);
    int i = paragraphAtY(std::max<qreal>(0, reach.top()));
    painter->save();
    painter->setPen(m_storage->textAttributes().foreground);
    // Qt positions glyphs in 26.6 fixed point, which overflows tens of
    // millions of pixels down a long document: draw relative to the device
    // when the painter only translates.
    QPointF at = origin;
    if (painter->transform().type() <= QTransform::TxTranslate) {
        at = painter->transform().map(origin);
        painter->resetTransform();
    }
    while (i < n && paragraphTop(i) < reach.bottom()) {
        forPiecesIn(i, reach, [&](const Piece& piece, const QPointF& place) {
            // Of a wrapped piece, only its rows in the clip (its row k lies
            // k rows down).
            const QRectF clip = piece.inkStaysInRows ? rect : reach;
            const int first = std::max(0, int(std::floor((clip.top() - place.y()) / m_rowHeight)));
            const int last =
                std::min(piece.layout->lineCount(), int(std::ceil((clip.bottom() - place.y()) / m_rowHeight)));
            // Of a row of plain text that reaches past the rect, only the
            // glyphs that may reach into it are drawn (Qt would draw every
            // glyph of the row, clipped).
            const qreal left = rect.left() - place.x() - m_asciiInkReach;
            const qreal right = rect.right() - place.x() + m_asciiInkReach;
            for (int k = first; k < last; ++k) {
                const QTextLine line = piece.layout->lineAt(k);
                if (piece.inkStaysInRows && !piece.drawsBackgrounds
                    && (left > line.x() || right < line.x() + line.naturalTextWidth()))
                    drawLineBetween(painter, *piece.layout, line, place + at, left, right);
                else
                    line.draw(painter, place + at);
            }
        });
        i = nextShown(i);
    }
    painter->restore();
}

} // namespace morwick
