// The window's terminal view: the sidebar lists the drawer's terminals and
// the drawer fills the editor column in place of the panes. Leaving it
// returns the drawer to where it was (docked or hidden). The terminals keep
// their sizes while the column changes around them and settle once.

#include "window/MorwickWindowController.h"

#include "search/ProjectSearchPanelView.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "window/EditorColumnView.h"

#include <QPointer>

namespace morwick {

std::function<void()> MorwickWindowController::beginTerminalSlide()
{
    m_terminalDrawer->beginChromeSlide();
    QPointer<MorwickWindowController> self(this);
    return [self] {
        if (self)
            self->m_terminalDrawer->endChromeSlide();
    };
}

void MorwickWindowController::switchTerminalPresentation(const std::function<void()>& change)
{
    // Hiding the strip and changing the column each resize the panes; the
    // shells hear of the final size only.
    const std::function<void()> endSwitch = beginTerminalSlide();
    change();
    endSwitch();
    m_terminalDrawer->settlePresentationChange();
}

void MorwickWindowController::setTerminalSessionsVisible(bool visible)
{
    using Mode = SidebarViewController::Mode;
    EditorColumnView* column = editorColumn();
    TerminalDrawerController* drawer = m_terminalDrawer.get();
    if (visible) {
        dismissOverlays();
        if (m_sidebar->mode() == Mode::search)
            m_folderSearch->cancelSearch();
        // Showing the list again keeps what the drawer was before the first time.
        if (m_sidebar->mode() != Mode::terminals)
            m_dockVisibleBeforeImmersive = column->terminalPresentation() == TerminalPresentation::dock
                && column->terminalTargetVisible();
        switchTerminalPresentation([&] {
            // The sidebar's slide holds the terminals until it ends.
            m_sidebarPresenter->setSidebarVisible(true, true, beginTerminalSlide());
            m_sidebar->setMode(Mode::terminals);
            drawer->setShowsTabStrip(false);
            column->setTerminalPresentation(TerminalPresentation::immersive);
            if (drawer->tabs().isEmpty())
                drawer->addSession();
            else
                drawer->focusActiveTerminal();
        });
        if (drawer->onSessionsChange)
            drawer->onSessionsChange();
        m_sidebarPresenter->applyTrafficLightGutter();
        return;
    }

    // Also a drawer made immersive without the list (a terminal chosen
    // elsewhere) gives the column back.
    if (m_sidebar->mode() != Mode::terminals && column->terminalPresentation() != TerminalPresentation::immersive)
        return;
    switchTerminalPresentation([&] {
        if (m_sidebar->mode() == Mode::terminals)
            m_sidebar->setMode(Mode::files);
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
    });
    m_dockVisibleBeforeImmersive = false;
    m_sidebarPresenter->applyTrafficLightGutter();
}

void MorwickWindowController::selectTerminalSession(const QUuid& id)
{
    if (editorColumn()->terminalPresentation() != TerminalPresentation::immersive) {
        switchTerminalPresentation([this] {
            m_terminalDrawer->setShowsTabStrip(false);
            editorColumn()->setTerminalPresentation(TerminalPresentation::immersive);
        });
        m_sidebarPresenter->applyTrafficLightGutter();
    }
    m_terminalDrawer->selectSession(id);
}

void MorwickWindowController::addTerminalViewCommands(CommandTable& table)
{
    table.insert(QStringLiteral("toggleTerminalSessionsList:"), [](MorwickWindowController& c, QObject*) {
        c.setTerminalSessionsVisible(c.m_sidebar->mode() != SidebarViewController::Mode::terminals);
    });
    table.insert(QStringLiteral("showEditorView:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays();
        if (c.m_sidebar->mode() == SidebarViewController::Mode::terminals
            || c.editorColumn()->terminalPresentation() == TerminalPresentation::immersive)
            c.setTerminalSessionsVisible(false);
        c.refocusFocusedPane();
    });
}

} // namespace morwick
