/*
 * Paints an outlined button from back to front: press or hover fill, border, then the base class's
 * focus ring and title, so no fill covers the text.
 */
#include "search/FindPushButton.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace morwick {

FindPushButton::FindPushButton(const QString& title, QWidget* parent)
    : FindButton(title, 11.5, QFont::Medium, 18, parent)
{
}

QColor FindPushButton::titleColor() const
{
    return isEnabled() ? Theme::labelColor().current() : Theme::systemTertiaryLabel().current();
}

void FindPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    const double radius = Chrome::pad(6);
    // Half a pixel in on each side: the stroke is centred on the path, and its outer half would
    // otherwise be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (isEnabled()) {
        // Press is tested first, since a held button is usually hovered too.
        if (isDown())
            painter.fillPath(shape, Theme::pressedFill().current());
        else if (isHovered())
            painter.fillPath(shape, Theme::hoverFill().current());
    }
    painter.strokePath(shape, QPen(Theme::overlayBorderPair().chosen(Theme::increasesContrast()).current(), 1.0));
    drawFocusAndTitle(painter, shape);
}

} // namespace morwick
