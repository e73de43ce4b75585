#pragma once

// A launched application whose one window has a folder open; the drawer's
// shells are real bash shells.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/MenuItem.h"
#include "support/Wait.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSession.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

namespace morwick::test {

class TerminalDrawerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("SHELL", "/bin/bash");
        ASSERT_TRUE(folder.isValid());
        delegate = morwick::test::launch();
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().first();
        controller->documentOpener().applyFolder(folder.path());
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    }

    void toggleWithItsKey() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_QuoteLeft, Qt::ControlModifier); }

    // The name of the program that owns the terminal's foreground.
    static QByteArray foregroundProgram(const TerminalSession& shell)
    {
        const pid_t group = ::tcgetpgrp(shell.terminalView()->primaryDescriptor());
        QFile comm(QStringLiteral("/proc/%1/comm").arg(group));
        return group > 0 && comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    }

    // Chooses the main menu's item of `action` (and `tag`), as a click on it
    // does.
    static void choose(const QString& action, int tag = 0)
    {
        for (QAction* entry : ShortcutOverrides::everyItem(MainMenu::mainMenu()->actions())) {
            auto* item = qobject_cast<MenuItem*>(entry);
            if (item && item->actionName() == action && item->tag() == tag) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item sends " << action.toStdString();
    }

    // Shows the drawer with one running shell that has the keyboard focus.
    std::shared_ptr<TerminalSession> showFocusedShell()
    {
        controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
        std::shared_ptr<TerminalSession> shell = drawer()->allSessions().value(0);
        EXPECT_TRUE(shell);
        if (!shell)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return shell->isRunning(); }, 60000));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shell->terminalView(); }));
        return shell;
    }

    // Whether a line of the terminal's screen contains `text`.
    static bool screenShows(const TerminalSession& shell, const QString& text)
    {
        return shell.terminalView()->screenText().join(QLatin1Char('\n')).contains(text);
    }

    QWidget* editorView() const { return controller->focusedPane()->activeTab()->textView; }
    TerminalDrawerController* drawer() const { return controller->terminalDrawer(); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
};

} // namespace morwick::test
