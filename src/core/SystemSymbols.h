#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace morwick {

// The small symbol images of the window chrome ("plus", "sidebar.left",
// "keyboard"...), drawn as vector outlines so they stay sharp at every
// interface scale. A symbol is drawn into a square whose side is its point
// size; a name that is not in the set has no image. Constant, main thread.
namespace SystemSymbols {

// Whether a symbol of that name exists.
bool exists(const QString& name);

// Draws the symbol centred in `box` in `color`, with strokes of the given
// weight (1 regular, 1.25 medium). Does nothing for an unknown name.
void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, double weight = 1.25);

} // namespace SystemSymbols

} // namespace morwick
