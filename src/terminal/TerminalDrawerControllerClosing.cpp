// Closing drawer tabs: the warning about shells that run a program, closing
// one tab, the other tabs or every tab, and ending every session.

#include "terminal/TerminalDrawerController.h"

#include "platform/Prompter.h"
#include "terminal/TerminalDrawerRootView.h"
#include "terminal/TerminalLayoutOps.h"
#include "terminal/TerminalSession.h"

#include <QPointer>
#include <QSet>

namespace morwick {

QString TerminalDrawerController::terminationMessage(int busyCount)
{
    // The singular is for exactly 1. confirmTermination returns before asking when the count is 0,
    // so its warning never speaks of 0 terminals.
    if (busyCount == 1)
        return QStringLiteral("A process is still running in this terminal.");
    return QStringLiteral("Processes are still running in %1 terminals.").arg(busyCount);
}

QString TerminalDrawerController::terminationInformativeText(int busyCount)
{
    if (busyCount == 1)
        return QStringLiteral("Closing the terminal will terminate it.");
    return QStringLiteral("Closing the terminals will terminate them.");
}

void TerminalDrawerController::confirmTermination(const QList<std::shared_ptr<TerminalSession>>& sessions,
                                                  std::function<void(bool)> completion)
{
    int busy = 0;
    // A null entry counts as idle.
    for (const std::shared_ptr<TerminalSession>& session : sessions)
        busy += session && session->hasForegroundChildProcess() ? 1 : 0;
    if (busy == 0) {
        // Runs before this method returns, whereas an answer to the warning may come later;
        // callers must work with both and hold no index or bare pointer across the call.
        completion(true);
        return;
    }
    // A drawer outside any window still asks: application-modally.
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = terminationMessage(busy);
    spec.informativeText = terminationInformativeText(busy);
    // The order matters: the answer is compared with button 0, so Terminate must stay first. Every
    // other button index counts as a no.
    spec.buttons = {QStringLiteral("Terminate"), QStringLiteral("Cancel")};
    Prompter::showAlert(drawerWindow(), spec,
                        [completion = std::move(completion)](const AlertAnswer& answer) { completion(answer.button == 0); });
}

bool TerminalDrawerController::hasBusySessions() const
{
    for (const std::shared_ptr<TerminalSession>& session : allSessions()) {
        if (session->hasForegroundChildProcess())
            return true;
    }
    return false;
}

void TerminalDrawerController::closeTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // The tab is held weakly and not by index, as the list may change while the warning is up. If
    // tab 2 was asked about and tab 0 has closed since, it is found again at 1; if it is gone,
    // nothing closes.
    const std::weak_ptr<TerminalTabGroup> tab = m_tabs[index];
    QPointer<TerminalDrawerController> self(this);
    confirmTermination(m_tabs[index]->sessions(), [self, tab](bool confirmed) {
        const std::shared_ptr<TerminalTabGroup> closing = tab.lock();
        if (!confirmed || !self || !closing)
            return;
        const int current = self->indexOf(closing.get());
        if (current >= 0)
            self->reallyCloseTab(current, true);
    });
}

void TerminalDrawerController::closeSession(const QUuid& tabID)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->id() == tabID) {
            closeTab(i);
            return;
        }
    }
}

void TerminalDrawerController::closeActiveSession()
{
    const TerminalTabGroup* tab = activeTab();
    if (!tab)
        return;
    // Fixed before asking, so a change of focus during the warning doesn't change which pane
    // closes.
    const QUuid id = tab->focusedLeafID;
    const std::shared_ptr<TerminalSession> session = tab->session(id);
    if (!session)
        return;
    QPointer<TerminalDrawerController> self(this);
    confirmTermination({session}, [self, id](bool confirmed) {
        if (!confirmed || !self)
            return;
        // The tab holding the session is looked up anew by id. Returning right after closePane
        // matters, because it may change the list this loop walks.
        for (const std::shared_ptr<TerminalTabGroup>& holder : std::as_const(self->m_tabs)) {
            if (holder->contains(id)) {
                // The loop variable refers to an entry of the list; this copy keeps the tab alive
                // if closePane removes that entry.
                const std::shared_ptr<TerminalTabGroup> keep = holder;
                self->closePane(id, keep.get(), true);
                return;
            }
        }
    });
}

void TerminalDrawerController::closeOtherSessions()
{
    const TerminalTabGroup* active = activeTab();
    if (m_tabs.size() < 2 || !active)
        return;
    const std::weak_ptr<TerminalTabGroup> keep = m_tabs[m_selectedTabIndex];
    QList<std::shared_ptr<TerminalSession>> others;
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs)) {
        if (tab.get() != active)
            others << tab->sessions();
    }
    // What the user agrees to is the sessions named now, not whatever the
    // other tabs hold when the answer comes.
    const QList<std::weak_ptr<TerminalSession>> confirmed(others.cbegin(), others.cend());
    QPointer<TerminalDrawerController> self(this);
    confirmTermination(others, [self, keep, confirmed](bool agreed) {
        // If the tab to keep has closed in the meantime, the others stay too, even when the answer
        // was yes.
        const std::shared_ptr<TerminalTabGroup> kept = keep.lock();
        if (!agreed || !self || !kept || self->indexOf(kept.get()) < 0)
            return;
        self->discardSessions(confirmed, false);
        // The user may have switched tabs before answering, and removals shift positions, so the
        // kept tab is found again and selected.
        const int index = self->indexOf(kept.get());
        if (index >= 0)
            self->m_selectedTabIndex = index;
        self->rebuildHostView();
        self->notifySessionsChanged();
        self->focusActiveTerminal();
    });
}

void TerminalDrawerController::closeAllSessions()
{
    const QList<std::shared_ptr<TerminalSession>> sessions = allSessions();
    const QList<std::weak_ptr<TerminalSession>> confirmed(sessions.cbegin(), sessions.cend());
    QPointer<TerminalDrawerController> self(this);
    confirmTermination(sessions, [self, confirmed](bool agreed) {
        if (!agreed || !self)
            return;
        self->discardSessions(confirmed, true);
        // Emptying the drawer calls onRequestHide, whose owner may delete this controller, so it
        // is checked again. An empty drawer has already been rebuilt and announced by
        // discardSessions.
        if (!self)
            return;
        if (!self->m_tabs.isEmpty()) {
            // Tabs opened while the warning was up stay, and so does the
            // drawer.
            self->rebuildHostView();
            self->notifySessionsChanged();
            self->focusActiveTerminal();
        }
    });
}

// Works through the tabs as they are now, so a session is found even if its tab has moved.
// Sessions opened since the question aren't in the set and survive, along with their tabs. When
// tabs remain, rebuilding the host and notifying is left to the caller.
void TerminalDrawerController::discardSessions(const QList<std::weak_ptr<TerminalSession>>& sessions,
                                               bool hideWhenEmpty)
{
    QSet<const TerminalSession*> ending;
    for (const std::weak_ptr<TerminalSession>& weak : sessions) {
        if (const std::shared_ptr<TerminalSession> session = weak.lock())
            ending.insert(session.get());
    }
    // Noted before the list changes; afterwards the pointer is looked up only if that tab was
    // kept.
    const TerminalTabGroup* selected = activeTab();
    QList<std::shared_ptr<TerminalTabGroup>> kept;
    bool selectedKept = false;
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs)) {
        // The layout is edited as a copy and stored only if the tab survives. No value means that
        // no pane is left.
        std::optional<TerminalLayout> layout = tab->layout;
        const QList<std::shared_ptr<TerminalSession>> members = tab->sessions();
        for (const std::shared_ptr<TerminalSession>& session : members) {
            if (!ending.contains(session.get()))
                continue;
            tab->remove(session->id());
            layout = TerminalLayoutOps::removing(session->id(), layout);
            dropSession(session);
        }
        if (!layout || tab->sessions().isEmpty())
            continue;
        tab->layout = *layout;
        // When the focused pane was among those ended, the focus passes to the first remaining
        // leaf.
        if (!tab->contains(tab->focusedLeafID))
            tab->focusedLeafID = TerminalLayoutOps::leafIDs(*layout).value(0);
        selectedKept = selectedKept || tab.get() == selected;
        kept << tab;
    }
    m_tabs = kept;
    // A surviving selected tab keeps the selection at its new index. Otherwise the old index is
    // clamped: 3 with two tabs left becomes 1, and with none left 0.
    if (selectedKept)
        m_selectedTabIndex = indexOf(selected);
    else
        m_selectedTabIndex = std::clamp(m_selectedTabIndex, 0, std::max(0, int(m_tabs.size()) - 1));
    if (m_tabs.isEmpty()) {
        m_selectedTabIndex = 0;
        rebuildHostView();
        notifySessionsChanged();
        // Stays last, after the state is settled, as the owner may delete the controller from this
        // callback.
        if (hideWhenEmpty && onRequestHide)
            onRequestHide();
    }
}

void TerminalDrawerController::terminateAll()
{
    const QList<std::shared_ptr<TerminalTabGroup>> ending = m_tabs;
    // The list is emptied before the shells end, so an exit reported meanwhile finds no tab and
    // closes no pane. The local copy keeps the tabs alive for the loop.
    m_tabs.clear();
    m_selectedTabIndex = 0;
    for (const std::shared_ptr<TerminalTabGroup>& tab : ending) {
        for (const std::shared_ptr<TerminalSession>& session : tab->sessions())
            dropSession(session);
    }
    // Clears the panes of the ended sessions from the host. onRequestHide isn't called, so hiding
    // the emptied drawer is up to the caller.
    rebuildHostView();
    notifySessionsChanged();
}

} // namespace morwick
