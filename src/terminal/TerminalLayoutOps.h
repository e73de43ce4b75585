#pragma once

#include "terminal/TerminalLayout.h"

#include <QList>

#include <optional>

namespace morwick {

// The edits of a drawer tab's pane tree. Pure; none fails.
namespace TerminalLayoutOps {

// The tree with the leaf `around` replaced by a split of that leaf (first)
// and a new leaf `newID` (second) in the given direction; a tree without
// that leaf comes back equal.
TerminalLayout splitting(const TerminalLayout& layout, const QUuid& around, const QUuid& newID, bool vertical);
// The tree without the leaf `id`: a split that loses a child gives way to
// the other child; none when no leaf is left.
std::optional<TerminalLayout> removing(const QUuid& id, const std::optional<TerminalLayout>& layout);
// Every leaf id, depth first, first child before second (left before
// right, top before bottom).
QList<QUuid> leafIDs(const TerminalLayout& layout);

} // namespace TerminalLayoutOps

} // namespace morwick
