#include "support/Wait.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalLeafHost.h"
#include "terminal/TerminalSession.h"
#include "terminal/TerminalTabStripView.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

namespace morwick {
namespace {

// A window's drawer with three tabs, the selected one split side by side:
// the tabs open numbered shells in the window's home folder and show in the
// drawer's strip. With MORWICK_DRAWER_SCREENSHOT set to a path the picture
// is written there for a person to look at.
TEST(TerminalDrawerPicture, ThreeTabsAndASplitPane)
{
    qputenv("SHELL", "/bin/bash");
    MorwickWindowController controller(true);
    controller.window()->show();
    controller.editorColumn()->setTerminalHeight(320, false);
    controller.editorColumn()->setTerminalVisible(true, false);
    TerminalDrawerController* drawer = controller.terminalDrawer();
    for (int i = 0; i < 3; ++i)
        drawer->addSession();
    drawer->renameSession(drawer->tabs()[2]->id(), QStringLiteral("server"));
    drawer->selectTab(1);
    drawer->splitActiveSession(true);
    ASSERT_EQ(TerminalDrawerController::leafHosts(drawer->hostView()).size(), 2);
    for (const std::shared_ptr<TerminalSession>& shell : drawer->tabs()[1]->sessions()) {
        ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), 60000);
        shell->terminalView()->send(QByteArrayLiteral("PS1='$ '; clear; echo hel''lo from $PWD\r"));
        ASSERT_EVENTUALLY_WITHIN(shell->terminalView()->screenText().join(QLatin1Char('\n')).contains(
                                     QStringLiteral("hello from ")),
                                 60000);
    }
    EXPECT_EQ(drawer->tabStrip()->titles().size(), 3);
    EXPECT_EQ(drawer->tabStrip()->titles()[2], QStringLiteral("server"));
    EXPECT_EQ(drawer->allSessions().first()->workingDirectory(), QDir::homePath());

    const QImage picture = controller.window()->grab().toImage();
    if (const QString path = qEnvironmentVariable("MORWICK_DRAWER_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
} // namespace morwick
