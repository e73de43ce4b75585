#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>

#include <optional>

class QWidget;

namespace morwick {

// Pictures for drag feedback.
class DragReorderFeedback {
public:
    // Part of `view` (`rect`, in its coordinates) as a chip: clipped to
    // `clip` (view coordinates) or else to a rounded rectangle of
    // `cornerRadius` (6 when not positive), on `fill` when given, with
    // transparent corners, at the screen's pixel density. None for an empty
    // rectangle. Without clip and fill, the plain picture of the rectangle.
    static std::optional<QPixmap> snapshot(const QRect& rect, QWidget& view, const std::optional<QPainterPath>& clip,
        const std::optional<QColor>& fill, double cornerRadius);
};

} // namespace morwick
