#pragma once

#include "core/FileOperationRules.h"
#include "sidebar/FileNode.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;

namespace morwick {

class SidebarTree;

// The file tree's moves and copies, and the drops that ask for them. A drop
// goes into a folder (a file row stands for its folder, the space below the
// rows for the root); rows of this tree move, or copy with the copy key
// held, and anything from elsewhere is copied in. A drop is refused whole
// when any one item may not go. After a move the tree, the stored lists, the
// active-file mark and every window follow the item to its new place. It
// owns only the answer to the last drop it checked. Main thread only.
class SidebarDrops {
public:
    explicit SidebarDrops(SidebarTree& tree) : m_tree(tree) {}

    // Shows a refused or failed operation.
    std::function<void(const QString& message, const QString& detail)> onFailure;
    // An item copied in: the other windows' trees show it.
    std::function<void(const QString& path)> onItemCopied;

    // Takes the drops of the tree's outline, once it is built.
    void install();
    // How a drop over the row would go (Qt::IgnoreAction when refused), and
    // the drop itself; the outline shows the drop target meanwhile.
    Qt::DropAction validateDrop(const QDropEvent& event, const QModelIndex& proposed);
    bool acceptDrop(const QDropEvent& event, const QModelIndex& proposed);
    // Moves the tree's item into the folder on disk, in the tree, in the
    // stored lists and in every window; returns the new path. A refusal or
    // failure throws (FileOperationError) before anything changed.
    QString move(const FileNode::Ptr& node, FileNode* destination);
    // Copies a file or folder (from the tree or from elsewhere) into the
    // folder and selects the copy; returns its path. Throws like move().
    QString copyItem(const QString& source, FileNode* destination);
    // The local files a drag carries, standardized.
    static QStringList filePaths(const QMimeData* data);

private:
    FileOperationRules::DropOperation dropOperation(const QDropEvent& event) const;
    // Whether every item of a drop may go into the target; the last answer
    // is kept, since a drag asks again at every pointer move.
    bool dropPasses(const QStringList& paths, FileNode* target, FileOperationRules::DropOperation operation);
    void report(const QString& message, const QString& detail);

    SidebarTree& m_tree;
    struct DropCheck {
        QStringList paths;
        QString target;
        FileOperationRules::DropOperation operation;
        bool passes;
    };
    std::optional<DropCheck> m_lastDropCheck;
};

} // namespace morwick
