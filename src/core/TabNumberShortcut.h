#pragma once

#include <QString>

#include <optional>

namespace morwick {

// The label of the shortcut that selects a tab by its number, as the
// terminal's tab strip and terminal list show it: the user's binding of the
// matching Go to Tab command, else Command (Ctrl) with the tab's digit.
namespace TabNumberShortcut {

// The label for the tab at a zero-based index; none outside 0 … 8 and when
// the user removed the shortcut.
std::optional<QString> display(int tabIndex);

} // namespace TabNumberShortcut

} // namespace morwick
