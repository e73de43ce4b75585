/*
 * Derives chrome fonts from the application's font, changing only size and weight. The size is
 * converted for the primary screen at each call.
 */
#include "core/ChromeFont.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace morwick {

namespace {

double pointsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // At 96 dpi the factor is 0.75, so a size of 12 becomes 9 points, which is 12 pixels.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? 72.0 / dpi : 0.75;
}

} // namespace

QFont ChromeFont::system(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPointSizeF(size * pointsPerPixel());
    font.setWeight(weight);
    return font;
}

QFont ChromeFont::monospacedDigits(double size, QFont::Weight weight)
{
    return system(size, weight);
}

} // namespace morwick
