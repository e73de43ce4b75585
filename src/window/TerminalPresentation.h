#pragma once

namespace morwick {

// How a window shows its terminal drawer: not at all, docked under the
// panes, or filling the editor column above the status bar.
enum class TerminalPresentation { hidden = 0, dock = 1, immersive = 2 };

} // namespace morwick
