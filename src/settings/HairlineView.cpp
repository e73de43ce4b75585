/*
 * Fills a strip at the view's top edge and repaints it when the palette or theme changes.
 */
#include "settings/HairlineView.h"

#include "core/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

namespace morwick {

HairlineView::HairlineView(QWidget* parent)
    : QWidget(parent)
{
}

void HairlineView::paintEvent(QPaintEvent*)
{
    const QWindow* handle = window()->windowHandle();
    // There is no handle before the window is created, so 2.0 is assumed; at scale 2 the strip is
    // 0.5 logical pixels high.
    const double scale = handle ? handle->devicePixelRatio() : 2.0;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1.0 / (scale > 0 ? scale : 2.0)),
                     Theme::subtleSeparatorPair().chosen(Theme::increasesContrast()).current());
}

void HairlineView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
