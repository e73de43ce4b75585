/*
 * Holds the geometry and painting that strips of tabs share, as free functions without state. A
 * strip gets its frames first, turns each into a tab rectangle with tabRect, and derives the close
 * box and outline from that rectangle. Snapshots reuse the same outline, so the picture has the
 * shape of the tab.
 */
#include "widgets/TabDrawing.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace morwick {

QFont TabDrawing::titleFont(bool medium)
{
    return ChromeFont::system(Chrome::size(12.5, 9), medium ? QFont::Medium : QFont::Normal);
}

std::vector<TabStripLayout::Frame> TabDrawing::frames(const QStringList& titles, double stripWidth,
                                                      double windowButtonInset, int buttonCount)
{
    // Each title is measured in the medium weight, whichever tab is selected, so a change of
    // selection does not shift the tabs.
    const QFontMetricsF metrics(titleFont(true));
    std::vector<double> naturals;
    naturals.reserve(size_t(titles.size()));
    for (const QString& title : titles)
        naturals.push_back(TabStripLayout::naturalWidth(metrics.horizontalAdvance(title)));
    return TabStripLayout::frames(naturals, stripWidth, windowButtonInset, buttonCount);
}

void TabDrawing::drawBottomHairline(QPainter& painter, double stripWidth, double stripHeight, double thickness,
                                    const QColor& color, const std::optional<QRectF>& gapUnder)
{
    const double y = stripHeight - thickness;
    if (!gapUnder) {
        painter.fillRect(QRectF(0, y, stripWidth, thickness), color);
        return;
    }
    // Two pieces leave the gap open: in a strip 400 wide with a tab from 100 to 180 they cover 0
    // to 100 and 180 to 400. The max calls keep a piece from getting a negative width when the tab
    // reaches past an end of the strip.
    painter.fillRect(QRectF(0, y, std::max(0.0, gapUnder->left()), thickness), color);
    painter.fillRect(QRectF(gapUnder->right(), y, std::max(0.0, stripWidth - gapUnder->right()), thickness), color);
}

QRectF TabDrawing::tabRect(double x, double width, double stripHeight)
{
    // The tab ends slightly before its frame does, which leaves a gap to the next tab. The top
    // padding is also taken off the height, so the tab's bottom meets the strip's bottom.
    return QRectF(x, Chrome::pad(5), width - Chrome::pad(1), stripHeight - Chrome::pad(5));
}

QRectF TabDrawing::closeBox(const QRectF& tab)
{
    // Without this a null rectangle would yield a full-size box near the origin, where it could be
    // hit.
    if (tab.isNull())
        return {};
    const double side = Chrome::pad(16);
    return QRectF(tab.right() - side - Chrome::pad(6), tab.center().y() - side / 2, side, side);
}

QPainterPath TabDrawing::tabShape(const QRectF& r)
{
    const double radius = Chrome::pad(7);
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Angles count counterclockwise from three o'clock, so a sweep of -90 from 180 runs clockwise
    // from the left side to the top. The second arc goes on from 90 to the right side.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

void TabDrawing::drawCloseBox(QPainter& painter, const QRectF& box, bool highlighted)
{
    QColor color = Theme::systemSecondaryLabel().current();
    if (highlighted) {
        QPainterPath plate;
        plate.addRoundedRect(box, Chrome::pad(4), Chrome::pad(4));
        painter.fillPath(plate, Theme::hoverFill().current());
        color = Theme::labelColor().current();
    }
    const double d = Chrome::pad(5);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(box.left() + d, box.top() + d), QPointF(box.right() - d, box.bottom() - d));
    painter.drawLine(QPointF(box.right() - d, box.top() + d), QPointF(box.left() + d, box.bottom() - d));
}

QPixmap TabDrawing::snapshot(QWidget& widget, const QRectF& r)
{
    // The negated comparisons also turn away NaN sizes.
    if (!(r.width() > 0) || !(r.height() > 0))
        return {};
    const QPixmap whole = widget.grab(r.toAlignedRect());
    if (whole.isNull())
        return {};
    QPixmap clipped(whole.size());
    // The size above is in device pixels: 100 by 30 at a ratio of 2 is 200 by 60. With the same
    // ratio set, the clip and the picture can be given in widget units.
    clipped.setDevicePixelRatio(whole.devicePixelRatio());
    clipped.fill(Qt::transparent);
    QPainter painter(&clipped);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(tabShape(QRectF(0, 0, r.width(), r.height())));
    painter.drawPixmap(0, 0, whole);
    return clipped;
}

} // namespace morwick
