#pragma once

namespace morwick {

// A direction to move the keyboard focus between panes: the editor's panes
// of a window and the terminal panes of its drawer.
enum class FocusDirection { left = 0, right = 1, up = 2, down = 3 };

} // namespace morwick
