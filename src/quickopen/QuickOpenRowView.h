#pragma once

#include <QRectF>

class QPainter;

namespace morwick {

// The row background of overlay lists: a selected row is a rounded plate of
// the accent colour at 16 % opacity, inset by 6 points (scaled) across and
// 1 point down, with 6-point corners. It looks the same whether or not the
// list or the window has the keyboard. Lists draw it under each row.
class QuickOpenRowView {
public:
    // The plate of a selected row.
    static QRectF plate(const QRectF& row);
    static void drawSelection(QPainter& painter, const QRectF& row, bool isSelected);
};

} // namespace morwick
