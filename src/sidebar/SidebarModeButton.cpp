#include "sidebar/SidebarModeButton.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

SidebarModeButton::SidebarModeButton(const QString& symbol, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbolName(symbol)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
    applyChromeMetrics();
    setActive(false);
}

void SidebarModeButton::setActive(bool active)
{
    m_isActive = active;
    update();
}

QColor SidebarModeButton::contentTintColor() const
{
    if (m_isActive)
        return AccentColor::control();
    return (m_isHovered ? Theme::labelColor() : Theme::systemTertiaryLabel()).current();
}

void SidebarModeButton::applyChromeMetrics()
{
    m_hasImage = SystemSymbols::exists(m_symbolName);
    m_imagePointSize = m_hasImage ? Chrome::size(12, 9) : 0;
    updateGeometry();
    update();
}

QRectF SidebarModeButton::focusRingMaskBounds() const
{
    const double inset = Chrome::pad(2);
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

QSize SidebarModeButton::sizeHint() const
{
    const int side = int(std::ceil(m_imagePointSize)) + int(2 * Chrome::pad(6));
    return QSize(side, side);
}

void SidebarModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double radius = Chrome::pad(5);
    const QRectF mask = focusRingMaskBounds();
    if (isDown()) {
        QPainterPath path;
        path.addRoundedRect(mask, radius, radius);
        painter.fillPath(path, Theme::pressedFill().current());
    }
    if (m_hasImage) {
        const double side = m_imagePointSize;
        const QRectF box(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0), QSizeF(side, side));
        SystemSymbols::draw(painter, m_symbolName, box, contentTintColor(), 1.25);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mask.adjusted(1, 1, -1, -1), radius, radius);
    }
}

void SidebarModeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void SidebarModeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

void SidebarModeButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
