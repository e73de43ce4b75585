/*
 * Runs the terminal drawer with real bash shells and checks that its tabs, pane layout, widgets,
 * titles and focus stay in step. Tests act through the controller or send keystrokes to a shell,
 * then wait for the effect. Prompts are never answered on their own: the fixture stores them, and
 * a test picks the button. A shell starts only when its tab is shown, so tests that need one
 * running call showInWindow() before adding tabs. At the end the drawer is destroyed and its
 * shells are waited for, so that none carries over into the next test.
 */
#include "platform/Prompter.h"
#include "support/Wait.h"
#include "terminal/ChildReaper.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalLayoutOps.h"
#include "terminal/TerminalLeafHost.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalSplitView.h"
#include "terminal/TerminalTabStripView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace morwick {
namespace {

// A drawer in a shown window whose prompts are kept for the test to answer.
class Drawer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected titles, such as "bash 2", and the prompt line typed in waitForPrompt() rely
        // on this shell, whatever the user's own is.
        qputenv("SHELL", "/bin/bash");
        // Storing the prompt without answering leaves the question open, which lets a test change
        // the tabs in the meantime.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts << pending; });
        drawer = std::make_unique<TerminalDrawerController>();
        drawer->onSessionsChange = [this] { ++notifications; };
        drawer->onRequestHide = [this] { ++hideRequests; };
        drawer->workingDirectoryProvider = [] { return QDir::homePath(); };
    }

    void TearDown() override
    {
        // The drawer goes before the window, because deleting the window also deletes the view
        // parented to it, while the controller would still be there. The script refers to this
        // fixture and is removed as well.
        prompts.clear();
        drawer.reset();
        window.reset();
        Prompter::setScript({});
        EXPECT_TRUE(test::waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, test::processWaitMs));
    }

    void showInWindow()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        // Parented before show(), since Qt shows a window's existing children along with it but
        // not those added later.
        drawer->view()->setParent(window.get());
        drawer->view()->setGeometry(0, 0, 900, 500);
        window->show();
    }

    // The tab and the pane must exist. The tab owns the session, so the pointer is not to be used
    // after its pane has closed.
    TerminalSession* session(int tab, int index = 0) const
    {
        return drawer->tabs()[tab]->sessions()[index].get();
    }

    // Waits for the shell to start and answer at a plain prompt.
    void waitForPrompt(TerminalSession* shell)
    {
        ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), test::processWaitMs);
        // The terminal also shows the typed line, where the word is broken by quotes. Only the
        // shell's answer has "ready" in one piece, so finding it proves that the command ran.
        shell->terminalView()->send(QByteArrayLiteral("PS1='$ '; echo rea''dy\r"));
        ASSERT_EVENTUALLY_WITHIN(shell->terminalView()->screenText().contains(QStringLiteral("ready")), test::processWaitMs);
    }

    // Makes a shell busy: it has a foreground child for as long as the sleep lasts.
    void runSleep(TerminalSession* shell)
    {
        waitForPrompt(shell);
        shell->terminalView()->send(QByteArrayLiteral("sleep 30\r"));
        ASSERT_EVENTUALLY_WITHIN(shell->hasForegroundChildProcess(), test::processWaitMs);
    }

    QStringList stripTitles() const { return drawer->tabStrip()->titles(); }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<TerminalDrawerController> drawer;
    QList<std::shared_ptr<Prompter::Pending>> prompts;
    int notifications = 0;
    int hideRequests = 0;
};

TEST_F(Drawer, NumbersTabsOneTwoThenThreeAfterAClose)
{
    drawer->view();
    drawer->addSession();
    drawer->addSession();
    EXPECT_EQ(session(0)->fallbackTitle(), QStringLiteral("bash"));
    EXPECT_EQ(session(1)->fallbackTitle(), QStringLiteral("bash 2"));
    drawer->closeTab(1);
    ASSERT_EQ(drawer->tabs().size(), 1);
    // The number of a closed tab is not given out again: with "bash 2" gone, the next one is "bash
    // 3".
    drawer->addSession();
    EXPECT_EQ(session(1)->fallbackTitle(), QStringLiteral("bash 3"));
    EXPECT_EQ(stripTitles(), (QStringList{QStringLiteral("bash"), QStringLiteral("bash 3")}));
    EXPECT_EQ(drawer->selectedTabIndex(), 1);
}

TEST_F(Drawer, NewTabsStartInTheWindowsFolderOrTheGivenOne)
{
    QTemporaryDir folder;
    drawer->workingDirectoryProvider = [&] { return folder.path(); };
    drawer->addSession();
    // A folder passed in wins over the provider, which is used only when none is given.
    drawer->addSession(QDir::rootPath());
    EXPECT_EQ(session(0)->workingDirectory(), folder.path());
    EXPECT_EQ(session(1)->workingDirectory(), QDir::rootPath());
}

struct Move {
    int from;
    // Where the tab ends up, counted in the finished order: moving 0 to 2 turns ABCD into BCAD,
    // with A at index 2.
    int to;
    QString order;
    // The index of B after the move.
    int selected;
};

class MovingTabs : public Drawer, public ::testing::WithParamInterface<Move> {};

// Tabs A, B, C, D with B selected.
TEST_P(MovingTabs, SelectionFollowsTheSelectedTab)
{
    drawer->view();
    for (const char* name : {"A", "B", "C", "D"}) {
        drawer->addSession();
        // One-letter names let the joined strip titles spell out the order. The tab just added is
        // the last one.
        drawer->renameSession(drawer->tabs().last()->id(), QString::fromLatin1(name));
    }
    drawer->selectTab(1);
    // Taken after the setup, so that only notifications from moveTab() are counted.
    const int before = notifications;
    drawer->moveTab(GetParam().from, GetParam().to);
    EXPECT_EQ(stripTitles().join(QString()), GetParam().order);
    EXPECT_EQ(drawer->selectedTabIndex(), GetParam().selected);
    EXPECT_EQ(drawer->tabStrip()->selectedIndex(), GetParam().selected);
    // A real move notifies exactly once, and one that changes nothing stays silent.
    EXPECT_EQ(notifications - before, GetParam().order == QStringLiteral("ABCD") ? 0 : 1);
}

// The last three rows change nothing: a move onto the same place, a target of 4 where the last
// index is 3, and a source of -1.
INSTANTIATE_TEST_SUITE_P(Drawer, MovingTabs,
                         ::testing::Values(Move{0, 2, QStringLiteral("BCAD"), 0}, Move{3, 1, QStringLiteral("ADBC"), 2},
                                           Move{1, 3, QStringLiteral("ACDB"), 3}, Move{2, 2, QStringLiteral("ABCD"), 1},
                                           Move{2, 4, QStringLiteral("ABCD"), 1}, Move{-1, 0, QStringLiteral("ABCD"), 1}));

TEST_F(Drawer, CyclingWrapsBothWaysAndNeedsTwoTabs)
{
    drawer->addSession();
    drawer->cycleSession(1);
    EXPECT_EQ(drawer->selectedTabIndex(), 0);
    drawer->addSession();
    drawer->addSession();
    drawer->selectTab(0);
    // One back from index 0 wraps to 2, and one forward from there wraps to 0 again.
    drawer->cycleSession(-1);
    EXPECT_EQ(drawer->selectedTabIndex(), 2);
    drawer->cycleSession(1);
    EXPECT_EQ(drawer->selectedTabIndex(), 0);
    drawer->selectSession(drawer->tabs()[1]->id());
    EXPECT_EQ(drawer->selectedTabIndex(), 1);
    // An id that belongs to no tab leaves the selection alone.
    drawer->selectSession(QUuid::createUuid());
    EXPECT_EQ(drawer->selectedTabIndex(), 1);
}

TEST_F(Drawer, ABlankNameGivesBackTheAutomaticTitle)
{
    drawer->view();
    drawer->addSession();
    const QUuid id = drawer->tabs()[0]->id();
    drawer->renameSession(id, QStringLiteral("  build  "));
    EXPECT_EQ(stripTitles(), QStringList{QStringLiteral("build")});
    // Only spaces count as no name, so the custom title is dropped and the numbered one shows
    // again, in the strip and in the summaries.
    drawer->renameSession(id, QStringLiteral("   "));
    EXPECT_EQ(stripTitles(), QStringList{QStringLiteral("bash")});
    EXPECT_EQ(drawer->sessionSummaries().first().title, QStringLiteral("bash"));
}

TEST_F(Drawer, OneRenameSheetAtATime)
{
    drawer->addSession();
    drawer->addSession();
    drawer->promptRenameSession(drawer->tabs()[0]->id());
    // The second request is dropped, not queued, and the answer still goes to the tab that asked
    // first.
    drawer->promptRenameSession(drawer->tabs()[1]->id());
    ASSERT_EQ(prompts.size(), 1);
    prompts[0]->answerButtonWithText(QStringLiteral("Rename"), QStringLiteral("logs"));
    ASSERT_EVENTUALLY(!drawer->isRenamePromptOpen());
    EXPECT_EQ(drawer->tabs()[0]->customTitle, QStringLiteral("logs"));
}

TEST_F(Drawer, AShellEndingWithZeroClosesItsPaneAndWithOneStays)
{
    showInWindow();
    drawer->addSession();
    // True puts the new pane beside the old one, false puts it below. The new pane takes the
    // focus.
    drawer->splitActiveSession(true);
    TerminalSession* first = session(0, 0);
    TerminalSession* second = session(0, 1);
    waitForPrompt(first);
    waitForPrompt(second);

    first->terminalView()->send(QByteArrayLiteral("exit 1\r"));
    ASSERT_EVENTUALLY_WITHIN(first->lastExitCode().has_value(), test::processWaitMs);
    // A shell that fails keeps its pane, so the exit code can be read in the title.
    EXPECT_EQ(drawer->tabs()[0]->sessions().size(), 2);
    EXPECT_TRUE(first->title().endsWith(QStringLiteral("(exit 1)")));

    const QUuid firstID = first->id();
    second->terminalView()->send(QByteArrayLiteral("exit 0\r"));
    ASSERT_EVENTUALLY_WITHIN(drawer->tabs()[0]->sessions().size() == 1, test::processWaitMs);
    // With one pane left the split is gone from the layout, and its host widget from the view.
    EXPECT_EQ(drawer->tabs()[0]->layout, TerminalLayout::leaf(firstID));
    EXPECT_EQ(TerminalDrawerController::leafHosts(drawer->hostView()).size(), 1);

    // The last pane's shell ending with 0 closes the tab and hides the drawer.
    drawer->addSession();
    TerminalSession* last = session(1);
    waitForPrompt(last);
    // Without a number, bash exits with the status of its last command, here the successful echo.
    last->terminalView()->send(QByteArrayLiteral("exit\r"));
    ASSERT_EVENTUALLY_WITHIN(drawer->tabs().size() == 1, test::processWaitMs);
    // The first tab is still there with the shell that ended with 1, so there is no reason to
    // hide.
    EXPECT_EQ(hideRequests, 0);
}

// A | (B over C): the focused pane C closes, B takes the right half and the
// focus goes to A, first in tree order.
TEST_F(Drawer, ClosingCInAWithBOverCFocusesA)
{
    showInWindow();
    drawer->addSession();
    const QUuid a = session(0, 0)->id();
    drawer->splitActiveSession(true);
    // The split moved the focus to the new pane, so the focused id is that of B; the same holds
    // for C below.
    const QUuid b = drawer->tabs()[0]->focusedLeafID;
    QList<TerminalLeafHost*> hosts = TerminalDrawerController::leafHosts(drawer->hostView());
    ASSERT_EQ(hosts.size(), 2);
    // Kept to show later that the very same widget stays in place and is not rebuilt.
    TerminalLeafHost* hostA = hosts[0];
    const QSize sizeA = hostA->size();
    drawer->splitActiveSession(false);
    const QUuid c = drawer->tabs()[0]->focusedLeafID;
    const TerminalLayout expected = TerminalLayout::split(
        true, TerminalLayout::leaf(a), TerminalLayout::split(false, TerminalLayout::leaf(b), TerminalLayout::leaf(c)));
    EXPECT_EQ(drawer->tabs()[0]->layout, expected);
    hosts = TerminalDrawerController::leafHosts(drawer->hostView());
    ASSERT_EQ(hosts.size(), 3);
    // Splitting the right pane left A's pane alone.
    EXPECT_EQ(hosts[0], hostA);
    EXPECT_EQ(hostA->size(), sizeA);
    auto* outer = qobject_cast<TerminalSplitView*>(hostA->parentWidget());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->indexOf(hostA), 0);
    EXPECT_EQ(qobject_cast<TerminalSplitView*>(outer->widget(1))->orientation(), Qt::Vertical);

    drawer->closeActiveSession();
    EXPECT_EQ(drawer->tabs()[0]->layout,
              TerminalLayout::split(true, TerminalLayout::leaf(a), TerminalLayout::leaf(b)));
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, a);
    hosts = TerminalDrawerController::leafHosts(drawer->hostView());
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[0], hostA);
    EXPECT_EQ(hosts[1]->session()->id(), b);
    // B's host moves straight into the outer split, in place of the inner split that held B and C.
    EXPECT_EQ(outer->widget(1), hosts[1]);
    EXPECT_TRUE(prompts.isEmpty());
}

// The reverse case: the closed pane's sibling is itself a split. That split takes over the whole
// host area as the same widget, and the focus goes to B, now first in tree order.
TEST_F(Drawer, ClosingAInAWithBOverCMovesTheSplitUpWhole)
{
    showInWindow();
    drawer->addSession();
    drawer->splitActiveSession(true);
    drawer->splitActiveSession(false);
    const QUuid b = drawer->tabs()[0]->sessions()[1]->id();
    auto* inner = qobject_cast<TerminalSplitView*>(TerminalDrawerController::leafHosts(drawer->hostView())[1]->parentWidget());
    ASSERT_NE(inner, nullptr);
    // The focus is on C after the two splits, and closeActiveSession() acts on the focused pane.
    drawer->focusAdjacentPane(FocusDirection::left);
    ASSERT_EQ(drawer->tabs()[0]->focusedLeafID, session(0, 0)->id());
    drawer->closeActiveSession();
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, b);
    EXPECT_EQ(inner->parentWidget(), drawer->hostView());
    EXPECT_EQ(inner->geometry(), drawer->hostView()->rect());
}

TEST_F(Drawer, FocusMovesToTheNearestPaneInADirection)
{
    showInWindow();
    drawer->addSession();
    drawer->splitActiveSession(true);
    drawer->splitActiveSession(true);
    const QList<TerminalLeafHost*> hosts = TerminalDrawerController::leafHosts(drawer->hostView());
    ASSERT_EQ(hosts.size(), 3);
    // A | (B | C) with C focused.
    drawer->focusAdjacentPane(FocusDirection::right);
    // C is at the right edge, so there is nowhere to go and the focus stays.
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, hosts[2]->session()->id());
    drawer->focusAdjacentPane(FocusDirection::left);
    // From C both A and B lie to the left; the nearer one wins.
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, hosts[1]->session()->id());
    drawer->focusAdjacentPane(FocusDirection::up);
    // The panes stand side by side with none above, so this changes nothing either.
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, hosts[1]->session()->id());
    drawer->focusAdjacentPane(FocusDirection::left);
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, hosts[0]->session()->id());
    EXPECT_EQ(drawer->focusedTerminalView(), hosts[0]->session()->terminalView());
}

TEST_F(Drawer, SplittingWithNoTabMakesATabOfTwoPanes)
{
    showInWindow();
    // With nothing to split, a tab is made first and then split, and the second pane has the
    // focus.
    drawer->splitActiveSession(false);
    ASSERT_EQ(drawer->tabs().size(), 1);
    EXPECT_EQ(drawer->tabs()[0]->sessions().size(), 2);
    EXPECT_TRUE(drawer->hasSplitLayout());
    EXPECT_EQ(drawer->tabs()[0]->focusedLeafID, session(0, 1)->id());
    // Split panes are not numbered.
    EXPECT_EQ(session(0, 1)->fallbackTitle(), QStringLiteral("bash"));
}

TEST_F(Drawer, ClosingTabsKeepsTheSelectionOnTheRightTab)
{
    drawer->view();
    for (int i = 0; i < 3; ++i)
        drawer->addSession();
    const QUuid y = drawer->tabs()[1]->id();
    const QUuid z = drawer->tabs()[2]->id();
    drawer->selectTab(1);
    drawer->closeTab(0);
    // Closing a tab before the selected one shifts the index from 1 to 0, but the same session
    // stays selected.
    EXPECT_EQ(drawer->selectedSessionID(), y);
    EXPECT_EQ(drawer->selectedTabIndex(), 0);
    drawer->closeTab(0);
    // When the selected tab itself closes, the one after it moves into its place and is selected.
    EXPECT_EQ(drawer->selectedSessionID(), z);
    drawer->closeTab(0);
    EXPECT_TRUE(drawer->tabs().isEmpty());
    // The index is 0 with no tabs too, so only the missing session id tells that nothing is
    // selected.
    EXPECT_EQ(drawer->selectedTabIndex(), 0);
    EXPECT_EQ(hideRequests, 1);
    EXPECT_FALSE(drawer->selectedSessionID());
}

TEST_F(Drawer, TheWarningCountsBusyShellsAndCancelKeepsEverything)
{
    showInWindow();
    // A shell starts once its tab is shown, and runs on behind other tabs.
    drawer->addSession();
    runSleep(session(0));
    drawer->addSession();
    waitForPrompt(session(1));
    drawer->addSession();
    runSleep(session(2));
    EXPECT_TRUE(drawer->hasBusySessions());
    EXPECT_TRUE(session(0)->hasForegroundChildProcess());

    drawer->closeAllSessions();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0]->window(), window.get());
    // The first and third shells are busy and the second is idle, hence 2 out of three tabs.
    EXPECT_EQ(prompts[0]->alert().messageText, QStringLiteral("Processes are still running in 2 terminals."));
    EXPECT_EQ(prompts[0]->alert().informativeText, QStringLiteral("Closing the terminals will terminate them."));
    EXPECT_EQ(prompts[0]->alert().buttons, (QStringList{QStringLiteral("Terminate"), QStringLiteral("Cancel")}));
    prompts[0]->answerButton(QStringLiteral("Cancel"));
    // Nothing should change after Cancel, so there is no condition to wait for; the event loop
    // just gets a turn to deliver the answer.
    QApplication::processEvents();
    EXPECT_EQ(drawer->tabs().size(), 3);
    EXPECT_TRUE(session(0)->hasForegroundChildProcess());

    drawer->closeTab(2);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1]->alert().messageText, QStringLiteral("A process is still running in this terminal."));
    EXPECT_EQ(prompts[1]->alert().informativeText, QStringLiteral("Closing the terminal will terminate it."));
    prompts[1]->answerButton(QStringLiteral("Terminate"));
    ASSERT_EVENTUALLY(drawer->tabs().size() == 2);

    // A shell at its prompt closes without a question.
    drawer->closeTab(1);
    EXPECT_EQ(drawer->tabs().size(), 1);
    // Still the two earlier prompts: the idle shell added none, and its tab was gone as soon as
    // closeTab() returned.
    EXPECT_EQ(prompts.size(), 2);
}

// Tabs opened while the warning is up are not what the user agreed to.
TEST_F(Drawer, CloseOthersEndsOnlyTheConfirmedSessions)
{
    showInWindow();
    drawer->addSession();
    drawer->addSession();
    runSleep(session(1));
    const QUuid kept = drawer->tabs()[0]->id();
    drawer->selectTab(0);
    drawer->closeOtherSessions();
    ASSERT_EQ(prompts.size(), 1);
    drawer->addSession();
    // Remembered by id, because its index drops from 2 to 1 when the confirmed tab closes.
    const QUuid opened = drawer->tabs()[2]->id();
    prompts[0]->answerButton(QStringLiteral("Terminate"));
    ASSERT_EVENTUALLY(drawer->tabs().size() == 2);
    EXPECT_EQ(drawer->tabs()[0]->id(), kept);
    EXPECT_EQ(drawer->tabs()[1]->id(), opened);
    // Adding a tab selects it, so the selection has to come back to the kept one.
    EXPECT_EQ(drawer->selectedSessionID(), kept);
}

TEST_F(Drawer, CloseAllEndsOnlyTheConfirmedSessions)
{
    showInWindow();
    drawer->addSession();
    runSleep(session(0));
    drawer->closeAllSessions();
    ASSERT_EQ(prompts.size(), 1);
    drawer->addSession();
    const QUuid opened = drawer->tabs()[1]->id();
    prompts[0]->answerButton(QStringLiteral("Terminate"));
    ASSERT_EVENTUALLY(drawer->tabs().size() == 1);
    EXPECT_EQ(drawer->tabs()[0]->id(), opened);
    // The tab opened during the question is left, so the drawer is not empty and must not ask to
    // hide.
    EXPECT_EQ(hideRequests, 0);

    // Confirmed with nothing new, the drawer empties and asks to hide; the
    // numbering goes on.
    drawer->closeAllSessions();
    EXPECT_TRUE(drawer->tabs().isEmpty());
    EXPECT_EQ(hideRequests, 1);
    drawer->addSession();
    EXPECT_EQ(session(0)->fallbackTitle(), QStringLiteral("bash 3"));
}

TEST_F(Drawer, ADrawerOutsideAWindowStillAsks)
{
    showInWindow();
    drawer->addSession();
    runSleep(session(0));
    // Taken out of its window, the view leaves the prompt nothing to attach to, so it has to be
    // application modal. The shell runs on.
    drawer->view()->setParent(nullptr);
    bool answered = false;
    // Starts as true, so that a false at the end can only come from the callback.
    bool agreed = true;
    drawer->confirmTermination(drawer->allSessions(), [&](bool ok) {
        answered = true;
        agreed = ok;
    });
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0]->isApplicationModal());
    prompts[0]->answerButton(QStringLiteral("Cancel"));
    ASSERT_EVENTUALLY(answered);
    EXPECT_FALSE(agreed);
    EXPECT_TRUE(session(0)->hasForegroundChildProcess());
}

TEST_F(Drawer, TheStripHidesAndTheHostFillsTheDrawer)
{
    showInWindow();
    drawer->addSession();
    EXPECT_EQ(drawer->hostView()->geometry().top(), drawer->tabStrip()->height());
    drawer->setShowsTabStrip(false);
    EXPECT_TRUE(drawer->tabStrip()->isHidden());
    // The host takes over the strip's space at once, without waiting for the event loop.
    EXPECT_EQ(drawer->hostView()->geometry(), drawer->view()->rect());
}

} // namespace
} // namespace morwick
