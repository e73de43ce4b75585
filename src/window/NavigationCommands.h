#pragma once

#include "window/MorwickWindowController.h"

namespace morwick {

// The commands that move between panes and tabs and reveal the active file:
// the splits, focus by direction, a tab by number, tab cycling and Show in
// File Manager. While the terminal drawer has the focus it takes the pane and tab
// commands first (see TerminalPresenter::performInTerminal).
namespace NavigationCommands {

void addCommands(MorwickWindowController::CommandTable& table);

// Selects the tab at `index` of the focused pane (an index outside its tabs
// selects nothing) and focuses the pane.
void selectTab(MorwickWindowController& controller, int index);
// Selects the next (+1) or previous (-1) tab of the focused pane, wrapping
// at both ends; nothing with fewer than two tabs.
void cycleTab(MorwickWindowController& controller, int step);
// Shows the active tab's file, else the window's folder, in the file
// manager; with neither, beeps and says "Nothing to reveal".
void revealInFileManager(MorwickWindowController& controller);

} // namespace NavigationCommands

} // namespace morwick
