/*
 * Bounds drawer heights: limit() derives the upper bound from the column, and callers hand it to
 * resolved() for a set height or snapped() for a dragged one.
 */
#include "window/DrawerHeightRule.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morwick {

double DrawerHeightRule::limit(double columnHeight, double statusBarHeight, double minimum)
{
    return std::max(minimum, columnHeight - statusBarHeight - editorReserve);
}

double DrawerHeightRule::resolved(double requested, double minimum, double defaultHeight, double limit)
{
    const double value = requested <= 0 ? defaultHeight : std::min(std::max(requested, minimum), ceiling);
    // The limit comes last and beats even the default: a default of 300 under a limit of 250 gives
    // 250.
    return std::min(value, limit);
}

double DrawerHeightRule::snapped(double proposed, double start, double minimum, double defaultHeight, double limit)
{
    const auto clamp = [&](double h) { return std::min(std::max(h, minimum), limit); };
    // Infinity is caught too, so it gives the minimum, not the limit.
    if (!std::isfinite(proposed))
        return minimum;
    std::optional<double> best;
    double bestDistance = 0;
    for (double target : {clamp(start), clamp(defaultHeight)}) {
        const double distance = std::abs(target - proposed);
        if (distance > snapDistance)
            continue;
        // With targets 200 and 220, a proposal of 210 is 10 from both and lands on 200.
        if (!best || distance < bestDistance || (distance == bestDistance && target < *best)) {
            best = target;
            bestDistance = distance;
        }
    }
    return clamp(best.value_or(proposed));
}

} // namespace morwick
