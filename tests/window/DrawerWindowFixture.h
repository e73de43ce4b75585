#pragma once

// A shown window whose drawer is docked with one running bash shell.

#include "support/Wait.h"
#include "terminal/MorwickTerminalView.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalLeafHost.h"
#include "terminal/TerminalSession.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <sys/ioctl.h>

#include <memory>

namespace morwick::test {

class DrawerWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("SHELL", "/bin/bash");
        controller = std::make_unique<MorwickWindowController>(true);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        controller->terminalPresenter().setTerminalVisible(true);
        ASSERT_EQ(drawer()->allSessions().size(), 1);
        ASSERT_NO_FATAL_FAILURE(waitUntilSettled(shell()));
    }

    void TearDown() override { controller.reset(); }

    TerminalDrawerController* drawer() const { return controller->terminalDrawer(); }
    EditorColumnView* column() const { return controller->editorColumn(); }
    std::shared_ptr<TerminalSession> shell(int index = 0) const { return drawer()->allSessions().value(index); }

    // The size the child sees: columns by rows.
    static QSize ptySize(const TerminalSession& session)
    {
        winsize size{};
        if (::ioctl(session.terminalView()->primaryDescriptor(), TIOCGWINSZ, &size) != 0)
            return {};
        return QSize(size.ws_col, size.ws_row);
    }

    // Whether the terminal's grid fits its frame and nothing waits to
    // change it.
    static bool isSettled(const TerminalSession& session)
    {
        const MorwickTerminalView* view = session.terminalView();
        return !view->freezePTYSize && !view->hasPendingSettle()
               && view->gridSizeFor(QSizeF(view->size())) == QSize(view->columns(), view->rows());
    }

    // The shell runs and its pseudo-terminal has the grid's size.
    static void waitUntilSettled(const std::shared_ptr<TerminalSession>& session)
    {
        ASSERT_TRUE(session);
        ASSERT_EVENTUALLY_WITHIN(session->isRunning(), 60000);
        ASSERT_EVENTUALLY(isSettled(*session));
        ASSERT_EVENTUALLY(ptySize(*session) == QSize(session->terminalView()->columns(), session->terminalView()->rows()));
    }

    // Runs whatever the last change queued for this turn and the next.
    static void drainEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<MorwickWindowController> controller;
};

} // namespace morwick::test
