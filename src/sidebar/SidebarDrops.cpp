/*
 * Judges drags over the tree's outline and carries out the drops. While a drag hovers, the target
 * folder, the file paths and the operation are worked out and checked, and the outline is
 * highlighted to match. On release everything is worked out and checked anew, then each item is
 * moved or copied separately. Each item changes the disk first and the tree second, so a failed
 * file operation leaves the tree as it was, and its error goes to the failure callback.
 */
#include "sidebar/SidebarDrops.h"

#include "core/AppSettings.h"
#include "core/FileOperationError.h"
#include "platform/NativePath.h"
#include "sidebar/FileOperations.h"
#include "sidebar/PathRelation.h"
#include "sidebar/SidebarTree.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace morwick {

using FileOperationRules::DropOperation;

void SidebarDrops::install()
{
    SidebarOutlineView* outline = m_tree.outline();
    outline->onValidateDrop = [this](const QDropEvent& event, const QModelIndex& proposed) {
        return validateDrop(event, proposed);
    };
    outline->onAcceptDrop = [this](const QDropEvent& event, const QModelIndex& proposed) {
        return acceptDrop(event, proposed);
    };
}

// Keeps the order of the drag and skips whatever is not a local file, so a mixed drag still yields
// its files. The empty list stands for nothing usable, and both callers refuse it.
QStringList SidebarDrops::filePaths(const QMimeData* data)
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

DropOperation SidebarDrops::dropOperation(const QDropEvent& event) const
{
    const SidebarOutlineView::DragOrigin origin = m_tree.outline()->dragOrigin(event.mimeData());
    Qt::DropActions offered = event.possibleActions();
    // A tree's rows are offered to other programs for copying only; inside
    // the application they may be moved as well.
    if (origin != SidebarOutlineView::DragOrigin::elsewhere)
        offered |= Qt::CopyAction | Qt::MoveAction;
    // A drag from inside the application that offers only copying thus arrives here with both
    // flags set, while one from another program keeps just what it offered.
    return FileOperationRules::dropOperation(origin == SidebarOutlineView::DragOrigin::thisTree,
        FileOperationRules::isCopyModifier(event.modifiers()), offered.testFlag(Qt::CopyAction),
        offered.testFlag(Qt::MoveAction));
}

// Remembers the last answer, because a hovering drag asks the same question over and over. The key
// is the paths, the target's path and the operation; a change on disk or in the tree is not
// noticed, so the answer serves only for feedback during the drag. Storing the target as a path
// keeps the entry independent of the node's lifetime.
bool SidebarDrops::dropPasses(const QStringList& paths, FileNode* target, DropOperation operation)
{
    if (m_lastDropCheck && m_lastDropCheck->paths == paths && m_lastDropCheck->target == target->path()
        && m_lastDropCheck->operation == operation)
        return m_lastDropCheck->passes;
    const bool passes = FileOperations::canDrop(paths, target->path(), operation,
                                                [this](const QString& path) { return m_tree.nodeInTree(path) != nullptr; });
    m_lastDropCheck = DropCheck{paths, target->path(), operation, passes};
    return passes;
}

Qt::DropAction SidebarDrops::validateDrop(const QDropEvent& event, const QModelIndex& proposed)
{
    SidebarOutlineView* outline = m_tree.outline();
    FileNode* target = outline ? m_tree.folderAt(proposed) : nullptr;
    const QStringList paths = filePaths(event.mimeData());
    // A target implies an outline, which dropOperation needs.
    const DropOperation operation = target ? dropOperation(event) : DropOperation::none;
    // The order matters: dropPasses dereferences the target and is the costliest test, so it runs
    // only when all the others have passed.
    if (!target || paths.isEmpty() || operation == DropOperation::none || !dropPasses(paths, target, operation)) {
        if (outline)
            outline->setDropHighlight(SidebarOutlineView::DropHighlight::none);
        return Qt::IgnoreAction;
    }
    if (target == m_tree.rootNode().get())
        outline->setDropHighlight(SidebarOutlineView::DropHighlight::wholeTree);
    else
        outline->setDropHighlight(SidebarOutlineView::DropHighlight::row, m_tree.model()->index(target));
    // The refusal above has already dealt with none, so whatever is not a move here is a copy.
    return operation == DropOperation::move ? Qt::MoveAction : Qt::CopyAction;
}

bool SidebarDrops::acceptDrop(const QDropEvent& event, const QModelIndex& proposed)
{
    // The remembered answer ends with the drag; the decision below asks dropRefusal afresh.
    m_lastDropCheck.reset();
    FileNode* found = m_tree.outline() ? m_tree.folderAt(proposed) : nullptr;
    if (!found)
        return false;
    // Held: the moves below re-parent nodes, and the target must outlive them.
    const FileNode::Ptr target = found->shared_from_this();
    const QStringList paths = filePaths(event.mimeData());
    const DropOperation operation = dropOperation(event);
    if (paths.isEmpty() || operation == DropOperation::none)
        return false;
    // Refused whole, as the drag showed: nothing moves when one item may not.
    const auto inTree = [this](const QString& path) { return m_tree.nodeInTree(path) != nullptr; };
    if (const std::optional<FileOperationError> refusal = FileOperations::dropRefusal(paths, target->path(), operation, inTree)) {
        report(refusal->errorDescription(), refusal->recoverySuggestion());
        return false;
    }
    // True as soon as one item went through: if the second of three fails, the first and third are
    // still placed, one failure is reported and the drop counts as accepted.
    bool done = false;
    for (const QString& path : paths) {
        try {
            // Looked up per item, as earlier moves in this loop change the tree. Without a node
            // for the path the item is copied, also when the operation is a move.
            const FileNode::Ptr node = operation == DropOperation::move ? m_tree.nodeInTree(path) : nullptr;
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

// Moves the file and its existing node together and returns the new path. Throws when refused or
// when the disk operation fails.
QString SidebarDrops::move(const FileNode::Ptr& node, FileNode* destination)
{
    const QString source = node->path();
    // Thrown before the disk or the tree is changed.
    if (const std::optional<FileOperationError> refusal
        = FileOperationRules::moveRefusal(FileOperations::placement(source, destination->path())))
        throw *refusal;
    // Listed, so that the node can join the destination's children.
    destination->children();
    // The expanded folders of the moved subtree open again at its new place.
    std::vector<FileNode::Ptr> expanded;
    // Collected before the move, while the subtree is still in its old place; the shared pointers
    // keep the folders alive until they are expanded again.
    m_tree.collectExpanded(node, expanded);

    const QString target = FileOperations::move(source, destination->path());

    // Reached only when the disk move succeeded, and given the path that the move returned.
    m_tree.noteMoved(node.get(), source, target, destination);

    if (m_tree.outline() && m_tree.model()) {
        // The destination opens first, then the folders inside it, and the selection comes last,
        // once the node's new row can be shown.
        m_tree.expandFolder(destination);
        for (const FileNode::Ptr& folder : expanded)
            m_tree.expandFolder(folder.get());
        m_tree.select(m_tree.model()->index(node.get()));
    }
    return target;
}

// Unlike move, this makes a new entry, so the destination learns of it by path. A failed copy
// throws before the tree is touched.
QString SidebarDrops::copyItem(const QString& source, FileNode* destination)
{
    const QString target = FileOperations::copy(source, destination->path());
    const QFileInfo copied(target);
    // The copy's own kind: a link was copied as a link.
    struct stat info {};
    // lstat looks at the link itself, so a copied link to a folder does not count as a folder. A
    // failed call counts as no folder either.
    const bool isDirectory = ::lstat(NativePath::encode(target).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    // Only what the tree would list gets a row.
    const bool listed = (isDirectory || FileNode::isDisplayableFile(copied.fileName()))
                        && (AppSettings::showHiddenFiles() || !copied.fileName().startsWith(QLatin1Char('.')));
    // A copied ".notes.md", for example, gets no row while hidden files are off. A destination
    // whose children have not been listed gets no entry here.
    if (listed && destination->isListed())
        destination->noteChildCreated(target, isDirectory);
    if (m_tree.model()) {
        m_tree.showCreated(destination);
        m_tree.select(m_tree.model()->indexOfPath(target));
    }
    // Told last, when the tree has been updated, and also for copies that get no row. The local
    // copy keeps the callback alive if it replaces itself.
    if (const std::function<void(const QString&)> notify = onItemCopied)
        notify(target);
    return target;
}

// Without a callback the message goes nowhere, and the drop carries on all the same.
void SidebarDrops::report(const QString& message, const QString& detail)
{
    if (onFailure)
        onFailure(message, detail);
}

} // namespace morwick
