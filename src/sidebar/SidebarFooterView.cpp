/*
 * Paints the footer strip with colours looked up at each paint, and asks for a new paint when the
 * palette or theme changes.
 */
#include "sidebar/SidebarFooterView.h"

#include "core/Theme.h"

#include <QEvent>
#include <QPainter>

namespace morwick {

SidebarFooterView::SidebarFooterView(QWidget* parent)
    : QWidget(parent)
{
}

void SidebarFooterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebarSurface().current());
    // Comes after the fill, which would otherwise cover the hairline.
    Theme::fillHairline(painter, *this, Theme::subtleSeparatorPair().chosen(Theme::increasesContrast()).current(),
        Theme::HairlineEdge::top);
}

void SidebarFooterView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
