/*
 * Multiplies chrome lengths by the current interface scale and rounds them.
 */
#include "core/ChromeMetrics.h"

#include "core/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace morwick {

double Chrome::pad(double metric)
{
    // Negated so that NaN leaves here too; zero would otherwise grow to 1.
    if (!(metric > 0))
        return metric;
    return std::max(1.0, std::round(metric * AppSettings::interfaceScale()));
}

double Chrome::size(double metric, double floor)
{
    // 11 at scale 1.15 is 12.65, which rounds to 12.75.
    return std::max(floor, std::round(metric * AppSettings::interfaceScale() * 4) / 4);
}

} // namespace morwick
