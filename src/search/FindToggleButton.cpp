/*
 * Paints a checkable text button whose fill depends on three states: checked first, then pressed,
 * then hovered. A change of the checked state restyles and repaints it, and the base class draws
 * the focus ring and title over the fill.
 */
#include "search/FindToggleButton.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace morwick {

FindToggleButton::FindToggleButton(const QString& title, const QString& toolTip, QWidget* parent)
    : FindButton(title, 11, QFont::DemiBold, 16, parent)
{
    setCheckable(true);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // Fires for setChecked() as well as for clicks, but not when the state stays the same.
    connect(this, &QAbstractButton::toggled, this, [this] {
        restyle();
        update();
    });
}

QColor FindToggleButton::titleColor() const
{
    return isChecked() ? AccentColor::alternateSelectedControlText() : Theme::systemSecondaryLabel().current();
}

void FindToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    const double radius = Chrome::pad(5);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    if (isChecked()) {
        painter.fillPath(shape, AccentColor::control());
        // Laid over the accent fill, so a press shows on a checked button too.
        if (isDown())
            painter.fillPath(shape, Theme::pressedFill().current());
    } else if (isDown()) {
        painter.fillPath(shape, Theme::pressedFill().current());
    } else if (isHovered()) {
        painter.fillPath(shape, Theme::hoverFill().current());
    }
    drawFocusAndTitle(painter, shape);
}

} // namespace morwick
