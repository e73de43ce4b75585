#pragma once

#include "core/FocusDirection.h"
#include "terminal/TerminalSessionSummary.h"
#include "terminal/TerminalTabGroup.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class MorwickTerminalView;
class RenameTerminalTabPrompt;
class TerminalDrawerRootView;
class TerminalLeafHost;
class TerminalSession;
class TerminalTabStripView;

// The terminal drawer of one window, held by its window controller for the
// window's whole life; its view sits in the window's editor column under the
// panes. It holds the drawer's tabs, each with one or more shell sessions in
// split panes; its view stacks its own tab strip over a host that shows the
// selected tab's panes. New tabs get numbered shells in the window's folder;
// panes split in place and close with their sibling moving up; a shell that
// ends with status 0 closes its pane. Closing anything that would end a
// shell running a program asks once first. The tabs are not kept in the
// session. Main thread only.
class TerminalDrawerController : public QObject {
    Q_OBJECT
public:
    TerminalDrawerController();
    ~TerminalDrawerController() override;

    // The drawer's view, built on first use; owned by the controller until
    // a parent widget takes it.
    QWidget* view();
    TerminalTabStripView* tabStrip() const;
    QWidget* hostView() const;

    // The default directory of new sessions.
    std::function<QString()> workingDirectoryProvider;
    // The open folder's name, or none.
    std::function<std::optional<QString>()> workspaceNameProvider;
    // The drawer asks to be hidden (its last tab closed, or its hide button).
    std::function<void()> onRequestHide;
    // The drawer's tabs, titles or selection changed.
    std::function<void()> onSessionsChange;

    // Whether the drawer shows its own strip (docked) or not (the sidebar
    // lists the tabs).
    bool showsTabStrip() const { return m_showsTabStrip; }
    void setShowsTabStrip(bool shows);

    // Whether the focus widget of the drawer's window (the widget the menu
    // bar took the keyboard from, while the bar holds it) is the drawer's
    // view or inside it; false without a window or focus.
    bool containsFirstResponder() const;

    // ---- Tabs and sessions
    const QList<std::shared_ptr<TerminalTabGroup>>& tabs() const { return m_tabs; }
    int selectedTabIndex() const { return m_selectedTabIndex; }
    // A numbered session in `workingDirectory` (else the provider's, else
    // home) in a new tab, selected and focused.
    void addSession(const std::optional<QString>& workingDirectory = std::nullopt);
    void selectTab(int index);
    void selectSession(const QUuid& tabID);
    // The next (+1) or previous (-1) tab, wrapping; nothing with one tab.
    void cycleSession(int delta);
    void moveTab(int from, int to);
    // A blank or missing name gives the tab its automatic title back.
    void renameSession(const QUuid& tabID, const std::optional<QString>& name);
    // The rename sheet for a tab; nothing while one is open.
    void promptRenameSession(const QUuid& tabID);
    bool isRenamePromptOpen() const { return m_renamePrompt != nullptr; }
    // Gives the selected tab's focused terminal the keyboard focus.
    void focusActiveTerminal();

    TerminalTabGroup* activeTab() const;
    std::optional<QUuid> selectedSessionID() const;
    MorwickTerminalView* focusedTerminalView() const;
    bool hasSplitLayout() const;
    QList<TerminalSessionSummary> sessionSummaries() const;
    QList<std::shared_ptr<TerminalSession>> allSessions() const;

    // ---- Panes
    void layoutContents();
    // Builds the selected tab's pane views anew; the shown terminals settle
    // their sizes once, on the next turn.
    void rebuildHostView();
    // The panes under `view`, depth first (left before right, top before
    // bottom).
    static QList<TerminalLeafHost*> leafHosts(QWidget* view);
    // Moves the focus to the pane beside the focused one.
    void focusAdjacentPane(FocusDirection direction);
    // Splits the focused pane: the new shell, in the focused shell's
    // directory, goes right (`vertical`) or below and takes the focus.
    void splitActiveSession(bool vertical);

    // ---- Commands
    // Performs one of the window's commands that the drawer takes while it
    // has the focus: New Tab and the close commands, the splits, pane focus
    // by direction, a tab by number (the menu item's tag), the next and
    // previous tab, the font-size commands (the terminals' size) and the
    // find commands. False for any other action, and for a find command
    // without a focused terminal (the editor's find then serves).
    bool performWindowCommand(const QString& action, QObject* sender);
    // A find action (TerminalView::FindAction) in the selected
    // tab's focused terminal; false without one.
    bool findInTerminal(int findAction);
    // Clears screen and scrollback of the selected tab's focused terminal
    // (an idle shell draws its prompt again at the top).
    void clearActiveDisplay();

    // ---- Closing
    // Calls `completion` once: true at once when none of the sessions runs a
    // program, else after a warning ("Terminate" true, "Cancel" false),
    // shown on the drawer's window or, without one, application-modally.
    void confirmTermination(const QList<std::shared_ptr<TerminalSession>>& sessions,
                            std::function<void(bool)> completion);
    void closeTab(int index);
    void closeSession(const QUuid& tabID);
    // The focused pane of the selected tab, after the warning if it is busy.
    void closeActiveSession();
    // The tabs and sessions there were when asked, after the warning; tabs
    // opened while it was up stay.
    void closeOtherSessions();
    void closeAllSessions();
    bool hasBusySessions() const;
    // Ends every session without asking and empties the drawer.
    void terminateAll();

    // ---- Chrome
    // The number of sidebar or drawer slides in progress. While one runs the
    // terminals' frames follow their panes but no grid or pseudo-terminal
    // changes size; when the last one ends, each shown pane settles once.
    int chromeSlideDepth() const { return m_chromeSlideDepth; }
    void beginChromeSlide();
    // Lowers the depth by one, never below 0; at 0 every terminal thaws and
    // each shown pane takes its final size (panes of other tabs take theirs
    // when their tab is shown).
    void endChromeSlide();
    // After the window switched the drawer between hidden, docked and
    // immersive: lays the drawer out and settles each shown pane; nothing
    // while a slide runs (its end settles).
    void settlePresentationChange();
    // Re-applies the interface scale to the drawer's chrome and panes.
    void applyChromeMetrics();
    // Paints the drawer and every terminal, also those of tabs not shown,
    // in the colours of the appearance shown now.
    void applyThemeToAll();
    // Gives every terminal the terminal font (the code font at the terminal
    // font size) and refits the shown ones; with `theme` also the colours.
    void applyFontToAll(bool theme = false);

    // The message and informative text of the warning for `busyCount` busy
    // shells.
    static QString terminationMessage(int busyCount);
    static QString terminationInformativeText(int busyCount);

private:
    void buildView();
    // Fonts, colours and the interface scale follow the settings.
    void observeAppearance();
    std::shared_ptr<TerminalSession> makeSession(bool numbered, const std::optional<QString>& workingDirectory);
    void notifySessionsChanged();
    void pushTabsToStrip();
    void noteFocused(TerminalSession* session);
    void handleSessionExit(TerminalSession* session);
    QWidget* drawerWindow() const;
    QWidget* makeView(const TerminalLayout& layout, const TerminalTabGroup& tab);
    TerminalLeafHost* makeLeafHost(const std::shared_ptr<TerminalSession>& session);
    bool insertSplitInViewHierarchy(const QUuid& aroundSessionID, const std::shared_ptr<TerminalSession>& newSession,
                                    bool vertical);
    void closePane(const QUuid& sessionID, TerminalTabGroup* tab, bool focusAfter);
    bool promoteSiblingAfterClosingLeaf(TerminalLeafHost* closedLeaf, QWidget* parentSplit, QWidget* sibling);
    void reallyCloseTab(int index, bool focusAfter);
    // Ends the given sessions wherever they are now; tabs left empty close.
    void discardSessions(const QList<std::weak_ptr<TerminalSession>>& sessions, bool hideWhenEmpty);
    int indexOf(const TerminalTabGroup* tab) const;
    static void dropSession(const std::shared_ptr<TerminalSession>& session);

    QPointer<TerminalDrawerRootView> m_view;
    QPointer<TerminalTabStripView> m_tabStrip;
    QPointer<QWidget> m_hostView;
    QList<std::shared_ptr<TerminalTabGroup>> m_tabs;
    int m_selectedTabIndex = 0;
    int m_nextSessionNumber = 1;
    std::unique_ptr<RenameTerminalTabPrompt> m_renamePrompt;
    int m_chromeSlideDepth = 0;
    bool m_showsTabStrip = true;
};

} // namespace morwick
