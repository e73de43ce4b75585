// The find commands of a window: they act on the focused pane's find bar.
// A drawer that has the focus takes them first for its focused terminal
// (see TerminalPresenter::performInTerminal).

#include "window/MorwickWindowController.h"

#include "search/FindBarView.h"
#include "window/PaneViewController.h"

namespace morwick {

void MorwickWindowController::addFindCommands(CommandTable& table)
{
    table.insert(QStringLiteral("showFindBar:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->showFindBar();
    });
    table.insert(QStringLiteral("findNextMatch:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->findNext();
    });
    table.insert(QStringLiteral("findPreviousMatch:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->findPrevious();
    });
    table.insert(QStringLiteral("useSelectionForFind:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->useSelectionForFind();
    });
    table.insert(QStringLiteral("hideFindBar:"), [](MorwickWindowController& c, QObject*) {
        if (c.m_focusedPane)
            c.m_focusedPane->closeFindBar();
    });
}

} // namespace morwick
