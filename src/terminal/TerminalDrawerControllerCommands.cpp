// The window's commands that the drawer performs while it holds the focus:
// tabs, panes, font size and find act on the terminals instead of the
// editor. Clearing the focused terminal.

#include "terminal/TerminalDrawerController.h"

#include "core/FontSizeRule.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalSession.h"

#include <QHash>

namespace morwick {

namespace {

using DrawerCommand = bool (*)(TerminalDrawerController&, QObject* sender);
using Action = TerminalView::FindAction;

// The direction is a template argument so that each pane command is a plain function that fits the
// table. It reports the command as handled even when there is no pane on that side, because
// focusAdjacentPane returns nothing.
template <FocusDirection Direction>
bool focusPane(TerminalDrawerController& drawer, QObject*)
{
    drawer.focusAdjacentPane(Direction);
    return true;
}

// The drawer goes unused: the change is made through FontSizeRule with the terminal as its target,
// not on one session.
template <FontSizeRule::Command Command>
bool changeFontSize(TerminalDrawerController&, QObject*)
{
    FontSizeRule::perform(Command, FontSizeRule::Target::terminal);
    return true;
}

// Unlike the other commands, this passes on the result of findInTerminal, so it counts as not
// performed when no terminal view has the focus.
template <Action Find>
bool findInFocusedTerminal(TerminalDrawerController& drawer, QObject*)
{
    return drawer.findInTerminal(Find);
}

// Maps an action's name to the function that performs it. The values are bare function pointers,
// so a lambda added here must capture nothing; the drawer and the sender arrive with each call.
const QHash<QString, DrawerCommand>& routedCommands()
{
    // Built on the first call and shared by all later ones.
    static const QHash<QString, DrawerCommand> table{
        {ActionName::newTab, [](TerminalDrawerController& d, QObject*) { d.addSession(); return true; }},
        {ActionName::closeTab, [](TerminalDrawerController& d, QObject*) { d.closeActiveSession(); return true; }},
        {ActionName::closeOtherTabs,
         [](TerminalDrawerController& d, QObject*) { d.closeOtherSessions(); return true; }},
        {ActionName::closeAllTabs, [](TerminalDrawerController& d, QObject*) { d.closeAllSessions(); return true; }},
        {ActionName::splitRight,
         [](TerminalDrawerController& d, QObject*) { d.splitActiveSession(true); return true; }},
        {ActionName::splitDown,
         [](TerminalDrawerController& d, QObject*) { d.splitActiveSession(false); return true; }},
        {ActionName::focusPaneLeft, &focusPane<FocusDirection::left>},
        {ActionName::focusPaneRight, &focusPane<FocusDirection::right>},
        {ActionName::focusPaneUp, &focusPane<FocusDirection::up>},
        {ActionName::focusPaneDown, &focusPane<FocusDirection::down>},
        {ActionName::selectTabByNumber,
         [](TerminalDrawerController& d, QObject* sender) {
             // The item's tag counts tabs from 0; a tag past the tabs
             // selects nothing.
             if (const auto* item = qobject_cast<MenuItem*>(sender))
                 d.selectTab(item->tag());
             // A sender that is not a MenuItem has no tag to read: no tab is selected, yet the
             // command still counts as handled.
             return true;
         }},
        {ActionName::selectNextTab, [](TerminalDrawerController& d, QObject*) { d.cycleSession(+1); return true; }},
        {ActionName::selectPreviousTab,
         [](TerminalDrawerController& d, QObject*) { d.cycleSession(-1); return true; }},
        {ActionName::increaseFontSize, &changeFontSize<FontSizeRule::Command::increase>},
        {ActionName::decreaseFontSize, &changeFontSize<FontSizeRule::Command::decrease>},
        {ActionName::resetFontSize, &changeFontSize<FontSizeRule::Command::reset>},
        {ActionName::showFindBar, &findInFocusedTerminal<Action::showFindInterface>},
        {ActionName::findNextMatch, &findInFocusedTerminal<Action::nextMatch>},
        {ActionName::findPreviousMatch, &findInFocusedTerminal<Action::previousMatch>},
        {ActionName::useSelectionForFind, &findInFocusedTerminal<Action::setSearchString>},
    };
    return table;
}

} // namespace

bool TerminalDrawerController::performWindowCommand(const QString& action, QObject* sender)
{
    // For an action outside the table value() gives a null pointer, and the test below turns that
    // into false.
    const DrawerCommand command = routedCommands().value(action);
    return command && command(*this, sender);
}

// Performs a find action on the focused terminal's view. The result is false without such a view;
// otherwise it is whatever the view reports.
bool TerminalDrawerController::findInTerminal(int findAction)
{
    MorwickTerminalView* view = focusedTerminalView();
    return view && view->performFindAction(findAction);
}

void TerminalDrawerController::clearActiveDisplay()
{
    // Without a focused terminal view there is nothing to clear, and the call does nothing.
    if (MorwickTerminalView* view = focusedTerminalView())
        view->clearDisplay();
}

} // namespace morwick
