#include "core/PanelShadow.h"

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

} // namespace morwick
