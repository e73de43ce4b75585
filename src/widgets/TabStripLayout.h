#pragma once

#include <vector>

namespace morwick {

// The width rule of a strip of tabs (a pane's tab bar, the terminal drawer's
// strip): each tab wants the width of its title plus
// its paddings and accessory box, kept between 64 and 300 points; when the
// tabs do not fit in the bar they shrink in proportion (to no less than 28
// points), and when even that does not fit they share the room equally.
// Lengths are at the current interface scale. Stateless.
namespace TabStripLayout {

// The horizontal extent of one tab in the bar.
struct Frame {
    double x = 0;
    double width = 0;
    bool operator==(const Frame&) const = default;
};

// The natural width of a tab whose title measures `titleWidth`.
double naturalWidth(double titleWidth);

// The room the tabs may take in a bar of `barWidth`: the bar less the
// `buttonCount` buttons at its right end (a pane's bar has three), the
// window-button inset at its left and the margins; never below 0.
double room(double barWidth, double windowButtonInset, int buttonCount = 3);

// Where the first tab starts.
double leadingEdge(double windowButtonInset);

// The frames of tabs of these natural widths, left to right.
std::vector<Frame> frames(const std::vector<double>& naturalWidths, double barWidth, double windowButtonInset,
                          int buttonCount = 3);

} // namespace TabStripLayout

} // namespace morwick
