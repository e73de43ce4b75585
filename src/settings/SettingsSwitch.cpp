/*
 * Paints a checkbox as a sliding switch and leaves its state and toggling to QCheckBox. sizeHint
 * gives layouts one fixed size, and paintEvent derives track, knob and focus ring from the
 * resulting rect. Colours are read again at each paint, so a change of appearance needs only a
 * repaint.
 */
#include "settings/SettingsSwitch.h"

#include "core/AccentColor.h"
#include "core/DynamicColor.h"

#include <QPainter>
#include <QPainterPath>

namespace morwick {

namespace {

constexpr int switchWidth = 34;
constexpr int switchHeight = 20;

// The off track is a grey each appearance's window shows plainly; the knob
// is white in both and keeps a faint rim, so it stands out from a light track.
const DynamicColor& offTrack()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const DynamicColor color(QColor(0, 0, 0, 56), QColor(255, 255, 255, 72));
    return color;
}

const DynamicColor& trackRim()
{
    static const DynamicColor color(QColor(0, 0, 0, 26), QColor(255, 255, 255, 30));
    return color;
}

const DynamicColor& knobRim()
{
    static const DynamicColor color(QColor(0, 0, 0, 56), QColor(0, 0, 0, 90));
    return color;
}

} // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QCheckBox(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return QSize(switchWidth, switchHeight);
}

QSize SettingsSwitch::minimumSizeHint() const
{
    return sizeHint();
}

bool SettingsSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool on = isChecked();
    // The one-pixel margin holds the outer half of the two-pixel focus ring, which is stroked
    // along the track's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, on ? AccentColor::control() : offTrack().current());
    painter.strokePath(shape, QPen(trackRim().current(), 1.0));

    const double inset = 2;
    const double diameter = track.height() - 2 * inset;
    // At 34 by 20 the track spans 1 to 33 and is 18 high, so the knob is 14 wide and starts at x 3
    // when off, 17 when on.
    const double left = on ? track.right() - inset - diameter : track.left() + inset;
    const QRectF knob(left, track.top() + inset, diameter, diameter);
    painter.setPen(QPen(knobRim().current(), 0.75));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    if (hasFocus()) {
        QColor ring = AccentColor::control();
        ring.setAlphaF(0.5f);
        painter.setOpacity(1.0);
        painter.strokePath(shape, QPen(ring, 2));
    }
}

} // namespace morwick
