#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

class QPainter;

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

// Away from its corners each edge of a shadow is the same from end to end:
// the shadow of a small panel, cut into pieces with the middle ones
// stretched, is the shadow of a panel of any larger size, so a panel that
// changes size blurs nothing again. The size of the panel to render() for
// a panel of `size`: a short one on each side that stretches, the panel's
// own along a side too short to stretch.
QSize stretchableSize(QSize size, double cornerRadius);
// Where the shadow of a panel at `to` differs from that of a panel at
// `from` (drawn stretched, same corners): for a panel that only grows or
// shrinks at the bottom while both stretch, what lies below the upper of the
// two bottom corner pieces; else both shadows' areas.
QRegion changedArea(const QRect& from, const QRect& to, double cornerRadius);
// Draws the shadow of `panel` with `painter` from render()'s picture for
// stretchableSize() of the panel's size and the same corner radius.
void drawStretched(QPainter& painter, const QRect& panel, const QImage& stretchable, double cornerRadius);

} // namespace PanelShadow

} // namespace morwick
