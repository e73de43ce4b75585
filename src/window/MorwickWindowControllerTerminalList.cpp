// The window's side of the sidebar's terminal list: the list follows the
// drawer's tabs and its choices go to the drawer (showing the list itself is
// the terminal view's). The file tree's New Terminal Here opens a shell in
// the chosen folder.

#include "window/MorwickWindowController.h"

#include "sidebar/FileNode.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSessionsView.h"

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

} // namespace morwick
