#include "window/FocusCatchingView.h"

#include "core/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace morwick {

FocusCatchingView::FocusCatchingView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void FocusCatchingView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (onMouseDown) {
        const auto callback = onMouseDown;
        callback();
    }
    event->accept();
}

void FocusCatchingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::editorSurface().current());
}

} // namespace morwick
