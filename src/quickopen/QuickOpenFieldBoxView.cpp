/*
 * Paints the strip's bottom hairline and asks for a repaint when the palette or theme changes,
 * because the separator colour is read only while painting.
 */
#include "quickopen/QuickOpenFieldBoxView.h"

#include "core/Theme.h"

#include <QEvent>
#include <QPainter>

namespace morwick {

void QuickOpenFieldBoxView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::fillHairline(painter, *this, Theme::subtleSeparator().current(), Theme::HairlineEdge::bottom);
}

void QuickOpenFieldBoxView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
