#pragma once

#include "core/Document.h"
#include "editor/CaretReadout.h"
#include "platform/commands/Responder.h"
#include "platform/text/Range.h"
#include "window/ClosedTabStack.h"
#include "window/FolderSearchPresenter.h"
#include "window/MenuValidation.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class CommandPaletteController;
class Document;
class EditorColumnView;
class PaneSplitView;
class PaneViewController;
class QuickOpenController;
class SidebarSplitView;
class SidebarViewController;
class StatusBarView;
class TerminalDrawerController;
class TerminalSessionsView;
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
    // Makes a pane that points back here and has loaded its view; the
    // caller places the view.
    PaneViewController* makePane();

    QWidget* rootContainer() const { return m_rootContainer; }
    EditorColumnView* editorColumn();
    StatusBarView* statusBar() const { return m_statusBar; }
    TerminalDrawerController* terminalDrawer() const { return m_terminalDrawer.get(); }
    SidebarViewController* sidebar() const { return m_sidebar.get(); }
    SidebarSplitView* sidebarSplitView() const { return m_sidebarSplit; }
    // How the sidebar is shown, and its commands.
    SidebarPresenter& sidebarPresenter() const { return *m_sidebarPresenter; }
    // Find in folder, and its commands.
    FolderSearchPresenter& folderSearch() const { return *m_folderSearch; }
    bool closeApproved() const { return m_closeApproved; }
    // The close was agreed elsewhere (the quit review): the window closes
    // without asking again.
    void approveClose() { m_closeApproved = true; }

    // ---- Terminal drawer
    // Docks the drawer with a shell in the window's folder (sliding it in)
    // and gives the terminal the focus, or slides it out and gives the
    // focus back to the editor.
    void setTerminalVisible(bool visible);
    // Docks a hidden drawer at once and opens a new shell in `directory`
    // (none: the window's folder).
    void openTerminal(const std::optional<QString>& directory = std::nullopt);
    // The terminal view: the sidebar lists the terminals and the drawer
    // fills the editor column (a first shell opens when there is none).
    // Leaving it docks the drawer again when it was docked before, else
    // hides it and gives the editor the focus.
    void setTerminalSessionsVisible(bool visible);
    // Makes the drawer fill the editor column (unless it does) and selects
    // the drawer tab `id`.
    void selectTerminalSession(const QUuid& id);
    TerminalSessionsView* terminalList() const;

    // Refreshes the title and the status bar's file indicators from the
    // focused pane's active tab.
    void updateWindowTitle();
    // The title as the desktop shows it: the edited mark "*" after the
    // document's name while it has unsaved changes.
    QString shownTitle() const;
    // Asks for one caret-readout refresh on the next event-loop turn; any
    // number of requests within one turn cost one refresh.
    void scheduleCaretUpdate();

    // ---- Opening documents and folders
    // The one road of a file to a pane: a folder becomes the window's
    // folder (none returned); a file shows in the target pane, reusing a
    // document this window already has. A read failure becomes an alert.
    std::shared_ptr<Document> open(const QString& path, std::optional<Range> selecting, bool activate,
                                   OpenPolicy policy);
    // This window's document for the file, else a new one (a preview for
    // an asset). Throws the read error (LocalizedError).
    std::shared_ptr<Document> document(const QString& path);
    // Every document of every tab, each once, in pane and then tab order.
    QList<std::shared_ptr<Document>> allDocuments() const;
    // The first of `documents` whose file is the one `path` names, whatever
    // path reached it (a link, a hard link): one spelled the same first,
    // then one of the same device and inode; none when there is none.
    static std::shared_ptr<Document> documentOfFile(const QList<std::shared_ptr<Document>>& documents,
                                                    const QString& path);
    // No folder, one pane, and no document or one untouched untitled one.
    bool isEmpty() const;
    bool hasNoFolder() const;
    // Where the Open and Open Folder panels hand what was chosen: the
    // application's routing, set by the application delegate. Unset, files
    // and folders open in the asking window.
    struct Routing {
        std::function<void(const QStringList& paths, MorwickWindowController* asking)> openPicked;
        std::function<void(const QString& folder, MorwickWindowController* asking)> placeFolder;
        // Makes, registers and shows a new window with one empty pane.
        std::function<MorwickWindowController*()> makeWindow;
        // Brings the folder to front in the window that shows it, else
        // opens it in the asking window.
        std::function<void(const QString& folder, MorwickWindowController* asking)> switchToFolder;
    };
    static void setRouting(Routing routing);
    void newTab();
    void openDocument();
    void openFolder();
    void openFolder(const QString& folder);
    // Brings the folder to front in the window that shows it, else opens it
    // here.
    void switchToFolder(const QString& folder);
    // Re-roots the window on the folder without any review.
    void applyFolder(const QString& folder);
    // Asks about the unsaved documents outside the folder, then closes every
    // document outside it; `completion` says whether it went ahead.
    void closeDocuments(const QString& outsideFolder, std::function<void(bool)> completion);
    // Selects the first tab showing the document and focuses its pane.
    void reveal(const Document* document);
    // Puts the caret at the start of the range (clamped) and centres it.
    static void jump(Range range, EditorTextView* view);
    void noteFileMoved(const QString& from, const QString& to);
    void noteFileDeleted(const QString& path);
    // The focus hand-over: the pane becomes the focused one and its editor
    // takes the keyboard.
    void focusPane(PaneViewController* pane);
    // The target pane: the focused one, else the first.
    PaneViewController* targetPane() const;

    // Whether the shown terminal drawer holds the keyboard focus: the
    // commands it shares with the editor then belong to it.
    bool terminalHasFocus() const;
    // The error's alert: a sheet on the window, application-modal without one.
    void showError(const LocalizedError& error);

    // ---- Title and readouts
    // The active tab's document unless it is an asset preview.
    Document* activeEditableDocument() const;
    // The focused pane's active document was edited: its word count is
    // stale, and the readout refreshes.
    void noteActiveDocumentEdited();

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

    // ---- Saving
    using SaveCompletion = std::function<void(bool written)>;
    void saveDocument();
    void saveDocumentAs();
    void saveAllDocuments();
    void revertDocumentToSaved();
    // The print dialog, then the active text document printed with its
    // header and page numbers.
    void printDocument();
    void saveAs(std::shared_ptr<Document> document, bool sparingCaretLines, SaveCompletion completion);
    void write(std::shared_ptr<Document> document, const QString& path, bool sparingCaretLines,
               SaveCompletion completion);
    static std::optional<QString> saveDirectory(const Document& document, const std::optional<QString>& folder);
    void promptToConvertToUTF8(std::shared_ptr<Document> document, const TextFormat& format,
                               std::function<void(bool)> completion);
    void saveInTurn(QList<std::shared_ptr<Document>> documents, std::shared_ptr<Document> focused);
    void promptForSaveConflict(std::shared_ptr<Document> document, const Document::SaveConflict& conflict,
                               std::function<void(bool)> completion);


    // ---- Closing (each closing asks first when unsaved work would be lost)
    enum class SaveDecision { save, discard, cancel };
    void requestCloseTab(PaneViewController* pane, int index);
    // Closes every tab of the pane but the one whose editor is `keeping`.
    void closeTabs(PaneViewController* pane, const EditorTextView* keeping);
    void promptToSave(std::shared_ptr<Document> document, std::function<void(SaveDecision)> completion);
    // Asks about each document still unsaved, one sheet at a time; true when
    // every one was saved or discarded.
    void review(QList<std::shared_ptr<Document>> documents, std::function<void(bool)> completion);
    // The whole close review of the window: documents, then terminals.
    void reviewForClose(std::function<void(bool)> completion);
    // Whether the window may close now; false while its review runs.
    bool windowShouldClose();
    // Whether closing the window needs the review (unsaved documents the
    // session does not keep, or a busy terminal).
    bool needsCloseReview() const;
    // Closes the window, through its review, once a drag left it without
    // documents.
    void closeIfDragLeftNothing();
    // A dragged tab dropped on a pane of this window, at an index.
    void acceptTabDrop(const QString& token, PaneViewController* pane, int index);
    // A dragged tab dropped outside every editor window becomes a window of
    // its own near the drop point (a screen point); refused for the only
    // tab of a window's only pane.
    void detachTabToNewWindow(const QString& token, const QPoint& point);
    static bool canMakeWindow();
    static MorwickWindowController* makeWindow();
    // Tabs of this window showing this very document.
    int openCount(const Document* document) const;
    void closeTab();
    void closeOtherTabs();
    void closeAllTabs();
    void closePane();

    // ---- Closed tabs
    ClosedTabStack& closedTabs() { return m_closedTabs; }
    const ClosedTabStack& closedTabs() const { return m_closedTabs; }
    // Records a tab that is about to close, while it is still in its pane.
    void noteTabWillClose(const std::shared_ptr<Document>& document);
    void reopenClosedTab();

    // ---- Changes on disk
    using DiskProbes = QHash<const Document*, Document::DiskProbe>;
    // Reloads the clean documents whose file changed, notes deleted and
    // unreadable files, reports in the status bar, and returns the unsaved
    // documents whose file changed.
    QList<std::shared_ptr<Document>> applyExternalChanges(const DiskProbes& probes);
    // One "has changed on disk" sheet per document, one after another.
    void promptForExternalChanges(QList<std::shared_ptr<Document>> documents, std::function<void()> completion);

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
    static void addOpeningCommands(CommandTable& table);
    static void addSavingCommands(CommandTable& table);
    static void addClosingCommands(CommandTable& table);
    static void addFindCommands(CommandTable& table);
    static void addPrintingCommands(CommandTable& table);
    static void addPreviewCommands(CommandTable& table);
    static void addTerminalCommands(CommandTable& table);
    // Performs a command in the drawer while it has the focus; false when
    // the command is not the drawer's now.
    bool performInTerminal(const QString& action, QObject* sender);
    static void addTerminalViewCommands(CommandTable& table);
    void wireTerminalList();
    void reloadTerminalList();
    // Counts a slide that resizes the drawer: its terminals keep their
    // sizes until the returned completion (to run once) ends it.
    std::function<void()> beginTerminalSlide();
    // Switches the drawer's presentation with its terminals held, then
    // settles them once.
    void switchTerminalPresentation(const std::function<void()>& change);
    void wireSidebar();
    void wireSidebarPresenters();
    // The focused pane takes the focus again (refreshing the title).
    void refocusFocusedPane();
    static void addOverlayCommands(CommandTable& table);

    bool terminalHasBusySessions() const;
    void confirmTerminalTermination(std::function<void(bool)> completion);
    bool isOpenInAnotherWindow(const Document* document) const;
    void closeTabNow(PaneViewController* pane, int index);
    void refreshFindMatches(const Document* document);
    void noteReloaded(const QList<std::shared_ptr<Document>>& documents);
    void noteUnreadable(const QList<std::shared_ptr<Document>>& documents);
    void restoreCaret(const ClosedTabStack::Entry& entry, const QString& path);

    std::shared_ptr<Document> sharedDocument(const Document* document) const;
    void forgetClosedTabsKeepingTexts();
    std::optional<CaretReadout::Words> words(Document* document);
    void forgetWordCount();
    void scheduleWordCount(std::shared_ptr<Document> document);
    void measureWordCount(const std::shared_ptr<Document>& document);

    void buildWindow(bool openUntitled);
    void applyChromeColour();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void installObservers();
    void applyChromeMetrics();
    void updateCaretReadout();

    QList<PaneViewController*> m_panes; // owned
    QPointer<PaneViewController> m_focusedPane;
    QPointer<QWidget> m_window;
    QWidget* m_rootContainer = nullptr;
    EditorColumnView* m_editorColumn = nullptr;
    StatusBarView* m_statusBar = nullptr;
    std::unique_ptr<TerminalDrawerController> m_terminalDrawer;
    QPointer<TerminalSessionsView> m_terminalList; // the sidebar's terminals mode hosts it
    // Whether the drawer was docked when the terminal list made it fill the
    // column.
    bool m_dockVisibleBeforeImmersive = false;
    std::unique_ptr<SidebarViewController> m_sidebar;
    SidebarSplitView* m_sidebarSplit = nullptr;
    bool m_closeApproved = false;
    bool m_caretUpdateScheduled = false;
    // The document whose words are counted (identity only) and its count.
    QPointer<Document> m_wordCountDocument;
    std::optional<qsizetype> m_documentWordCount;
    bool m_wordCountIsStale = false;
    QTimer m_pendingWordCount;
    std::shared_ptr<Document> m_wordCountTarget; // held while a count is pending
    ClosedTabStack m_closedTabs;
    std::unique_ptr<QuickOpenController> m_quickOpen;
    std::unique_ptr<CommandPaletteController> m_commandPalette;
    std::unique_ptr<VaultSwitcherController> m_vaultSwitcher;
    std::unique_ptr<SidebarPresenter> m_sidebarPresenter;
    std::unique_ptr<FolderSearchPresenter> m_folderSearch;
    // The feature presenters of the window, each with its own command table,
    // asked in this order before the controller's own table. Not owned.
    QList<Responder*> m_presenters;
};

} // namespace morwick
