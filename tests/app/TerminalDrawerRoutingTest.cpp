// The commands the window shares between the editor and the terminal drawer
// act on the drawer only while it has the focus.

#include "TerminalDrawerFixture.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "window/OpenPolicy.h"

namespace morwick {
namespace {

// One command to route: the suffix of the test's name, the selector string given to choose() and
// the tag that goes with it.
struct RoutedRow {
    const char* name;
    const char* action;
    int tag;
};

class TerminalDrawerRouting : public test::TerminalDrawerFixture, public ::testing::WithParamInterface<RoutedRow> {
protected:
    // The drawer: two tabs, the second selected and split side by side,
    // its right pane focused.
    void prepareDrawer()
    {
        ASSERT_TRUE(showFocusedShell());
        // The second tab and the split give the tab and pane commands something to change: closing
        // other tabs needs a tab beside the selected one, and focusing the left pane needs the
        // focus on the right.
        drawer()->addSession();
        drawer()->splitActiveSession(true);
        ASSERT_EQ(drawer()->tabs().size(), 2);
        ASSERT_EQ(drawer()->activeTab()->sessions().size(), 2);
    }

    // The editor: two panes side by side, the right one focused with two
    // tabs, the second active.
    void prepareEditor()
    {
        // Kept so the check below can prove that the split moved the focus to a new pane.
        PaneViewController* first = controller->panes().first();
        controller->split(first, true);
        ASSERT_EQ(controller->panes().size(), 2);
        PaneViewController* second = controller->focusedPane();
        ASSERT_NE(second, first);
        second->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
        ASSERT_EQ(second->tabs().size(), 2);
        ASSERT_EQ(second->activeIndex(), 1);
    }

    // Flattens what the commands can change into one string, so a single comparison covers it and
    // a failure prints it. With no tab or no focused view, the missing parts read as 0, empty or
    // false.
    QString drawerState() const
    {
        const TerminalTabGroup* tab = drawer()->activeTab();
        const MorwickTerminalView* view = drawer()->focusedTerminalView();
        return QStringLiteral("tabs %1, selected %2, panes %3, focused %4, find %5, size %6")
            .arg(drawer()->tabs().size())
            .arg(drawer()->selectedTabIndex())
            .arg(tab ? tab->sessions().size() : 0)
            .arg(tab ? tab->focusedLeafID.toString() : QString())
            .arg(view && view->isFindBarShown())
            .arg(Defaults::store().doubleValue(AppSettings::terminalFontSizeKey, 0));
    }

    // The editor's counterpart of drawerState(). It reads its own font size key, so a size change
    // that lands on the wrong side shows up. Without a focused pane the index is -1.
    QString editorState() const
    {
        const PaneViewController* pane = controller->focusedPane();
        return QStringLiteral("panes %1, focused %2, tabs %3, active %4, find %5, size %6")
            .arg(controller->panes().size())
            .arg(controller->panes().indexOf(pane))
            .arg(pane ? pane->tabs().size() : 0)
            .arg(pane ? pane->activeIndex() : -1)
            .arg(pane && pane->isFindBarVisible())
            .arg(Defaults::store().doubleValue(AppSettings::fontSizeKey, 0));
    }
};

// Sends the same command twice, once per focus, and compares both sides with strings taken just
// before each time.
TEST_P(TerminalDrawerRouting, ActsOnTheDrawerOnlyWhileItHasTheFocus)
{
    const RoutedRow& row = GetParam();
    const QString action = QString::fromLatin1(row.action);
    prepareDrawer();
    prepareEditor();

    // The editor has the focus: the editor changes, the drawer does not.
    editorView()->setFocus();
    // The strings are taken after the focus has settled, so a change caused by the focus move is
    // not counted as the command's.
    ASSERT_EVENTUALLY(!controller->terminalPresenter().terminalHasFocus());
    QString drawerBefore = drawerState();
    QString editorBefore = editorState();
    choose(action, row.tag);
    // Waiting for the expected change first gives a stray change on the other side time to show
    // before the equality check.
    EXPECT_EVENTUALLY(editorState() != editorBefore) << editorBefore.toStdString();
    EXPECT_EQ(drawerState(), drawerBefore);
    EXPECT_EQ(drawer()->tabs().size(), 2);

    // A terminal has the focus: the drawer changes, the editor does not.
    drawer()->focusActiveTerminal();
    ASSERT_EVENTUALLY(controller->terminalPresenter().terminalHasFocus());
    // Taken again, because the first half has already changed the editor.
    drawerBefore = drawerState();
    editorBefore = editorState();
    choose(action, row.tag);
    EXPECT_EVENTUALLY(drawerState() != drawerBefore) << drawerBefore.toStdString();
    EXPECT_EQ(editorState(), editorBefore);
    // A command meant for the drawer must neither open a second window nor close this one.
    EXPECT_EQ(delegate->windowControllers().size(), 1);
}

// A row must change both sides from the prepared state, or its waits time out. Tag 0 picks the
// first tab while the second is selected, and the next tab after the last of two has to be the
// first again.
INSTANTIATE_TEST_SUITE_P(
    Commands, TerminalDrawerRouting,
    ::testing::Values(RoutedRow{"NewTab", "newTab:", 0}, RoutedRow{"CloseTab", "closeTab:", 0},
                      RoutedRow{"CloseOtherTabs", "closeOtherTabs:", 0}, RoutedRow{"CloseAllTabs", "closeAllTabs:", 0},
                      RoutedRow{"SplitRight", "splitRight:", 0}, RoutedRow{"SplitDown", "splitDown:", 0},
                      RoutedRow{"FocusPaneLeft", "focusPaneLeft:", 0},
                      RoutedRow{"FirstTabByNumber", "selectTabByNumber:", 0},
                      RoutedRow{"NextTab", "selectNextTab:", 0}, RoutedRow{"PreviousTab", "selectPreviousTab:", 0},
                      RoutedRow{"IncreaseFontSize", "increaseFontSize:", 0},
                      RoutedRow{"ShowFind", "showFindBar:", 0}),
    [](const ::testing::TestParamInfo<RoutedRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
