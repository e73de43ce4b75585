/*
 * Computes tab extents in two stages: naturalWidth gives the wish of one title, and frames fits
 * all the wishes into room, then lays them end to end from leadingEdge.
 */
#include "widgets/TabStripLayout.h"

#include "core/ChromeMetrics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morwick {

double TabStripLayout::naturalWidth(double titleWidth)
{
    using P = Chrome;
    const double sum = titleWidth + P::pad(11) + P::pad(14) + P::pad(16) + P::pad(6);
    return std::min(std::max(std::ceil(sum), P::pad(64)), P::pad(300));
}

double TabStripLayout::room(double barWidth, double windowButtonInset, int buttonCount)
{
    using P = Chrome;
    // Where pad(n) equals n, three buttons take 10 + 3 × 27 = 91.
    const double buttons = P::pad(10) + buttonCount * (P::pad(26) + P::pad(1));
    return std::max(0.0, barWidth - buttons - (windowButtonInset + P::pad(6)) - P::pad(6));
}

double TabStripLayout::leadingEdge(double windowButtonInset)
{
    return windowButtonInset + Chrome::pad(6);
}

std::vector<TabStripLayout::Frame> TabStripLayout::frames(const std::vector<double>& naturalWidths, double barWidth,
                                                          double windowButtonInset, int buttonCount)
{
    const double available = room(barWidth, windowButtonInset, buttonCount);
    const double sum = std::accumulate(naturalWidths.begin(), naturalWidths.end(), 0.0);
    std::vector<double> widths = naturalWidths;
    // Widths of 100 and 300 in a room of 200 become 50 and 150. The test for a positive sum guards
    // the division.
    if (sum > available && sum > 0) {
        for (double& w : widths)
            w = std::max(std::round(w * available / sum), Chrome::pad(28));
        const double scaled = std::accumulate(widths.begin(), widths.end(), 0.0);
        // The minimum, or rounding, can push the total over again. Where pad(28) is 28, ten tabs
        // of 64 in 200 scale to 20, are raised to 28 and total 280, so each gets 20. The floor of
        // 1 means tabs can still overrun a room of 0.
        if (scaled > available) {
            const double each = std::max(1.0, std::floor(available / double(widths.size())));
            std::fill(widths.begin(), widths.end(), each);
        }
    }
    std::vector<Frame> result;
    result.reserve(widths.size());
    double x = leadingEdge(windowButtonInset);
    for (double w : widths) {
        result.push_back({x, w});
        x += w;
    }
    return result;
}

} // namespace morwick
