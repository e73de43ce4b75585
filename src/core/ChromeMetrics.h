#pragma once

namespace morwick {

// Chrome metrics (paddings, bar heights, glyph sizes) at the user's interface
// scale, which is read from the settings at every call. Safe on any thread.
class Chrome {
public:
    // A positive metric scaled and rounded to whole points (halves away from
    // zero), never below 1 point; a metric not above 0 (or not a number)
    // passes unchanged.
    static double pad(double metric);
    // A size scaled and rounded to quarter points, never below `floor`.
    static double size(double metric, double floor);
};

} // namespace morwick
