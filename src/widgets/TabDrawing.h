#pragma once

#include "widgets/TabStripLayout.h"

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

class QColor;
class QPainter;
class QPainterPath;
class QWidget;

namespace morwick {

// What the strips of tabs (a pane's tab bar, the terminal drawer's strip)
// draw alike, at the current interface scale.
namespace TabDrawing {

// The font of a tab's title (medium for the selected tab, and for measuring).
QFont titleFont(bool medium);
// The frames of tabs with these titles in a strip `stripWidth` wide.
std::vector<TabStripLayout::Frame> frames(const QStringList& titles, double stripWidth, double windowButtonInset,
                                          int buttonCount = 3);
// The hairline along the strip's bottom edge, `thickness` thick, left open
// under the tab `gapUnder` when there is one.
void drawBottomHairline(QPainter& painter, double stripWidth, double stripHeight, double thickness,
                        const QColor& color, const std::optional<QRectF>& gapUnder);

// The rectangle of a tab whose frame in the strip starts at `x` and is
// `width` wide, in a strip `stripHeight` tall.
QRectF tabRect(double x, double width, double stripHeight);
// The box at the trailing end of a tab's rectangle that holds its close
// button (or, in a pane's tab bar, its edited mark).
QRectF closeBox(const QRectF& tab);
// The outline of a tab: its top corners rounded, its bottom square.
QPainterPath tabShape(const QRectF& r);
// The close box's cross, on the hover plate when highlighted.
void drawCloseBox(QPainter& painter, const QRectF& box, bool highlighted);
// The part `r` of `widget` as drawn, clipped to the tab outline; null for
// an empty rectangle.
QPixmap snapshot(QWidget& widget, const QRectF& r);

} // namespace TabDrawing

} // namespace morwick
