/*
 * Turns a left-button drag into proposed heights for its callbacks and resizes nothing itself: the
 * press records the start, and moves count only until the release.
 */
#include "terminal/TerminalResizeHandleView.h"

#include <QMouseEvent>

namespace morwick {

TerminalResizeHandleView::TerminalResizeHandleView(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeVerCursor);
}

void TerminalResizeHandleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_moved = false;
    // Start values stay fixed during the drag, so steps don't add up: height 300, pressed at y
    // 500, pointer at 460 proposes 340.
    m_startY = event->globalPosition().y();
    m_startHeight = heightProvider ? heightProvider() : height();
    event->accept();
}

void TerminalResizeHandleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const double y = event->globalPosition().y();
    // Stays set if the pointer returns to its start; a plain click never calls onDragEnd.
    if (y != m_startY)
        m_moved = true;
    // Screen and window y grow downward alike (the window does not move
    // during the drag); moving up makes the drawer taller.
    if (onHeightChange)
        onHeightChange(m_startHeight + (m_startY - y), m_startHeight);
    event->accept();
}

void TerminalResizeHandleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_moved && onDragEnd)
        onDragEnd();
    event->accept();
}

void TerminalResizeHandleView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release that follows a double click then finds no drag to end.
    m_dragging = false;
    if (onDoubleClick)
        onDoubleClick();
    event->accept();
}

} // namespace morwick
