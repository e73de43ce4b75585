#pragma once

#include "sidebar/FileNode.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarOutlineView.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace morwick {

class SidebarPins;

// The sidebar's file tree: the window's folder as its root node, the model
// over it and the outline that shows it. It owns the root, the model and the
// mark of the active editor file; the outline belongs to the widget it is
// built into. Rows open a file on a click or Return (in a new tab with Ctrl
// held) and toggle a folder; the tree reveals files and follows changes on
// disk through merged surveys that keep the expansion.
//
// While a row is being named (the renaming's business) the tree is neither
// surveyed nor dragged from, and a relisting first settles the naming, so
// that no field commits to a row that is gone. Main thread only.
class SidebarTree : public QObject {
    Q_OBJECT
public:
    explicit SidebarTree(const SidebarPins& pins);
    ~SidebarTree() override;

    // What the tree asks of its owner; each does nothing while unset.
    // Opens a file: in place of a clean active tab, or in a new tab.
    std::function<void(const QString& path, bool newTab)> onOpenFile;
    // Shows a refused or failed operation.
    std::function<void(const QString& message, const QString& detail)> onFailure;
    // Rows came or went, so the folder may have turned empty or not.
    std::function<void()> onRowsChanged;
    // An item changed its path in this sidebar.
    std::function<void(const QString& from, const QString& to)> onItemMoved;
    // The naming of a row: whether one is in progress, ending it with the
    // text typed so far, and the node being named.
    std::function<bool()> isNamingARow;
    std::function<void()> settleNaming;
    std::function<const FileNode*()> namedNode;

    // Makes the outline in `parent`; once.
    SidebarOutlineView* build(QWidget* parent);
    SidebarOutlineView* outline() const { return m_outline; }
    FileTreeModel* model() const { return m_model.get(); }

    // The window's folder (standardized) and its node; none while it shows
    // none.
    const std::optional<QString>& rootFolder() const { return m_rootFolder; }
    const FileNode::Ptr& rootNode() const { return m_rootNode; }
    // Makes the folder the root, listing it afresh once the outline is built.
    void setRoot(const QString& folder);

    // ---- Rows
    // The node of a row of this tree's model; none for any other index.
    FileNode* nodeAt(const QModelIndex& index) const;
    // The node of the selected row.
    FileNode* selectedNode() const;
    // The node a command acts on: the right-clicked row, else the selected one.
    FileNode* actionTarget() const;
    // The file a pin command acts on (the action target when it is a file).
    std::optional<QString> pinTarget() const;
    // The folder a row stands for, as the folder a drop or a new item goes
    // into: a folder row itself, a file row's folder, the root for no row;
    // none without a folder.
    FileNode* folderAt(const QModelIndex& proposed) const;
    // The tree's node of a path (listing folders on the way); none outside
    // the tree.
    FileNode::Ptr nodeInTree(const QString& path) const;
    // The folder and the folders below it whose rows are expanded, parents
    // first.
    void collectExpanded(const FileNode::Ptr& folder, std::vector<FileNode::Ptr>& expanded) const;

    // ---- Navigation
    // Opens a file (a new tab when `newTab`, or, when unset, when Ctrl is
    // held in the event being handled) or toggles a folder.
    void activate(FileNode* node, std::optional<bool> newTab = std::nullopt);
    void activateSelectedRow();
    void expandSelectedRow();
    void collapseSelectedRow();
    void select(const QModelIndex& index);
    // Expands the folder's row; nothing for the root, which has none.
    void expandFolder(FileNode* folder);
    // The folder a context command creates in: the clicked folder, the
    // clicked file's folder, else the root; none without a folder.
    FileNode* contextTargetDirectory() const;
    // Gives the outline the keyboard focus, selecting the first row when
    // none is; false when the focus did not go to it.
    bool focus();
    // Marks the row of the active editor file (none clears the mark).
    void highlightActiveFile(const std::optional<QString>& path);
    // Puts the mark on the active file's row again, after rows changed.
    void applyActiveHighlight();
    const std::optional<QString>& activeFilePath() const { return m_activeFilePath; }
    // Whether a component of the path below the root begins with ".".
    bool isHiddenInTree(const QString& path) const;
    // Expands the tree down to a file, selects and scrolls to its row; turns
    // hidden files on for a file under a dot-folder. False when the file
    // cannot be shown (no outline or folder, outside it, a folder, not
    // listed).
    bool revealFile(const QString& path);

    // ---- Changes
    // The listed folders to survey with their stamps; none while a row's
    // name is being edited or without a folder.
    std::vector<FileNode::ListedFolder> foldersToSurvey() const;
    // Merges a survey into the tree, keeping expansion and selection.
    void apply(const FileNode::DiskSurvey& survey);
    // Reads the listed folders again at once (those of `changed` even when
    // their stamps look the same) and merges them, unless a row is being
    // named; for changes made by another window.
    void followChangeOnDisk(const QSet<QString>& changed);
    // Drops every listing, so the whole tree is read afresh.
    void reloadTreeFromDisk();
    // Repaints the rows (names, pin marks) without listing anything.
    void repaintRows();
    // What follows any change of a path made in this sidebar: the tree (the
    // node takes the new path in its folder, or joins `destination`), the
    // pins, the vaults, the active-file mark and onItemMoved.
    void noteMoved(FileNode* node, const QString& from, const QString& to, FileNode* destination = nullptr);
    // What follows an item this sidebar removed: its row goes.
    void noteRemoved(const QString& path);
    // Shows the folder's children as they are now listed, with its row
    // expanded, after an item was made in it.
    void showCreated(FileNode* folder);

private:
    void resetModel();
    QModelIndex commandIndex() const;
    void rowsChanged();

    const SidebarPins& m_pins;
    std::optional<QString> m_rootFolder;
    FileNode::Ptr m_rootNode;
    std::unique_ptr<FileTreeModel> m_model;
    std::optional<QString> m_activeFilePath;
    QPointer<SidebarOutlineView> m_outline;
};

} // namespace morwick
