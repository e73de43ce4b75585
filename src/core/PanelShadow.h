#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace morwick {

// The soft shadow under a floating rounded panel, as a picture made once per
// panel size and drawn by whatever lies beneath the panel, so that a change
// inside the panel repaints only what changed instead of blurring the whole
// panel again. The shadow is the panel's rounded shape in 28 % black, 10
// points lower and blurred over 28 points. Pure functions; any thread.
namespace PanelShadow {

constexpr int blurRadius = 28;
constexpr int offsetY = 10;
constexpr double opacity = 0.28;

// The area the shadow of a panel at `panel` covers, in the same coordinates.
QRect rect(const QRect& panel);

// The shadow of a panel of `size` with corners of `cornerRadius`, for a
// screen of `devicePixelRatio`: a picture of rect()'s size to draw at
// rect()'s top left.
QImage render(QSize size, double cornerRadius, double devicePixelRatio);

} // namespace PanelShadow

} // namespace morwick
