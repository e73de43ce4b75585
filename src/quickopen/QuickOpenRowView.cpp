/*
 * Fills the rounded plate behind a selected row and leaves an unselected row untouched; the
 * painter's state is saved and restored around the fill, so the antialiasing hint does not reach
 * what is drawn next.
 */
#include "quickopen/QuickOpenRowView.h"

#include "core/AccentColor.h"
#include "core/ChromeMetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace morwick {

QRectF QuickOpenRowView::plate(const QRectF& row)
{
    const double inset = Chrome::pad(6);
    return row.adjusted(inset, 1, -inset, -1);
}

void QuickOpenRowView::drawSelection(QPainter& painter, const QRectF& row, bool isSelected)
{
    if (!isSelected)
        return;
    QColor fill = AccentColor::control();
    fill.setAlphaF(0.16f);
    const double radius = Chrome::pad(6);
    QPainterPath path;
    path.addRoundedRect(plate(row), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.restore();
}

} // namespace morwick
