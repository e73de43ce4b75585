#pragma once

// Walking the accessibility tree the way a screen reader does: down by
// child() from a window, and down by childAt() for a point.

#include <QAccessible>
#include <QPoint>

#include <functional>
#include <vector>

namespace morwick::test {

// One step of a walk: the interface and the index its parent listed it at.
struct AccessibleStep {
    QAccessibleInterface* iface = nullptr;
    int index = -1;
};

// The child() path from `root` (included, index -1) to the first interface,
// depth first, that `wanted` accepts; empty when there is none within
// `depth` levels.
inline std::vector<AccessibleStep> accessiblePath(QAccessibleInterface* root,
                                                  const std::function<bool(QAccessibleInterface*)>& wanted,
                                                  int depth = 40)
{
    if (!root)
        return {};
    if (wanted(root))
        return {{root, -1}};
    if (depth == 0)
        return {};
    const int count = root->childCount();
    for (int i = 0; i < count; ++i) {
        std::vector<AccessibleStep> below = accessiblePath(root->child(i), wanted, depth - 1);
        if (!below.empty()) {
            below.front().index = i;
            below.insert(below.begin(), {root, -1});
            return below;
        }
    }
    return {};
}

// The deepest interface under a global point, asking childAt() from `root`
// down, as a reader's hit test does.
inline QAccessibleInterface* accessibleAt(QAccessibleInterface* root, QPoint global)
{
    QAccessibleInterface* found = root;
    for (int level = 0; found && level < 40; ++level) {
        QAccessibleInterface* below = found->childAt(global.x(), global.y());
        if (!below)
            break;
        found = below;
    }
    return found;
}

} // namespace morwick::test
