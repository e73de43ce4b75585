#pragma once

#include "core/Document.h"
#include "platform/commands/Responder.h"
#include "platform/text/Range.h"
#include "search/ProjectSearchRunner.h"
#include "search/SearchFileResult.h"
#include "window/DocumentOpener.h"
#include "window/FolderReplacement.h"
#include "window/MenuValidation.h"
#include "window/PaneViewController.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace morwick {

class CaretReadoutPresenter;
class CommandPaletteController;
class DiskChangeReview;
class Document;
class DocumentCloser;
class DocumentSaver;
class EditorColumnView;
class PaneSplitView;
class PaneViewController;
class ProjectSearchPanelView;
class QuickOpenController;
class SearchQuery;
class SidebarSplitView;
class SidebarViewController;
class StatusBarView;
class TerminalDrawerController;
class TerminalPresenter;
class VaultSwitcherController;

// The controller of one main window. It builds the window (the sidebar split
// with the sidebar and the editor column), owns the window, its panes, the
// sidebar, the terminal drawer, the status bar and the editor column, keeps
// the window in step with settings and documents through its observers, and
// is the one object every command of that window is routed to (it is the
// window's responder after the window's widgets).
//
// Assigning the focused pane, even the pane it already is, always refreshes
// every pane's tab-bar focus flag and the window title.
class MorwickWindowController : public QObject, public Responder {
    Q_OBJECT
public:
    // Builds a complete window, hidden; with `openUntitled` the first pane
    // holds one new untitled document. The caller shows the window.
    explicit MorwickWindowController(bool openUntitled);
    ~MorwickWindowController() override;

    // The controller of a window (any widget in it), or null.
    static MorwickWindowController* of(QWidget* widget);

    QWidget* window() const { return m_window; }

    const QList<PaneViewController*>& panes() const { return m_panes; }
    PaneViewController* focusedPane() const { return m_focusedPane; }
    void setFocusedPane(PaneViewController* pane);
    // Makes a pane of this window, its host wired here, that has loaded
    // its view; the caller places the view.
    PaneViewController* makePane();
    // The window a pane was made for, or null.
    static MorwickWindowController* owning(const PaneViewController* pane);

    QWidget* rootContainer() const { return m_rootContainer; }
    EditorColumnView* editorColumn();
    StatusBarView* statusBar() const { return m_statusBar; }
    TerminalDrawerController* terminalDrawer() const { return m_terminalDrawer.get(); }
    // The drawer's presentation, the terminal view and the terminal commands.
    TerminalPresenter& terminalPresenter() const { return *m_terminalPresenter; }
    SidebarViewController* sidebar() const { return m_sidebar.get(); }
    SidebarSplitView* sidebarSplitView() const { return m_sidebarSplit; }
    DocumentSaver& documentSaver() const { return *m_saver; }
    DocumentCloser& documentCloser() const { return *m_closer; }
    DiskChangeReview& diskChangeReview() const { return *m_diskChanges; }

    // Whether the sidebar is shown (its split item is not collapsed).
    bool isSidebarShown() const;
    // The sidebar's least width: room for its row of mode buttons.
    static double sidebarMinimumThickness();
    // The sidebar's laid-out width, or none while collapsed.
    std::optional<double> sidebarArrangedWidth() const;
    // Shows or hides the sidebar, sliding it when `animated` and motion is
    // on and the window is on screen. `completion` runs once afterwards, at
    // once when the sidebar already is as asked.
    void setSidebarVisible(bool visible, bool animated, std::function<void()> completion = {});
    // Gives the shown sidebar this width, held between its minimum and 600
    // points, on whichever side it sits. A hidden sidebar keeps the width
    // for when it is shown again.
    void setSidebarWidth(double width);

    // ---- Sidebar modes and commands
    // Returns the sidebar to the file tree (leaving find in folder and the
    // pinned list, which hand the focus back to the editor).
    void showFileTree();
    // Shows (sliding the sidebar in) or leaves the pinned-files list.
    void setPinnedFilesVisible(bool visible);
    // Shows a file in the sidebar's tree, or beeps and says why not.
    void revealInSidebar(const QString& path);
    // Shows the sidebar's file tree and gives it the keyboard focus once
    // the sidebar is shown; false without a folder.
    bool focusFileTree();
    // Shows the sidebar's file tree, slides the sidebar in and, once it is
    // shown, runs the command on the sidebar (while the window lasts).
    void runOnFileTree(std::function<void(SidebarViewController&)> command);
    // New File and New Folder: an untitled item in the tree, named in place.
    void createInSidebar(bool isDirectory);
    // The room the window's own buttons take at its top-left corner: none
    // on this desktop, where they sit in the title bar; settable for tests.
    static double trafficLightGutter();
    static void setTrafficLightGutter(double gutter);
    // Gives the views at the top-left corner (the sidebar's mode buttons,
    // the first tab of each pane at the top) room for those buttons.
    void applyTrafficLightGutter();

    // Refreshes the title and the status bar's file indicators from the
    // focused pane's active tab.
    void updateWindowTitle();
    // The title as the desktop shows it: the edited mark "*" after the
    // document's name while it has unsaved changes.
    QString shownTitle() const;
    // The caret readout and word count of the status bar.
    CaretReadoutPresenter& caretReadout() { return *m_caretReadout; }

    // ---- Documents
    // Opening files and folders, and the closed tabs.
    DocumentOpener& documentOpener() { return *m_documentOpener; }
    // Every document of every tab, each once, in pane and then tab order.
    QList<std::shared_ptr<Document>> allDocuments() const;
    // No folder, one pane, and no document or one untouched untitled one.
    bool isEmpty() const;
    bool hasNoFolder() const;
    // The focus hand-over: the pane becomes the focused one and its editor
    // takes the keyboard.
    void focusPane(PaneViewController* pane);
    // The target pane: the focused one, else the first.
    PaneViewController* targetPane() const;

    // The error's alert: a sheet on the window, application-modal without one.
    void showError(const LocalizedError& error);

    // ---- Title and readouts
    // The active tab's document unless it is an asset preview.
    Document* activeEditableDocument() const;

    // ---- Split container
    enum class FocusDirection { left = 0, right = 1, up = 2, down = 3 };
    void split(PaneViewController* pane, bool vertical);
    void collapse(PaneViewController* pane);
    // The pane whose centre is nearest the rectangle's (window coordinates).
    PaneViewController* nearestPane(const QRectF& rect) const;
    void focusEditorPane(FocusDirection direction);
    void replaceInLayout(QWidget* old, QWidget* replacement);
    // Places the dividers so the children get these lengths along the axis.
    static void apply(const QList<double>& lengths, PaneSplitView* split);

    // ---- Tab drag
    // A dragged tab dropped on a pane of this window, at an index.
    void acceptTabDrop(const QString& token, PaneViewController* pane, int index);
    // A dragged tab dropped outside every editor window becomes a window of
    // its own near the drop point (a screen point); refused for the only
    // tab of a window's only pane.
    void detachTabToNewWindow(const QString& token, const QPoint& point);

    // ---- Find in folder
    // Every open document of every window, for find in folder, set by the
    // application; unset, the documents of the asking window.
    using OpenDocumentsLookup = std::function<QList<std::shared_ptr<Document>>()>;
    static void setOpenDocumentsLookup(OpenDocumentsLookup lookup);
    // The panel, made on first show and kept for the life of the window.
    ProjectSearchPanelView* projectSearchPanel() const;
    // Whether the sidebar shows find in folder.
    bool isProjectSearchShown() const;
    // Shows (activated with the seed) or hides find in folder; showing it
    // without a folder beeps and says so in the status bar.
    void setProjectSearchVisible(bool visible, const std::optional<QString>& seed);
    // The current texts of every open document with a file, of every window.
    ProjectSearchRunner::OpenBuffers openBuffers() const;
    using ReplaceOutcome = FolderReplacement::Outcome;
    // Asks first when several files are involved and the setting says so.
    void confirmAndReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                              const QString& replacementTemplate);
    // Opens every listed file here and replaces every match of its current
    // text as one undo step "Replace All in Folder"; nothing is saved. The
    // files are done one per turn of the event loop (their matches found
    // off the main thread), and the outcome is reported after the last.
    // While one replacement runs, another is refused with a beep.
    void performReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                           const QString& replacementTemplate);

    // ---- Overlays (one at a time over the editor column)
    // Each is made the first time it is asked for: none shows in a new
    // window's first frame.
    QuickOpenController* quickOpen();
    CommandPaletteController* commandPalette();
    VaultSwitcherController* vaultSwitcher();
    // Closes the other overlays, then shows or closes the vault switcher.
    void toggleVaultSwitcher();
    // Closes every overlay but `except` (none: all of them).
    void dismissOverlays(const QObject* except = nullptr);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;
    // How the command would be offered now (enabled, checkmark, title): the
    // one answer the menus and the command palette share.
    CommandState validateCommand(const QString& action, int tag = 0, const QVariant& representedObject = {});

    // The window's commands, action name -> member; each part of the
    // controller adds its own.
    using Command = void (*)(MorwickWindowController&, QObject* sender);
    using CommandTable = QHash<QString, Command>;

private:
    static const CommandTable& commands();
    static void addProjectSearchCommands(CommandTable& table);
    static void addSidebarCommands(CommandTable& table);
    void wireSidebar();
    // Builds the terminal presenter and wires its callbacks.
    void wireTerminalPresenter();
    // Builds the document opener and wires its callbacks.
    void wireDocumentOpener();
    // The focused pane takes the focus again (refreshing the title).
    void refocusFocusedPane();
    static void addOverlayCommands(CommandTable& table);
    ProjectSearchPanelView* makeProjectSearchPanel();
    // An open document of the file: this window's, else another window's.
    std::shared_ptr<Document> openDocumentAnywhere(const QString& path) const;
    void openSearchResult(const QString& path, Range range);
    void reportReplacement(const ReplaceOutcome& outcome);
    void showProjectSearchInSidebar(bool shown);
    // After a folder switch the shown panel searches the new folder.
    void reactivateProjectSearch(const QString& folder);

    // Makes the saver, the closer and the disk-change review of the window.
    void makeDocumentPresenters();
    std::shared_ptr<Document> sharedDocument(const Document* document) const;

    void buildWindow(bool openUntitled);
    void applyChromeColour();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void installObservers();
    void placeSidebar();
    void setSidebarCollapsed(bool collapsed);
    void arrangeSidebar(int width);
    void slideSidebar(bool visible, double duration, std::function<void()> completion);
    void finishSidebarSlide();
    void sidebarCollapseDidChange();
    void applyChromeMetrics();

    QList<PaneViewController*> m_panes; // owned
    QPointer<PaneViewController> m_focusedPane;
    QPointer<QWidget> m_window;
    QWidget* m_rootContainer = nullptr;
    EditorColumnView* m_editorColumn = nullptr;
    StatusBarView* m_statusBar = nullptr;
    std::unique_ptr<TerminalDrawerController> m_terminalDrawer;
    std::unique_ptr<SidebarViewController> m_sidebar;
    std::unique_ptr<TerminalPresenter> m_terminalPresenter;
    SidebarSplitView* m_sidebarSplit = nullptr;
    bool m_sidebarCollapsed = false;
    double m_sidebarWidthBeforeCollapse = 0;
    // The running sidebar slide and what ends it (state, completion).
    QPointer<QVariantAnimation> m_sidebarSlide;
    std::function<void()> m_sidebarSlideEnd;
    bool m_sidebarDividerDragFrozeTerminal = false;
    std::unique_ptr<CaretReadoutPresenter> m_caretReadout;
    std::unique_ptr<DocumentOpener> m_documentOpener;
    QPointer<ProjectSearchPanelView> m_projectSearchPanel;
    QPointer<FolderReplacement> m_folderReplacement; // while Replace All in folder runs
    std::unique_ptr<QuickOpenController> m_quickOpen;
    std::unique_ptr<CommandPaletteController> m_commandPalette;
    std::unique_ptr<VaultSwitcherController> m_vaultSwitcher;
    std::unique_ptr<DocumentSaver> m_saver;
    std::unique_ptr<DocumentCloser> m_closer; // saves through m_saver
    std::unique_ptr<DiskChangeReview> m_diskChanges;
    // The feature presenters of the window, each with its own command table,
    // asked in this order before the controller's own table. Not owned.
    QList<Responder*> m_presenters;
};

} // namespace morwick
