#pragma once

#include <QColor>

namespace morwick {

// The user's accent colour for controls (the palette's highlight, which
// follows the desktop's accent choice and appearance), read at each use.
namespace AccentColor {

QColor control();
// The text drawn on the accent colour.
QColor alternateSelectedControlText();

} // namespace AccentColor

} // namespace morwick
