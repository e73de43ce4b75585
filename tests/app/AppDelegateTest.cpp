#include "app/AppDelegate.h"

#include "platform/commands/MenuItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace morwick;

TEST(AppDelegate, LaunchOpensOneMorwickWindow)
{
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    QWidget* window = delegate.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morwick"));
    EXPECT_EQ(window->size(), QSize(1000, 700));
    EXPECT_EQ(window->minimumSize(), QSize(400, 300));
    EXPECT_TRUE(window->isVisible());
}

TEST(AppDelegate, QuitItemEndsTheEventLoopThroughTheCommandLayer)
{
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    QWidget* window = delegate.window();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    MenuItem* quit = nullptr;
    for (QAction* action : delegate.applicationMenu()->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->text() == QStringLiteral("Quit Morwick"))
            quit = item;
    }
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->actionName(), QStringLiteral("terminate:"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Ctrl+Q, typed into the window, must end exec() on its own.
    QTimer::singleShot(0, window, [window] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); });
    bool timedOut = false;
    QTimer::singleShot(10000, qApp, [&timedOut] { timedOut = true; QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}
