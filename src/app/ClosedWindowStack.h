#pragma once

#include "app/SessionRecord.h"
#include "window/ClosedTabStack.h"
#include "window/WindowServices.h"

#include <QList>

#include <functional>

namespace morwick {

class MorwickWindowController;
class SessionRestore;
class WindowList;

// The windows closed during the run and what Reopen Closed Window brings
// back: a closing window's record (its texts written to the session's
// scratch files first) goes on the stack, its closed tabs to another open
// window, or kept here until a window is made. Reopening takes the most
// recent record, then the session's windows left unopened.
//
// Invariants: closedWindows() never holds more than closedWindowLimit
// records, the most recent last; a record that falls off takes its kept
// texts with it. Main thread only.
class ClosedWindowStack final {
public:
    static constexpr int closedWindowLimit = 8;

    // Closed tabs kept here store their texts in `scratchStore`.
    ClosedWindowStack(WindowList& windows, SessionRestore& restore, WindowServices::ScratchStore scratchStore);

    const QList<SessionRecord::Window>& closedWindows() const { return m_closedWindows; }
    // Tabs closed in windows that have closed since, while no other window
    // was open to take them; the next window made takes them over.
    const ClosedTabStack& closedTabsOfClosedWindows() const { return m_closedTabsOfClosedWindows; }
    // Pushes a closed window's record; the oldest falls off past the limit.
    void pushClosedWindow(const SessionRecord::Window& record);
    // The stack as a restored session had it (its last records).
    void setClosedWindows(const QList<SessionRecord::Window>& records);
    // Whether Reopen Closed Window has a window to open.
    bool canReopen() const;
    // Opens the most recent closed window, else the first unopened one of
    // the session; a beep when there is none.
    void reopenClosedWindow();
    // A window starts closing: its closed tabs and, unless it is empty, its
    // record are kept, when the settings keep unsaved texts and no quit is
    // on.
    void windowWillClose(MorwickWindowController* closing);
    // A window made takes over the closed tabs kept here.
    void adoptClosedTabs(MorwickWindowController* controller);

    // Whether the application is quitting.
    std::function<bool()> isQuitting;

private:
    // A closing window's closed tabs go to another open window, else stay
    // here until a window is made: their kept texts outlive the window.
    void keepClosedTabs(MorwickWindowController* closing);
    void captureClosingWindow(MorwickWindowController* controller);

    WindowList& m_windows;
    SessionRestore& m_restore;
    QList<SessionRecord::Window> m_closedWindows;
    ClosedTabStack m_closedTabsOfClosedWindows;
};

} // namespace morwick
