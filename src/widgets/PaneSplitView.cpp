/*
 * Builds a splitter whose dividers are one-pixel lines and whose drags are limited by the panes on
 * both sides. createHandle() supplies the custom handle, which paints the line and turns mouse
 * moves into a position. That position passes through the split view's two limits and then Qt's
 * own before the divider moves.
 */
#include "widgets/PaneSplitView.h"

#include "core/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace morwick {

PaneSplitView::PaneSplitView(bool vertical, QWidget* parent)
    : PaneSplitView(vertical, minimumPaneLength, parent)
{
}

PaneSplitView::PaneSplitView(bool vertical, int minimumLength, QWidget* parent)
    : QSplitter(vertical ? Qt::Horizontal : Qt::Vertical, parent)
    , m_minimumLength(minimumLength)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* PaneSplitView::createHandle()
{
    return new PaneSplitHandle(orientation(), this);
}

int PaneSplitView::constrainMinCoordinate(int proposed, int index) const
{
    const QWidget* child = widget(index);
    if (!child)
        return proposed;
    const int start = isVertical() ? child->geometry().left() : child->geometry().top();
    // With a child starting at 0 and a minimum of 120, a proposed 80 becomes 120.
    return std::max(proposed, start + m_minimumLength);
}

int PaneSplitView::constrainMaxCoordinate(int proposed, int index) const
{
    const QWidget* child = widget(index + 1);
    if (!child)
        return proposed;
    const QRect frame = child->geometry();
    // Adds the size because QRect::right() and bottom() lie one pixel short of the edge.
    const int end = isVertical() ? frame.left() + frame.width() : frame.top() + frame.height();
    return std::min(proposed, end - m_minimumLength);
}

void PaneSplitView::setDividerPosition(int index, int position)
{
    // Qt's handle i sits before child i, so divider i is handle i + 1.
    moveSplitter(position, index + 1);
}

PaneSplitHandle::PaneSplitHandle(Qt::Orientation orientation, PaneSplitView* parent)
    : QSplitterHandle(orientation, parent)
{
}

void PaneSplitHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paneDividerPair().chosen(Theme::increasesContrast()).current());
}

int PaneSplitHandle::pick(const QPoint& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

void PaneSplitHandle::mousePressEvent(QMouseEvent* event)
{
    // Remembers where inside the handle the press landed, so the divider does not jump to the
    // pointer on the first move.
    if (event->button() == Qt::LeftButton)
        m_mouseOffset = pick(event->position().toPoint());
    QSplitterHandle::mousePressEvent(event);
}

void PaneSplitHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    auto* split = static_cast<PaneSplitView*>(splitter());
    // Back from Qt's handle number to the divider number the limits expect.
    const int index = split->indexOf(this) - 1;
    int position = pick(split->mapFromGlobal(event->globalPosition().toPoint())) - m_mouseOffset;
    position = split->constrainMinCoordinate(position, index);
    // When the panes are too short for both minimums the limits cross, and this one, applied last,
    // wins.
    position = split->constrainMaxCoordinate(position, index);
    moveSplitter(closestLegalPosition(position));
}

} // namespace morwick
