#pragma once

#include "sidebar/FileNode.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarContextMenu.h"
#include "sidebar/SidebarDrops.h"
#include "sidebar/SidebarEmptyStates.h"
#include "sidebar/SidebarItemCommands.h"
#include "sidebar/SidebarModeStrip.h"
#include "sidebar/SidebarOutlineView.h"
#include "sidebar/SidebarPins.h"
#include "sidebar/SidebarRenaming.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/SidebarVaultButton.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
// What the sidebar does is done by its parts, one feature each: the tree
// (SidebarTree), the pins, renaming, drops, the context menu and its item
// commands, the mode strip, the empty states and the vault button. The
// controller owns the mode and the body's containers, makes the parts,
// builds the view from them and wires their callbacks to each other and to
// the window; it holds no feature's logic. Main thread only.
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
    const std::optional<QString>& rootFolder() const { return m_tree->rootFolder(); }
    // Makes the folder the tree's root; the mode stays.
    void setRoot(const QString& folder);
    const FileNode::Ptr& rootNode() const { return m_tree->rootNode(); }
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

    // ---- The parts, each one feature of the sidebar
    SidebarTree& tree() { return *m_tree; }
    SidebarPins& pins() { return *m_pins; }
    SidebarRenaming& renaming() { return *m_renaming; }
    SidebarDrops& drops() { return *m_drops; }
    SidebarContextMenu& contextMenu() { return *m_contextMenu; }
    SidebarItemCommands& itemCommands() { return *m_itemCommands; }
    SidebarModeStrip& modeStrip() { return *m_modeStrip; }
    SidebarEmptyStates& emptyStates() { return *m_emptyStates; }
    SidebarVaultButton& vaultButton() { return *m_vaultButton; }

    // ---- What the window and the poller ask of the tree
    // Gives the tree the keyboard focus (selecting the first row when none
    // is); false without a folder or a shown view.
    bool focusFileTree();
    // Marks the row of the active editor file, in the tree and the pinned
    // list (none clears the mark).
    void highlightActiveFile(const std::optional<QString>& path);
    // Builds the view and reveals the file's row (see SidebarTree).
    bool revealFile(const QString& path);
    FileNode* selectedNode() const { return m_tree->selectedNode(); }
    FileNode* actionTarget() const { return m_tree->actionTarget(); }
    bool beginRenaming(FileNode* node, bool openingWhenDone) { return m_renaming->beginRenaming(node, openingWhenDone); }
    void contextMoveToTrash();
    std::vector<FileNode::ListedFolder> foldersToSurvey() const { return m_tree->foldersToSurvey(); }
    // Merges a survey into the tree, and reloads the pinned list when a
    // pinned file came or went (even while a row is being named).
    void apply(const FileNode::DiskSurvey& survey);

    // ---- The widgets the window and tests reach
    SidebarOutlineView* outlineView() const { return m_tree->outline(); }
    FileTreeModel* treeModel() const { return m_tree->model(); }
    QWidget* searchContainer() const { return m_searchContainer; }
    QWidget* pinnedContainer() const { return m_pinnedContainer; }
    QWidget* terminalsContainer() const { return m_terminalsContainer; }

private:
    void buildView();
    void wireParts();
    void installObservers();
    // Shows a refused or failed operation as an alert on the window.
    void report(const QString& message, const QString& detail);
    void updateEmptyState();
    void applyHeaderStyle();
    void pinsDidChange();
    void host(QWidget* container, QPointer<QWidget>& held, QWidget* view);

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_frame;
    QPointer<QObject> m_windowController;
    Mode m_mode = Mode::files;
    std::unique_ptr<SidebarPins> m_pins;
    std::unique_ptr<SidebarTree> m_tree;
    std::unique_ptr<SidebarRenaming> m_renaming;
    std::unique_ptr<SidebarDrops> m_drops;
    std::unique_ptr<SidebarContextMenu> m_contextMenu;
    std::unique_ptr<SidebarItemCommands> m_itemCommands;
    std::unique_ptr<SidebarModeStrip> m_modeStrip;
    std::unique_ptr<SidebarEmptyStates> m_emptyStates;
    std::unique_ptr<SidebarVaultButton> m_vaultButton;
    double m_windowButtonInset = 0;

    QPointer<QWidget> m_searchContainer;
    QPointer<QWidget> m_pinnedContainer;
    QPointer<QWidget> m_terminalsContainer;
    QPointer<QWidget> m_searchPanel;
    QPointer<QWidget> m_terminalsList;
};

} // namespace morwick
