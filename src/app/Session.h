#pragma once

#include "app/SessionRecord.h"
#include "platform/OneShotTimer.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

#include "window/ClosedTabStack.h"

namespace morwick {

class MorwickWindowController;

// Keeping the saved session in step with the windows: every edit and every
// document change restarts one countdown of three seconds, and when it runs
// out the whole session is captured from all windows and saved through the
// session store in the background (long texts converted a slice per turn,
// files written on a worker thread; a save given up counts down again).
// Quitting captures and writes at once. Also reads the saved session
// back for the launch. Main thread only.
namespace Session {

inline constexpr int autosaveDelayMilliseconds = 3000;

// Gives the window controllers to capture, in window-list order; called
// when the countdown runs out, not when it starts.
using WindowControllerSource = std::function<QList<MorwickWindowController*>()>;

// Installs the observers that schedule the autosave on every edit of every
// document's text and every document change; they live as long as `context`.
void watchForChanges(QObject* context, WindowControllerSource windowControllers);

// Text fields hold their text in their own widgets, not in a text storage:
// from now on, every edit typed into one (a find field, a rename field)
// also restarts the countdown. Part of watchForChanges().
void watchTextFields(QObject* context, WindowControllerSource windowControllers);

// (Re)starts the countdown; nothing while "MorwickRestoresSession" is off.
void scheduleCapture(WindowControllerSource windowControllers);
bool hasPendingCapture();
// The countdown runs on timers from `timers`: the application's count on
// Qt's clock, a test's on its own. A countdown under way is withdrawn.
void useTimers(OneShotTimers timers);
// Withdraws the countdown without capturing, and the background save still
// being converted or waiting; waits for the one being written.
void cancelPendingCapture();

// Withdraws the countdown and any background save, then, while
// "MorwickRestoresSession" is on, captures every window, the closed tabs and
// the closed windows, and saves them with the texts the session holds, all
// before it returns.
void capture(const QList<MorwickWindowController*>& windowControllers);

// The saved session worth restoring: version 1 with at least one window,
// or, so that their texts are not swept by the next save, with closed
// windows or closed tabs. None when session restore is off or the file is
// missing or unreadable.
std::optional<SessionRecord> savedSession();

// What the launch restores. A readable session is savedSession(), with the
// scratch texts that none of its records names listed to come back (all of
// them when there is no "session.json" yet). A
// "session.json" that is there but cannot be used (not a regular file, over
// the size limit, not a session of this version) is set aside, never
// overwritten, and the records of it that still read on their own are
// restored; the scratch texts that none of them names are listed, so that
// the launch brings them back instead of a later save sweeping them.
struct LaunchSession {
    std::optional<SessionRecord> record;
    bool wasDamaged = false;
    std::optional<QString> setAsidePath; // where the damaged file went
    QStringList unnamedScratchIDs;
};
LaunchSession sessionForLaunch();

// A window's closed tab as the session records it, and back.
SessionRecord::Tab closedTabRecord(const ClosedTabStack::Entry& entry);
ClosedTabStack::Entry closedTabEntry(const SessionRecord::Tab& tab);

// Keeps a window frame (Qt coordinates) on a visible screen area: a frame
// showing at least 120 × 40 points on some screen stays, any other is fitted
// into the primary screen's area and centred there.
QRectF clampToVisibleScreen(const QRectF& frame);

} // namespace Session

} // namespace morwick
