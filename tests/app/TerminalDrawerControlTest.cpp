/*
 * Drives the terminal drawer of a launched application by its toggle key, by menu commands and by
 * Ctrl+C, and checks where focus and tabs end up. The tests show the drawer first, then wait for
 * the focus or the shell to settle before the next input, because keys go to the focused widget
 * and tab commands follow the focus. Waits on the real shell get longer limits than waits on the
 * user interface.
 */
#include "TerminalDrawerFixture.h"

#include <QDir>

namespace morwick {
namespace {

using TerminalDrawerControl = test::TerminalDrawerFixture;

TEST_F(TerminalDrawerControl, TheToggleKeyShowsAShellInTheFolderAndHidesItAgain)
{
    // The toggle key is sent to whichever widget has the focus, so one must have it; hiding the
    // drawer should later return the focus here.
    editorView()->setFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editorView());

    toggleWithItsKey();
    EXPECT_EQ(controller->editorColumn()->terminalPresentation(), TerminalPresentation::dock);
    ASSERT_EQ(drawer()->allSessions().size(), 1);
    const std::shared_ptr<TerminalSession> shell = drawer()->allSessions().first();
    // Both sides are canonical, so a temporary folder reached through a symbolic link still
    // compares equal.
    EXPECT_EQ(QDir(shell->workingDirectory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    ASSERT_EVENTUALLY(QApplication::focusWidget() == shell->terminalView());
    EXPECT_TRUE(controller->terminalPresenter().terminalHasFocus());
    ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), 60000);

    toggleWithItsKey();
    ASSERT_EVENTUALLY(controller->editorColumn()->terminalPresentation() == TerminalPresentation::hidden);
    EXPECT_EVENTUALLY(QApplication::focusWidget() == editorView());
    EXPECT_FALSE(controller->terminalPresenter().terminalHasFocus());
    // The next toggle starts only once the slide is back at 0, not merely when the presentation
    // reads hidden.
    ASSERT_EVENTUALLY(drawer()->chromeSlideDepth() == 0);

    // Showing again reuses the shell.
    toggleWithItsKey();
    ASSERT_EVENTUALLY(controller->editorColumn()->terminalPresentation() == TerminalPresentation::dock);
    EXPECT_EQ(drawer()->allSessions().size(), 1);
    EXPECT_EVENTUALLY(QApplication::focusWidget() == shell->terminalView());
}

TEST_F(TerminalDrawerControl, CtrlCInAFocusedTerminalInterruptsTheShellsProgram)
{
    controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
    ASSERT_EQ(drawer()->allSessions().size(), 1);
    const std::shared_ptr<TerminalSession> shell = drawer()->allSessions().first();
    ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), 60000);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == shell->terminalView());

    // The 30 seconds outlast the 20 second wait after Ctrl+C, so a sleep seen promptly cannot pass
    // by ending on its own.
    shell->terminalView()->send(QByteArrayLiteral("sleep 30\r"));
    // Until `sleep` itself runs, the child may still be the shell's fork.
    ASSERT_EVENTUALLY_WITHIN(foregroundProgram(*shell) == QByteArrayLiteral("sleep"), 60000);

    QTest::keyClick(shell->terminalView(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EVENTUALLY_WITHIN(!shell->hasForegroundChildProcess(), 20000);
    EXPECT_TRUE(shell->isRunning());
}

TEST_F(TerminalDrawerControl, TabCommandsGoToTheDrawerOnlyWhileItHasTheFocus)
{
    controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
    ASSERT_EQ(drawer()->tabs().size(), 1);
    ASSERT_EVENTUALLY(controller->terminalPresenter().terminalHasFocus());
    const int editorTabs = int(controller->focusedPane()->tabs().size());

    choose(QStringLiteral("newTab:"));
    EXPECT_EQ(drawer()->tabs().size(), 2);
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(controller->focusedPane()->tabs().size(), editorTabs);
    // closeTab: goes by the focus too, so the new tab's terminal must have it first.
    ASSERT_EVENTUALLY(controller->terminalPresenter().terminalHasFocus());

    choose(QStringLiteral("closeTab:"));
    ASSERT_EVENTUALLY(drawer()->tabs().size() == 1);
    EXPECT_EQ(controller->focusedPane()->tabs().size(), editorTabs);

    // With the editor focused the same commands act on the editor's tabs.
    editorView()->setFocus();
    ASSERT_EVENTUALLY(!controller->terminalPresenter().terminalHasFocus());
    choose(QStringLiteral("newTab:"));
    EXPECT_EQ(drawer()->tabs().size(), 1);
    EXPECT_EQ(controller->focusedPane()->tabs().size(), editorTabs + 1);
}

} // namespace
} // namespace morwick
