/*
 * Keeps the drawer's tabs and selection in step with the tab strip, the host and the owner's
 * callbacks. The tab list and the selected index are the shared state: methods change these first,
 * then rebuild the host where different panes must show, then notify, and move the keyboard focus
 * last, once the terminal sits in the widget tree. Clicks on the strip, title changes and shell
 * exits come back through callbacks that hold a QPointer to the controller, because a strip or a
 * session can outlive it. The view is built lazily, so tabs can exist before it does.
 */
#include "terminal/TerminalDrawerController.h"

#include "platform/commands/CommandRouter.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/RenameTerminalTabPrompt.h"
#include "terminal/TerminalDrawerRootView.h"
#include "terminal/TerminalLayoutOps.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalSessionHelpers.h"
#include "terminal/TerminalTabStripView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace morwick {

TerminalDrawerController::TerminalDrawerController()
{
    observeAppearance();
}

TerminalDrawerController::~TerminalDrawerController()
{
    // The owner that set the callbacks may be going too.
    onSessionsChange = nullptr;
    onRequestHide = nullptr;
    // Must come before the view is deleted: it takes the terminals' views out of the widget tree,
    // so they don't go with their parent. It also notifies at its end, which is why
    // onSessionsChange is cleared above.
    terminateAll();
    // A view that a parent took is deleted with that parent.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* TerminalDrawerController::view()
{
    // The pointer also turns null when a parent deletes the view, so a later call builds a fresh
    // one from the tabs still held.
    if (!m_view)
        buildView();
    return m_view;
}

TerminalTabStripView* TerminalDrawerController::tabStrip() const
{
    return m_tabStrip.data();
}

QWidget* TerminalDrawerController::hostView() const
{
    return m_hostView.data();
}

void TerminalDrawerController::buildView()
{
    auto* root = new TerminalDrawerRootView;
    root->setDrawer(this);
    m_view = root;
    m_tabStrip = new TerminalTabStripView(root);
    m_tabStrip->setVisible(m_showsTabStrip);
    m_hostView = new QWidget(root);
    m_hostView->setObjectName(QStringLiteral("terminalHost"));

    // The view can outlive the controller once a parent has taken it, so each strip callback
    // checks that the controller is still there.
    QPointer<TerminalDrawerController> self(this);
    m_tabStrip->onSelect = [self](int index) {
        if (self)
            self->selectTab(index);
    };
    m_tabStrip->onCloseTab = [self](int index) {
        if (self)
            self->closeTab(index);
    };
    m_tabStrip->onRenameTab = [self](const QUuid& id) {
        if (self)
            self->promptRenameSession(id);
    };
    m_tabStrip->onNewSession = [self] {
        if (self)
            self->addSession();
    };
    m_tabStrip->onHideDrawer = [self] {
        if (self && self->onRequestHide)
            self->onRequestHide();
    };
    m_tabStrip->onReorder = [self](int from, int to) {
        if (self)
            self->moveTab(from, to);
    };
    // Tabs may have been added before there was a strip or a host to show them; these calls bring
    // the new widgets up to date.
    pushTabsToStrip();
    layoutContents();
    rebuildHostView();
}

void TerminalDrawerController::setShowsTabStrip(bool shows)
{
    if (shows == m_showsTabStrip)
        return;
    // Kept even without a view; buildView applies it to the strip it makes.
    m_showsTabStrip = shows;
    if (m_tabStrip)
        m_tabStrip->setVisible(shows);
    layoutContents();
}

bool TerminalDrawerController::containsFirstResponder() const
{
    if (!m_view || !m_view->window())
        return false;
    const QWidget* focus = CommandRouter::keyboardFocus(m_view->window());
    return focus && (focus == m_view || m_view->isAncestorOf(focus));
}

QWidget* TerminalDrawerController::drawerWindow() const
{
    // A widget without a parent is its own window in Qt, so the parent is checked first; otherwise
    // a detached drawer would be returned as the window.
    if (!m_view || !m_view->parentWidget())
        return nullptr;
    return m_view->window();
}

// ---- Sessions and tabs

void TerminalDrawerController::dropSession(const std::shared_ptr<TerminalSession>& session)
{
    if (!session)
        return;
    // Ends the shell, then detaches its view, so that deleting the pane or the drawer no longer
    // deletes the terminal's view as a child.
    session->terminate();
    if (MorwickTerminalView* view = session->terminalView()) {
        view->hide();
        view->setParent(nullptr);
    }
}

// The directory comes from the argument, else from the provider, else from the default. An empty
// string passed in still counts as given, since only a missing value moves on to the provider.
std::shared_ptr<TerminalSession> TerminalDrawerController::makeSession(bool numbered,
                                                                        const std::optional<QString>& workingDirectory)
{
    const QString shell = TerminalSessionHelpers::defaultShell();
    QString directory;
    if (workingDirectory)
        directory = *workingDirectory;
    else if (workingDirectoryProvider)
        directory = workingDirectoryProvider();
    else
        directory = TerminalSessionHelpers::defaultWorkingDirectory(std::nullopt);
    const std::optional<QString> workspace = workspaceNameProvider ? workspaceNameProvider() : std::nullopt;
    // An unnumbered session gets index 1 and leaves the counter alone. Numbered ones use it up:
    // the first gets 1 and the counter goes to 2, whether or not that tab is closed later.
    const int index = numbered ? m_nextSessionNumber : 1;
    // A session may end from inside its own exit report, so it is deleted
    // on the next turn rather than while that report is still on the stack.
    std::shared_ptr<TerminalSession> session(new TerminalSession(shell, directory, workspace, index),
                                             [](TerminalSession* ended) {
                                                 // A deferred delete needs an application's event
                                                 // loop to carry it out; without an application the
                                                 // session is deleted at once.
                                                 if (QCoreApplication::instance())
                                                     ended->deleteLater();
                                                 else
                                                     delete ended;
                                             });
    if (numbered)
        ++m_nextSessionNumber;
    // Something else may still hold the session, or its deletion may be pending, when the
    // controller is gone, so its reports check for the controller.
    QPointer<TerminalDrawerController> self(this);
    session->onTitleChange = [self](TerminalSession*) {
        if (self)
            self->notifySessionsChanged();
    };
    session->onExit = [self](TerminalSession* ended) {
        if (self)
            self->handleSessionExit(ended);
    };
    return session;
}

void TerminalDrawerController::addSession(const std::optional<QString>& workingDirectory)
{
    auto tab = std::make_shared<TerminalTabGroup>(makeSession(true, workingDirectory));
    m_tabs.append(tab);
    // The new tab is last: with two tabs already there it gets index 2.
    m_selectedTabIndex = int(m_tabs.size()) - 1;
    rebuildHostView();
    notifySessionsChanged();
    focusActiveTerminal();
}

void TerminalDrawerController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Choosing the tab that is already selected isn't skipped: its panes are built again and its
    // terminal gets the focus back.
    m_selectedTabIndex = index;
    rebuildHostView();
    notifySessionsChanged();
    focusActiveTerminal();
}

void TerminalDrawerController::selectSession(const QUuid& tabID)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->id() == tabID) {
            selectTab(i);
            return;
        }
    }
}

void TerminalDrawerController::cycleSession(int delta)
{
    const int n = int(m_tabs.size());
    if (n < 2)
        return;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder. With three tabs and the first selected, -1 gives (-1 + 3) % 3 = 2, the last tab.
    selectTab(((m_selectedTabIndex + delta) % n + n) % n);
}

void TerminalDrawerController::moveTab(int from, int to)
{
    const int n = int(m_tabs.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    m_tabs.move(from, to);
    // The selection follows its tab, not its position. With index 2 selected, moving 0 to 3 shifts
    // that tab down to 1, and moving 3 to 1 shifts it up to 3; a move wholly on one side leaves it
    // at 2. The same tab stays shown, so the host isn't rebuilt.
    const int s = m_selectedTabIndex;
    if (s == from)
        m_selectedTabIndex = to;
    else if (from < s && s <= to)
        m_selectedTabIndex = s - 1;
    else if (to <= s && s < from)
        m_selectedTabIndex = s + 1;
    notifySessionsChanged();
}

void TerminalDrawerController::renameSession(const QUuid& tabID, const std::optional<QString>& name)
{
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs)) {
        if (tab->id() == tabID) {
            tab->customTitle = TerminalSessionHelpers::normalizedCustomTitle(name);
            notifySessionsChanged();
            return;
        }
    }
}

void TerminalDrawerController::promptRenameSession(const QUuid& tabID)
{
    // The prompt object doubles as the open flag; until the first callback below resets it,
    // further requests do nothing.
    if (m_renamePrompt)
        return;
    const auto found = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&](const auto& tab) { return tab->id() == tabID; });
    if (found == m_tabs.cend())
        return;
    m_renamePrompt = std::make_unique<RenameTerminalTabPrompt>((*found)->customTitle, (*found)->automaticTitle());
    QPointer<TerminalDrawerController> self(this);
    // The tab is remembered by id, not index, as tabs can move or close while the prompt is up. If
    // it has closed, renameSession finds no match and does nothing.
    m_renamePrompt->present(
        drawerWindow(),
        [self] {
            if (self)
                self->m_renamePrompt.reset();
        },
        [self, tabID](const QString& text) {
            if (self)
                self->renameSession(tabID, text);
        });
}

void TerminalDrawerController::pushTabsToStrip()
{
    // Without a strip the accessible names wait too; buildView calls this again once the strip
    // exists.
    if (!m_tabStrip)
        return;
    QStringList titles;
    QList<QUuid> ids;
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs)) {
        titles << tab->shownTitle();
        ids << tab->id();
        // A screen reader names each terminal as its tab.
        for (const std::shared_ptr<TerminalSession>& session : tab->sessions()) {
            MorwickTerminalView* view = session->terminalView();
            // Set only when it differs, as this runs on every notification. All panes of a split
            // tab share the tab's title.
            if (view && view->accessibleName() != titles.last())
                view->setAccessibleName(titles.last());
        }
    }
    m_tabStrip->setTabs(titles, ids, m_selectedTabIndex);
}

void TerminalDrawerController::notifySessionsChanged()
{
    // The strip is updated before the owner hears of the change, so a callback that looks at the
    // strip finds the current tabs.
    pushTabsToStrip();
    if (onSessionsChange)
        onSessionsChange();
}

void TerminalDrawerController::focusActiveTerminal()
{
    const TerminalTabGroup* tab = activeTab();
    // Does nothing while the drawer has no parent, so tabs can be added to a detached drawer
    // without claiming the focus.
    if (!tab || !drawerWindow())
        return;
    if (const std::shared_ptr<TerminalSession> session = tab->session(tab->focusedLeafID)) {
        if (MorwickTerminalView* view = session->terminalView())
            view->setFocus(Qt::OtherFocusReason);
    }
}

void TerminalDrawerController::noteFocused(TerminalSession* session)
{
    TerminalTabGroup* tab = activeTab();
    // Only sessions of the selected tab count, and a pane already recorded as focused is ignored,
    // which spares the strip and the owner needless updates.
    if (!tab || !session || !tab->contains(session->id()) || tab->focusedLeafID == session->id())
        return;
    tab->focusedLeafID = session->id();
    notifySessionsChanged();
}

void TerminalDrawerController::handleSessionExit(TerminalSession* session)
{
    // Comes before the checks below, so the strip and the owner hear of exits that leave the pane
    // open too.
    notifySessionsChanged();
    if (session->isTerminated())
        return;
    const std::optional<int> status = session->lastExitCode();
    // An unknown or nonzero status leaves the pane in place; only a known 0 closes it.
    if (!status || *status != 0)
        return;
    const QUuid id = session->id();
    const auto holder = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&](const auto& tab) { return tab->contains(id); });
    if (holder == m_tabs.cend())
        return;
    // Closing may take the tab out of the list, which would invalidate the iterator; this copy
    // keeps the tab alive for the whole call.
    const std::shared_ptr<TerminalTabGroup> tab = *holder;
    bool focusAfter = false;
    if (MorwickTerminalView* view = session->terminalView(); view && view->window()) {
        // Asked before the pane closes, while its view is still in the window. The window's own
        // focus widget is used, so the answer holds even when another window is active.
        const QWidget* focus = view->window()->focusWidget();
        focusAfter = focus && (focus == view || view->isAncestorOf(focus));
    }
    closePane(id, tab.get(), focusAfter);
}

// ---- Read-only views

TerminalTabGroup* TerminalDrawerController::activeTab() const
{
    // Also covers an empty list, where the index rests at 0. Callers take null to mean that no tab
    // is selected.
    if (m_selectedTabIndex < 0 || m_selectedTabIndex >= m_tabs.size())
        return nullptr;
    return m_tabs[m_selectedTabIndex].get();
}

std::optional<QUuid> TerminalDrawerController::selectedSessionID() const
{
    // The id is that of the selected tab, which may hold several sessions, and not that of its
    // focused shell.
    if (const TerminalTabGroup* tab = activeTab())
        return tab->id();
    return std::nullopt;
}

MorwickTerminalView* TerminalDrawerController::focusedTerminalView() const
{
    const TerminalTabGroup* tab = activeTab();
    if (!tab)
        return nullptr;
    const std::shared_ptr<TerminalSession> session = tab->session(tab->focusedLeafID);
    return session ? session->terminalView() : nullptr;
}

bool TerminalDrawerController::hasSplitLayout() const
{
    const TerminalTabGroup* tab = activeTab();
    return tab && !tab->layout.isLeaf();
}

QList<TerminalSessionSummary> TerminalDrawerController::sessionSummaries() const
{
    QList<TerminalSessionSummary> summaries;
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs))
        summaries.append({tab->id(), tab->shownTitle()});
    return summaries;
}

QList<std::shared_ptr<TerminalSession>> TerminalDrawerController::allSessions() const
{
    // The list shares ownership, so sessions in it stay alive while a caller loops, even if their
    // tab drops them.
    QList<std::shared_ptr<TerminalSession>> sessions;
    for (const std::shared_ptr<TerminalTabGroup>& tab : std::as_const(m_tabs))
        sessions << tab->sessions();
    return sessions;
}

int TerminalDrawerController::indexOf(const TerminalTabGroup* tab) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Compares identity, so a tab can be found again after others have moved or closed; -1
        // means it is no longer in the list.
        if (m_tabs[i].get() == tab)
            return i;
    }
    return -1;
}

} // namespace morwick
