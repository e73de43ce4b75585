// The text view's geometry (document coordinates, caret and range
// rectangles) and scrolling: by page, to a range, and toward the pointer.

#include "textview/TextView.h"

#include "textview/LayoutManager.h"
#include "textview/MouseSelection.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"

#include <QScrollBar>

#include <algorithm>

namespace morwick {

// ---- Geometry

QPointF TextView::scrollOffset() const
{
    // Without a scroll view the offset is zero, so document and widget coordinates are the same.
    if (!m_scrollView)
        return QPointF(0, 0);
    return QPointF(m_scrollView->horizontalScrollBar()->value(), m_scrollView->verticalScrollBar()->value());
}

// The widget's own size is the size of the visible part; scrolling changes only the offset.
QRectF TextView::visibleRect() const
{
    return QRectF(scrollOffset(), QSizeF(size()));
}

QSizeF TextView::documentSize() const
{
    if (!m_layoutManager)
        return QSizeF(width(), 0);
    const QRectF used = m_layoutManager->usedRect();
    // Wrapped text is as wide as the widget. Unwrapped text takes the width used by the layout
    // plus the inset on both sides: 900 used with an inset of 5 gives 910.
    const qreal w = m_wrapsLines ? width() : used.width() + 2 * m_inset.width();
    return QSizeF(w, m_layoutManager->documentHeight() + 2 * m_inset.height());
}

int TextView::characterIndexForInsertion(const QPointF& point)
{
    return m_layoutManager->insertionIndex(point - textContainerOrigin());
}

QRectF TextView::insertionPointRect(int position, Affinity affinity) const
{
    QRectF r = m_layoutManager->caretRect(position, affinity).translated(textContainerOrigin());
    r.setWidth(insertionPointWidth());
    return r;
}

QList<QRectF> TextView::rangeRects(Range range, const QRectF& clip) const
{
    QList<QRectF> rects;
    TextStorage* storage = textStorage();
    if (!storage || range.len <= 0)
        return rects;
    // Only the rows inside the clip are measured, however long the range.
    const QPointF origin = textContainerOrigin();
    // The layout manager works in container coordinates, so the clip is moved back by the origin
    // here and each box is moved forward by it below.
    const Range visible = m_layoutManager->characterRange(clip.translated(-origin));
    const Range part = range.intersection(visible);
    if (part.len <= 0 && !(range.contains(visible.loc)))
        return rects;
    int at = part.loc;
    while (at < part.end()) {
        Range row;
        const QRectF rowRect = m_layoutManager->lineFragmentRect(at, &row);
        // At least one character is measured even if the row ends at or before `at`; the check at
        // the foot of the loop then stops it, so a row that makes no progress cannot loop forever.
        const int end = std::min(part.end(), std::max(row.end(), at + 1));
        // One box for each visual run of the row's part.
        QList<QRectF> boxes = m_layoutManager->rangeRects(Range::fromBounds(at, end));
        for (QRectF& box : boxes) {
            box.translate(origin);
            // Each box takes the full height of its row, whatever height its own run has.
            box.setTop(rowRect.top() + origin.y());
            box.setHeight(rowRect.height());
        }
        // A selection that goes on past the row's end fills the rest of
        // the row.
        if (range.end() > row.end() && m_wrapsLines && !boxes.isEmpty()) {
            // The box to extend is the one furthest right, which need not be the last in the list
            // when a row mixes writing directions.
            QRectF& last = *std::max_element(boxes.begin(), boxes.end(),
                                             [](const QRectF& a, const QRectF& b) { return a.right() < b.right(); });
            last.setRight(std::max(last.right(), rowRect.right() + origin.x() - m_layoutManager->lineFragmentPadding()));
        }
        rects.append(boxes);
        if (row.end() <= at)
            break;
        at = row.end();
    }
    return rects;
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The wrap width comes first, because wrapping at a new width can change the document height
    // that scrolling covers.
    updateWrapWidth();
    if (m_scrollView)
        m_scrollView->updateScrollBars();
}

// ---- Scrolling

void TextView::scrollRangeToVisible(Range range)
{
    if (!m_scrollView || !textStorage())
        return;
    const QRectF r = m_layoutManager->boundingRect(range).translated(textContainerOrigin());
    const QRectF visible = visibleRect();
    QPointF to = visible.topLeft();
    // A range in the first row also brings the top inset into view: with an inset of 10 and a top
    // of 10, the view scrolls to 0. Below the view, a range that fits is aligned to the bottom
    // edge, and a taller one to its top. In a view 400 high, 500 to 520 scrolls to 120, but 500 to
    // 1100 scrolls to 500.
    if (r.top() < visible.top())
        to.setY(r.top() - m_inset.height() * (r.top() <= m_inset.height() + 1 ? 1 : 0));
    else if (r.bottom() > visible.bottom())
        to.setY(std::min(r.top(), r.bottom() - visible.height()));
    if (!m_wrapsLines) {
        // Sideways scrolling leaves some text beyond the range in sight: 40 in a view 800 wide, 25
        // in one 100 wide.
        const qreal margin = std::min<qreal>(40, visible.width() / 4);
        if (r.left() < visible.left())
            to.setX(std::max<qreal>(0, r.left() - margin));
        else if (r.right() > visible.right())
            to.setX(r.right() - visible.width() + margin);
    }
    if (to != visible.topLeft())
        m_scrollView->scrollToPoint(to);
}

bool TextView::autoscroll(const QPointF& widgetPoint)
{
    return m_mouse->autoscroll(widgetPoint);
}

} // namespace morwick
