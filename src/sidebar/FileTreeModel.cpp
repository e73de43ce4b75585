/*
 * Answers a view's questions about rows from two hashes: m_rows, the children announced per
 * fetched folder, and m_parentOf, the way back up from a node to its folder. fetchMore() fills
 * both for a folder on first demand, and sync() later edits them in step with the node tree,
 * wrapping each edit in the begin and end calls that Qt requires. Row numbers come from a lazily
 * rebuilt lookup in each Rows, so whoever changes a node list must clear rowsValid. Indexes carry
 * the raw node pointer, which stays good while the shared pointer in Rows holds the node.
 */
#include "sidebar/FileTreeModel.h"

#include "platform/NativePath.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace morwick {

FileTreeModel::FileTreeModel(FileNode::Ptr root, QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::move(root))
{
}

FileNode* FileTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<FileNode*>(index.internalPointer()) : nullptr;
}

// An invalid index stands for the root, as is usual in Qt's models, so the top-level rows need no
// case of their own in the callers.
FileNode* FileTreeModel::folderOf(const QModelIndex& parent) const
{
    return parent.isValid() ? node(parent) : m_root.get();
}

// Null means the folder has no announced rows yet; a fetched folder without children gives a Rows
// with no nodes. canFetchMore() and hasChildren() rest on that difference.
const FileTreeModel::Rows* FileTreeModel::rowsOf(const FileNode* folder) const
{
    const auto found = m_rows.constFind(folder);
    return found == m_rows.constEnd() ? nullptr : &*found;
}

// Rebuilds the whole node-to-row map on the first lookup after a change, so several edits with no
// lookup between them cost one rebuild. Gives -1 for a node that is not in the list.
int FileTreeModel::rowIn(const Rows& rows, const FileNode* node) const
{
    if (!rows.rowsValid) {
        rows.rowOf.clear();
        rows.rowOf.reserve(int(rows.nodes.size()));
        for (std::size_t i = 0; i < rows.nodes.size(); ++i)
            rows.rowOf.insert(rows.nodes[i].get(), int(i));
        rows.rowsValid = true;
    }
    return rows.rowOf.value(node, -1);
}

QModelIndex FileTreeModel::index(const FileNode* node) const
{
    if (!node || node == m_root.get())
        return {};
    // An unknown node has no entry here; the null folder then finds no rows and the result is an
    // invalid index.
    FileNode* folder = m_parentOf.value(node);
    const Rows* rows = rowsOf(folder);
    if (!rows)
        return {};
    const int row = rowIn(*rows, node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<FileNode*>(node));
}

QModelIndex FileTreeModel::indexOfPath(const QString& path) const
{
    // The separator keeps /ab from passing as something below /a; a root path that already ends in
    // one, such as /, gets no second.
    const QString rootPrefix = m_root->path().endsWith(QLatin1Char('/')) ? m_root->path() : m_root->path() + QLatin1Char('/');
    if (!path.startsWith(rootPrefix))
        return {};
    const FileNode* folder = m_root.get();
    for (;;) {
        const Rows* rows = rowsOf(folder);
        if (!rows)
            return {};
        const FileNode* next = nullptr;
        for (const FileNode::Ptr& node : rows->nodes) {
            const QString& nodePath = node->path();
            if (nodePath == path)
                return index(node.get());
            // An equal path has returned above, so a path that starts with nodePath is longer and
            // at() stays in range. For /a/b/c.md the folder /a/b matches, as a slash follows it;
            // for /a/bc it does not.
            if (node->isDirectory() && path.startsWith(nodePath) && path.at(nodePath.size()) == QLatin1Char('/')) {
                next = node.get();
                break;
            }
        }
        if (!next)
            return {};
        folder = next;
    }
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Rows* rows = rowsOf(folderOf(parent));
    if (!rows || column != 0 || row < 0 || row >= int(rows->nodes.size()))
        return {};
    return createIndex(row, 0, rows->nodes[std::size_t(row)].get());
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    const FileNode* node = this->node(child);
    // A top-level row's folder is the root, for which index() gives the invalid index a view
    // expects.
    return node ? index(m_parentOf.value(node)) : QModelIndex();
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention children hang from column 0 alone.
    if (parent.column() > 0)
        return 0;
    const Rows* rows = rowsOf(folderOf(parent));
    return rows ? int(rows->nodes.size()) : 0;
}

int FileTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    const FileNode* folder = folderOf(parent);
    if (!folder || !folder->canList())
        return false;
    const Rows* rows = rowsOf(folder);
    // A folder not fetched yet counts as having children, so that a view offers to expand it; the
    // real answer is known after fetchMore().
    return !rows || !rows->nodes.empty();
}

bool FileTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const FileNode* folder = folderOf(parent);
    return folder && folder->canList() && !rowsOf(folder);
}

void FileTreeModel::fetchMore(const QModelIndex& parent)
{
    FileNode* folder = folderOf(parent);
    if (!folder || !folder->canList() || rowsOf(folder))
        return;
    const std::vector<FileNode::Ptr>& children = folder->children();
    Rows rows;
    rows.parent = folder;
    // An empty listing is recorded without signals, as there is no row range to announce. Without
    // the entry canFetchMore() would stay true and a view would ask again.
    if (children.empty()) {
        m_rows.insert(folder, std::move(rows));
        return;
    }
    beginInsertRows(parent, 0, int(children.size()) - 1);
    rows.nodes.reserve(children.size());
    for (const FileNode::Ptr& child : children) {
        rows.nodes.push_back(child);
        m_parentOf.insert(child.get(), folder);
    }
    m_rows.insert(folder, std::move(rows));
    endInsertRows();
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    FileNode* node = this->node(index);
    if (!node)
        return {};
    switch (role) {
    // Names are shown with U+FFFD for bytes that are not text; the node
    // keeps the bytes.
    case Qt::DisplayRole: return NativePath::displayed(node->name());
    case Qt::ToolTipRole: return node->link() == FileNode::Link::broken ? tr("Broken link") : NativePath::displayed(node->path());
    // Wrapped as void*, so a reader must take out a void* and cast it back; PinnedFilesView fills
    // this role the same way.
    case nodeRole: return QVariant::fromValue(static_cast<void*>(node));
    default: return {};
    }
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FileNode* item = node(index);
    if (!item->canList())
        result |= Qt::ItemNeverHasChildren;
    if (!canDrag || canDrag(*item))
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList FileTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        const FileNode* item = node(index);
        if (item && (!canDrag || canDrag(*item)))
            urls << NativePath::fileUrl(item->path());
    }
    // Without a data object Qt's views start no drag.
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Other programs get a copy; moving a row within the tree is the tree's
// own drop.
Qt::DropActions FileTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

void FileTreeModel::apply(const FileNode::DiskSurvey& survey)
{
    for (FileNode* folder : m_root->adopt(survey))
        sync(folder);
}

// Drops the bookkeeping of a node and, recursively, of the rows announced below it. The caller
// must still hold the node, since this works on the raw pointer.
void FileTreeModel::forget(const FileNode* node)
{
    m_parentOf.remove(node);
    const auto found = m_rows.find(node);
    if (found == m_rows.end())
        return;
    // Moved out before the erase, so the child nodes stay alive through the recursion.
    const std::vector<FileNode::Ptr> below = std::move(found->nodes);
    m_rows.erase(found);
    for (const FileNode::Ptr& child : below)
        forget(child.get());
}

void FileTreeModel::sync(FileNode* folder)
{
    // A folder no view has fetched has nothing announced that could be out of date; fetchMore()
    // will take its children as they are then.
    const auto found = m_rows.find(folder);
    if (found == m_rows.end() || !folder->isListed())
        return;
    const QModelIndex parent = index(folder);
    Rows& rows = *found;
    const std::vector<FileNode::Ptr>& target = *folder->cachedChildren();

    QSet<const FileNode*> wanted;
    wanted.reserve(int(target.size()));
    for (const FileNode::Ptr& child : target)
        wanted.insert(child.get());

    // Removals, as runs from the end.
    for (int end = int(rows.nodes.size()) - 1; end >= 0;) {
        if (wanted.contains(rows.nodes[std::size_t(end)].get())) {
            --end;
            continue;
        }
        // Going backwards, a removed run leaves the earlier row numbers as they are. With rows A B
        // C D and B and C gone, end stops at 2 and start at 1, so rows 1 to 2 go in one
        // announcement.
        int start = end;
        while (start > 0 && !wanted.contains(rows.nodes[std::size_t(start - 1)].get()))
            --start;
        beginRemoveRows(parent, start, end);
        for (int i = start; i <= end; ++i)
            forget(rows.nodes[std::size_t(i)].get());
        rows.nodes.erase(rows.nodes.begin() + start, rows.nodes.begin() + end + 1);
        rows.rowsValid = false;
        endRemoveRows();
        end = start - 1;
    }

    // Moves and insertions, front to back: after step i the first i + 1
    // rows are the target's.
    QSet<const FileNode*> present;
    present.reserve(int(rows.nodes.size()));
    for (const FileNode::Ptr& node : rows.nodes)
        present.insert(node.get());
    for (std::size_t i = 0; i < target.size();) {
        const FileNode::Ptr& want = target[i];
        if (i < rows.nodes.size() && rows.nodes[i] == want) {
            ++i;
            continue;
        }
        if (present.contains(want.get())) {
            // The first i rows already match the target, so the wanted node lies further down and
            // the move goes upwards. With rows A B C and target C A B, C moves from 2 to 0 and the
            // others then match without a move.
            const auto at = std::find(rows.nodes.begin() + std::ptrdiff_t(i), rows.nodes.end(), want);
            const int from = int(at - rows.nodes.begin());
            beginMoveRows(parent, from, from, parent, int(i));
            rows.nodes.erase(at);
            rows.nodes.insert(rows.nodes.begin() + std::ptrdiff_t(i), want);
            rows.rowsValid = false;
            endMoveRows();
            ++i;
            continue;
        }
        // Neighbouring new nodes are announced as one run, which stops before the next node that
        // already has a row. With rows A D and target A B C D, i is 1 and end becomes 2.
        std::size_t end = i;
        while (end + 1 < target.size() && !present.contains(target[end + 1].get()))
            ++end;
        beginInsertRows(parent, int(i), int(end));
        for (std::size_t k = i; k <= end; ++k) {
            const FileNode::Ptr& added = target[k];
            rows.nodes.insert(rows.nodes.begin() + std::ptrdiff_t(k), added);
            m_parentOf.insert(added.get(), folder);
            present.insert(added.get());
        }
        rows.rowsValid = false;
        endInsertRows();
        i = end + 1;
    }
}

} // namespace morwick
