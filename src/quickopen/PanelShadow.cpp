#include "quickopen/PanelShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morwick {

namespace {

// The standard deviation of the blur: the shadow is darkest at the panel's
// edge and fades out well within the blur radius.
constexpr double spread = 6.0;

// The corner pieces of a stretched shadow, in points: the margin outside
// the panel, the rounded corner and as far again as the blur reaches, so
// that what lies between two corners is straight edge.
int stretchCorner(double cornerRadius)
{
    return 2 * PanelShadow::blurRadius + int(std::ceil(cornerRadius));
}

// The shortest side of a panel that stretches: two corners and two points
// of edge, less the margins outside it.
int stretchableSide(double cornerRadius)
{
    return 2 * stretchCorner(cornerRadius) + 2 - 2 * PanelShadow::blurRadius;
}

// One side of a stretched shadow: the pieces' starts and lengths in the
// picture (pixels) and on the target (points); one piece when it does not
// stretch.
struct Pieces {
    int count = 0;
    double source[3] = {};
    double sourceLength[3] = {};
    double target[3] = {};
    double targetLength[3] = {};
};

Pieces piecesAlong(int panelLength, int areaStart, int areaLength, int pictureLength, double cornerRadius, double ratio)
{
    Pieces pieces;
    if (panelLength < stretchableSide(cornerRadius)) {
        pieces.count = 1;
        pieces.sourceLength[0] = pictureLength;
        pieces.target[0] = areaStart;
        pieces.targetLength[0] = areaLength;
        return pieces;
    }
    const double corner = stretchCorner(cornerRadius);
    pieces.count = 3;
    pieces.source[0] = 0;
    pieces.sourceLength[0] = corner * ratio;
    pieces.source[1] = std::floor((corner + 1) * ratio);
    pieces.sourceLength[1] = 1;
    pieces.source[2] = pictureLength - corner * ratio;
    pieces.sourceLength[2] = corner * ratio;
    pieces.target[0] = areaStart;
    pieces.targetLength[0] = corner;
    pieces.target[1] = areaStart + corner;
    pieces.targetLength[1] = areaLength - 2 * corner;
    pieces.target[2] = areaStart + areaLength - corner;
    pieces.targetLength[2] = corner;
    return pieces;
}

// One pass of a box blur of `radius` over `count` values `stride` apart,
// with zero beyond both ends; a running sum keeps it linear in the count.
void boxBlur(uchar* values, int count, int stride, int radius, std::vector<int>& scratch)
{
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = values[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + radius < count)
            sum += scratch[size_t(i + radius)];
        if (i - radius - 1 >= 0)
            sum -= scratch[size_t(i - radius - 1)];
        values[i * stride] = uchar((sum + width / 2) / width);
    }
}

} // namespace

QRect PanelShadow::rect(const QRect& panel)
{
    return panel.translated(0, offsetY).adjusted(-blurRadius, -blurRadius, blurRadius, blurRadius);
}

// The shape is blurred at half the resolution (three box passes each way
// approach a Gaussian) and scaled up once: the
// shadow has no detail that the half resolution loses, and a picture at
// full resolution draws without scaling.
QImage PanelShadow::render(QSize size, double cornerRadius, double devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize area = rect(QRect(QPoint(0, 0), size)).size();
    const double half = ratio / 2;
    QImage mask(std::max(1, int(std::ceil(area.width() * half))), std::max(1, int(std::ceil(area.height() * half))),
                QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(half, half);
        QPainterPath path;
        path.addRoundedRect(QRectF(blurRadius, blurRadius, size.width(), size.height()), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }

    const double sigma = spread * half;
    const int radius = std::max(1, int(std::lround(std::sqrt(sigma * sigma + 0.25) - 0.5)));
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height(); ++y)
            boxBlur(mask.scanLine(y), mask.width(), 1, radius, scratch);
        for (int x = 0; x < mask.width(); ++x)
            boxBlur(mask.bits() + x, mask.height(), int(mask.bytesPerLine()), radius, scratch);
    }

    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* from = mask.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            to[x] = qRgba(0, 0, 0, int(std::lround(from[x] * opacity)));
    }
    QImage full = shadow.scaled(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    full.setDevicePixelRatio(ratio);
    return full;
}

QSize PanelShadow::stretchableSize(QSize size, double cornerRadius)
{
    const int side = stretchableSide(cornerRadius);
    return {size.width() < side ? size.width() : side, size.height() < side ? size.height() : side};
}

QRegion PanelShadow::changedArea(const QRect& from, const QRect& to, double cornerRadius)
{
    if (from == to)
        return {};
    const QRect before = rect(from);
    const QRect after = rect(to);
    const int side = stretchableSide(cornerRadius);
    if (!from.isValid() || from.topLeft() != to.topLeft() || from.width() != to.width() || from.height() < side
        || to.height() < side)
        return QRegion(before) + after;
    // Above the bottom corner pieces both are the same top corners and the
    // same stretched rows.
    const int corner = stretchCorner(cornerRadius);
    const int top = std::min(before.bottom(), after.bottom()) + 1 - corner;
    return QRect(QPoint(after.left(), top), QPoint(after.right(), std::max(before.bottom(), after.bottom())));
}

// The middle lies under the panel and is left out.
void PanelShadow::drawStretched(QPainter& painter, const QRect& panel, const QImage& stretchable, double cornerRadius)
{
    if (stretchable.isNull() || panel.isEmpty())
        return;
    const QRect area = rect(panel);
    const double ratio = stretchable.devicePixelRatio();
    const Pieces across = piecesAlong(panel.width(), area.left(), area.width(), stretchable.width(), cornerRadius, ratio);
    const Pieces down = piecesAlong(panel.height(), area.top(), area.height(), stretchable.height(), cornerRadius, ratio);
    for (int row = 0; row < down.count; ++row) {
        for (int column = 0; column < across.count; ++column) {
            if (across.count == 3 && down.count == 3 && row == 1 && column == 1)
                continue;
            const QRectF target(across.target[column], down.target[row], across.targetLength[column],
                                down.targetLength[row]);
            if (target.isEmpty())
                continue;
            painter.drawImage(target, stretchable,
                              QRectF(across.source[column], down.source[row], across.sourceLength[column],
                                     down.sourceLength[row]));
        }
    }
}

} // namespace morwick
