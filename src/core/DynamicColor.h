#pragma once

#include <QColor>

namespace morwick {

enum class ColorScheme { light, dark };

// A colour with one value for the light and one for the dark appearance,
// resolved when it is drawn, so a change of appearance recolours everything
// that reads it without any code of its own.
class DynamicColor {
public:
    DynamicColor() = default;
    DynamicColor(const QColor& light, const QColor& dark)
        : m_light(light)
        , m_dark(dark)
    {
    }

    const QColor& light() const { return m_light; }
    const QColor& dark() const { return m_dark; }

    // The fixed sRGB colour for one colour scheme.
    QColor resolved(ColorScheme scheme) const
    {
        return (scheme == ColorScheme::dark ? m_dark : m_light).toRgb();
    }
    // The colour for the appearance the application shows now.
    QColor current() const;

    bool operator==(const DynamicColor&) const = default;

private:
    QColor m_light;
    QColor m_dark;
};

} // namespace morwick
