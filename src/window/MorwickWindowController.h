#pragma once

#include "platform/commands/Responder.h"
#include "window/PaneViewController.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class EditorColumnView;
class PaneViewController;
class SidebarSplitView;
class SidebarViewController;
class StatusBarView;
class TerminalDrawerController;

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
    bool closeApproved() const { return m_closeApproved; }

    // Whether the sidebar is shown (its split item is not collapsed).
    bool isSidebarShown() const;
    // The sidebar's least width: room for its row of mode buttons.
    static double sidebarMinimumThickness();
    // The sidebar's laid-out width, or none while collapsed.
    std::optional<double> sidebarArrangedWidth() const;

    // Refreshes the title and the status bar's file indicators from the
    // focused pane's active tab.
    void updateWindowTitle();
    // Asks for one caret-readout refresh on the next event-loop turn; any
    // number of requests within one turn cost one refresh.
    void scheduleCaretUpdate();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

private:
    void buildWindow(bool openUntitled);
    void installObservers();
    void placeSidebar();
    void setSidebarCollapsed(bool collapsed);
    void sidebarCollapseDidChange();
    void applyChromeMetrics();
    void updateCaretReadout();

    QList<PaneViewController*> m_panes; // owned
    QPointer<PaneViewController> m_focusedPane;
    QPointer<QWidget> m_window;
    QWidget* m_rootContainer = nullptr;
    EditorColumnView* m_editorColumn = nullptr;
    StatusBarView* m_statusBar = nullptr;
    std::unique_ptr<TerminalDrawerController> m_terminalDrawer;
    std::unique_ptr<SidebarViewController> m_sidebar;
    SidebarSplitView* m_sidebarSplit = nullptr;
    bool m_sidebarCollapsed = false;
    double m_sidebarWidthBeforeCollapse = 0;
    bool m_closeApproved = false;
    bool m_sidebarDividerDragFrozeTerminal = false;
    bool m_caretUpdateScheduled = false;
};

} // namespace morwick
