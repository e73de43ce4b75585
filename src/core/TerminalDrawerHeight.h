#pragma once

namespace morwick {

// The heights that bound the terminal drawer, computed from the terminal font
// size and the interface scale at the moment of the call: a number of
// terminal rows plus the drawer's chrome.
class TerminalDrawerHeight {
public:
    static constexpr double ceiling = 800;

    // Twelve rows and the chrome.
    static double defaultHeight();
    // Eight rows and the chrome.
    static double minimumHeight();
    // 800, or the minimum when large terminal fonts push it above 800, so
    // the bounds never cross.
    static double maximumHeight();

    // The height of one terminal row at the current terminal font size.
    static double rowHeight();

private:
    static double heightOfRows(int rows);
};

} // namespace morwick
