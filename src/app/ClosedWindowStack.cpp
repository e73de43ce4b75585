#include "app/ClosedWindowStack.h"

#include "app/Session.h"
#include "app/SessionRestore.h"
#include "app/SessionStore.h"
#include "app/WindowList.h"
#include "app/WindowRecordCut.h"
#include "app/WindowSession.h"
#include "core/AppSettings.h"
#include "platform/Workspace.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"

#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// A closed window that falls off the stack takes its kept texts with it.
void discardTextsOf(const QList<SessionRecord::Window>& dropped)
{
    SessionRecord record;
    record.windows = dropped;
    for (const QString& id : record.referencedScratchIDs())
        SessionStore::discardScratch(id);
}

} // namespace

ClosedWindowStack::ClosedWindowStack(WindowList& windows, SessionRestore& restore,
                                     WindowServices::ScratchStore scratchStore)
    : m_windows(windows)
    , m_restore(restore)
    , m_closedTabsOfClosedWindows(std::move(scratchStore))
{
}

void ClosedWindowStack::pushClosedWindow(const SessionRecord::Window& record)
{
    m_closedWindows.append(record);
    QList<SessionRecord::Window> dropped;
    while (m_closedWindows.size() > closedWindowLimit)
        dropped.append(m_closedWindows.takeFirst());
    discardTextsOf(dropped);
}

void ClosedWindowStack::setClosedWindows(const QList<SessionRecord::Window>& records)
{
    const qsizetype excess = std::max<qsizetype>(0, records.size() - closedWindowLimit);
    m_closedWindows = records.mid(excess);
    discardTextsOf(records.first(excess));
}

bool ClosedWindowStack::canReopen() const
{
    return !m_closedWindows.isEmpty() || !m_restore.unopenedWindows().isEmpty();
}

void ClosedWindowStack::reopenClosedWindow()
{
    if (!canReopen()) {
        Workspace::beep();
        return;
    }
    // The session's windows left unopened come once the closed ones are open.
    SessionRecord::Window record;
    if (!m_closedWindows.isEmpty()) {
        // A window of more tabs than one opening takes opens in part, the
        // rest kept for the next.
        WindowRecordCut::Parts parts =
            WindowRecordCut::cut(m_closedWindows.takeLast(), SessionRestore::restoredTabLimit);
        record = parts.kept;
        if (parts.rest)
            m_closedWindows.append(*parts.rest);
    } else {
        record = m_restore.takeWindowToReopen();
    }
    // Documents are not shared with the windows still open.
    WindowSession::RestoredDocuments documents;
    if (QWidget* window = m_windows.restoreWindow(record, documents)->window()) {
        window->raise();
        window->activateWindow();
    }
}

void ClosedWindowStack::windowWillClose(MorwickWindowController* closing)
{
    if ((isQuitting && isQuitting()) || !AppSettings::restoresSession() || !AppSettings::keepsUnsavedChanges())
        return;
    keepClosedTabs(closing);
    if (closing->isEmpty())
        return;
    captureClosingWindow(closing);
}

void ClosedWindowStack::captureClosingWindow(MorwickWindowController* controller)
{
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<SessionRecord::Window> record = WindowSession::captureSession(*controller, ids, scratch);
    if (!record)
        return;
    // A record whose texts are not on disk would bring back empty tabs; the
    // texts themselves stay where the close wrote them before the window
    // went, which no sweep touches until a save goes through.
    if (!SessionStore::writeScratch(scratch))
        return;
    pushClosedWindow(*record);
    // The saved session names the closed window's texts only from its next
    // save; without one soon, a crash now would leave them to be swept.
    Session::scheduleCapture(m_windows.source());
}

void ClosedWindowStack::keepClosedTabs(MorwickWindowController* closing)
{
    if (closing->documentOpener().closedTabs().isEmpty())
        return;
    m_closedTabsOfClosedWindows.takeOlderEntries(closing->documentOpener().closedTabs());
    for (MorwickWindowController* controller : m_windows.controllers()) {
        if (controller != closing) {
            adoptClosedTabs(controller);
            break;
        }
    }
    // The saved session names the moved entries only from its next save.
    Session::scheduleCapture(m_windows.source());
}

void ClosedWindowStack::adoptClosedTabs(MorwickWindowController* controller)
{
    controller->documentOpener().closedTabs().takeOlderEntries(m_closedTabsOfClosedWindows);
}

} // namespace morwick
