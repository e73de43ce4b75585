#pragma once

#include <QAccessible>

#include <functional>

namespace morwick {

// Where the accessibility events of the application's own elements go: to
// Qt's accessibility layer, which passes them over AT-SPI to the screen
// reader, and only while one listens (QAccessible::isActive()). A listener
// set here takes every event instead, and counts as a reader listening: the
// offscreen platform has no accessibility bridge, so Qt drops every event
// there before any handler of its own sees it.
class AccessibilityEvents {
public:
    using Listener = std::function<void(QAccessibleEvent& event)>;

    // Whether an event posted now reaches anyone.
    static bool listening();
    // Passes the event on while someone listens; otherwise does nothing.
    static void post(QAccessibleEvent& event);
    // Replaces the listener (none: Qt's layer again); returns the one before.
    static Listener setListener(Listener listener);
};

} // namespace morwick
