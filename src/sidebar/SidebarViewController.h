#pragma once

#include "sidebar/FileCellView.h"
#include "core/FileOperationRules.h"
#include "sidebar/FileNode.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarFooterView.h"
#include "sidebar/SidebarHeaderButton.h"
#include "sidebar/SidebarModeButton.h"
#include "sidebar/SidebarOutlineView.h"
#include "widgets/SidebarSymbolView.h"

#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QEvent;
class QDropEvent;
class QMimeData;
class QSpacerItem;
class QWidget;

namespace morwick {

class PinnedFilesView;

// The sidebar of one window, held by its window controller for the window's
// life. Its view has a strip of mode buttons along the top, a body that shows
// one of four things (the file tree of the window's folder, the find-in-folder
// panel, the pinned files, the terminal list) and a footer with the folder's
// name. Without a folder, or when the folder shows no rows, the body shows
// an empty state with its own words.
//
// The sidebar never changes its mode in answer to its own buttons: each
// button asks the window (through its callback), which calls setMode(). The
// only mode change it makes by itself is falling back from the pinned list to
// the file tree when it has no folder and no pins are left.
//
// The tree opens a file on a click or Return, replacing a clean active tab,
// or in a new tab with Ctrl held; it marks the active editor file's row,
// reveals files, and follows changes on disk through merged surveys that
// keep the expansion. Main thread only.
class SidebarViewController : public QObject {
    Q_OBJECT
public:
    enum class Mode { files = 0, search = 1, pinned = 2, terminals = 3 };

    SidebarViewController();
    ~SidebarViewController() override;

    // The sidebar's view, built on first use; owned by the controller until
    // a parent widget takes it.
    QWidget* view();
    // The place the sidebar takes in a window: an empty box, cheap to make,
    // that the view fills once it is built. A window lays out and hides this
    // and builds the view only when the sidebar is first shown. Owned like
    // the view.
    QWidget* frame();
    bool isViewBuilt() const { return m_view; }
    // Runs once, when the view is built: what a window shows in it is made
    // then.
    std::function<void()> onViewBuilt;

    // The window controller; not owned.
    QObject* windowController() const { return m_windowController; }
    void setWindowController(QObject* controller) { m_windowController = controller; }

    // What the sidebar asks of its window; each does nothing while unset.
    // Opens a file: in place of a clean active tab, or in a new tab.
    std::function<void(const QString& path, bool newTab)> onOpenFile;
    // The four mode buttons.
    std::function<void()> onShowFiles;
    std::function<void()> onShowSearch;
    std::function<void()> onShowPinned;
    std::function<void()> onShowTerminals;
    // The header button and "Choose Vault…".
    std::function<void()> onShowVaultMenu;
    // "Open a folder instead".
    std::function<void()> onOpenFolder;
    // An item the sidebar moved to the trash: every window's documents at
    // or below the path and the other windows' trees follow.
    std::function<void(const QString& path)> onItemDeleted;
    // An item the sidebar renamed or moved: every window's documents and
    // closed tabs at or below the old path and the other windows' trees
    // follow.
    std::function<void(const QString& from, const QString& to)> onItemMoved;
    // An item the sidebar copied in: the other windows' trees show it.
    std::function<void(const QString& path)> onItemCopied;

    // ---- Mode and root
    Mode mode() const { return m_mode; }
    // Shows the mode; the search mode only with a folder. Asking for the
    // current mode does nothing at all.
    void setMode(Mode mode);
    // The window's folder (standardized); none while it shows none.
    const std::optional<QString>& rootFolder() const { return m_rootFolder; }
    // Makes the folder the tree's root; the mode stays.
    void setRoot(const QString& folder);
    const FileNode::Ptr& rootNode() const { return m_rootNode; }
    // Hosts a view in the body for the search or terminals mode (the
    // find-in-folder panel, the terminal list).
    void setSearchPanel(QWidget* panel);
    void setTerminalsList(QWidget* list);
    // The pinned files of the folder, the sidebar's own; it opens a file
    // in a new tab.
    PinnedFilesView* pinnedList();
    QWidget* searchPanel() const { return m_searchPanel; }
    // The header's tooltip: vault or plain folder and the folder's display
    // form; nothing without a folder.
    void showFolderProvenance(bool isVault, const std::optional<QString>& path);
    // Room the mode buttons leave at the leading edge for the window's own
    // buttons; it gives way in a narrow sidebar.
    double windowButtonInset() const { return m_windowButtonInset; }
    void setWindowButtonInset(double inset);
    // Re-applies every interface-scale metric.
    void applyChromeMetrics();

    // ---- Navigation
    // Gives the tree the keyboard focus (selecting the first row when none
    // is); false without a folder or a window.
    bool focusFileTree();
    // Marks the row of the active editor file (none clears the mark).
    void highlightActiveFile(const std::optional<QString>& path);
    const std::optional<QString>& activeFilePath() const { return m_activeFilePath; }
    // Expands the tree down to a file, selects and scrolls to its row; turns
    // hidden files on for a file under a dot-folder. False when the file
    // cannot be shown (no folder, outside it, a folder, not listed).
    bool revealFile(const QString& path);
    // Whether a component of the path below the root begins with ".".
    bool isHiddenInTree(const QString& path) const;
    // The node of the selected row.
    FileNode* selectedNode() const;
    // The node a command acts on: the right-clicked row, else the selected one.
    FileNode* actionTarget() const;
    // The file a pin command acts on (the action target when it is a file).
    std::optional<QString> pinTarget() const;
    // Opens a file (a new tab when `newTab`, or, when unset, when Ctrl is
    // held in the event being handled) or toggles a folder.
    void activate(FileNode* node, std::optional<bool> newTab = std::nullopt);
    void activateSelectedRow();
    void expandSelectedRow();
    void collapseSelectedRow();
    void select(const QModelIndex& index);

    // ---- Context menu
    // The tree's menu; retitled and enabled each time it opens.
    QMenu* contextMenu() const { return m_contextMenu; }
    void menuNeedsUpdate();
    // What an item of the menu does, by its action name ("contextRename"…);
    // an item without a handler stays disabled.
    void setContextHandler(const QString& action, std::function<void()> handler);
    QAction* contextAction(const QString& action) const;
    // The folder a context command creates in: the clicked folder, the
    // clicked file's folder, else the root; none without a folder.
    FileNode* contextTargetDirectory() const;
    // The menu's item commands.
    void contextNewFile() { createAndRename(false); }
    void contextNewFolder() { createAndRename(true); }
    void contextRename();
    void contextMoveToTrash();
    void contextTogglePin();
    void contextCopyPath();
    void contextCopyRelativePath();
    void contextRevealInFileManager();
    // Moves the node's item to the trash, then brings the tree, the stored
    // lists and every window in line; a failure is shown, never a delete.
    void moveToTrash(const QString& path);

    // ---- Creating and renaming in place
    // Makes "untitled" (or "untitled folder"), the first free name, in the
    // context folder and starts naming its row; a new file opens when the
    // naming ends (at once when its row cannot be named).
    void createAndRename(bool isDirectory);
    // Makes an empty file or a folder named `name` in `parent` and shows
    // it in the tree; returns its path. Throws a FileOperationError.
    QString createEntry(const QString& name, bool isDirectory, FileNode* parent);
    // Turns the node's row into a name field with the name without its
    // extension selected; Return or the field losing the focus renames, and
    // Escape keeps the name. A naming in progress is settled first. False
    // when the node has no row that can be shown.
    bool beginRenaming(FileNode* node, bool openingWhenDone);
    // Whether a row's name is being edited (the tree is then not surveyed).
    bool isNamingARow() const;
    // The node whose name is being edited, which cannot be dragged out.
    const FileNode* renamingNode() const;
    // Ends a naming in progress with the text typed so far; runs before the
    // tree is reloaded or gets a new root.
    void settleRenaming();
    // Renames the node's item on disk (trimmed name; the same name touches
    // nothing) and brings everything in line; returns the new path. Throws
    // a FileOperationError.
    QString rename(FileNode* node, const QString& name);
    // What follows any change of a path made in this sidebar: the tree (the
    // node takes the new path in its folder, or joins `destination`), the
    // pins, the vaults, the active-file mark and, through onItemMoved, every
    // window's documents and the other windows' trees.
    void noteMoved(FileNode* node, const QString& from, const QString& to, FileNode* destination = nullptr);
    // Reads the listed folders again at once (those of `changed` even when
    // their stamps look the same) and merges them, unless a row is being
    // named; for changes made by another window.
    void followChangeOnDisk(const QSet<QString>& changed);

    // ---- Moving, copying and drops
    // The folder a row stands for, as the folder a drop or a new item goes
    // into: a folder row itself, a file row's folder, the root for no row;
    // none without a folder.
    FileNode* folderAt(const QModelIndex& proposed) const;
    // Moves the tree's item into the folder on disk, in the tree, in the
    // stored lists and in every window; returns the new path. A refusal or
    // failure throws (FileOperationError) before anything changed.
    QString move(const FileNode::Ptr& node, FileNode* destination);
    // Copies a file or folder (from the tree or from elsewhere) into the
    // folder and selects the copy; returns its path. Throws like move().
    QString copyItem(const QString& source, FileNode* destination);
    // How a drop over the row would go (Qt::IgnoreAction when refused), and
    // the drop itself; the outline shows the drop target meanwhile.
    Qt::DropAction validateDrop(const QDropEvent& event, const QModelIndex& proposed);
    bool acceptDrop(const QDropEvent& event, const QModelIndex& proposed);
    // The local files a drag carries, standardized.
    static QStringList filePaths(const QMimeData* data);

    // ---- Changes on disk
    // The listed folders to survey with their stamps; none while a row's
    // name is being edited or without a folder.
    std::vector<FileNode::ListedFolder> foldersToSurvey() const;
    // Merges a survey into the tree, keeping expansion and selection.
    void apply(const FileNode::DiskSurvey& survey);
    // Drops every listing, so the whole tree is read afresh.
    void reloadTreeFromDisk();
    // Repaints the rows (pin marks) without listing anything.
    void redrawTreeRows();

    // ---- Parts, for the window and tests
    SidebarOutlineView* outlineView() const { return m_outline; }
    FileTreeModel* treeModel() const { return m_model.get(); }
    SidebarHeaderButton* headerButton() const { return m_headerButton; }
    SidebarFooterView* footer() const { return m_footer; }
    SidebarModeButton* filesButton() const { return m_filesButton; }
    SidebarModeButton* searchButton() const { return m_searchButton; }
    SidebarModeButton* pinnedButton() const { return m_pinnedButton; }
    SidebarModeButton* terminalsButton() const { return m_terminalsButton; }
    QWidget* emptyStack() const { return m_emptyStack; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QPushButton* chooseVaultButton() const { return m_chooseVaultButton; }
    QPushButton* openFolderButton() const { return m_openFolderButton; }
    QWidget* folderEmptyStack() const { return m_folderEmptyStack; }
    SidebarSymbolView* folderEmptyIcon() const { return m_folderEmptyIcon; }
    QLabel* folderEmptyLabel() const { return m_folderEmptyLabel; }
    QLabel* folderEmptyHint() const { return m_folderEmptyHint; }
    QWidget* searchContainer() const { return m_searchContainer; }
    QWidget* pinnedContainer() const { return m_pinnedContainer; }
    QWidget* terminalsContainer() const { return m_terminalsContainer; }
    const std::optional<FileNode::EmptyReason>& folderEmptyReason() const { return m_folderEmptyReason; }

private:
    void buildView();
    void buildContextMenu();
    void installItemCommands();
    // Shows a refused or failed operation as an alert on the window.
    void report(const QString& message, const QString& detail);
    // How a name field's editing ended.
    enum class EditEnd { commit, cancel };
    void endEditing(EditEnd end);
    // The row being named: its node, its field's cell (gone once the row
    // is) and whether a file opens when the naming ends.
    struct Renaming {
        FileNode::Ptr node;
        QPointer<FileCellView> cell;
        // The cell's field, as the object its events come from; compared
        // only, since its events keep coming while it is torn down.
        QPointer<QObject> field;
        bool opensWhenDone = false;
    };
    // Leaves the naming state, removing the field; none when no row was
    // being named.
    std::optional<Renaming> takeRenaming();
    void finishRenaming(const FileNode::Ptr& node, const QString& name, bool opening);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void installObservers();
    void installDrops();
    FileOperationRules::DropOperation dropOperation(const QDropEvent& event) const;
    // The tree's node of a path (listing folders on the way); none outside
    // the tree.
    FileNode::Ptr nodeInTree(const QString& path) const;
    // Whether every item of a drop may go into the target; the last answer
    // is kept, since a drag asks again at every pointer move.
    bool dropPasses(const QStringList& paths, FileNode* target, FileOperationRules::DropOperation operation);
    // The folder and the folders below it whose rows are expanded, parents
    // first.
    void collectExpanded(const FileNode::Ptr& folder, std::vector<FileNode::Ptr>& expanded) const;
    void updateEmptyState();
    void applyFolderEmptyReason(const std::optional<FileNode::EmptyReason>& reason);
    void applyHeaderStyle();
    void applyActiveHighlight();
    void resetModel();
    void refreshPinnedPaths();
    void pinsDidChange();
    void rowClicked(const QModelIndex& index);
    void showContextMenu(const QPoint& position);
    void host(QWidget* container, QPointer<QWidget>& held, QWidget* view);
    FileNode* nodeAt(const QModelIndex& index) const;
    QModelIndex commandIndex() const;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_frame;
    QPointer<QObject> m_windowController;
    Mode m_mode = Mode::files;
    std::optional<QString> m_rootFolder;
    FileNode::Ptr m_rootNode;
    std::unique_ptr<FileTreeModel> m_model;
    std::optional<QString> m_activeFilePath;
    std::optional<FileNode::EmptyReason> m_folderEmptyReason;
    double m_windowButtonInset = 0;
    // The header button's tooltip: where the folder comes from.
    QString m_provenance;
    QSet<QString> m_pinnedPaths;
    QHash<QString, std::function<void()>> m_contextHandlers;
    std::optional<Renaming> m_renaming;
    struct DropCheck {
        QStringList paths;
        QString target;
        FileOperationRules::DropOperation operation;
        bool passes;
    };
    std::optional<DropCheck> m_lastDropCheck;

    QPointer<SidebarOutlineView> m_outline;
    QPointer<SidebarFooterView> m_footer;
    QPointer<SidebarHeaderButton> m_headerButton;
    QPointer<QWidget> m_modeRow;
    QSpacerItem* m_insetSpacer = nullptr;
    QPointer<QWidget> m_modeButtons;
    QPointer<SidebarModeButton> m_filesButton;
    QPointer<SidebarModeButton> m_searchButton;
    QPointer<SidebarModeButton> m_pinnedButton;
    QPointer<SidebarModeButton> m_terminalsButton;
    QPointer<QWidget> m_emptyStack;
    QPointer<SidebarSymbolView> m_emptyIcon;
    QPointer<QLabel> m_emptyLabel;
    QPointer<QPushButton> m_chooseVaultButton;
    QPointer<QPushButton> m_openFolderButton;
    QPointer<QWidget> m_folderEmptyStack;
    QPointer<SidebarSymbolView> m_folderEmptyIcon;
    QPointer<QLabel> m_folderEmptyLabel;
    QPointer<QLabel> m_folderEmptyHint;
    QPointer<QWidget> m_searchContainer;
    QPointer<QWidget> m_pinnedContainer;
    QPointer<QWidget> m_terminalsContainer;
    QPointer<QWidget> m_searchPanel;
    QPointer<PinnedFilesView> m_pinnedList;
    QPointer<QWidget> m_terminalsList;
    QPointer<QMenu> m_contextMenu;
};

} // namespace morwick
