/*
 * Draws a square symbol button that shows its active state by colour. setActive() stores the state
 * and asks for a repaint, and paintEvent() takes the colour from tint() each time, so no colour is
 * kept between paints.
 */
#include "sidebar/SidebarModeButton.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

SidebarModeButton::SidebarModeButton(const QString& symbol, const QString& toolTip, QWidget* parent)
    : ChromeButton(symbol, toolTip, 12, parent)
{
    setActive(false);
}

void SidebarModeButton::setActive(bool active)
{
    m_isActive = active;
    update();
}

// The active state wins over hovering, so an active button keeps the accent colour under the
// pointer.
QColor SidebarModeButton::tint() const
{
    if (m_isActive)
        return AccentColor::control();
    return (isHovered() ? Theme::labelColor() : Theme::systemTertiaryLabel()).current();
}

QRectF SidebarModeButton::focusRingMaskBounds() const
{
    const double inset = Chrome::pad(2);
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

// The symbol's size is rounded up and the padding down: 12.4 with a pad of 6.9 gives 13 + 13 = 26.
QSize SidebarModeButton::sizeHint() const
{
    const int side = int(std::ceil(imagePointSize())) + int(2 * Chrome::pad(6));
    return QSize(side, side);
}

// Only a press draws a background: the active state shows through the tint.
void SidebarModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF mask = focusRingMaskBounds();
    drawStateFill(painter, mask, false);
    if (hasImage()) {
        const double side = imagePointSize();
        // Centres the symbol: a side of 12 in a width of 26 starts at 13 - 6 = 7.
        const QRectF box(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0), QSizeF(side, side));
        SystemSymbols::draw(painter, symbolName(), box, tint(), 1.25);
    }
    drawFocusRing(painter, mask);
}

} // namespace morwick
