/*
 * Grabs part of a widget and, when a clip or fill is given, repaints it through a mask to make the
 * drag picture.
 */
#include "widgets/DragReorderFeedback.h"

#include <QPainter>
#include <QWidget>

namespace morwick {

std::optional<QPixmap> DragReorderFeedback::snapshot(const QRect& rect, QWidget& view,
    const std::optional<QPainterPath>& clip, const std::optional<QColor>& fill, double cornerRadius)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    const QPixmap plain = view.grab(rect);
    if (plain.isNull())
        return std::nullopt;
    if (!clip && !fill)
        return plain;
    QPixmap chip(plain.size());
    // plain.size() counts device pixels: at ratio 2 a 100 by 20 rectangle gives 200 by 40. Copying
    // the ratio lets the painter work in the rectangle's own units.
    chip.setDevicePixelRatio(plain.devicePixelRatio());
    chip.fill(Qt::transparent);
    QPainter painter(&chip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    if (clip) {
        // From view to picture coordinates: with rect at (10, 40), clip point (12, 45) becomes (2,
        // 5).
        shape = clip->translated(-rect.topLeft());
    } else {
        const double radius = cornerRadius > 0 ? cornerRadius : 6;
        shape.addRoundedRect(QRectF(0, 0, rect.width(), rect.height()), radius, radius);
    }
    painter.setClipPath(shape);
    if (fill)
        painter.fillRect(QRectF(0, 0, rect.width(), rect.height()), *fill);
    painter.drawPixmap(QPointF(0, 0), plain);
    painter.end();
    return chip;
}

} // namespace morwick
