#pragma once

#include "platform/commands/Responder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace morwick {

class EditorColumnView;
class FolderSearchPresenter;
class PaneSet;
class SidebarPresenter;
class SidebarViewController;
class TerminalDrawerController;
class TerminalSessionsView;

// How a window presents its terminals: the drawer docked under the panes or
// filling the editor column (the terminal view, with the sidebar listing the
// terminals), the slides that hold the terminals' sizes while the column
// changes around them, where the focus goes afterwards, the question before
// busy terminals end, and the terminal commands.
//
// It does not own the drawer, the column or the sidebar (the window does);
// it keeps only whether the drawer was docked before the terminal view, and
// the list it gives the sidebar. It slides the sidebar in through the
// sidebar presenter, stops find in folder for the terminal view, and gives
// the focus back to the panes' focused pane.
class TerminalPresenter : public QObject, public Responder {
    Q_OBJECT
public:
    TerminalPresenter(TerminalDrawerController& drawer, EditorColumnView& column, SidebarViewController& sidebar,
                      PaneSet& panes, SidebarPresenter& sidebarPresenter, FolderSearchPresenter& folderSearch);
    ~TerminalPresenter() override;

    TerminalDrawerController& drawer() const { return m_drawer; }
    // The sidebar's list of terminals (its terminals mode hosts it): made
    // when the sidebar is first shown.
    TerminalSessionsView* list() const;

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

    // Whether the shown drawer holds the keyboard focus: the commands it
    // shares with the editor then belong to it.
    bool terminalHasFocus() const;
    // Performs a command in the drawer while it has the focus; false when
    // the command is not the drawer's now. The window asks this before any
    // table, its own or a presenter's.
    bool performInTerminal(const QString& action, QObject* sender);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

Q_SIGNALS:
    // Every other overlay of the window closes.
    void overlaysShouldClose();

private:
    using Command = void (*)(TerminalPresenter&);
    static const QHash<QString, Command>& commands();

    void wireDrawer();
    void wireList();
    void makeList();
    void reloadList();
    // Counts a slide that resizes the drawer: its terminals keep their
    // sizes until the returned completion (to run once) ends it.
    std::function<void()> beginSlide();
    // Switches the drawer's presentation with its terminals held, then
    // settles them once.
    void switchPresentation(const std::function<void()>& change);
    void dismissOverlays();
    void refocusEditor() const;
    // The drawer moved or its strip came or went: the views at the window's
    // top-left corner make room for its buttons again.
    void presentationChanged() const;

    TerminalDrawerController& m_drawer;
    EditorColumnView& m_column;
    SidebarViewController& m_sidebar;
    PaneSet& m_panes;
    SidebarPresenter& m_sidebarPresenter;
    FolderSearchPresenter& m_folderSearch;
    QPointer<TerminalSessionsView> m_list;
    // Whether the drawer was docked when the terminal list made it fill the
    // column.
    bool m_dockVisibleBeforeImmersive = false;
};

} // namespace morwick
