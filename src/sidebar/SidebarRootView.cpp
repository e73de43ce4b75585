/*
 * Paints the sidebar's surface and then the separator over it. The colours are read anew at each
 * paint, so a palette or theme change needs only a repaint.
 */
#include "sidebar/SidebarRootView.h"

#include "core/AppSettings.h"
#include "core/Theme.h"

#include <QEvent>
#include <QPainter>

namespace morwick {

SidebarRootView::SidebarRootView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SidebarRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebarSurface().current());
    const double ratio = devicePixelRatioF();
    const double width = ratio > 0 ? 1 / ratio : 0.5; // one device pixel
    const bool onRight = AppSettings::sidebarSide() == AppSettings::SidebarSide::right;
    // With the sidebar on the left, 240 wide at a ratio of 2, the line starts at 240 - 0.5 = 239.5
    // and ends flush with the right edge.
    const double x = onRight ? 0 : this->width() - width;
    painter.fillRect(QRectF(x, 0, width, height()),
        Theme::subtleSeparatorPair().chosen(Theme::increasesContrast()).current());
}

void SidebarRootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
