/*
 * Paints the drawer's background and passes size and theme changes on to its drawer. The drawer is
 * held through a QPointer, so before one is set or after it is gone a resize lays nothing out and
 * a theme change only repaints this view.
 */
#include "terminal/TerminalDrawerRootView.h"

#include "core/Theme.h"
#include "terminal/TerminalDrawerController.h"

#include <QEvent>
#include <QPainter>

namespace morwick {

TerminalDrawerRootView::TerminalDrawerRootView(QWidget* parent)
    : QWidget(parent)
{
    // A click on the bare surface gives it the keyboard focus, but the Tab key does not.
    setFocusPolicy(Qt::ClickFocus);
}

void TerminalDrawerRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::editorSurface().current());
    Theme::fillHairline(painter, *this, Theme::separatorPair().chosen(Theme::increasesContrast()).current(),
                        Theme::HairlineEdge::top);
}

void TerminalDrawerRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_drawer)
        m_drawer->layoutContents();
}

void TerminalDrawerRootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Light or dark changed: the drawer repaints itself and its terminals.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        if (m_drawer)
            m_drawer->applyThemeToAll();
        else
            update();
    }
}

} // namespace morwick
