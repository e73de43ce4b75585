#pragma once

#include "core/FocusDirection.h"
#include "platform/OneShotTimer.h"
#include "platform/commands/Responder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class QPoint;
class QRectF;
class QWidget;

namespace morwick {

class CaretReadoutPresenter;
class CommandPaletteController;
struct CommandState;
class DiskChangeReview;
class Document;
class DocumentCloser;
class DocumentOpener;
class DocumentSaver;
class EditorColumnView;
class FolderSearchPresenter;
class LocalizedError;
class MenuItem;
class PaneSet;
class PaneViewController;
class QuickOpenController;
class SidebarPresenter;
class SidebarSplitView;
class SidebarViewController;
class StatusBarView;
class TerminalDrawerController;
class TerminalPresenter;
class VaultSwitcherController;
struct WindowServices;

// The controller of one main window. It builds the window (the sidebar split
// with the sidebar and the editor column), owns the window, its pane set, the
// sidebar, the terminal drawer, the status bar, the editor column and the
// presenters, which it hands each other and the pane set; it keeps the
// window in step with settings and documents through its observers, and is
// the one object every command of that window is routed to (it is the
// window's responder after the window's widgets).
//
// Assigning the focused pane, even the pane it already is, always refreshes
// every pane's tab-bar focus flag and the window title.
class MorwickWindowController : public QObject, public Responder {
    Q_OBJECT
public:
    // Builds a complete window, hidden; with `openUntitled` the first pane
    // holds one new untitled document. The caller shows the window. The
    // window asks `services` for what is the application's; none: the window
    // works alone.
    explicit MorwickWindowController(bool openUntitled, std::shared_ptr<const WindowServices> services = nullptr);
    ~MorwickWindowController() override;

    // The controller of a window (any widget in it), or null.
    static MorwickWindowController* of(QWidget* widget);

    QWidget* window() const { return m_window; }
    // What the window asks of the application.
    const WindowServices& services() const { return *m_services; }

    // The window's panes, the focused one and the documents they show.
    PaneSet& paneSet() const { return *m_paneSet; }
    const QList<PaneViewController*>& panes() const;
    PaneViewController* focusedPane() const;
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
    // How the sidebar is shown, and its commands.
    SidebarPresenter& sidebarPresenter() const { return *m_sidebarPresenter; }
    // Find in folder, and its commands.
    FolderSearchPresenter& folderSearch() const { return *m_folderSearch; }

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

    // ---- Split container (the pane set's)
    using FocusDirection = morwick::FocusDirection;
    // Puts a new pane beside the pane, showing its active tab.
    void split(PaneViewController* pane, bool vertical);
    void collapse(PaneViewController* pane);
    // The pane whose centre is nearest the rectangle's (window coordinates).
    PaneViewController* nearestPane(const QRectF& rect) const;
    void focusEditorPane(FocusDirection direction);

    // ---- Tab drag
    // A dragged tab dropped on a pane of this window, at an index.
    void acceptTabDrop(const QString& token, PaneViewController* pane, int index);
    // A dragged tab dropped outside every editor window becomes a window of
    // its own near the drop point (a screen point); refused for the only
    // tab of a window's only pane.
    void detachTabToNewWindow(const QString& token, const QPoint& point);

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
    // An overlay closes: the keyboard goes back to the widget of the window
    // that had it when the overlay opened (a terminal, a field, an editor),
    // or, when that is gone, to the focused pane's editor.
    void returnKeyboardFromOverlay();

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
    void wireSidebar();
    // Makes the presenters, each handed the pane set and the presenters it
    // uses, and connects what they report to those that follow it.
    void makePresenters();
    static void addOverlayCommands(CommandTable& table);
    // Before an overlay shows: the others close, the widget that has the
    // keyboard is remembered, and the focused pane's editor lends its
    // keyboard to the overlays' layer, which hands it back.
    void makeWayForOverlay(const QObject* overlay);

    void buildWindow(bool openUntitled, const OneShotTimers& timers);
    void applyChromeColour();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void installObservers();
    void applyChromeMetrics();

    std::shared_ptr<const WindowServices> m_services;
    QPointer<QWidget> m_window;
    std::unique_ptr<PaneSet> m_paneSet;
    QWidget* m_rootContainer = nullptr;
    EditorColumnView* m_editorColumn = nullptr;
    StatusBarView* m_statusBar = nullptr;
    std::unique_ptr<TerminalDrawerController> m_terminalDrawer;
    std::unique_ptr<SidebarViewController> m_sidebar;
    std::unique_ptr<TerminalPresenter> m_terminalPresenter;
    SidebarSplitView* m_sidebarSplit = nullptr;
    std::unique_ptr<CaretReadoutPresenter> m_caretReadout;
    std::unique_ptr<DocumentOpener> m_documentOpener;
    std::unique_ptr<QuickOpenController> m_quickOpen;
    std::unique_ptr<CommandPaletteController> m_commandPalette;
    std::unique_ptr<VaultSwitcherController> m_vaultSwitcher;
    // The widget that had the keyboard when an overlay opened.
    QPointer<QWidget> m_keyboardBeforeOverlay;
    std::unique_ptr<DocumentSaver> m_saver;
    std::unique_ptr<DocumentCloser> m_closer; // saves through m_saver
    std::unique_ptr<DiskChangeReview> m_diskChanges;
    // Why texts are shown without colours, as the window said it: each is
    // said once.
    QSet<QString> m_toldColouringProblems;
    std::unique_ptr<SidebarPresenter> m_sidebarPresenter;
    std::unique_ptr<FolderSearchPresenter> m_folderSearch;
    // The feature presenters of the window, each with its own command table,
    // asked in this order before the controller's own table. Not owned.
    QList<Responder*> m_presenters;
};

} // namespace morwick
