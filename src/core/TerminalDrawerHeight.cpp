/*
 * Turns row counts into drawer heights, using the current terminal font size and the chrome's
 * padding.
 */
#include "core/TerminalDrawerHeight.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"

#include <algorithm>

namespace morwick {

double TerminalDrawerHeight::rowHeight()
{
    const double fontSize = AppSettings::terminalFontSize();
    // The larger value wins: size 10 gives 14 (against 13.5), size 20 gives 27 (against 24).
    return std::max(1.35 * fontSize, fontSize + 4);
}

double TerminalDrawerHeight::heightOfRows(int rows)
{
    return rows * rowHeight() + Chrome::pad(36) + Chrome::pad(12);
}

double TerminalDrawerHeight::defaultHeight()
{
    return heightOfRows(12);
}

double TerminalDrawerHeight::minimumHeight()
{
    return heightOfRows(8);
}

double TerminalDrawerHeight::maximumHeight()
{
    return std::max(ceiling, minimumHeight());
}

} // namespace morwick
