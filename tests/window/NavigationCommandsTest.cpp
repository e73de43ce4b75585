// The pane, tab and reveal commands, sent through the window's responder
// walk as the menu items and keys send them.

#include "WindowFixture.h"

#include "platform/Workspace.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "support/Wait.h"
#include "window/DocumentCloser.h"
#include "window/StatusBarView.h"

#include <QLayout>
#include <QMessageBox>
#include <QUrl>

namespace morwick {
namespace {

// Stands in for a menu click or shortcut: send() builds the menu item and routes it from the
// window, so a test covers the lookup of the command as well as its effect.
class NavigationCommands : public test::WindowFixture {
protected:
    // The reveal tests install desktop hooks that capture locals of the test body by reference,
    // and those locals are gone by now. The hooks are dropped before the base teardown runs, so
    // nothing there can call into them.
    void TearDown() override
    {
        Workspace::resetDesktop();
        WindowFixture::TearDown();
    }

    // Each pass makes a new Document without a path, so the tabs hold distinct untitled documents
    // and the active one has no file to reveal.
    void openTabs(int count)
    {
        for (int i = 0; i < count; ++i)
            pane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    }

    // Runs the queued events first, then forces the layout, so that a pane just made by a split
    // has its place before a directional command is sent.
    void settle() const
    {
        test::runQueuedEvents();
        controller->window()->layout()->activate();
    }

    // The tag travels on the item and counts from zero, so tag 1 asks for the second tab. The
    // result says whether the router delivered the action, not whether anything changed.
    bool send(const char* action, int tag = 0)
    {
        MenuItem item(QString(), QString::fromLatin1(action), nullptr, tag);
        return CommandRouter::send(item.actionName(), &item, controller->window());
    }
};

TEST_F(NavigationCommands, TabNumberBeyondTheTabsOnlyRefocusesThePane)
{
    openTabs(2);
    pane(0)->selectTab(0);
    controller->split(pane(0), true);
    PaneViewController* other = controller->focusedPane();
    ASSERT_NE(other, pane(0));
    // The first pane is the focused one, but the keyboard is still in the
    // other pane's editor.
    controller->setFocusedPane(pane(0));
    // Without this precondition the focus check after the command could pass even if the command
    // did nothing.
    ASSERT_NE(controller->window()->focusWidget(), static_cast<QWidget*>(pane(0)->activeTab()->textView.data()));

    // Tab 3 (tag 2) of a pane with two tabs.
    ASSERT_TRUE(send("selectTabByNumber:", 2));
    // The command counts as handled although index 2 does not exist; the selection stays where it
    // was and the keyboard moves into the pane's editor.
    EXPECT_EQ(pane(0)->activeIndex(), 0);
    EXPECT_EQ(controller->focusedPane(), pane(0));
    EXPECT_EQ(controller->window()->focusWidget(), static_cast<QWidget*>(pane(0)->activeTab()->textView.data()));
    ASSERT_TRUE(send("selectTabByNumber:", 1));
    EXPECT_EQ(pane(0)->activeIndex(), 1);
}

// One step of tab cycling: how many tabs are open, the zero-based index to start from, the
// command, and the index expected afterwards.
struct CycleRow {
    int tabs;
    int start;
    const char* action;
    int expected;
};

class TabCycling : public NavigationCommands, public ::testing::WithParamInterface<CycleRow> {};

TEST_P(TabCycling, WrapsAtBothEnds)
{
    const CycleRow row = GetParam();
    openTabs(row.tabs);
    pane()->selectTab(row.start);
    ASSERT_TRUE(send(row.action));
    EXPECT_EQ(pane()->activeIndex(), row.expected);
}

// With three tabs, next from index 2 wraps to 0 and previous from 0 wraps to 2, while next from 1
// goes plainly to 2. A single tab is its own neighbour in both directions.
INSTANTIATE_TEST_SUITE_P(Rows, TabCycling,
                         ::testing::Values(CycleRow{3, 2, "selectNextTab:", 0}, CycleRow{3, 0, "selectPreviousTab:", 2},
                                           CycleRow{3, 1, "selectNextTab:", 2}, CycleRow{1, 0, "selectNextTab:", 0},
                                           CycleRow{1, 0, "selectPreviousTab:", 0}));

TEST_F(NavigationCommands, SplitsAndDirectionalFocusComeFromTheMenuCommands)
{
    openTabs(1);
    ASSERT_TRUE(send("splitRight:"));
    ASSERT_EQ(controller->panes().size(), 2);
    settle();
    // The split leaves the focus in the new pane, which the moves left and back right then
    // confirm.
    PaneViewController* right = controller->focusedPane();
    ASSERT_TRUE(send("focusPaneLeft:"));
    EXPECT_NE(controller->focusedPane(), right);
    ASSERT_TRUE(send("focusPaneRight:"));
    EXPECT_EQ(controller->focusedPane(), right);
    ASSERT_TRUE(send("splitDown:"));
    EXPECT_EQ(controller->panes().size(), 3);
    settle();
    PaneViewController* below = controller->focusedPane();
    // Up from the lowest pane must find the pane that was split, not the one to its left.
    ASSERT_TRUE(send("focusPaneUp:"));
    EXPECT_EQ(controller->focusedPane(), right);
    ASSERT_TRUE(send("focusPaneDown:"));
    EXPECT_EQ(controller->focusedPane(), below);
}

TEST_F(NavigationCommands, RevealShowsTheFileElseTheFolderElseSaysNothingToReveal)
{
    QList<QUrl> shown;
    int beeps = 0;
    Workspace::Desktop desktop;
    desktop.beep = [&beeps] { ++beeps; };
    // Records what was asked for and reports success at once, so no fallback is needed.
    desktop.showItems = [&shown](const QList<QUrl>& items, std::function<void(bool)> done) {
        shown << items;
        done(true);
    };
    Workspace::setDesktop(desktop);

    openTabs(1);
    ASSERT_TRUE(send("revealInFileManager:"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Nothing to reveal"));
    EXPECT_TRUE(shown.isEmpty());

    // The new active tab is still untitled, but the window now has a folder, so that is what gets
    // revealed.
    controller->documentOpener().applyFolder(folder.path());
    openTabs(1);
    ASSERT_TRUE(send("revealInFileManager:"));
    ASSERT_EVENTUALLY(shown.size() == 1);
    EXPECT_EQ(shown.front().toLocalFile(), folder.path());

    controller->documentOpener().open(write(QStringLiteral("a.txt"), "a"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    ASSERT_TRUE(send("revealInFileManager:"));
    ASSERT_EVENTUALLY(shown.size() == 2);
    EXPECT_EQ(shown.back().toLocalFile(), folder.filePath(QStringLiteral("a.txt")));
    // Still the one beep from the first attempt: the two successful reveals stay silent.
    EXPECT_EQ(beeps, 1);
}

TEST_F(NavigationCommands, RevealWithNoFileManagerAndNoFolderOpenerSaysSoInAnAlert)
{
    // No file manager answers and nothing opens the folder either.
    QList<QUrl> opened;
    Workspace::Desktop desktop;
    // Reporting failure here sends the command on to openUrl, which records the URL and fails too.
    // Only then is the alert due.
    desktop.showItems = [](const QList<QUrl>&, std::function<void(bool)> done) { done(false); };
    desktop.openUrl = [&opened](const QUrl& url) {
        opened << url;
        return false;
    };
    Workspace::setDesktop(desktop);
    // The real alert, not a scripted one.
    Prompter::setScript({});

    controller->documentOpener().open(write(QStringLiteral("a.txt"), "a"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    ASSERT_TRUE(send("revealInFileManager:"));
    QMessageBox* alert = nullptr;
    // The condition assigns as it polls, so alert points at the visible box once the wait
    // succeeds.
    ASSERT_EVENTUALLY((alert = controller->window()->findChild<QMessageBox*>()) && alert->isVisible());
    // The fallback opens the folder that contains the file, not the file itself.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert->text(), QStringLiteral("The file manager couldn\u2019t be opened."));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("No file manager answered on the session bus, "
                             "and no application is set up to open folders."));
    alert->accept();
    EXPECT_EVENTUALLY(!Prompter::hasPrompt(controller->window()));
}

TEST_F(NavigationCommands, ReopeningAClosedTabWhosePathIsNowAFolderOpensNothing)
{
    const QString path = write(QStringLiteral("gone.txt"), "x");
    controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->documentCloser().requestCloseTab(pane(), pane()->activeIndex());
    ASSERT_EVENTUALLY(pane()->tabs().isEmpty());
    // Makes sure there is an entry to reopen; otherwise the command would have nothing to refuse.
    ASSERT_FALSE(controller->documentOpener().closedTabs().isEmpty());
    QFile::remove(path);
    // The path exists again, but as a folder. A plain existence check would let it through, and
    // opening it would make it the window's folder.
    ASSERT_TRUE(QDir().mkpath(path));

    ASSERT_TRUE(send("reopenClosedTab:"));
    EXPECT_TRUE(pane()->tabs().isEmpty());
    EXPECT_TRUE(controller->hasNoFolder());
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Closed file no longer exists"));
}

} // namespace
} // namespace morwick
