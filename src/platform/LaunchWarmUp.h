#pragma once

namespace morwick {

// Two one-time set-ups of the system that the first window waits on are
// started on worker threads as soon as the application exists, so that they
// run while the main thread reads the settings, builds the menus and the
// window: the session bus connection (the accessibility bridge asks for it
// when the first widget is named; with no bus it waits for a failed attempt
// to start one) and the font database with the interface and fixed-pitch
// fonts (the first widget that measures text waits for every font on the
// system to be listed). Whichever thread comes first makes each; the other
// waits for it, so nothing changes but when the work is done.
class LaunchWarmUp final {
public:
    // Once, after the application is made and before its first widget.
    static void start();
};

} // namespace morwick
