// The window's side of the sidebar's terminal list: the list follows the
// drawer's tabs, its choices go to the drawer, and showing it makes the
// drawer fill the editor column while the sidebar lists the tabs. The file
// tree's New Terminal Here opens a shell in the chosen folder.

#include "window/MorwickWindowController.h"

#include "search/ProjectSearchPanelView.h"
#include "sidebar/FileNode.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSessionsView.h"
#include "terminal/TerminalTabGroup.h"
#include "window/EditorColumnView.h"

#include <QPointer>

namespace morwick {

void MorwickWindowController::wireTerminalList()
{
    m_terminalList = new TerminalSessionsView;
    m_sidebar->setTerminalsList(m_terminalList);
    QPointer<MorwickWindowController> self(this);
    m_terminalList->onSelect = [self](const QUuid& id) {
        if (self)
            self->selectTerminalSession(id);
    };
    m_terminalList->onClose = [self](const QUuid& id) {
        if (self)
            self->m_terminalDrawer->closeSession(id);
    };
    m_terminalList->onRename = [self](const QUuid& id) {
        if (self)
            self->m_terminalDrawer->promptRenameSession(id);
    };
    m_terminalList->onNew = [self] {
        if (self)
            self->openTerminal();
    };
    m_terminalList->onReorder = [self](int from, int to) {
        if (self)
            self->m_terminalDrawer->moveTab(from, to);
    };
    m_terminalDrawer->onSessionsChange = [self] {
        if (self)
            self->reloadTerminalList();
    };
    m_sidebar->onShowTerminals = [self] {
        if (self)
            self->setTerminalSessionsVisible(true);
    };
    m_sidebar->setContextHandler(QStringLiteral("contextNewTerminalHere"), [self] {
        if (!self)
            return;
        if (const FileNode* folder = self->m_sidebar->contextTargetDirectory())
            self->openTerminal(folder->path());
    });
}

TerminalSessionsView* MorwickWindowController::terminalList() const
{
    return m_terminalList;
}

void MorwickWindowController::reloadTerminalList()
{
    if (m_terminalList)
        m_terminalList->reload(m_terminalDrawer->sessionSummaries(), m_terminalDrawer->selectedSessionID());
}

void MorwickWindowController::selectTerminalSession(const QUuid& tabID)
{
    if (editorColumn()->terminalPresentation() != TerminalPresentation::immersive)
        editorColumn()->setTerminalPresentation(TerminalPresentation::immersive);
    m_terminalDrawer->selectSession(tabID);
}

void MorwickWindowController::setTerminalSessionsVisible(bool visible)
{
    EditorColumnView* column = editorColumn();
    TerminalDrawerController* drawer = m_terminalDrawer.get();
    if (visible) {
        dismissOverlays();
        if (m_sidebar->mode() == SidebarViewController::Mode::search && m_projectSearchPanel)
            m_projectSearchPanel->cancelSearch();
        if (m_sidebar->mode() != SidebarViewController::Mode::terminals)
            m_dockVisibleBeforeImmersive = column->terminalPresentation() == TerminalPresentation::dock
                                           && column->terminalTargetVisible();
        setSidebarVisible(true, true);
        m_sidebar->setMode(SidebarViewController::Mode::terminals);
        drawer->setShowsTabStrip(false);
        column->setTerminalPresentation(TerminalPresentation::immersive);
        if (drawer->tabs().isEmpty())
            drawer->addSession();
        else
            drawer->focusActiveTerminal();
        drawer->layoutContents();
        reloadTerminalList();
        applyTrafficLightGutter();
        return;
    }

    if (m_sidebar->mode() != SidebarViewController::Mode::terminals)
        return;
    m_sidebar->setMode(SidebarViewController::Mode::files);
    drawer->setShowsTabStrip(true);
    if (m_dockVisibleBeforeImmersive) {
        column->setTerminalPresentation(TerminalPresentation::dock);
        if (drawer->tabs().isEmpty())
            drawer->addSession();
        else
            drawer->focusActiveTerminal();
    } else {
        column->setTerminalPresentation(TerminalPresentation::hidden);
        refocusFocusedPane();
    }
    drawer->layoutContents();
    m_dockVisibleBeforeImmersive = false;
    applyTrafficLightGutter();
}

void MorwickWindowController::addTerminalListCommands(CommandTable& table)
{
    table.insert(QStringLiteral("toggleTerminalSessionsList:"), [](MorwickWindowController& c, QObject*) {
        c.setTerminalSessionsVisible(c.m_sidebar->mode() != SidebarViewController::Mode::terminals);
    });
}

} // namespace morwick
