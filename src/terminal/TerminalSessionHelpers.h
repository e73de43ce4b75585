#pragma once

#include <QString>

#include <optional>

namespace morwick {

// Helpers of terminal sessions that the window uses: the drawer's default and
// minimum heights (twelve and eight terminal rows plus the drawer's chrome,
// at the terminal font size and interface scale of the moment) and the
// directory new sessions start in. Stateless.
namespace TerminalSessionHelpers {

double defaultDrawerHeight();
double minimumDrawerHeight();
// The folder's cleaned path, else the user's home directory.
QString defaultWorkingDirectory(const std::optional<QString>& vaultRoot);

} // namespace TerminalSessionHelpers

} // namespace morwick
