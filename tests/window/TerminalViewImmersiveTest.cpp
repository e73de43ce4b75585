/*
 * Moves the drawer between hidden, docked and immersive, where it fills the column above the
 * status bar, and checks that the sidebar's mode, the tab strip, the editor panes and the keyboard
 * focus move with it. Commands go through the window controller or its terminal presenter, and the
 * results are read from the column and the drawer. Where a terminal changes size, the grid, the
 * pseudo-terminal and the count of size changes are compared, and one test also asks the shell
 * itself. What the drawer returns to depends on how it stood before the terminal view was opened.
 */
#include "DrawerWindowFixture.h"

#include "core/ChromeMetrics.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalTabStripView.h"
#include "window/MenuValidation.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace morwick {
namespace {

using test::DrawerWindowFixture;

// Holds short ways to send commands and to read the state that the tests compare.
class TerminalViewImmersive : public DrawerWindowFixture {
protected:
    void perform(const char* action) { controller->perform(QString::fromLatin1(action), nullptr); }
    QString toggleTitle() const
    {
        // A command without a title of its own gives an empty string, so a comparison fails
        // plainly where reading the empty optional would throw.
        return controller->validateCommand(QStringLiteral("toggleTerminalSessionsList:"), 0, {}).title.value_or(QString());
    }
    SidebarViewController::Mode sidebarMode() const { return controller->sidebar()->mode(); }
    // The focused pane must have an active tab, as it is dereferenced unchecked.
    QWidget* editorView() const { return controller->focusedPane()->activeTab()->textView; }
    // The column above the status bar.
    QRect aboveStatusBar() const
    {
        return QRect(0, 0, column()->width(), column()->height() - int(Chrome::pad(26)));
    }
    // The rows and columns the shell reports, read from the screen.
    static QString sttySize(const TerminalSession& session)
    {
        // The screen is cleared first, so that a size printed earlier can't be taken for the
        // answer.
        session.terminalView()->send(QByteArrayLiteral("clear; stty size\r"));
        // The stty command prints rows before columns: 40 rows of 120 columns give 40 120. This is
        // the reverse of the order in the QSize values.
        const QString expected = QStringLiteral("%1 %2").arg(session.terminalView()->rows()).arg(
            session.terminalView()->columns());
        const bool shown = test::waitUntil([&] { return session.terminalView()->screenText().contains(expected); }, 20000);
        // If the size doesn't appear in time, the whole screen is returned, so the caller's failed
        // comparison shows what the shell did print.
        return shown ? expected : session.terminalView()->screenText().join(QLatin1Char('|'));
    }
};

TEST_F(TerminalViewImmersive, TheTerminalViewFillsTheColumnAndTheShellResizesOnce)
{
    const QSize gridBefore(shell()->terminalView()->columns(), shell()->terminalView()->rows());
    const int resizes = shell()->sizeChangeCount();
    EXPECT_EQ(toggleTitle(), QStringLiteral("Show Terminal View"));

    perform("toggleTerminalSessionsList:");

    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_EQ(sidebarMode(), SidebarViewController::Mode::terminals);
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    // The drawer must cover the column exactly, leaving just the strip of the status bar.
    EXPECT_EQ(column()->terminalDrawer()->geometry(), aboveStatusBar());
    EXPECT_TRUE(column()->paneTree()->isHidden());
    EXPECT_FALSE(drawer()->showsTabStrip());
    EXPECT_TRUE(drawer()->tabStrip()->isHidden());
    // With the tab strip hidden, the host view starts at the drawer's top edge and takes all of
    // its height.
    EXPECT_EQ(drawer()->hostView()->geometry(), QRect(QPoint(0, 0), column()->terminalDrawer()->size()));
    EXPECT_EQ(toggleTitle(), QStringLiteral("Hide Terminal View"));
    ASSERT_EVENTUALLY(QApplication::focusWidget() == shell()->terminalView());

    drainEvents();
    const MorwickTerminalView* view = shell()->terminalView();
    EXPECT_TRUE(isSettled(*shell()));
    // The events have been drained, so a refit still waiting here would mean a second resize to
    // come.
    EXPECT_FALSE(view->hasPendingSettle());
    EXPECT_GT(view->rows(), gridBefore.height());
    // The sidebar appears, the strip goes and the drawer grows, all of which change the terminal's
    // frame. The shell must still get a single new size.
    EXPECT_EQ(shell()->sizeChangeCount(), resizes + 1);
    EXPECT_EQ(ptySize(*shell()), QSize(view->columns(), view->rows()));
    // Asks the program on the other end, which shows that the size got through and wasn't merely
    // recorded on this side.
    EXPECT_EQ(sttySize(*shell()), QStringLiteral("%1 %2").arg(view->rows()).arg(view->columns()));
    EXPECT_EQ(drawer()->allSessions().size(), 1); // the open shell, not a new one

    if (const QString path = qEnvironmentVariable("MORWICK_IMMERSIVE_SCREENSHOT"); !path.isEmpty()) {
        shell()->terminalView()->send(QByteArrayLiteral("PS1='$ '; clear; echo the terminal view; ls /\r"));
        // The match is on a whole row, so the typed command, which holds more than these words,
        // doesn't count.
        ASSERT_EVENTUALLY(shell()->terminalView()->screenText().contains(QStringLiteral("the terminal view")));
        EXPECT_TRUE(controller->window()->grab().toImage().save(path));
    }
}

TEST_F(TerminalViewImmersive, ShowEditorViewDocksTheDrawerAgainAndFocusesTheEditor)
{
    const MorwickTerminalView* view = shell()->terminalView();
    const QSize gridBefore(view->columns(), view->rows());
    // Read while the drawer is docked, to compare with after the return.
    const int dockedHeight = column()->terminalDrawer()->height();
    perform("toggleTerminalSessionsList:");
    // Lets the resize for the terminal view finish before the count is read, so that the later
    // difference belongs to the return alone.
    drainEvents();
    const int resizes = shell()->sizeChangeCount();

    perform("showEditorView:");

    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::dock);
    EXPECT_EQ(sidebarMode(), SidebarViewController::Mode::files);
    // The sidebar that listed the terminals stays: the drawer is as high as
    // before in a narrower column.
    EXPECT_EQ(column()->terminalDrawer()->height(), dockedHeight);
    EXPECT_EQ(column()->terminalDrawer()->width(), column()->width());
    EXPECT_FALSE(column()->paneTree()->isHidden());
    EXPECT_TRUE(drawer()->showsTabStrip());
    EXPECT_FALSE(drawer()->tabStrip()->isHidden());
    EXPECT_EQ(toggleTitle(), QStringLiteral("Show Terminal View"));
    EXPECT_EVENTUALLY(QApplication::focusWidget() == editorView());
    drainEvents();
    EXPECT_TRUE(isSettled(*shell()));
    // Only the rows are compared with the start. The sidebar stays open and the column is
    // narrower, so the columns needn't match, and the shell still gets one resize.
    EXPECT_EQ(view->rows(), gridBefore.height());
    EXPECT_EQ(shell()->sizeChangeCount(), resizes + 1);
    EXPECT_EQ(ptySize(*shell()), QSize(view->columns(), view->rows()));
}

TEST_F(TerminalViewImmersive, TheToggleLeavesTheTerminalViewForAHiddenDrawerWhenItWasHidden)
{
    // Hides the drawer first. Its shell keeps running, which is why a single session is counted
    // after the terminal view opens.
    controller->terminalPresenter().setTerminalVisible(false);
    ASSERT_EVENTUALLY(column()->terminalPresentation() == TerminalPresentation::hidden);

    perform("toggleTerminalSessionsList:");
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);
    ASSERT_NO_FATAL_FAILURE(waitUntilSettled(shell()));
    EXPECT_EQ(drawer()->allSessions().size(), 1);

    // The same command now leaves the view. The drawer goes back to hidden and not to the dock,
    // because hidden is how it was found.
    perform("toggleTerminalSessionsList:");
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::hidden);
    EXPECT_EQ(sidebarMode(), SidebarViewController::Mode::files);
    EXPECT_FALSE(column()->paneTree()->isHidden());
    EXPECT_EVENTUALLY(QApplication::focusWidget() == editorView());
}

TEST_F(TerminalViewImmersive, WithNoTerminalTheTerminalViewStartsOne)
{
    // Hiding the drawer alone would keep its shell, so the sessions are ended to reach a state
    // with no tabs.
    drawer()->terminateAll();
    controller->terminalPresenter().setTerminalVisible(false);
    ASSERT_EVENTUALLY(column()->terminalPresentation() == TerminalPresentation::hidden);
    ASSERT_TRUE(drawer()->tabs().isEmpty());

    perform("toggleTerminalSessionsList:");
    ASSERT_EQ(drawer()->tabs().size(), 1);
    ASSERT_NO_FATAL_FAILURE(waitUntilSettled(shell()));
    // A shell started on the way into the terminal view must be laid out at the full height, with
    // nothing kept back for the hidden tab strip.
    EXPECT_EQ(shell()->terminalView()->parentWidget()->size().height(), aboveStatusBar().height());
}

TEST_F(TerminalViewImmersive, HidingAnImmersiveDrawerReturnsTheSidebarToTheFiles)
{
    perform("toggleTerminalSessionsList:");
    ASSERT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);

    // The toggle for the drawer hides it straight from the immersive state, without docking it on
    // the way. The sidebar and the strip must be reset here too, or the next docked drawer would
    // have no tabs to click.
    perform("toggleTerminal:");
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::hidden);
    EXPECT_EQ(sidebarMode(), SidebarViewController::Mode::files);
    EXPECT_TRUE(drawer()->showsTabStrip());
    EXPECT_EVENTUALLY(QApplication::focusWidget() == editorView());
    // Hiding may run as a slide. Its depth has to come back to 0, since the terminals stay frozen
    // above that.
    EXPECT_EVENTUALLY(drawer()->chromeSlideDepth() == 0);
}

TEST_F(TerminalViewImmersive, ChoosingATerminalMakesTheDrawerImmersiveAndSelectsIt)
{
    drawer()->addSession();
    ASSERT_EQ(drawer()->tabs().size(), 2);
    // The tabs are chosen by id, which stays with a session whatever its position.
    const QUuid first = drawer()->tabs()[0]->id();
    const QUuid second = drawer()->tabs()[1]->id();

    // The drawer is docked here and its second tab is shown, so this call has to change both the
    // presentation and the selection.
    controller->terminalPresenter().selectTerminalSession(first);
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_FALSE(drawer()->showsTabStrip());
    EXPECT_EQ(drawer()->selectedSessionID(), first);

    // Now the drawer is immersive already, so only the selection may change.
    controller->terminalPresenter().selectTerminalSession(second);
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_EQ(drawer()->selectedSessionID(), second);

    // A new terminal keeps the terminal view.
    controller->terminalPresenter().openTerminal();
    EXPECT_EQ(column()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_EQ(drawer()->tabs().size(), 3);

    perform("showEditorView:");
    // Checks only that the terminal view was left, not which state followed it.
    EXPECT_NE(column()->terminalPresentation(), TerminalPresentation::immersive);
    EXPECT_FALSE(column()->paneTree()->isHidden());
}

} // namespace
} // namespace morwick
