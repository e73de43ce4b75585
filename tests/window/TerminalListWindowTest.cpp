// The sidebar's terminal list in a real window: it follows the drawer's
// shells opening, retitling and ending, a click on a row focuses that shell,
// the Terminal View command shows and leaves the list, and the file tree's
// New Terminal Here starts a shell in the chosen folder. With
// MORWICK_TERMINAL_LIST_SCREENSHOT set to a path, a picture of the list with
// two shells is written there for a person to look at.

#include "WindowFixture.h"

#include "sidebar/SidebarOutlineView.h"
#include "sidebar/SidebarViewController.h"
#include "support/Wait.h"
#include "terminal/ChildReaper.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalSessionsView.h"
#include "terminal/TerminalTabStripView.h"
#include "widgets/ReorderableSidebarTableView.h"
#include "window/EditorColumnView.h"
#include "window/SidebarPresenter.h"
#include "window/TerminalPresenter.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace morwick::test {
namespace {

// Limit for waits that depend on a real shell process starting, answering or ending.
constexpr int generous = 60000;

// Gives each test an active window of a fixed size with the list already built, and ends its
// shells afterwards.
class TerminalListWindow : public WindowFixture {
protected:
    // Read in SetUp, so a derived fixture has to set it in its constructor, which GoogleTest runs
    // first.
    bool buildsTheSidebarLate = false;
    void SetUp() override
    {
        // Set before the window exists, so that the shells started later are bash whatever the
        // user's own shell is. The commands sent below are written for it.
        qputenv("SHELL", "/bin/bash");
        WindowFixture::SetUp();
        controller->window()->resize(1000, 640);
        controller->window()->activateWindow();
        // Qt reports a focus widget only while one of its windows is active, so the focus checks
        // depend on this. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        // The list is made with the sidebar's view, which a window builds
        // when its sidebar is first shown.
        if (!buildsTheSidebarLate) {
            // Called for its effect: asking for the view builds it, and the list with it.
            controller->sidebar()->view();
            ASSERT_TRUE(list());
        }
    }

    void TearDown() override
    {
        // The shells are ended while the controller still stands, before the base fixture takes
        // its turn.
        controller->terminalDrawer()->terminateAll();
        WindowFixture::TearDown();
        // Waits until the ended children have been collected, so that none is left over for the
        // next test to count.
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, generous));
    }

    TerminalDrawerController* drawer() const { return controller->terminalDrawer(); }
    // Null until the sidebar's view has been built.
    TerminalSessionsView* list() const { return controller->terminalPresenter().list(); }
    QStringList listTitles() const
    {
        QStringList titles;
        for (const TerminalSessionSummary& row : list()->sessions())
            titles << row.title;
        return titles;
    }
    // The first session of a tab, which must exist. The pointer doesn't own the session, so the
    // tests ask for it again and don't keep it past the shell's end.
    TerminalSession* shell(int tab) const { return drawer()->tabs()[tab]->sessions().first().get(); }

    // Waits for the shell to answer at a plain prompt.
    static void waitForPrompt(TerminalSession* session)
    {
        ASSERT_EVENTUALLY_WITHIN(session->isRunning(), generous);
        // The quotes split the word, so the typed command shows as rea''dy while its output reads
        // ready. The wait below therefore can't be met by the echo of the input. The carriage
        // return stands for the Enter key.
        session->terminalView()->send(QByteArrayLiteral("PS1='$ '; echo rea''dy\r"));
        // On a list of strings contains compares whole entries, so a row has to read exactly
        // ready.
        ASSERT_EVENTUALLY_WITHIN(session->terminalView()->screenText().contains(QStringLiteral("ready")), generous);
    }

    // Joins the rows into one string, for searches that look for part of a row.
    static QString screen(TerminalSession* session)
    {
        return session->terminalView()->screenText().join(QLatin1Char('\n'));
    }
};

// The same window, but with the sidebar's view left unbuilt until the test shows it.
class TerminalListBuiltLate : public TerminalListWindow {
protected:
    // The flag belongs to the base class, so it can't go in the initialiser list and is assigned
    // in the body.
    TerminalListBuiltLate() { buildsTheSidebarLate = true; }
};

TEST_F(TerminalListBuiltLate, AShellOpenedBeforeTheSidebarIsFirstShownIsListedThen)
{
    // With no tab open, showing the drawer also starts the first shell.
    controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
    ASSERT_EQ(drawer()->tabs().size(), 1);
    EXPECT_EQ(list(), nullptr);

    controller->sidebarPresenter().setSidebarVisible(true, false);
    // The list must take in the drawer's existing shells as it is built, since no further change
    // comes to tell it of them.
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->sessions().size(), 1);
    EXPECT_EQ(list()->sessions()[0].id, drawer()->tabs()[0]->id());
    EXPECT_EQ(list()->parentWidget(), controller->sidebar()->terminalsContainer());
}

TEST_F(TerminalListWindow, TheListFollowsShellsOpeningRetitlingAndEnding)
{
    EXPECT_TRUE(list()->sessions().isEmpty());
    EXPECT_EQ(list()->emptyLabel()->text(), QStringLiteral("No terminals"));

    controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
    ASSERT_EQ(drawer()->tabs().size(), 1);
    ASSERT_EQ(list()->sessions().size(), 1);
    EXPECT_EQ(list()->sessions()[0].id, drawer()->tabs()[0]->id());
    // The drawer's tab, the list's selection and the table's marked row have to agree on the same
    // shell.
    EXPECT_EQ(list()->selectedID(), drawer()->tabs()[0]->id());
    EXPECT_EQ(list()->table()->activeRow(), 0);
    EXPECT_EQ(listTitles(), drawer()->tabStrip()->titles());

    // Renamed through the list's menu and the drawer's rename sheet.
    list()->onRename(list()->sessions()[0].id);
    std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_TRUE(sheet);
    sheet->answerButtonWithText(QStringLiteral("Rename"), QStringLiteral("build"));
    ASSERT_EVENTUALLY(listTitles() == QStringList{QStringLiteral("build")});

    // A second shell joins and takes the mark.
    controller->perform(QStringLiteral("newTerminal:"), nullptr);
    ASSERT_EQ(list()->sessions().size(), 2);
    EXPECT_EQ(list()->table()->activeRow(), 1);

    // The second shell ends: its row goes and the mark moves.
    waitForPrompt(shell(1));
    // Ends the shell from inside, as a user would. The row goes only when the end of the process
    // has been noticed, hence the wait.
    shell(1)->terminalView()->send(QByteArrayLiteral("exit\r"));
    ASSERT_EVENTUALLY_WITHIN(list()->sessions().size() == 1, generous);
    EXPECT_EQ(listTitles(), QStringList{QStringLiteral("build")});
    EXPECT_EQ(list()->table()->activeRow(), 0);

    // The last one ends: the explanation comes back.
    waitForPrompt(shell(0));
    shell(0)->terminalView()->send(QByteArrayLiteral("exit\r"));
    ASSERT_EVENTUALLY_WITHIN(list()->sessions().isEmpty(), generous);
    // These ask for each widget's own hidden flag. A visibility check would also need every parent
    // to be shown, and this test doesn't turn the sidebar to the list.
    EXPECT_FALSE(list()->emptyStack()->isHidden());
    EXPECT_TRUE(list()->table()->isHidden());
}

TEST_F(TerminalListWindow, TerminalViewShowsTheListAndClickingARowFocusesThatShell)
{
    // From a hidden drawer, one command turns the sidebar to the list, lets the drawer fill the
    // column without its strip and starts a shell, as there is none.
    controller->perform(QStringLiteral("toggleTerminalSessionsList:"), nullptr);
    EXPECT_EQ(controller->sidebar()->mode(), SidebarViewController::Mode::terminals);
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_FALSE(drawer()->showsTabStrip());
    ASSERT_EQ(drawer()->tabs().size(), 1);
    controller->perform(QStringLiteral("newTerminal:"), nullptr);
    ASSERT_EQ(drawer()->tabs().size(), 2);
    // The click below needs a table that is on screen, with its rows laid out.
    ASSERT_EVENTUALLY(list()->isVisible() && list()->table()->isVisible());
    EXPECT_EQ(drawer()->selectedTabIndex(), 1);

    ReorderableSidebarTableView* table = list()->table();
    // The row's rectangle is in the viewport's coordinates, so the click goes to the viewport and
    // not to the table. Row 0 is used because tab 1 is selected, which makes the click a real
    // change.
    const QPoint first = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(drawer()->selectedTabIndex(), 0);
    EXPECT_EQ(table->activeRow(), 0);
    EXPECT_EQ(drawer()->focusedTerminalView(), shell(0)->terminalView());
    ASSERT_EVENTUALLY(controller->terminalPresenter().terminalHasFocus());
    QWidget* focused = QApplication::focusWidget();
    // The focus may rest on the terminal view or on a child within it.
    EXPECT_TRUE(focused == shell(0)->terminalView() || shell(0)->terminalView()->isAncestorOf(focused));

    // Leaving the list restores the drawer's strip and hides the drawer it
    // had opened.
    controller->perform(QStringLiteral("toggleTerminalSessionsList:"), nullptr);
    EXPECT_EQ(controller->sidebar()->mode(), SidebarViewController::Mode::files);
    EXPECT_TRUE(drawer()->showsTabStrip());
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::hidden);
    // Leaving the list only hides the drawer; both shells live on.
    EXPECT_EQ(drawer()->tabs().size(), 2);
}

TEST_F(TerminalListWindow, LeavingTheListReturnsToADockedDrawer)
{
    controller->terminalPresenter().setTerminalVisible(true);
    ASSERT_EVENTUALLY(controller->editorColumn()->terminalPresentation() == TerminalPresentation::dock);
    // The docked drawer already has a shell, so the list takes that one over and the count stays
    // at 1.
    controller->perform(QStringLiteral("toggleTerminalSessionsList:"), nullptr);
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_EQ(drawer()->tabs().size(), 1);
    // Leaves by the command for the files and not by the toggle. The drawer goes back to the dock
    // because it was docked when the list was opened.
    controller->perform(QStringLiteral("showFiles:"), nullptr);
    EXPECT_EQ(controller->sidebar()->mode(), SidebarViewController::Mode::files);
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::dock);
    EXPECT_TRUE(drawer()->showsTabStrip());
}

TEST_F(TerminalListWindow, NewTerminalHereStartsAShellInTheClickedFolder)
{
    write(QStringLiteral("tools/run.sh"), "echo\n");
    write(QStringLiteral("notes.md"), "notes\n");
    controller->documentOpener().applyFolder(folder.path());
    SidebarViewController* sidebar = controller->sidebar();
    // Cleaned so that it has the same form as the tree's paths and can be compared with them as
    // text.
    const QString tools = QDir::cleanPath(folder.filePath(QStringLiteral("tools")));

    // Stands in for a right click: it sets the clicked index, lets the menu update itself for that
    // index and only then looks up the item. The index is cleared afterwards so that it doesn't
    // carry over to the next choice.
    const auto choose = [sidebar](const QModelIndex& clicked) {
        sidebar->outlineView()->setTestClickedIndex(clicked);
        sidebar->contextMenu().menuNeedsUpdate();
        QAction* item = sidebar->contextMenu().contextAction(QStringLiteral("contextNewTerminalHere"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        sidebar->outlineView()->setTestClickedIndex({});
    };
    choose(sidebar->treeModel()->indexOfPath(tools));
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::dock);
    ASSERT_EQ(drawer()->tabs().size(), 1);
    waitForPrompt(shell(0));
    shell(0)->terminalView()->send(QByteArrayLiteral("echo \"cwd=$(pwd -P)\"\r"));
    // The shell's pwd -P resolves symbolic links, and so does the canonical path. The plain path
    // could differ when the temporary folder is reached through a link.
    const QString physical = QFileInfo(tools).canonicalFilePath();
    // The echoed command has cwd= followed by a dollar sign, so only the output can match the
    // prefix with the path after it.
    ASSERT_EVENTUALLY_WITHIN(screen(shell(0)).contains(QStringLiteral("cwd=") + physical), generous);

    // On a file: the file's folder; on empty space: the open folder.
    choose(sidebar->treeModel()->indexOfPath(QDir::cleanPath(folder.filePath(QStringLiteral("notes.md")))));
    // An invalid index stands for a click on empty space.
    choose(QModelIndex());
    ASSERT_EQ(drawer()->tabs().size(), 3);
    // The optional is dereferenced below, so it has to hold a value.
    ASSERT_TRUE(sidebar->rootFolder());
    EXPECT_EQ(shell(0)->workingDirectory(), tools);
    // The file notes.md lies directly in the open folder, so the file and the empty space lead to
    // the same directory.
    EXPECT_EQ(shell(1)->workingDirectory(), *sidebar->rootFolder());
    EXPECT_EQ(shell(2)->workingDirectory(), *sidebar->rootFolder());
    EXPECT_EQ(list()->sessions().size(), 3);
}

TEST_F(TerminalListWindow, PictureOfTheListWithTwoShells)
{
    controller->perform(QStringLiteral("toggleTerminalSessionsList:"), nullptr);
    controller->perform(QStringLiteral("newTerminal:"), nullptr);
    drawer()->renameSession(drawer()->tabs()[1]->id(), QStringLiteral("server"));
    // A shell starts once its tab is shown.
    for (int tab = 0; tab < 2; ++tab) {
        drawer()->selectTab(tab);
        ASSERT_EVENTUALLY_WITHIN(shell(tab)->isRunning(), generous);
        // Clearing the screen takes the first prompt out of the picture, and the split word keeps
        // the typed line from satisfying the wait.
        shell(tab)->terminalView()->send(QByteArrayLiteral("PS1='$ '; clear; echo hel''lo from $PWD\r"));
        ASSERT_EVENTUALLY_WITHIN(screen(shell(tab)).contains(QStringLiteral("hello from ")), generous);
    }
    ASSERT_EVENTUALLY(list()->table()->isVisible());
    EXPECT_EQ(listTitles().size(), 2);
    EXPECT_EQ(listTitles()[1], QStringLiteral("server"));
    // Lets waiting layout and paint work finish before the window is grabbed.
    test::runQueuedEvents(2);
    const QImage picture = controller->window()->grab().toImage();
    if (const QString path = qEnvironmentVariable("MORWICK_TERMINAL_LIST_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
} // namespace morwick::test
