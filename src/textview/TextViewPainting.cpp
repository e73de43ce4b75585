// What the text view repaints (after an edit, a caret change, a scroll) and
// how it paints: background, selection, text, marked text, find indicator and
// insertion point.

#include "textview/TextView.h"
#include "textview/MouseSelection.h"
#include "textview/TextViewPart.h"

#include "platform/SettlingWindow.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morwick {

// ---- What an edit repaints

namespace {

// How far right an edit that kept the left of its first row (from `top` to
// `bottom`) repaints that row: `right`, or less for text typed at the end
// of a paragraph.
qreal typedRowRight(const TextView& view, const TextChange& change, qreal top, qreal bottom, qreal right,
                    bool keptLeft)
{
    // Text typed at the end of a paragraph, on the row it was typed on,
    // changes nothing right of its own end: the row stays as it was from
    // there on (its background, its band). Room is left for a glyph that
    // reaches past its advance: a row height, or for plain text as far as
    // its font's glyphs reach.
    TextStorage* storage = view.textStorage();
    if (!storage || change.pieces.size() != 1 || view.composition().hasMarkedText())
        return right;
    const TextChange::Piece& piece = change.pieces.front();
    const int end = piece.newLoc + piece.newLength;
    if (piece.oldLength != 0 || piece.newLength == 0 || end > storage->length())
        return right;
    const int paragraph = storage->paragraphIndex(end);
    if (storage->paragraphContentsEnd(paragraph) != end
        || (end < storage->length() && view.layoutManager()->isHidden(end)))
        return right;
    if (!keptLeft) {
        // Nothing was kept left of the edit, which may be for text that
        // runs right to left and so sets its rows anywhere: only a short
        // paragraph seen to hold none is narrowed.
        constexpr int Short = 256;
        const int start = storage->paragraphStart(paragraph);
        if (end - start > Short)
            return right;
        const QString& text = storage->string();
        for (int i = start; i < end; ++i) {
            if (text[i].unicode() >= 0x0590)
                return right;
        }
    }
    const QRectF caret = view.insertionPointRect(end, Affinity::Upstream);
    if (caret.isNull() || caret.center().y() < top || caret.center().y() > bottom)
        return right;
    LayoutManager* layout = view.layoutManager();
    return std::min(right, caret.right() + (layout->keepsInkInRows(end) ? layout->plainInkReach() : layout->rowHeight()));
}

} // namespace

// Glyphs an edit removed reached as far as they could: a row further, unless
// they were printable ASCII; the rows it changed reach as any rows do.
qreal TextView::editRepaintMargin(const TextChange& change) const
{
    if (change.pieces.size() != 1)
        return m_layoutManager->rowHeight();
    const TextChange::Piece& piece = change.pieces.front();
    const QStringView removed = change.removedText(0);
    if (piece.oldLength > 0 && (removed.size() != piece.oldLength || !LayoutManager::isPrintableAscii(removed)))
        return m_layoutManager->rowHeight();
    return rowsRepaintMargin(piece.newRange());
}

void TextView::repaintEdit(const TextChange& change)
{
    const std::optional<LayoutManager::EditDamage> damage = m_layoutManager->takeEditDamage();
    m_lastEditMovedRows = !damage || damage->toEnd;
    if (!damage) {
        update();
        return;
    }
    const QRectF visible = visibleRect();
    const qreal margin = editRepaintMargin(change);
    const qreal top = damage->top + m_inset.height() - margin;
    const qreal bottom = damage->toEnd ? std::max(visible.bottom(), top) : damage->bottom + m_inset.height() + margin;
    const QRectF rows(visible.left(), top, visible.width(), bottom - top);
    QRectF repaint = rows;
    for (TextViewPart* part : m_parts)
        repaint = part->editRepaintRect(change, repaint);
    if (repaint != rows || damage->toEnd) {
        setNeedsDisplay(repaint);
        return;
    }
    // The first row kept its pixels left of the edit (when the edit was far
    // enough along it) and, for text typed at its end, right of what was
    // typed: only the rest of it, and the rows under it that the edit
    // changed, are painted again.
    const qreal keptRight = damage->keptLeft + m_inset.width();
    const bool keptLeft = damage->keptLeft > 0 && keptRight > visible.left();
    const qreal left = keptLeft ? keptRight : visible.left();
    const qreal firstBottom = std::min(bottom, damage->top + m_layoutManager->rowHeight() + m_inset.height() + margin);
    const qreal right = bottom > firstBottom
        ? visible.right()
        : typedRowRight(*this, change, top, firstBottom, visible.right(), damage->keptLeft > 0);
    setNeedsDisplay(QRectF(left, top, std::max<qreal>(0, right - left), firstBottom - top));
    if (bottom > firstBottom)
        setNeedsDisplay(QRectF(visible.left(), firstBottom - 2 * margin, visible.width(), bottom - firstBottom + 2 * margin));
}

QRectF TextView::selectionRepaintRect(const QList<Range>& ranges) const
{
    const QRectF visible = visibleRect();
    const int length = textStorage() ? textStorage()->length() : 0;
    const qreal margin = rowRepaintMargin();
    QRectF area;
    for (Range r : ranges) {
        if (r.isNotFound())
            continue;
        r = Range::fromBounds(std::clamp(r.loc, 0, length), std::clamp(r.end(), 0, length));
        if (r.len == 0) {
            area = area.united(insertionPointRect(r.loc, m_affinity).adjusted(-2, -margin, 2, margin));
            continue;
        }
        const QRectF first = insertionPointRect(r.loc, Affinity::Downstream);
        const QRectF last = insertionPointRect(r.end(), Affinity::Upstream);
        area = area.united(
            QRectF(visible.left(), first.top() - margin, visible.width(), last.bottom() - first.top() + 2 * margin));
    }
    return area.intersected(visible.adjusted(-4, -4, 4, 4));
}

// ---- Asking for paint

qreal TextView::rowRepaintMargin() const
{
    const qreal ratio = devicePixelRatioF();
    return ratio == std::floor(ratio) ? 0 : 1;
}

qreal TextView::rowsRepaintMargin(Range range) const
{
    // The paragraphs between the two ends reach only rows the repaint holds.
    if (!m_layoutManager->keepsInkInRows(range.loc) || !m_layoutManager->keepsInkInRows(range.end()))
        return m_layoutManager->rowHeight();
    return rowRepaintMargin();
}

void TextView::setNeedsDisplay(const QRectF& rect, bool avoidAdditionalLayout)
{
    Q_UNUSED(avoidAdditionalLayout);
    if (rect.isNull()) {
        return;
    }
    update(rect.translated(-scrollOffset()).toAlignedRect());
}

void TextView::update()
{
    m_awaitingFullPaint = true;
    QWidget::update();
}

void TextView::update(const QRect& rect)
{
    update(QRegion(rect));
}

void TextView::update(const QRegion& region)
{
    if (region.isEmpty())
        return;
    // A region of many pieces is not worth keeping piece by piece.
    m_awaitingPaint += region.translated(scrollOffset().toPoint());
    if (m_awaitingPaint.rectCount() > 16)
        m_awaitingFullPaint = true;
    QWidget::update(region);
}

void TextView::contentsScrolledBy(int dx, int dy)
{
    if (m_awaitingFullPaint || !isVisible() || std::abs(dx) >= width() || std::abs(dy) >= height()) {
        update();
        return;
    }
    // The pixels on screen move with the text; what comes into view is
    // painted by the scroll, and what waited to be painted is asked for
    // again where it now is (the pixels moved are those of the last paint).
    QWidget::scroll(dx, dy, rect());
    if (!m_awaitingPaint.isEmpty())
        QWidget::update(m_awaitingPaint.translated(-scrollOffset().toPoint()) & rect());
}

// ---- Painting

void TextView::paintEvent(QPaintEvent* event)
{
    // What waited is painted now; a repaint asked for while painting waits
    // for the next paint.
    m_awaitingPaint = QRegion();
    m_awaitingFullPaint = false;
    QPainter painter(this);
    const QPointF offset = scrollOffset();
    painter.translate(-offset);
    const QRectF rect = QRectF(event->rect()).translated(offset);
    draw(&painter, rect);
    SettlingWindow::notePainted(*this, painter, event->region());
}

void TextView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, m_backgroundColor);
}

void TextView::draw(QPainter* painter, const QRectF& rect)
{
    drawBackground(painter, rect);
    if (!textStorage())
        return;
    for (TextViewPart* part : m_parts)
        part->drawUnderText(painter, rect);
    const QPointF origin = textContainerOrigin();
    const QColor selection = selectedTextBackgroundColor();
    for (Range r : m_carets.selectedRanges()) {
        for (const QRectF& box : rangeRects(r, rect))
            painter->fillRect(box, selection);
    }
    m_layoutManager->drawText(painter, rect.translated(-origin), origin);
    if (m_composition->hasMarkedText()) {
        painter->save();
        painter->setPen(QPen(m_layoutManager->textStorage()->textAttributes().foreground, 1));
        for (const Range& marked : m_composition->markedRanges()) {
            for (const QRectF& box : rangeRects(marked, rect))
                painter->drawLine(QPointF(box.left(), box.bottom() - 2), QPointF(box.right(), box.bottom() - 2));
        }
        painter->restore();
    }
    const Range primary = selectedRange();
    const int dropCaret = m_mouse->dropCaret();
    if (primary.len == 0 && m_editable && (hasFocus() || dropCaret >= 0)) {
        const int at = dropCaret >= 0 ? dropCaret : primary.loc;
        const QRectF caret = insertionPointRect(at, m_affinity);
        if (caret.intersects(rect.adjusted(-2, -2, 2, 2)))
            drawInsertionPoint(painter, caret, m_insertionPointColor, m_caretBlink->isOn() || dropCaret >= 0);
    } else if (dropCaret >= 0) {
        drawInsertionPoint(painter, insertionPointRect(dropCaret), m_insertionPointColor, true);
    }
    for (TextViewPart* part : m_parts)
        part->drawOverText(painter, rect);
}

void TextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    if (on)
        painter->fillRect(rect, color);
}

void TextView::appearanceChanged()
{
    update();
}

void TextView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange
        || event->type() == QEvent::StyleChange)
        appearanceChanged();
    QWidget::changeEvent(event);
}

} // namespace morwick
