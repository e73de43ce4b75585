/*
 * Does the arithmetic between saved session values and live ones: window frames, split sizes and
 * text selections. Saved numbers may be out of range or not finite, so most functions here clamp
 * them or fall back to an even or centred layout.
 */
#include "app/SessionGeometry.h"

#include <algorithm>
#include <cmath>

namespace morwick::SessionGeometry {

namespace {

constexpr double minimumVisibleWidth = 120;
constexpr double minimumVisibleHeight = 40;

} // namespace

QRectF toQtFrame(const SessionRecord::Rect& frame, const QRectF& primary)
{
    // The record measures y upwards from the primary screen's bottom edge, Qt downwards. On a
    // primary area 1080 high starting at 0, y 100 with height 300 gives a Qt top of 680.
    return QRectF(primary.left() + frame.x, primary.bottom() - (frame.y + frame.height), frame.width, frame.height);
}

SessionRecord::Rect fromQtFrame(const QRectF& frame, const QRectF& primary)
{
    return {frame.x() - primary.left(), primary.bottom() - (frame.y() + frame.height()), frame.width(), frame.height()};
}

QRectF clampToVisibleArea(const QRectF& frame, const QList<QRectF>& visibleAreas, const std::optional<QRectF>& mainArea)
{
    if (visibleAreas.isEmpty())
        return frame;
    for (const QRectF& area : visibleAreas) {
        // Computed by hand: QRectF::intersected() gives nothing for an
        // overlap that is a mere line, which still counts as met here.
        const double width = std::min(frame.right(), area.right()) - std::max(frame.left(), area.left());
        // Negative when the two do not meet, which the minimums below then reject.
        const double height = std::min(frame.bottom(), area.bottom()) - std::max(frame.top(), area.top());
        if (width >= minimumVisibleWidth && height >= minimumVisibleHeight)
            return frame;
    }
    const QRectF area = mainArea.value_or(visibleAreas.front());
    const double width = std::min(frame.width(), area.width());
    const double height = std::min(frame.height(), area.height());
    return QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
}

QList<double> ratios(const QList<double>& lengths)
{
    double sum = 0;
    for (double length : lengths)
        sum += finiteOr(length, 0);
    QList<double> result;
    // Lengths 100 and 300 give 0.25 and 0.75. A zero or overflowing sum gives equal shares instead
    // of a division that means nothing.
    for (double length : lengths)
        result.append(sum > 0 && std::isfinite(sum) ? finiteOr(length, 0) / sum : 1.0 / double(lengths.size()));
    return result;
}

std::optional<QList<int>> childSizes(const QList<double>& ratios, int childCount, double extent, double dividerThickness)
{
    if (childCount < 2)
        return std::nullopt;
    // What is left for the children once the dividers are taken out. The negated test below also
    // turns away NaN.
    const double available = extent - (childCount - 1) * dividerThickness;
    if (!(available > 0))
        return std::nullopt;

    // The last ratio is not read, and a list too short for the children makes the shares unusable.
    QList<double> shares = ratios.mid(0, childCount - 1);
    double sum = 0;
    bool usable = shares.size() == childCount - 1;
    for (double share : shares) {
        usable = usable && std::isfinite(share) && share >= 0;
        sum += share;
    }
    // The small margin lets through sums that pass 1 only by rounding.
    if (!usable || sum > 1 + 1e-9)
        shares = QList<double>(childCount - 1, 1.0 / childCount);

    // Each divider sits at its share of the available length past the
    // dividers before it; the last child takes what is left.
    QList<int> sizes;
    // The offset stays unrounded so that rounding errors do not add up. Three equal shares of
    // extent 102 with dividers of 1 give 33, 34 and 33, which with both dividers is 102 again.
    double offset = 0;
    int start = 0;
    for (double share : shares) {
        const double position = share * available + offset;
        const int end = int(std::lround(position));
        sizes.append(std::max(0, end - start));
        offset = position + dividerThickness;
        start = int(std::lround(offset));
    }
    sizes.append(std::max(0, int(std::lround(extent)) - start));
    return sizes;
}

Range clampedSelection(qint64 location, qint64 length, int textLength)
{
    // The start is clamped first, as it limits the count: location 8 and length 5 in a text of 10
    // select 2 characters.
    const qint64 start = std::clamp<qint64>(location, 0, textLength);
    const qint64 count = std::clamp<qint64>(length, 0, textLength - start);
    return Range(int(start), int(count));
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace morwick::SessionGeometry
