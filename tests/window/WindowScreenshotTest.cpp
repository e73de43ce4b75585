#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace morwick {
namespace {

// Renders a window with three tabs, the second unsaved, and its status bar.
// With MORWICK_WINDOW_SCREENSHOT set to a path the picture is written there
// for a person to look at.
TEST(WindowPicture, ThreeTabsOneUnsavedAndTheStatusBar)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    const QStringList texts{QStringLiteral("Shopping\n- bread\n- tea\n"), QStringLiteral("Draft of the letter\n\nDear Ann,\n"),
                            QStringLiteral("Ideas\n")};
    for (const QString& text : texts) {
        auto document = std::make_shared<Document>();
        document->textStorage()->replaceCharacters(Range(0, 0), text);
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    }
    ASSERT_EVENTUALLY(pane->tabBar()->items().size() == 3 && pane->tabBar()->items()[2].title == QStringLiteral("Ideas"));
    // Typed text makes an untitled document unsaved; keep one so.
    pane->tabs()[0].document->setDirty(false);
    pane->tabs()[2].document->setDirty(false);
    pane->selectTab(1);
    controller.statusBar()->showMessage(QStringLiteral("Nothing to reveal"), 30);
    controller.window()->show();
    ASSERT_EVENTUALLY(pane->tabBar()->items()[1].isDirty && !pane->tabBar()->items()[0].isDirty
                      && !pane->tabBar()->items()[2].isDirty);
    ASSERT_EVENTUALLY(controller.statusBar()->isCaretShown());

    const QImage picture = controller.window()->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(1000, 700) * controller.window()->devicePixelRatioF());
    if (const QString path = qEnvironmentVariable("MORWICK_WINDOW_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
} // namespace morwick
