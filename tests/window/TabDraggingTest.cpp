// Tabs dragged by the mouse through real windows. The offscreen platform
// runs no drag loop, so the drag's run is scripted: it hands the drag's data
// to the real drop target as the window system would (enter, move, drop
// events sent to the target widget) and reports where the drag ended.

#include "WindowFixture.h"

#include "textmodel/UndoManager.h"
#include "window/FocusCatchingView.h"
#include "window/TabBarView.h"
#include "window/TabDrag.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace morwick::test {
namespace {

// Drives two windows built on the same services: controller from the base fixture, and other. A
// test first scripts the end of the drag with dropOn() or dropNowhere() and then calls dragTab(),
// during which the scripted runner is called, so the documents have moved by the time it returns.
// Collapsing panes and closing windows may come later and are waited for.
class TabDragging : public WindowFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp(), so that the factory is in place from the start. It returns
        // a bare pointer, while made keeps the ownership and lets a test see which windows a
        // tear-off produced.
        services->routing.makeWindow = [this] {
            made.push_back(std::make_unique<MorwickWindowController>(false, services));
            made.back()->window()->resize(400, 300);
            made.back()->window()->show();
            return made.back().get();
        };
        WindowFixture::SetUp();
        other = std::make_unique<MorwickWindowController>(false, services);
        other->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other->window()));
    }

    void TearDown() override
    {
        // The runner is global and can hold a bare pointer to a target widget, so it goes first.
        // The extra windows are destroyed before the base fixture takes down its own part, as they
        // were built on its services.
        TabDrag::setRunner({});
        made.clear();
        other.reset();
        WindowFixture::TearDown();
    }

    std::shared_ptr<Document> openUntitled(PaneViewController* target, const QString& text)
    {
        auto document = std::make_shared<Document>();
        // The new tab becomes the active one, which is why the text can be typed into activeTab().
        // Typing goes through the text view, so it leaves the document dirty and undoable.
        // Repeated calls line the tabs up from left to right with the last one active.
        target->open(document, nullptr, true, OpenPolicy::insertAfterActive);
        if (!text.isEmpty())
            target->activeTab()->textView->insertText(text);
        return document;
    }

    // The drag ends over `target` at `point` (its coordinates), dropped there.
    void dropOn(QWidget* target, QPoint point)
    {
        // target and point are captured by value because the lambda runs after dropOn() has
        // returned; target has to stay alive until then.
        TabDrag::setRunner([target, point](QDrag* drag) {
            QMimeData* data = drag->mimeData();
            QDragEnterEvent enter(point, Qt::MoveAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(point, Qt::MoveAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &move);
            // A refused move ends the script before the drop, and the outcome reads as ignored.
            if (!move.isAccepted())
                return TabDrag::Outcome{Qt::IgnoreAction, target->mapToGlobal(point)};
            QDropEvent drop(point, Qt::MoveAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
            return TabDrag::Outcome{drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction, target->mapToGlobal(point)};
        });
    }

    // The drag ends at a screen point where nothing takes it.
    void dropNowhere(QPoint screenPoint)
    {
        TabDrag::setRunner([screenPoint](QDrag*) { return TabDrag::Outcome{Qt::IgnoreAction, screenPoint}; });
    }

    // Presses tab `index` of the pane's bar and moves the pointer away.
    static void dragTab(PaneViewController* source, int index)
    {
        TabBarView* bar = source->tabBar();
        const QPointF start = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, start, bar->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        // 12 right and 9 down is 15 points away, well beyond the 4 that start a drag. The runner
        // is called inside the sendEvent() of this move.
        const QPointF away = start + QPointF(12, 9);
        QMouseEvent move(QEvent::MouseMove, away, bar->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        // bar is used again after the drag has run, so the source pane must not be destroyed
        // during the move itself, even if it gave up its only tab.
        QMouseEvent release(QEvent::MouseButtonRelease, away, bar->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }

    static QList<const Document*> documents(PaneViewController* pane)
    {
        // Lists bare pointers, so tests compare by identity: the same Document object must turn up
        // in the target, not a copy with equal text.
        QList<const Document*> list;
        for (const PaneViewController::Tab& tab : pane->tabs())
            list << tab.document.get();
        return list;
    }

    std::unique_ptr<MorwickWindowController> other;
    std::vector<std::unique_ptr<MorwickWindowController>> made;
};

TEST_F(TabDragging, ATabDroppedInAnotherWindowKeepsItsUnsavedTextUndoAndCarets)
{
    const auto moved = openUntitled(pane(), QStringLiteral("alpha beta gamma\ndelta"));
    const auto stays = openUntitled(pane(), QStringLiteral("kept"));
    pane()->selectTab(0);
    const QList<Range> carets{Range(0, 2), Range(8, 3)};
    pane()->activeTab()->textView->setSelectedRanges(carets);
    ASSERT_TRUE(moved->isDirty());

    PaneViewController* target = other->panes().front();
    dropOn(target->tabBar(), QPoint(40, 20));
    dragTab(pane(), 0);

    EXPECT_EQ(documents(pane()), QList<const Document*>{stays.get()});
    ASSERT_EQ(documents(target), QList<const Document*>{moved.get()});
    EXPECT_EQ(target->activeIndex(), 0);
    EXPECT_EQ(other->focusedPane(), target);
    EXPECT_EQ(moved->textStorage()->string(), QStringLiteral("alpha beta gamma\ndelta"));
    EXPECT_TRUE(moved->isDirty());
    EXPECT_EQ(target->activeTab()->textView->selectedRanges(), carets);
    // The undo history went along with the document. The text came from one insertText(), so a
    // single undo empties it.
    ASSERT_TRUE(moved->undoManager()->canUndo());
    moved->undoManager()->undo();
    EXPECT_EQ(moved->textStorage()->string(), QString());
    // Moved, not closed: nothing to reopen, and the drag is over.
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
    EXPECT_TRUE(TabDrag::active().isEmpty());
}

TEST_F(TabDragging, ATabDroppedInAnotherWindowKeepsItsScrollPosition)
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const auto moved = openUntitled(pane(), lines.join(QLatin1Char('\n')));
    // A second tab keeps the source pane from running empty when the first one leaves.
    openUntitled(pane(), QString());
    pane()->selectTab(0);
    EditorScrollView* scroll = pane()->activeTab()->scrollView;
    scroll->scrollToPoint(QPointF(0, 600));
    ASSERT_EVENTUALLY(scroll->visibleOrigin().y() > 100);
    const QPointF origin = scroll->visibleOrigin();

    PaneViewController* target = other->panes().front();
    dropOn(target->tabBar(), QPoint(40, 20));
    dragTab(pane(), 0);
    ASSERT_EQ(documents(target), QList<const Document*>{moved.get()});
    EXPECT_EVENTUALLY(target->activeTab()->scrollView->visibleOrigin() == origin);
}

TEST_F(TabDragging, ATabDroppedOnItsOwnBarMovesWithinIt)
{
    const auto a = openUntitled(pane(), QString());
    const auto b = openUntitled(pane(), QString());
    const auto c = openUntitled(pane(), QString());
    TabBarView* bar = pane()->tabBar();
    // 4 points past the last tab gives insertion index 3, counted while a is still in place.
    // Taking a out shifts the later places by one, so a ends at index 2.
    dropOn(bar, QPoint(int(bar->tabRect(2).right()) + 4, 20));
    dragTab(pane(), 0);
    EXPECT_EQ(documents(pane()), (QList<const Document*>{b.get(), c.get(), a.get()}));
    EXPECT_EQ(pane()->activeIndex(), 2);
    EXPECT_EQ(controller->focusedPane(), pane());
}

TEST_F(TabDragging, ATabDroppedOnItsPanesContentAreaGoesToTheEnd)
{
    const auto a = openUntitled(pane(), QString());
    const auto b = openUntitled(pane(), QString());
    dropOn(pane()->contentContainer(), QPoint(50, 50));
    dragTab(pane(), 0);
    EXPECT_EQ(documents(pane()), (QList<const Document*>{b.get(), a.get()}));
    EXPECT_EQ(pane()->activeIndex(), 1);
}

TEST_F(TabDragging, TheOnlyTabOfAPaneJoinsTheOtherPaneWhichShowsItAlreadyAndItsPaneCollapses)
{
    const auto a = openUntitled(pane(), QStringLiteral("text"));
    const auto b = openUntitled(pane(), QString());
    controller->split(pane(), true);
    ASSERT_EQ(controller->panes().size(), 2);
    // The split shows the active tab's document, b, in a second pane, so b now has a tab in both,
    // and the drop has to merge them.
    PaneViewController* second = controller->panes()[1];
    ASSERT_EQ(documents(second), QList<const Document*>{b.get()});
    PaneViewController* first = controller->panes()[0];
    dropOn(first->tabBar(), QPoint(2, 20));
    dragTab(second, 0);
    // The first pane's own tab of b moved to the front; no second tab of it.
    EXPECT_EQ(documents(first), (QList<const Document*>{b.get(), a.get()}));
    EXPECT_EQ(first->activeIndex(), 0);
    // The pane may go after the drag has returned, so this is polled; second must not be used from
    // here on.
    ASSERT_EVENTUALLY(controller->panes().size() == 1);
    EXPECT_EQ(controller->focusedPane(), first);
}

TEST_F(TabDragging, TheOnlyTabOfAWindowMovesAndItsWindowCloses)
{
    const auto a = openUntitled(pane(), QStringLiteral("text"));
    PaneViewController* target = other->panes().front();
    dropOn(target->contentContainer(), QPoint(30, 30));
    dragTab(pane(), 0);
    EXPECT_EQ(documents(target), QList<const Document*>{a.get()});
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("text"));
    ASSERT_EVENTUALLY(!controller->window()->isVisible());
}

TEST_F(TabDragging, ATabDroppedOutsideEveryWindowBecomesAWindowOfItsOwn)
{
    const auto a = openUntitled(pane(), QStringLiteral("torn"));
    const auto b = openUntitled(pane(), QString());
    pane()->selectTab(0);
    pane()->activeTab()->textView->setSelectedRanges({Range(3, 1)});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A point inside the screen's free area, outside both windows.
    const QPoint point = screen.topLeft() + QPoint(300, 200);
    // Puts the windows' top left corners 10 points from the screen's bottom right, so that the
    // drop point is clear of both. The assertion below checks this before the drag relies on it.
    controller->window()->move(screen.right() - 10, screen.bottom() - 10);
    other->window()->move(screen.right() - 10, screen.bottom() - 10);
    ASSERT_FALSE(TabDrag::isOverAMorwickWindow(point));
    dropNowhere(point);
    dragTab(pane(), 0);

    ASSERT_EQ(made.size(), 1u);
    MorwickWindowController* torn = made.front().get();
    ASSERT_EQ(torn->panes().size(), 1);
    EXPECT_EQ(documents(torn->panes().front()), QList<const Document*>{a.get()});
    EXPECT_EQ(torn->focusedPane(), torn->panes().front());
    EXPECT_EQ(torn->panes().front()->activeTab()->textView->selectedRanges(), QList<Range>{Range(3, 1)});
    EXPECT_EQ(documents(pane()), QList<const Document*>{b.get()});
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
    // The drop point lies 80 right of the left edge and 24 below the top.
    EXPECT_EQ(torn->window()->pos(), point - QPoint(80, 24));
    EXPECT_TRUE(torn->hasNoFolder());
}

TEST_F(TabDragging, TearingOffTheOnlyTabOfTheOnlyPaneIsRefused)
{
    const auto a = openUntitled(pane(), QStringLiteral("alone"));
    // The drag ends as in the test above, with nothing taking it, yet no window is made: the
    // source has a single pane with a single tab.
    dropNowhere(QPoint(-4000, -4000));
    dragTab(pane(), 0);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(documents(pane()), QList<const Document*>{a.get()});
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(TabDrag::active().isEmpty());
}

TEST_F(TabDragging, ATokenWhosePaneClosedDuringTheDragMovesNothing)
{
    const auto a = openUntitled(pane(), QString());
    // This pane stands outside the windows and is made with new, so that it can be deleted between
    // begin() and the drop.
    auto* source = new PaneViewController;
    source->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    const QString token = TabDrag::begin(a, source);
    delete source;
    other->acceptTabDrop(token, other->panes().front(), 0);
    EXPECT_TRUE(other->panes().front()->tabs().isEmpty());
    EXPECT_FALSE(TabDrag::shouldRefuseTearOff(token));
    // The registry of tokens is static and begin() added to it, so the token is taken out by hand;
    // other tests expect the registry to be empty.
    TabDrag::active().remove(token);
}

TEST_F(TabDragging, OtherDragsOverAPaneShowNoHighlightAndAreNotTaken)
{
    QMimeData text;
    text.setText(QStringLiteral("words"));
    // Plain text carries no tab data, so the pane refuses it at the enter.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(pane()->contentContainer(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(pane()->contentContainer()->isDropTarget());
}

} // namespace
} // namespace morwick::test
