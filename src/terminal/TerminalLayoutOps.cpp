/*
 * Edits the pane tree by recursion, building new splits on the way back up and leaving the given
 * tree as it was.
 */
#include "terminal/TerminalLayoutOps.h"

namespace morwick {

TerminalLayout TerminalLayoutOps::splitting(const TerminalLayout& layout, const QUuid& around, const QUuid& newID,
    bool vertical)
{
    if (layout.isLeaf()) {
        if (layout.id() != around)
            return layout;
        return TerminalLayout::split(vertical, layout, TerminalLayout::leaf(newID));
    }
    // Every split is rebuilt, even where nothing matched, so the result may equal the input but
    // shares no split with it.
    return TerminalLayout::split(layout.vertical(), splitting(layout.first(), around, newID, vertical),
        splitting(layout.second(), around, newID, vertical));
}

std::optional<TerminalLayout> TerminalLayoutOps::removing(const QUuid& id, const std::optional<TerminalLayout>& layout)
{
    if (!layout)
        return std::nullopt;
    if (layout->isLeaf()) {
        if (layout->id() == id)
            return std::nullopt;
        return layout;
    }
    std::optional<TerminalLayout> first = removing(id, layout->first());
    std::optional<TerminalLayout> second = removing(id, layout->second());
    // A split survives only with both children. Removing B from A | (B / C) leaves C in place of
    // the inner split, giving A | C.
    if (first && second)
        return TerminalLayout::split(layout->vertical(), std::move(*first), std::move(*second));
    if (first)
        return first;
    return second;
}

QList<QUuid> TerminalLayoutOps::leafIDs(const TerminalLayout& layout)
{
    if (layout.isLeaf())
        return {layout.id()};
    return leafIDs(layout.first()) + leafIDs(layout.second());
}

} // namespace morwick
