#pragma once

#include "platform/commands/Responder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace morwick {

class EditorColumnView;
class PaneSet;
class SidebarSplitView;
class SidebarViewController;
class StatusBarView;
class TerminalDrawerController;

// How a window presents its sidebar: where it sits in the sidebar split,
// whether it is shown and how wide, the slide that shows and hides it, the
// divider beside it, which of its modes is shown for the file tree and the
// pinned list, and the room kept for the window's own buttons at its
// top-left corner. It answers the sidebar commands (show and hide, the file
// tree, the pinned list, pinning and revealing the active file, new file and
// folder in the tree).
//
// It owns none of the views it arranges; what the sidebar shows and does is
// the sidebar's own. While a slide runs, the shown state is the one the
// slide heads for.
class SidebarPresenter : public QObject, public Responder {
    Q_OBJECT
public:
    // The views and the panes live as long as the window controller that
    // owns this presenter.
    SidebarPresenter(QWidget* window, SidebarViewController& sidebar, SidebarSplitView& split,
                     EditorColumnView& column, TerminalDrawerController& drawer, StatusBarView& statusBar,
                     PaneSet& panes);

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
    // Puts the sidebar on the side the settings ask for, keeping its width
    // and whether it is shown.
    void placeSidebar();
    // The sidebar's least and greatest width follow the interface scale.
    void applyChromeMetrics();

    // ---- Sidebar modes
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

    // ---- The window's own buttons
    // The room the window's own buttons take at its top-left corner: none
    // on this desktop, where they sit in the title bar; settable for tests.
    static double windowButtonGutter();
    static void setWindowButtonGutter(double gutter);
    // Gives the views at the top-left corner (the sidebar's mode buttons,
    // the first tab of each pane at the top) room for those buttons.
    void applyWindowButtonGutter();

    // Shows the sidebar for a folder the window just took, sliding it in
    // when the window is on screen.
    void showForFolder();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

Q_SIGNALS:
    // The sidebar leaves find in folder: a search still running stops.
    void leavingSearch();
    // The terminal view is left for another sidebar mode.
    void leavingTerminals();

private:
    using Command = void (*)(SidebarPresenter&, QObject* sender);
    static const QHash<QString, Command>& commands();

    // The file of the focused pane's active tab; without one, a beep and
    // the message.
    std::optional<QString> savedActiveFile(const QString& otherwise) const;
    void refocusEditor();
    void setSidebarCollapsed(bool collapsed);
    void arrangeSidebar(int width);
    void slideSidebar(bool visible, double duration, std::function<void()> completion);
    void finishSidebarSlide();
    void sidebarCollapseDidChange();

    QPointer<QWidget> m_window;
    SidebarViewController& m_sidebar;
    SidebarSplitView& m_split;
    EditorColumnView& m_column;
    TerminalDrawerController& m_drawer;
    StatusBarView& m_statusBar;
    PaneSet& m_panes;
    bool m_sidebarCollapsed = false;
    double m_sidebarWidthBeforeCollapse = 0;
    // The running slide and what ends it (state, completion).
    QPointer<QVariantAnimation> m_sidebarSlide;
    std::function<void()> m_sidebarSlideEnd;
    bool m_sidebarDividerDragFrozeTerminal = false;
};

} // namespace morwick
