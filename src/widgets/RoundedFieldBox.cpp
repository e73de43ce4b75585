/*
 * Paints a filled rounded rectangle with an outline that follows two inputs, the tone and the
 * focus flag. paintEvent asks strokeColor and strokeWidth each time and resolves the colours then,
 * so a palette or theme change needs only a repaint.
 */
#include "widgets/RoundedFieldBox.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

RoundedFieldBox::RoundedFieldBox(QWidget* parent)
    : QWidget(parent)
    , m_surface(Theme::editorSurface())
{
}

QColor RoundedFieldBox::strokeColor() const
{
    // A tone other than plain wins over focus: a focused field with an invalid pattern keeps the
    // error colour.
    switch (m_tone) {
    case Tone::empty:
        return Theme::cautionBorder().current();
    case Tone::invalid:
        return Theme::errorBorder().current();
    case Tone::plain:
        break;
    }
    return m_isFocused ? AccentColor::control()
                       : Theme::overlayBorderPair().chosen(Theme::increasesContrast()).current();
}

void RoundedFieldBox::setFocused(bool focused)
{
    if (m_isFocused == focused)
        return;
    m_isFocused = focused;
    update();
}

double RoundedFieldBox::strokeWidth() const
{
    return m_tone == Tone::plain && !m_isFocused ? 1.0 : 1.5;
}

void RoundedFieldBox::paintEvent(QPaintEvent*)
{
    const double radius = Chrome::pad(6);
    // Half of strokeWidth, chosen by the same condition: 1.5 gives 0.75 and 1.0 gives 0.5. The
    // stroke's outer edge then meets the widget's edge instead of being cut off.
    const double inset = m_isFocused || m_tone != Tone::plain ? 0.75 : 0.5;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, m_surface.current());
    painter.strokePath(path, QPen(strokeColor(), strokeWidth()));
}

void RoundedFieldBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
