#pragma once

#include "app/SessionRecord.h"
#include "app/WindowSession.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace morwick {

class WindowList;

// Brings the saved session back at launch: its windows into `windows`, its
// closed tabs onto the first window, the texts no record names as untitled
// tabs, and what it cannot open (past the bounds below) kept as windows not
// opened yet, which the session saves with the open ones. Says once what
// was left unopened, what could not be read, and where texts too large to
// open were kept. Owns the list of unopened windows. Main thread only.
class SessionRestore final : public QObject {
public:
    // A restored session opens this many windows before the launch goes on,
    // then one a turn of the event loop, up to restoredWindowLimit; the
    // others stay in the session unopened (see unopenedWindows()).
    static constexpr int windowsRestoredAtOnce = 8;
    static constexpr int restoredWindowLimit = 50;
    // The tabs a launch restores, all windows together, and the tabs one
    // Reopen Closed Window opens: a window past the bound opens in part, the
    // rest of its tabs kept in the session as one more unopened window.
    static constexpr int restoredTabLimit = 1000;

    explicit SessionRestore(WindowList& windows);

    // At launch, with no window yet: the saved session's windows and its
    // closed-window stack.
    void restoreSession();
    // Says in the front window where the unsaved texts too large to open
    // again were kept (see SessionStore::takeSetAsideTexts); nothing when
    // none was set aside.
    void tellOfSetAsideTexts();
    // The windows of the restored session not open (yet), in session order:
    // saved with the open ones, so that their texts stay in the session.
    const QList<SessionRecord::Window>& unopenedWindows() const { return m_unopenedWindows; }
    // The first of the unopened windows, cut to the tabs one reopening
    // opens, for Reopen Closed Window; the launch then opens fewer by
    // itself. There must be one.
    SessionRecord::Window takeWindowToReopen();

    // Whether the application is quitting: no more windows are opened.
    std::function<bool()> isQuitting;
    // The restored session's closed-window stack.
    std::function<void(const QList<SessionRecord::Window>& records)> onClosedWindows;

private:
    void restoreRecord(const SessionRecord& record);
    // Opens the next of the session's windows still to restore on a later
    // turn, unless a quit began.
    void restoreNextWindowSoon(std::shared_ptr<WindowSession::RestoredDocuments> documents);
    // Says once that windows of the session were left unopened.
    void tellOfUnopenedWindows();
    // The first of the unopened windows, cut to `tabLimit` tabs: what was
    // cut off stays first among them.
    SessionRecord::Window takeUnopenedWindow(int tabLimit);

    WindowList& m_windows;
    QList<SessionRecord::Window> m_unopenedWindows;
    // How many of m_unopenedWindows the launch still opens by itself.
    int m_windowsStillToRestore = 0;
    // How many more tabs the launch opens by itself.
    int m_tabsStillToRestore = 0;
};

} // namespace morwick
