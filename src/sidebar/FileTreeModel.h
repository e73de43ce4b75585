#pragma once

#include "sidebar/FileNode.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>

#include <vector>

namespace morwick {

// The item model of a sidebar's file tree over its root folder's nodes.
// A folder's rows appear when a view first fetches them (expanding it lists
// the folder); after that every change of the nodes reaches views as row
// removals, moves and insertions, never as a reset, so a merge after a
// change on disk keeps the views' expansion and selection.
//
// The model keeps, per folder, the rows it has announced; sync() brings
// them in line with the node's children. The root is not a row: its children
// are the top-level rows. Main thread only.
class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The node of a row (a FileNode*).
    static constexpr int nodeRole = Qt::UserRole + 1;

    explicit FileTreeModel(FileNode::Ptr root, QObject* parent = nullptr);

    // Whether a row may be dragged out (as its file's address); every row
    // while unset.
    std::function<bool(const FileNode&)> canDrag;

    const FileNode::Ptr& root() const { return m_root; }
    FileNode* node(const QModelIndex& index) const;
    QModelIndex index(const FileNode* node) const;
    // The row of the node at this path among the rows already announced;
    // lists nothing, so a file in a folder never fetched has no row.
    QModelIndex indexOfPath(const QString& path) const;

    // Merges a disk survey into the tree and announces what changed.
    void apply(const FileNode::DiskSurvey& survey);
    // Announces the changes of one folder's children after a local edit
    // (one of the node's note operations); nothing for an unlisted folder.
    void sync(FileNode* folder);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    struct Rows {
        FileNode* parent = nullptr;
        // Held, so that a node stays alive (and its address unique) while
        // it is announced, whatever the tree did with it meanwhile.
        std::vector<FileNode::Ptr> nodes;
        // Row of each node; rebuilt on demand after a change.
        mutable QHash<const FileNode*, int> rowOf;
        mutable bool rowsValid = false;
    };

    FileNode* folderOf(const QModelIndex& parent) const;
    const Rows* rowsOf(const FileNode* folder) const;
    int rowIn(const Rows& rows, const FileNode* node) const;
    void forget(const FileNode* node);

    FileNode::Ptr m_root;
    // Announced rows per folder that a view has fetched.
    QHash<const FileNode*, Rows> m_rows;
    // The folder each announced node is a row of.
    QHash<const FileNode*, FileNode*> m_parentOf;
};

} // namespace morwick
