#pragma once

namespace morwick {

// The font database, a one-time set-up of the system that the first window
// waits on (the first widget that measures text waits for every font on the
// system to be listed), is made on a worker thread as soon as the
// application exists, while the main thread reads the settings and builds
// the menus. Whichever thread comes first makes it; the other waits for it,
// so nothing changes but when the work is done.
class LaunchWarmUp final {
public:
    // Once, after the application is made and before its first widget.
    static void start();

    // Waits for the worker: before the first window is made. Making it may
    // start a helper process (the session bus's), and a process started
    // while another thread runs could inherit a lock that thread held.
    static void finish();
};

} // namespace morwick
