// The pinned list through real windows: pinning from the File menu's
// command, showing the list by its command and button, opening from it,
// reordering that a new window keeps, and pins changed in another window.

#include "sidebar/PinStore.h"
#include "sidebar/PinnedFilesView.h"
#include "sidebar/SidebarViewController.h"
#include "widgets/ReorderableSidebarTableView.h"
#include "window/DocumentCloser.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace morwick {
namespace {

class PinnedFilesWindowTest : public test::WindowFixture {
protected:
    void TearDown() override
    {
        // The second window goes before the base class takes down what the fixture holds. For
        // tests that never made one this does nothing.
        other.reset();
        WindowFixture::TearDown();
    }

    void perform(MorwickWindowController& window, const char* action)
    {
        window.perform(QString::fromLatin1(action), nullptr);
    }
    static PinnedFilesView* list(MorwickWindowController& window) { return window.sidebar()->pinnedList(); }
    static QStringList listed(MorwickWindowController& window)
    {
        QStringList paths;
        for (const PinnedFile& pin : list(window)->pins())
            paths << pin.path;
        return paths;
    }
    static QPoint middleOf(MorwickWindowController& window, int row, int dy = 0)
    {
        PinnedFilesView* view = list(window);
        // In viewport coordinates, which is what send() expects. dy moves the point below the
        // middle of the row, or above it when negative.
        return view->table()->visualRect(view->model()->index(row, 0)).center() + QPoint(0, dy);
    }
    static void send(MorwickWindowController& window, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QWidget* viewport = list(window)->table()->viewport();
        // buttons is the state after the event, so a release passes Qt::NoButton while a press and
        // the moves of a drag pass Qt::LeftButton.
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // Delivered directly and handled before the call returns, so the tests need no wait
        // between the steps of a drag.
        QApplication::sendEvent(viewport, &event);
    }
    // Opens each file in a tab and pins it with the File menu's command.
    QStringList pinThree()
    {
        QStringList paths;
        // Deliberately out of alphabetical order, so a list sorted by name could not pass for one
        // in pinning order. a.txt comes last and stays the active tab.
        for (const char* name : {"b.txt", "c.txt", "a.txt"}) {
            // The cleaned form lets the returned paths be compared as strings with the stored
            // ones.
            const QString path = QDir::cleanPath(write(QString::fromLatin1(name), name));
            // togglePin: works on the active file, so each file has to be opened right before its
            // own command.
            controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
            perform(*controller, "togglePin:");
            paths << path;
        }
        return paths;
    }
    void showPinnedList(MorwickWindowController& window)
    {
        // A toggle, so the list must not be showing yet; otherwise this would leave it and the
        // mode check would fail.
        perform(window, "togglePinnedList:");
        ASSERT_EQ(window.sidebar()->mode(), SidebarViewController::Mode::pinned);
        // Row positions are valid only after the table has been laid out, and the mouse tests take
        // their points from them.
        ASSERT_EVENTUALLY(list(window)->table()->isVisible() && list(window)->table()->viewport()->height() > 40);
    }

    // Null until a test needs a second window.
    std::unique_ptr<MorwickWindowController> other;
};

TEST_F(PinnedFilesWindowTest, ThreePinnedFilesAreListedInTheOrderTheyWerePinned)
{
    controller->documentOpener().applyFolder(folder.path());
    const QStringList pinned = pinThree();
    // The store is checked before any list is shown, so the order is known to come from pinning
    // and not from the view.
    EXPECT_EQ(PinStore::storedPaths(), pinned);
    showPinnedList(*controller);
    EXPECT_EQ(listed(*controller), pinned);
    EXPECT_TRUE(controller->sidebar()->modeStrip().pinnedButton()->isActive());
    // The active tab's file carries the mark.
    EXPECT_EQ(list(*controller)->table()->activeRow(), 2);
    // The button and the command leave the list again.
    perform(*controller, "togglePinnedList:");
    EXPECT_EQ(controller->sidebar()->mode(), SidebarViewController::Mode::files);
    QTest::mouseClick(controller->sidebar()->modeStrip().pinnedButton(), Qt::LeftButton);
    EXPECT_EQ(controller->sidebar()->mode(), SidebarViewController::Mode::pinned);
}

TEST_F(PinnedFilesWindowTest, AClickOpensThePinnedFileInATab)
{
    controller->documentOpener().applyFolder(folder.path());
    const QStringList pinned = pinThree();
    // Closes a.txt, the active tab. The click below must then open the file again, where an open
    // tab would merely be selected.
    controller->documentCloser().requestCloseTab(pane(), pane()->activeIndex());
    // Closing may finish in a later turn of the event loop, so the tab count is waited for.
    ASSERT_EVENTUALLY(pane()->tabs().size() == 2);
    showPinnedList(*controller);
    QTest::mouseClick(list(*controller)->table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      middleOf(*controller, 2));
    ASSERT_EVENTUALLY(pane()->activeDocument() && pane()->activeDocument()->filePath() == pinned[2]);
    EXPECT_EQ(pane()->tabs().size(), 3);
}

TEST_F(PinnedFilesWindowTest, ADraggedOrderIsStoredAndANewWindowShowsIt)
{
    controller->documentOpener().applyFolder(folder.path());
    const QStringList pinned = pinThree();
    showPinnedList(*controller);

    // The first row is picked up, moved a little to begin the drag, then taken just below the
    // middle of the last row and released there, which puts it after that row.
    send(*controller, QEvent::MouseButtonPress, middleOf(*controller, 0), Qt::LeftButton);
    send(*controller, QEvent::MouseMove, middleOf(*controller, 0, 6), Qt::LeftButton);
    send(*controller, QEvent::MouseMove, middleOf(*controller, 2, 3), Qt::LeftButton);
    send(*controller, QEvent::MouseButtonRelease, middleOf(*controller, 2, 3), Qt::NoButton);
    // From b, c, a, moving the first row to the end gives c, a, b.
    const QStringList reordered{pinned[1], pinned[2], pinned[0]};
    EXPECT_EQ(PinStore::storedPaths(), reordered);
    EXPECT_EQ(listed(*controller), reordered);

    // Made after the drag, so this window saw none of its events and has to get the order from
    // what was stored.
    other = std::make_unique<MorwickWindowController>(false);
    other->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other->window()));
    other->documentOpener().applyFolder(folder.path());
    showPinnedList(*other);
    EXPECT_EQ(listed(*other), reordered);
}

TEST_F(PinnedFilesWindowTest, UnpinningInOneWindowUpdatesTheOther)
{
    controller->documentOpener().applyFolder(folder.path());
    const QStringList pinned = pinThree();
    showPinnedList(*controller);
    // Made before the change this time, so both lists are already on screen and have to follow it
    // live.
    other = std::make_unique<MorwickWindowController>(false);
    other->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other->window()));
    other->documentOpener().applyFolder(folder.path());
    showPinnedList(*other);

    // Unpin the middle row from the other window's list.
    PinnedFilesView* otherList = list(*other);
    // Row 1 is c.txt, the second file pinned.
    const QPoint at = middleOf(*other, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, otherList->table()->viewport()->mapToGlobal(at));
    // Opening the menu does not block: sendEvent() returns while it is up, so its actions can be
    // looked through below.
    QApplication::sendEvent(otherList->table()->viewport(), &event);
    QAction* unpin = nullptr;
    // Finds the action by its visible text, so renaming the menu item means changing this test as
    // well.
    for (QAction* action : otherList->contextMenu()->actions()) {
        if (action->text() == QStringLiteral("Unpin File"))
            unpin = action;
    }
    ASSERT_NE(unpin, nullptr);
    ASSERT_TRUE(unpin->isEnabled());
    unpin->trigger();
    // Triggering an action from code does not close its menu, and an open popup would keep taking
    // the input of the window.
    otherList->contextMenu()->hide();

    const QStringList left{pinned[0], pinned[2]};
    EXPECT_EQ(PinStore::storedPaths(), left);
    EXPECT_EQ(listed(*other), left);
    EXPECT_EQ(listed(*controller), left);
    // The File menu's command on the first window's active file removes it
    // from both lists too.
    perform(*controller, "togglePin:");
    // The first window's active file is a.txt, the last one opened, so of b and a only b remains.
    EXPECT_EQ(listed(*controller), QStringList{pinned[0]});
    EXPECT_EQ(listed(*other), QStringList{pinned[0]});
}

} // namespace
} // namespace morwick
