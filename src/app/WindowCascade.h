#pragma once

#include <QRect>

namespace morwick {

// Where a new window goes: one step down and to the right of the key
// window, so that windows opened one after another never hide each other
// exactly. A step that would leave the window's far corner outside the
// screen's available area starts again at that area's top-left corner, and
// a window larger than the area is kept at its top-left corner.
namespace WindowCascade {

inline constexpr int step = 24;

QRect nextFrame(const QRect& keyFrame, const QRect& available);

} // namespace WindowCascade

} // namespace morwick
