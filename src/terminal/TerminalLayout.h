#pragma once

#include <QUuid>

#include <memory>

namespace morwick {

// The pane tree of one drawer tab: a leaf naming a session by id, or a split
// of two subtrees. `vertical` means a vertical divider (first on the left,
// second on the right); otherwise first is on top. The tree carries no sizes.
// A value: copies share their immutable subtrees, and edits make new trees.
class TerminalLayout {
public:
    static TerminalLayout leaf(const QUuid& id);
    static TerminalLayout split(bool vertical, TerminalLayout first, TerminalLayout second);

    bool isLeaf() const { return !m_children; }
    // The leaf's session id (null for a split).
    const QUuid& id() const { return m_id; }
    bool vertical() const { return m_vertical; }
    // The children of a split; only valid when !isLeaf().
    const TerminalLayout& first() const;
    const TerminalLayout& second() const;

    bool operator==(const TerminalLayout& other) const;

private:
    struct Children;
    TerminalLayout() = default;

    QUuid m_id;
    bool m_vertical = false;
    std::shared_ptr<const Children> m_children;
};

struct TerminalLayout::Children {
    TerminalLayout first;
    TerminalLayout second;
};

} // namespace morwick
