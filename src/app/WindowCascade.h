#pragma once

#include <QRect>

namespace morwick {

// Where a new window goes: one step down and to the right of the key
// window, so that windows opened one after another never hide each other
// exactly. A step that would leave the window's far corner outside the
// screen's available area starts again at that area's top-left corner (one
// step from it when the key window is already there, so that no two windows
// ever share a frame), and a window above or left of the area comes into it.
namespace WindowCascade {

inline constexpr int step = 24;

QRect nextFrame(const QRect& keyFrame, const QRect& available);

} // namespace WindowCascade

} // namespace morwick
