/*
 * Builds and compares the nodes of the pane tree, where a node is a leaf exactly while it has no
 * children pointer and a split keeps both subtrees in one shared, immutable block.
 */
#include "terminal/TerminalLayout.h"

namespace morwick {

TerminalLayout TerminalLayout::leaf(const QUuid& id)
{
    TerminalLayout layout;
    layout.m_id = id;
    return layout;
}

TerminalLayout TerminalLayout::split(bool vertical, TerminalLayout first, TerminalLayout second)
{
    TerminalLayout layout;
    layout.m_vertical = vertical;
    layout.m_children = std::make_shared<const Children>(Children{std::move(first), std::move(second)});
    return layout;
}

const TerminalLayout& TerminalLayout::first() const
{
    return m_children->first;
}

const TerminalLayout& TerminalLayout::second() const
{
    return m_children->second;
}

bool TerminalLayout::operator==(const TerminalLayout& other) const
{
    if (isLeaf() != other.isLeaf())
        return false;
    if (isLeaf())
        return m_id == other.m_id;
    // Both sides are splits here, so first() and second() have children to read.
    return m_vertical == other.m_vertical && first() == other.first() && second() == other.second();
}

} // namespace morwick
