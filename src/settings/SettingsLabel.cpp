/*
 * Keeps a label's text colour equal to the current value of its DynamicColor: construction, a new
 * colour and a palette or theme change lead to applyColor, which writes the palette only if
 * needed.
 */
#include "settings/SettingsLabel.h"

#include <QEvent>

namespace morwick {

SettingsLabel::SettingsLabel(const QString& text, const DynamicColor& color, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    applyColor();
}

void SettingsLabel::setColor(const DynamicColor& color)
{
    m_color = color;
    applyColor();
}

void SettingsLabel::applyColor()
{
    const QColor wanted = m_color.current();
    // Setting the palette sends another palette change: only a new colour
    // is set.
    if (palette().color(QPalette::WindowText) == wanted && testAttribute(Qt::WA_SetPalette))
        return;
    // Starting from the present palette keeps the roles not set here.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, wanted);
    colours.setColor(QPalette::Text, wanted);
    setPalette(colours);
}

void SettingsLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyColor();
}

} // namespace morwick
