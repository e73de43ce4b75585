#pragma once

#include "app/SessionRecord.h"
#include "textmodel/Range.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace morwick {

// The arithmetic of capturing and restoring a window, kept apart from the
// widgets: frames between the session's form (origin at the lower-left of
// the primary screen, y growing upwards) and Qt's (top-left, y down), the
// clamp that keeps a restored window on a screen, split proportions and the
// child sizes they give, and the caret of a restored tab.
namespace SessionGeometry {

// A frame of the session file as a Qt geometry, and back. The session's
// origin is the lower-left corner of the primary screen, whose geometry
// `primary` is in Qt's coordinates.
QRectF toQtFrame(const SessionRecord::Rect& frame, const QRectF& primary);
SessionRecord::Rect fromQtFrame(const QRectF& frame, const QRectF& primary);

// Keeps a frame where at least 120 × 40 points of it show on one of the
// visible screen areas; otherwise fits it into `mainArea` and centres it
// there. With no screen at all the frame is returned as it is. The rule is
// the same in either vertical orientation, so it works in Qt's.
QRectF clampToVisibleArea(const QRectF& frame, const QList<QRectF>& visibleAreas, const std::optional<QRectF>& mainArea);

// Each child's share of the split's length; equal shares when the lengths
// do not add up to more than zero. Never a number that is not finite.
QList<double> ratios(const QList<double>& lengths);

// The sizes of `childCount` children that share `extent` less the dividers
// in the saved proportions; none when there is no room or fewer than two
// children. Only the first childCount - 1 ratios are read; when they are not
// all finite and non-negative, are fewer than that or add up to more than 1,
// the children get equal shares.
std::optional<QList<int>> childSizes(const QList<double>& ratios, int childCount, double extent, double dividerThickness);

// The saved selection held within a text of `textLength` UTF-16 units.
Range clampedSelection(qint64 location, qint64 length, int textLength);

// `value`, or `fallback` when it is NaN or infinite.
double finiteOr(double value, double fallback);

} // namespace SessionGeometry

} // namespace morwick
