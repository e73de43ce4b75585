/*
 * Supplies the overlay text colours as pairs, each made on the first call and then shared by
 * reference. In both halves of a pair, matched characters go further from mid-grey than plain
 * ones: 0.24 drops to 0.03, 0.9 rises to 1.0.
 */
#include "quickopen/QuickOpenColors.h"

#include "core/Theme.h"

namespace morwick::QuickOpenColors {

namespace {

QColor white(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

} // namespace

const DynamicColor& name()
{
    static const DynamicColor color = Theme::dynamic(white(0.24), white(0.9));
    return color;
}

const DynamicColor& nameMatch()
{
    static const DynamicColor color = Theme::dynamic(white(0.03), white(1.0));
    return color;
}

const DynamicColor& path()
{
    static const DynamicColor color =
        Theme::dynamic(QColor::fromRgbF(0.42f, 0.49f, 0.60f), QColor::fromRgbF(0.62f, 0.67f, 0.76f));
    return color;
}

const DynamicColor& pathMatch()
{
    static const DynamicColor color =
        Theme::dynamic(QColor::fromRgbF(0.20f, 0.28f, 0.42f), QColor::fromRgbF(0.82f, 0.86f, 0.94f));
    return color;
}

} // namespace morwick::QuickOpenColors
