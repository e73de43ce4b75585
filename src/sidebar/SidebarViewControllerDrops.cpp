// The file tree's moves and copies, and the drops that ask for them. A drop
// goes into a folder (a file row stands for its folder, the space below the
// rows for the root); rows of this tree move, or copy with the copy key
// held, and anything from elsewhere is copied in. A drop is refused whole
// when any one item may not go. After a move the tree, the stored lists, the
// active-file mark and every window follow the item to its new place.

#include "sidebar/SidebarViewController.h"

#include "core/AppSettings.h"
#include "core/FileOperationError.h"
#include "platform/NativePath.h"
#include "sidebar/FileOperations.h"
#include "sidebar/PathRelation.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace morwick {

using FileOperationRules::DropOperation;

void SidebarViewController::installDrops()
{
    m_outline->onValidateDrop = [this](const QDropEvent& event, const QModelIndex& proposed) {
        return validateDrop(event, proposed);
    };
    m_outline->onAcceptDrop = [this](const QDropEvent& event, const QModelIndex& proposed) {
        return acceptDrop(event, proposed);
    };
}

QStringList SidebarViewController::filePaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        if (const QString path = NativePath::localPath(url); !path.isEmpty())
            paths << PathRelation::standardized(path);
    }
    return paths;
}

FileNode* SidebarViewController::folderAt(const QModelIndex& proposed) const
{
    if (!m_rootNode)
        return nullptr;
    FileNode* node = nodeAt(proposed);
    if (!node)
        return m_rootNode.get();
    if (node->isDirectory())
        return node;
    FileNode* parent = nodeAt(proposed.parent());
    return parent ? parent : m_rootNode.get();
}

DropOperation SidebarViewController::dropOperation(const QDropEvent& event) const
{
    const SidebarOutlineView::DragOrigin origin = m_outline->dragOrigin(event.mimeData());
    Qt::DropActions offered = event.possibleActions();
    // A tree's rows are offered to other programs for copying only; inside
    // the application they may be moved as well.
    if (origin != SidebarOutlineView::DragOrigin::elsewhere)
        offered |= Qt::CopyAction | Qt::MoveAction;
    return FileOperationRules::dropOperation(origin == SidebarOutlineView::DragOrigin::thisTree,
        FileOperationRules::isCopyModifier(event.modifiers()), offered.testFlag(Qt::CopyAction),
        offered.testFlag(Qt::MoveAction));
}

FileNode::Ptr SidebarViewController::nodeInTree(const QString& path) const
{
    if (!m_rootNode)
        return nullptr;
    const std::optional<std::vector<FileNode::Ptr>> chain = m_rootNode->pathTo(path);
    return chain && !chain->empty() ? chain->back() : nullptr;
}

bool SidebarViewController::dropPasses(const QStringList& paths, FileNode* target, DropOperation operation)
{
    if (m_lastDropCheck && m_lastDropCheck->paths == paths && m_lastDropCheck->target == target->path()
        && m_lastDropCheck->operation == operation)
        return m_lastDropCheck->passes;
    const bool passes = FileOperations::canDrop(paths, target->path(), operation,
                                                [this](const QString& path) { return nodeInTree(path) != nullptr; });
    m_lastDropCheck = DropCheck{paths, target->path(), operation, passes};
    return passes;
}

Qt::DropAction SidebarViewController::validateDrop(const QDropEvent& event, const QModelIndex& proposed)
{
    FileNode* target = m_outline ? folderAt(proposed) : nullptr;
    const QStringList paths = filePaths(event.mimeData());
    const DropOperation operation = target ? dropOperation(event) : DropOperation::none;
    if (!target || paths.isEmpty() || operation == DropOperation::none || !dropPasses(paths, target, operation)) {
        if (m_outline)
            m_outline->setDropHighlight(SidebarOutlineView::DropHighlight::none);
        return Qt::IgnoreAction;
    }
    if (target == m_rootNode.get())
        m_outline->setDropHighlight(SidebarOutlineView::DropHighlight::wholeTree);
    else
        m_outline->setDropHighlight(SidebarOutlineView::DropHighlight::row, m_model->index(target));
    return operation == DropOperation::move ? Qt::MoveAction : Qt::CopyAction;
}

bool SidebarViewController::acceptDrop(const QDropEvent& event, const QModelIndex& proposed)
{
    m_lastDropCheck.reset();
    FileNode* found = m_outline ? folderAt(proposed) : nullptr;
    if (!found)
        return false;
    // Held: the moves below re-parent nodes, and the target must outlive them.
    const FileNode::Ptr target = found->shared_from_this();
    const QStringList paths = filePaths(event.mimeData());
    const DropOperation operation = dropOperation(event);
    if (paths.isEmpty() || operation == DropOperation::none)
        return false;
    // Refused whole, as the drag showed: nothing moves when one item may not.
    const auto inTree = [this](const QString& path) { return nodeInTree(path) != nullptr; };
    if (const std::optional<FileOperationError> refusal = FileOperations::dropRefusal(paths, target->path(), operation, inTree)) {
        report(refusal->errorDescription(), refusal->recoverySuggestion());
        return false;
    }
    bool done = false;
    for (const QString& path : paths) {
        try {
            const FileNode::Ptr node = operation == DropOperation::move ? nodeInTree(path) : nullptr;
            if (node)
                move(node, target.get());
            else
                copyItem(path, target.get());
            done = true;
        } catch (const LocalizedError& error) {
            // The disk changed since the drag was checked: this item stays,
            // the others still go.
            report(error.errorDescription(), error.recoverySuggestion());
        }
    }
    return done;
}

void SidebarViewController::collectExpanded(const FileNode::Ptr& folder, std::vector<FileNode::Ptr>& expanded) const
{
    if (!m_model || !m_outline || !folder->isDirectory() || !folder->isListed())
        return;
    const QModelIndex index = m_model->index(folder.get());
    if (!index.isValid() || !m_outline->isExpanded(index))
        return;
    expanded.push_back(folder);
    for (const FileNode::Ptr& child : *folder->cachedChildren())
        collectExpanded(child, expanded);
}

QString SidebarViewController::move(const FileNode::Ptr& node, FileNode* destination)
{
    const QString source = node->path();
    if (const std::optional<FileOperationError> refusal
        = FileOperationRules::moveRefusal(FileOperations::placement(source, destination->path())))
        throw *refusal;
    // Listed, so that the node can join the destination's children.
    destination->children();
    // The expanded folders of the moved subtree open again at its new place.
    std::vector<FileNode::Ptr> expanded;
    collectExpanded(node, expanded);

    const QString target = FileOperations::move(source, destination->path());

    noteMoved(node.get(), source, target, destination);

    if (m_outline && m_model) {
        if (destination != m_rootNode.get()) {
            const QModelIndex folder = m_model->index(destination);
            if (folder.isValid())
                m_outline->expand(folder);
        }
        for (const FileNode::Ptr& folder : expanded) {
            const QModelIndex index = m_model->index(folder.get());
            if (index.isValid())
                m_outline->expand(index);
        }
        const QModelIndex moved = m_model->index(node.get());
        if (moved.isValid())
            select(moved);
    }
    return target;
}

QString SidebarViewController::copyItem(const QString& source, FileNode* destination)
{
    const QString target = FileOperations::copy(source, destination->path());
    const QFileInfo copied(target);
    // The copy's own kind: a link was copied as a link.
    struct stat info {};
    const bool isDirectory = ::lstat(NativePath::encode(target).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    // Only what the tree would list gets a row.
    const bool listed = (isDirectory || FileNode::isDisplayableFile(copied.fileName()))
                        && (AppSettings::showHiddenFiles() || !copied.fileName().startsWith(QLatin1Char('.')));
    if (listed && destination->isListed())
        destination->noteChildCreated(target, isDirectory);
    if (m_model) {
        m_model->sync(destination);
        updateEmptyState();
        if (destination != m_rootNode.get()) {
            const QModelIndex folder = m_model->index(destination);
            if (folder.isValid())
                m_outline->expand(folder);
        }
        const QModelIndex row = m_model->indexOfPath(target);
        if (row.isValid())
            select(row);
    }
    if (const std::function<void(const QString&)> notify = onItemCopied)
        notify(target);
    return target;
}

} // namespace morwick
