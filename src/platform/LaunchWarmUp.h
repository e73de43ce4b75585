#pragma once

namespace morwick {

// One-time set-ups of the system that the first window waits on are begun on
// worker threads, while the main thread reads the settings and builds the
// menus:
// - the font configuration (the system's font files and rules, several
//   milliseconds of reading and parsing), which needs no application at
//   all: it is read on a thread of its own from the first line of main(),
//   while the application loads its display plugin and connects to the
//   display;
// - the font database (the first widget that measures text waits for every
//   font on the system to be listed), once the application exists;
// - the connection to the session bus, which the menu bar and the
//   accessibility bridge ask for when the first window is made. Where no
//   bus is running it is a failed attempt to start one: a helper process,
//   forked from this one. Every page the other threads then write is copied,
//   so the earlier it happens the less it costs; it is made before the
//   application object exists.
// Whichever thread comes first makes each; the other waits for it, so
// nothing changes but when the work is done.
class LaunchWarmUp final {
public:
    // Once, first thing in main(), before the application is made.
    static void readFontConfiguration();

    // Once, after the application is made and before its first widget.
    static void start();

    // Once this process is the one that shows windows (one that hands its
    // files to a running instance and ends has no use for the bus), on a
    // thread other than the main one, with or without the application
    // object: connects to the session bus there. Not in builds with the
    // address sanitizer: its allocator is not made safe for a process
    // started while another thread allocates, so there the bus is connected
    // to on the main thread when first asked for.
    static void connectBus();

    // Waits for the font workers: before the first window is made.
    static void finish();
};

} // namespace morwick
