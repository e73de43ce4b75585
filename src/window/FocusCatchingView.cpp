/*
 * Paints a pane's empty surface, turns a mouse press that reaches it into keyboard focus plus a
 * callback, and takes drags that carry a tab token. The drag handlers and the painting share one
 * flag: entering with a token sets it, leaving or dropping clears it, and painting lays the
 * highlight over the background while it is set.
 */
#include "window/FocusCatchingView.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "window/TabDrag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

FocusCatchingView::FocusCatchingView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

void FocusCatchingView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (onMouseDown) {
        // The copy keeps the function alive while it runs, even if it assigns a new onMouseDown.
        const auto callback = onMouseDown;
        callback();
    }
    event->accept();
}

void FocusCatchingView::setDropTarget(bool target)
{
    if (target == m_isDropTarget)
        return;
    m_isDropTarget = target;
    update();
}

void FocusCatchingView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!TabDrag::token(event->mimeData())) {
        event->ignore();
        return;
    }
    setDropTarget(true);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FocusCatchingView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!TabDrag::token(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FocusCatchingView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTarget(false);
    QWidget::dragLeaveEvent(event);
}

void FocusCatchingView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, and before
    // the token check so that a refused drop clears it too.
    setDropTarget(false);
    const std::optional<QString> token = TabDrag::token(event->mimeData());
    if (!token) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (onDropTab)
        onDropTab(*token);
}

void FocusCatchingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::editorSurface().current());
    if (!m_isDropTarget)
        return;
    QColor accent = QApplication::palette().color(QPalette::Highlight);
    // The same colour serves twice: a faint fill first, then a stronger outline drawn over it.
    accent.setAlphaF(0.08f);
    painter.fillRect(rect(), accent);
    accent.setAlphaF(0.6f);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(accent, 2.0));
    painter.setBrush(Qt::NoBrush);
    const double inset = Chrome::pad(2);
    const double radius = Chrome::pad(7);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace morwick
