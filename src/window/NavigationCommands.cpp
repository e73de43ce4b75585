/*
 * Fills the window's command table with handlers for splitting, moving the focus, choosing tabs
 * and revealing files. The handlers keep no state: they receive the controller and, where they
 * need a pane, look up the focused one at that moment. Without one, splits and tab commands do
 * nothing, while revealing falls back to the sidebar's folder. Tab commands select first and then
 * focus the pane.
 */
#include "window/NavigationCommands.h"

#include "core/Document.h"
#include "platform/Workspace.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/SidebarViewController.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

namespace morwick::NavigationCommands {

namespace {

void split(MorwickWindowController& controller, bool vertical)
{
    if (PaneViewController* pane = controller.focusedPane())
        controller.split(pane, vertical);
}

// The direction is a template argument, so each instance is a plain function with the signature
// the table's other handlers have.
template <MorwickWindowController::FocusDirection Direction>
void focusPane(MorwickWindowController& controller, QObject*)
{
    controller.focusEditorPane(Direction);
}

} // namespace

void addCommands(MorwickWindowController::CommandTable& table)
{
    using Direction = MorwickWindowController::FocusDirection;
    table.insert(ActionName::splitRight, [](MorwickWindowController& c, QObject*) { split(c, true); });
    table.insert(ActionName::splitDown, [](MorwickWindowController& c, QObject*) { split(c, false); });
    table.insert(ActionName::focusPaneLeft, &focusPane<Direction::left>);
    table.insert(ActionName::focusPaneRight, &focusPane<Direction::right>);
    table.insert(ActionName::focusPaneUp, &focusPane<Direction::up>);
    table.insert(ActionName::focusPaneDown, &focusPane<Direction::down>);
    table.insert(ActionName::selectTabByNumber, [](MorwickWindowController& c, QObject* sender) {
        // The tab's index travels in the menu item's tag and is used unchanged. A null sender or
        // one of another type selects nothing.
        if (const auto* item = qobject_cast<MenuItem*>(sender))
            selectTab(c, item->tag());
    });
    table.insert(ActionName::selectNextTab, [](MorwickWindowController& c, QObject*) { cycleTab(c, +1); });
    table.insert(ActionName::selectPreviousTab, [](MorwickWindowController& c, QObject*) { cycleTab(c, -1); });
    table.insert(ActionName::revealInFileManager, [](MorwickWindowController& c, QObject*) { revealInFileManager(c); });
}

void selectTab(MorwickWindowController& controller, int index)
{
    PaneViewController* pane = controller.focusedPane();
    if (!pane)
        return;
    // The pane ignores an index outside its tabs; it is focused all the same.
    pane->selectTab(index);
    controller.focusPane(pane);
}

void cycleTab(MorwickWindowController& controller, int step)
{
    PaneViewController* pane = controller.focusedPane();
    // Also keeps the count below from being zero, which the remainder could not divide by.
    if (!pane || pane->tabs().size() < 2)
        return;
    const int count = int(pane->tabs().size());
    // A C++ remainder can be negative, hence the added count. With three tabs, stepping back from
    // 0 gives -1, then 2; stepping on from 2 gives 3, then 0.
    pane->selectTab(((pane->activeIndex() + step) % count + count) % count);
    controller.focusPane(pane);
}

void revealInFileManager(MorwickWindowController& controller)
{
    std::optional<QString> path;
    if (const PaneViewController* pane = controller.focusedPane()) {
        if (const Document* document = pane->activeDocument())
            path = document->filePath();
    }
    // Reached also when the active document has no file yet, so an unsaved tab reveals the folder.
    if (!path)
        path = controller.sidebar()->rootFolder();
    if (!path) {
        Workspace::beep();
        controller.statusBar()->showMessage(QStringLiteral("Nothing to reveal"), 1.5);
        return;
    }
    Workspace::revealInFileManager(*path, controller.window());
}

} // namespace morwick::NavigationCommands
