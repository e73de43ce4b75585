/*
 * Keeps a tree of file nodes, the Qt model over it and the outline in step. A change reaches the
 * nodes first, then the model is synced for the folders concerned, and the active-file mark is
 * placed by path rather than by a stored index. A new root or a full reload builds a new model
 * instead. The root and the outline may arrive in either order: whichever of setRoot() and build()
 * comes second calls resetModel(). The naming callbacks hold back surveys and drags while a row is
 * being edited.
 */
#include "sidebar/SidebarTree.h"

#include "core/AppSettings.h"
#include "core/FileOperationRules.h"
#include "platform/NativePath.h"
#include "sidebar/FileCellDelegate.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarPins.h"
#include "sidebar/VaultStore.h"

#include <algorithm>

namespace morwick {

SidebarTree::SidebarTree(const SidebarPins& pins) : m_pins(pins) {}

// The outline belongs to its parent widget, so the QPointer is already null if that widget was
// destroyed first.
SidebarTree::~SidebarTree()
{
    // An outline that outlives the tree shows no model that is gone.
    if (m_outline)
        m_outline->setModel(nullptr);
}

SidebarOutlineView* SidebarTree::build(QWidget* parent)
{
    m_outline = new SidebarOutlineView(parent);
    auto* cells = new FileCellDelegate(m_outline);
    cells->rowPoints = 26;
    // The delegate lives as long as the outline and calls back into this tree; once the destructor
    // has taken the model away, it has no rows to ask about.
    cells->isPinned = [this](const FileNode& node) { return m_pins.isMarked(node); };
    m_outline->setItemDelegate(cells);
    // A click already toggles a folder through activate(), so the view's own double-click toggle
    // would flip it once more.
    m_outline->setExpandsOnDoubleClick(false);
    m_outline->setDragEnabled(true);
    m_outline->setDragDropMode(QAbstractItemView::DragDrop);
    m_outline->setDropIndicatorShown(false);
    m_outline->setDefaultDropAction(Qt::CopyAction);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outline, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (FileNode* node = nodeAt(index))
            activate(node);
    });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Opening a folder may list its children for the first time, and the active file may be
        // among them, so the mark is placed again afterwards.
        if (m_model && m_model->canFetchMore(index))
            m_model->fetchMore(index);
        applyActiveHighlight();
    });
    m_outline->onActivateRow = [this] { activateSelectedRow(); };
    m_outline->onExpandRow = [this] { expandSelectedRow(); };
    m_outline->onCollapseRow = [this] { collapseSelectedRow(); };
    if (m_rootNode)
        resetModel();
    return m_outline;
}

void SidebarTree::setRoot(const QString& folder)
{
    // Settled before the root is replaced, while the named node still belongs to the current tree.
    if (settleNaming)
        settleNaming();
    m_rootFolder = PathRelation::standardized(folder);
    m_rootNode = FileNode::make(*m_rootFolder, true);
    if (m_outline)
        resetModel();
}

void SidebarTree::resetModel()
{
    auto model = std::make_unique<FileTreeModel>(m_rootNode);
    model->canDrag = [this](const FileNode& node) { return !namedNode || namedNode() != &node; };
    const auto reapply = [this] { applyActiveHighlight(); };
    connect(model.get(), &QAbstractItemModel::rowsInserted, this, reapply);
    connect(model.get(), &QAbstractItemModel::rowsMoved, this, reapply);
    // The view must switch before the assignment below destroys the previous model. Until that
    // assignment nodeAt() rejects the new model's indexes.
    m_outline->setModel(model.get());
    m_model = std::move(model);
    // The top level is the root's children, listed at once.
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    applyActiveHighlight();
}

void SidebarTree::rowsChanged()
{
    if (onRowsChanged)
        onRowsChanged();
}

// ---- Rows

FileNode* SidebarTree::nodeAt(const QModelIndex& index) const
{
    // An index left over from a replaced model fails the identity check and gives null, so its
    // contents are never read as a node of this model.
    return m_model && index.isValid() && index.model() == m_model.get() ? m_model->node(index) : nullptr;
}

FileNode* SidebarTree::selectedNode() const
{
    if (!m_outline || !m_outline->selectionModel())
        return nullptr;
    return nodeAt(m_outline->selectionModel()->selectedRows().value(0));
}

QModelIndex SidebarTree::commandIndex() const
{
    if (!m_outline)
        return {};
    // The clicked row wins: a menu opened on one row while another is selected acts on the clicked
    // one.
    const QModelIndex clicked = m_outline->clickedIndex();
    if (clicked.isValid())
        return clicked;
    return m_outline->selectionModel() ? m_outline->selectionModel()->selectedRows().value(0) : QModelIndex();
}

FileNode* SidebarTree::actionTarget() const
{
    return nodeAt(commandIndex());
}

std::optional<QString> SidebarTree::pinTarget() const
{
    const FileNode* node = actionTarget();
    return node && !node->isDirectory() ? std::optional<QString>(node->path()) : std::nullopt;
}

FileNode* SidebarTree::folderAt(const QModelIndex& proposed) const
{
    if (!m_rootNode)
        return nullptr;
    FileNode* node = nodeAt(proposed);
    if (!node)
        return m_rootNode.get();
    if (node->isDirectory())
        return node;
    // A file at the top level has an invalid parent index, because the root has no row of its own;
    // the root node then stands in.
    FileNode* parent = nodeAt(proposed.parent());
    return parent ? parent : m_rootNode.get();
}

FileNode::Ptr SidebarTree::nodeInTree(const QString& path) const
{
    if (!m_rootNode)
        return nullptr;
    const std::optional<std::vector<FileNode::Ptr>> chain = m_rootNode->pathTo(path);
    return chain && !chain->empty() ? chain->back() : nullptr;
}

void SidebarTree::collectExpanded(const FileNode::Ptr& folder, std::vector<FileNode::Ptr>& expanded) const
{
    // Checking isListed() first keeps the walk from reading children that were not listed. A
    // collapsed folder ends its branch, so expanded folders hidden inside it are not collected.
    if (!m_model || !m_outline || !folder->isDirectory() || !folder->isListed())
        return;
    const QModelIndex index = m_model->index(folder.get());
    if (!index.isValid() || !m_outline->isExpanded(index))
        return;
    expanded.push_back(folder);
    for (const FileNode::Ptr& child : *folder->cachedChildren())
        collectExpanded(child, expanded);
}

// ---- Navigation

void SidebarTree::activate(FileNode* node, std::optional<bool> newTab)
{
    if (!node)
        return;
    // Tested before the folder and file cases, so a broken link is reported and neither toggled
    // nor opened.
    if (node->link() == FileNode::Link::broken) {
        if (onFailure)
            onFailure(tr("“%1” can’t be opened because it is a broken link.").arg(NativePath::displayed(node->name())),
                      tr("The item it points to can’t be found."));
        return;
    }
    if (node->isDirectory()) {
        const QModelIndex index = m_model->index(node);
        if (!index.isValid())
            return;
        if (m_outline->isExpanded(index))
            m_outline->collapse(index);
        else
            m_outline->expand(index);
        return;
    }
    const bool inNewTab = newTab.value_or(m_outline->eventModifiers().testFlag(Qt::ControlModifier));
    if (onOpenFile)
        onOpenFile(node->path(), inNewTab);
}

void SidebarTree::activateSelectedRow()
{
    if (FileNode* node = selectedNode())
        activate(node);
}

void SidebarTree::expandSelectedRow()
{
    FileNode* node = selectedNode();
    if (!node || !node->isDirectory())
        return;
    const QModelIndex index = m_model->index(node);
    if (!m_outline->isExpanded(index)) {
        m_outline->expand(index);
        return;
    }
    // The first call on a closed folder opens it, the next steps inside. In an empty folder the
    // row below has another parent, so the selection stays where it is.
    const QModelIndex below = m_outline->indexBelow(index);
    if (below.isValid() && below.parent() == index)
        select(below);
}

void SidebarTree::collapseSelectedRow()
{
    FileNode* node = selectedNode();
    if (!node)
        return;
    const QModelIndex index = m_model->index(node);
    if (node->isDirectory() && m_outline->isExpanded(index)) {
        m_outline->collapse(index);
        return;
    }
    // A file or a closed folder passes the selection to its parent's row. At the top level the
    // parent is invalid and nothing moves.
    const QModelIndex parent = index.parent();
    if (parent.isValid())
        select(parent);
}

void SidebarTree::select(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Moves the current item and the selection together. Whole rows are needed because
    // selectedRows(), which selectedNode() relies on, reports only rows selected across all their
    // columns.
    m_outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_outline->scrollTo(index);
}

void SidebarTree::expandFolder(FileNode* folder)
{
    if (!m_model || !m_outline || folder == m_rootNode.get())
        return;
    const QModelIndex index = m_model->index(folder);
    if (index.isValid())
        m_outline->expand(index);
}

FileNode* SidebarTree::contextTargetDirectory() const
{
    return m_outline ? folderAt(m_outline->clickedIndex()) : nullptr;
}

bool SidebarTree::focus()
{
    if (!m_outline)
        return false;
    if (!selectedNode() && m_model && m_model->rowCount() > 0)
        select(m_model->index(0, 0));
    m_outline->setFocus(Qt::OtherFocusReason);
    // The window remembers its focus widget even while inactive, so this can be true before the
    // outline receives any keys.
    const bool accepted = m_outline->window()->focusWidget() == m_outline;
    if (accepted && selectedNode())
        m_outline->scrollTo(m_model->index(selectedNode()));
    return accepted;
}

void SidebarTree::highlightActiveFile(const std::optional<QString>& path)
{
    m_activeFilePath = path ? std::optional<QString>(PathRelation::standardized(*path)) : std::nullopt;
    applyActiveHighlight();
}

void SidebarTree::applyActiveHighlight()
{
    if (!m_rootNode || !m_model || !m_outline)
        return;
    QModelIndex index;
    if (m_activeFilePath) {
        index = m_model->indexOfPath(*m_activeFilePath);
        if (const FileNode* node = m_model->node(index); node && node->isDirectory())
            index = {};
    }
    // With no active path, no row for it, or a path that names a folder, the index is invalid and
    // no row is marked.
    m_outline->setActiveItem(index);
}

bool SidebarTree::isHiddenInTree(const QString& path) const
{
    if (!m_rootFolder)
        return false;
    const std::optional<QString> relative = PathRelation::relativePath(path, *m_rootFolder);
    if (!relative)
        return false;
    // Under the root /home/.notes, the file /home/.notes/a/.b/c.md gives the pieces a, .b and
    // c.md, and .b makes it hidden. The dot in the root's own name does not count.
    const QStringList pieces = relative->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(pieces.cbegin(), pieces.cend(), [](const QString& piece) { return piece.startsWith(QLatin1Char('.')); });
}

bool SidebarTree::revealFile(const QString& path)
{
    if (!m_rootNode || !m_outline)
        return false;
    const QString target = PathRelation::standardized(path);
    std::optional<std::vector<FileNode::Ptr>> chain = m_rootNode->pathTo(target);
    // The setting changes only after a first lookup fails for a displayable file below a dot-named
    // component. It is not restored here, even when the second lookup fails too.
    if (!chain && !AppSettings::showHiddenFiles() && isHiddenInTree(target) && FileNode::isDisplayableFile(target)) {
        AppSettings::setShowHiddenFiles(true);
        chain = m_rootNode->pathTo(target);
    }
    if (!chain || chain->empty() || chain->back()->isDirectory())
        return false;
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    // The chain runs from the root to the file. For root, docs, a.md only docs is visited: the
    // root has no row and the file is handled after the loop. Parents go first, since a child has
    // no index until its folder's rows are fetched.
    for (std::size_t i = 1; i + 1 < chain->size(); ++i) {
        const QModelIndex folder = m_model->index((*chain)[i].get());
        if (!folder.isValid())
            return false;
        if (m_model->canFetchMore(folder))
            m_model->fetchMore(folder);
        m_outline->expand(folder);
    }
    const QModelIndex file = m_model->index(chain->back().get());
    if (!file.isValid())
        return false;
    select(file);
    return true;
}

// ---- Changes

std::vector<FileNode::ListedFolder> SidebarTree::foldersToSurvey() const
{
    if (!m_rootNode || (isNamingARow && isNamingARow()))
        return {};
    return m_rootNode->listedFolders();
}

void SidebarTree::apply(const FileNode::DiskSurvey& survey)
{
    // Naming may have begun since foldersToSurvey() handed out the folders, so it is checked again
    // and the survey is dropped in that case.
    if ((isNamingARow && isNamingARow()) || !m_rootNode)
        return;
    const std::vector<FileNode*> changed = m_rootNode->adopt(survey);
    if (changed.empty())
        return;
    // Syncing only the changed folders, instead of resetting the model, leaves the other rows and
    // their expansion alone.
    if (m_model) {
        for (FileNode* folder : changed)
            m_model->sync(folder);
    }
    applyActiveHighlight();
    rowsChanged();
}

void SidebarTree::followChangeOnDisk(const QSet<QString>& changed)
{
    if (!m_rootNode || (isNamingARow && isNamingARow()))
        return;
    apply(FileNode::survey(foldersToSurvey(), changed));
}

void SidebarTree::reloadTreeFromDisk()
{
    // The typed name is settled while its node is still listed; dropListing() comes after.
    if (settleNaming)
        settleNaming();
    if (!m_rootNode)
        return;
    m_rootNode->dropListing();
    if (!m_outline)
        return;
    // A new model starts with nothing expanded or selected, unlike the merge in apply(). Without
    // an outline the nodes are simply listed again when one is built.
    resetModel();
    rowsChanged();
}

void SidebarTree::repaintRows()
{
    if (m_outline)
        m_outline->viewport()->update();
}

void SidebarTree::showCreated(FileNode* folder)
{
    if (!m_model)
        return;
    // Synced before expanding, so the folder opens with the new item already in its rows.
    m_model->sync(folder);
    rowsChanged();
    expandFolder(folder);
}

void SidebarTree::noteRemoved(const QString& path)
{
    const QModelIndex index = m_model ? m_model->indexOfPath(path) : QModelIndex();
    FileNode* node = nodeAt(index);
    if (!node)
        return;
    // The parent is found through the index while the row still exists; after the removal neither
    // the index nor the node is used again.
    FileNode* parent = nodeAt(index.parent());
    if (!parent)
        parent = m_rootNode.get();
    parent->noteChildRemoved(node);
    m_model->sync(parent);
    rowsChanged();
}

void SidebarTree::noteMoved(FileNode* node, const QString& from, const QString& to, FileNode* destination)
{
    // Keeps the node alive between leaving its old folder and joining the new one, when no listing
    // may hold it.
    const FileNode::Ptr held = node->shared_from_this();
    const QModelIndex index = m_model ? m_model->index(node) : QModelIndex();
    FileNode* parent = nodeAt(index.parent());
    if (!parent)
        parent = m_rootNode.get();
    // No destination, or the current parent, means a rename in place. Otherwise the node leaves
    // one folder's listing and joins another's, and both folders are synced.
    if (!destination || destination == parent) {
        if (parent)
            parent->noteChildRenamed(held, to);
        else
            held->noteMoved(to);
        if (m_model && parent)
            m_model->sync(parent);
    } else {
        if (parent)
            parent->noteChildRemoved(node);
        destination->noteChildAdopted(held, to);
        if (m_model) {
            if (parent)
                m_model->sync(parent);
            m_model->sync(destination);
        }
    }
    // A row that kept its place still shows the old name until painted.
    repaintRows();
    rowsChanged();
    // Pins, vaults and the active path are updated before onItemMoved runs, so its handler finds
    // them already on the new path.
    PinStore::noteMoved(from, to);
    VaultStore::noteMoved(from, to);
    if (m_activeFilePath) {
        if (const std::optional<QString> moved = FileOperationRules::afterMove(*m_activeFilePath, from, to))
            m_activeFilePath = *moved;
    }
    if (onItemMoved)
        onItemMoved(from, to);
    // Row signals during the syncs placed the mark by the old path; this call places it by the
    // updated one.
    applyActiveHighlight();
}

} // namespace morwick
