/*
 * Drives a reorderable list with hand-made mouse events and checks when a press becomes a click, a
 * double click or a drag. A drag starts once the pointer has gone far enough, shows a ghost and a
 * drop line, and calls `onReorder` while the button is still down. The fixture plays the owner: it
 * applies each move to the model, so the next event meets the new order. The last two tests cover
 * the ghost window and the drag picture by themselves.
 */
#include "widgets/ReorderableSidebarTableView.h"

#include "widgets/DragGhostWindow.h"
#include "widgets/DragReorderFeedback.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

using namespace morwick;

namespace {

class ReorderableSidebarTableTest : public ::testing::Test {
protected:
    // Call this first in each test: `table` is null until then. The layout hands the table to the
    // window, which deletes it.
    void show(const QStringList& rows)
    {
        model.setStringList(rows);
        table = new ReorderableSidebarTableView;
        table->setModel(&model);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        // Does what the list expects of its owner, which is to apply the move at once. With a, b,
        // c, a move from 0 to 1 gives b, a, c. setStringList() resets the model, so the drag has
        // to survive a reset midway.
        table->onReorder = [this](int from, int to) {
            moves.emplace_back(from, to);
            QStringList list = model.stringList();
            list.move(from, to);
            model.setStringList(list);
        };
        table->onAction = [this] {
            // The clicked row is read inside the callback because it is back to -1 once the click
            // is over.
            actions << QStringLiteral("action %1").arg(table->clickedRow());
        };
        window.resize(240, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Worked out from the rows as they are now, so a point needed after rows vanish must be taken
    // beforehand.
    QPoint middleOf(int row, int dy = 0) const
    {
        return table->visualRect(model.index(row, 0)).center() + QPoint(0, dy);
    }

    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        // `buttons` is the state after the event, which is why a release passes none while a move
        // still has the left one down. Positions are in the viewport's coordinates, and
        // sendEvent() returns only once the event has been handled.
        QMouseEvent event(type, QPointF(at), table->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
            Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    }
    void press(const QPoint& at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void doublePress(const QPoint& at) { send(QEvent::MouseButtonDblClick, at, Qt::LeftButton); }
    void move(const QPoint& at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(const QPoint& at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    QWidget window;
    QStringListModel model;
    ReorderableSidebarTableView* table = nullptr;
    std::vector<std::pair<int, int>> moves;
    QStringList actions;
};

TEST_F(ReorderableSidebarTableTest, AClickWithinFourPixelsSendsTheActionAndNothingMoves)
{
    show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    press(middleOf(1));
    move(middleOf(1, 3));
    EXPECT_FALSE(table->isDragging());
    release(middleOf(1, 3));
    EXPECT_EQ(actions, QStringList{QStringLiteral("action 1")});
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(table->ghost().isShown());
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_EQ(table->clickedRow(), -1);
}

TEST_F(ReorderableSidebarTableTest, TheSecondClickOfADoubleClickSendsTheDoubleAction)
{
    show({QStringLiteral("a"), QStringLiteral("b")});
    press(middleOf(0));
    release(middleOf(0));
    doublePress(middleOf(0));
    release(middleOf(0));
    // With no double action set, the second click sends the plain action again.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("action 0"), QStringLiteral("action 0")}));
    table->onDoubleAction = [this] { actions << QStringLiteral("double %1").arg(table->clickedRow()); };
    doublePress(middleOf(1));
    release(middleOf(1));
    EXPECT_EQ(actions.last(), QStringLiteral("double 1"));
}

TEST_F(ReorderableSidebarTableTest, APressBelowTheRowsStartsNoDrag)
{
    show({QStringLiteral("a"), QStringLiteral("b")});
    // Two rows don't fill the 300 pixel window, so a point 5 pixels above the viewport's bottom is
    // on no row.
    const QPoint below(20, table->viewport()->height() - 5);
    press(below);
    move(below - QPoint(0, 40));
    release(below - QPoint(0, 40));
    EXPECT_FALSE(table->isDragging());
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(ReorderableSidebarTableTest, DraggingPastANeighboursMiddleMovesTheRowLive)
{
    show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    press(middleOf(0));
    // Six pixels are enough to start the drag but don't reach the next row's middle, so the
    // feedback appears and the order stays.
    move(middleOf(0, 6));
    ASSERT_TRUE(table->isDragging());
    EXPECT_TRUE(table->ghost().isShown());
    EXPECT_EQ(table->dropLineY(), table->visualRect(model.index(0, 0)).top());
    EXPECT_TRUE(moves.empty());

    // Exactly on the next row's middle: no move yet.
    move(middleOf(1));
    EXPECT_TRUE(moves.empty());
    // One pixel past the middle is what moves the row.
    move(middleOf(1, 1));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 1));
    EXPECT_EQ(model.stringList(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // The dragged row is followed to its new index, and the drop line goes with it.
    EXPECT_EQ(table->draggingRow(), 1);
    EXPECT_EQ(table->dropLineY(), table->visualRect(model.index(1, 0)).top());

    // Row 0 is now the neighbour, so going one pixel above its middle moves the row back.
    move(middleOf(0, -1));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], std::make_pair(1, 0));

    release(middleOf(0, -1));
    // A release that ends a drag is not a click.
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_FALSE(table->isDragging());
    EXPECT_FALSE(table->ghost().isShown());
    EXPECT_FALSE(table->dropLineY());
}

TEST_F(ReorderableSidebarTableTest, AFastDragOverThreeRowsMovesOnce)
{
    show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    press(middleOf(0));
    // A single event both starts the drag and crosses three middles. The owner hears one move from
    // 0 to 3, not three steps.
    move(middleOf(3, 2));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 3));
    EXPECT_EQ(model.stringList().last(), QStringLiteral("a"));
    release(middleOf(3, 2));
}

TEST_F(ReorderableSidebarTableTest, ASingleRowDragsWithFeedbackButNeverMoves)
{
    show({QStringLiteral("only")});
    press(middleOf(0));
    move(middleOf(0, 30));
    // With no neighbour to pass, the drag still starts and shows its feedback.
    EXPECT_TRUE(table->isDragging());
    EXPECT_TRUE(table->ghost().isShown());
    EXPECT_TRUE(table->dropLineY());
    EXPECT_TRUE(moves.empty());
    release(middleOf(0, 30));
    EXPECT_FALSE(table->ghost().isShown());
}

TEST_F(ReorderableSidebarTableTest, AnOwnerThatDropsRowsLeavesNoMarkAndNoFailure)
{
    show({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Taken before the drag, since row 2 is gone once the owner has dropped it.
    const QPoint last = middleOf(2, 2);
    // Replaces the callback that show() installed, so it has to come after that call.
    table->onReorder = [this](int from, int to) {
        moves.emplace_back(from, to);
        model.setStringList({QStringLiteral("a")});
    };
    press(middleOf(0));
    move(last);
    ASSERT_EQ(moves.size(), 1u);
    // The row was to land at index 2 but only one row is left, so there is no place for a line.
    // Further moves must not call the owner again.
    EXPECT_FALSE(table->dropLineY());
    move(last + QPoint(0, 3));
    EXPECT_EQ(moves.size(), 1u);
    release(last);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(ReorderableSidebarTableTest, TheGhostIsDrawnInsideTheWindowWhereWindowsCannotBePlaced)
{
    show({QStringLiteral("a"), QStringLiteral("b")});
    // Where the platform can place windows, the test stops here, as the checks below hold only for
    // a ghost inside the window.
    ASSERT_FALSE(DragGhostWindow::canPlaceWindows());
    press(middleOf(0));
    move(middleOf(0, 8));
    QWidget* panel = table->ghost().panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_TRUE(panel->isVisible());
    const QPoint before = panel->pos();
    move(middleOf(0, 10));
    // The panel follows the pointer one to one: from 8 to 10 pixels down is a shift of 2.
    EXPECT_EQ(panel->pos(), before + QPoint(0, 2));
    release(middleOf(0, 10));
    EXPECT_FALSE(table->ghost().panel());
}

TEST_F(ReorderableSidebarTableTest, HidingTheListEndsTheDragWithoutAction)
{
    show({QStringLiteral("a"), QStringLiteral("b")});
    press(middleOf(0));
    // No release is sent, so hiding must not be taken for the end of a click.
    window.hide();
    EXPECT_FALSE(table->isDragging());
    EXPECT_TRUE(actions.isEmpty());
}

TEST(DragGhostWindow, ShowingAgainReplacesAndHidingTwiceIsHarmless)
{
    QWidget window;
    window.resize(200, 200);
    window.show();
    DragGhostWindow ghost;
    QPixmap image(40, 10);
    image.fill(Qt::red);
    ghost.show(image, window.mapToGlobal(QPoint(5, 5)), &window);
    // A QPointer turns null when its widget is deleted, so the check below shows that the first
    // panel was gone by the time the second show() returned.
    QPointer<QWidget> first = ghost.panel();
    ghost.show(image, window.mapToGlobal(QPoint(5, 5)), &window);
    EXPECT_FALSE(first);
    EXPECT_EQ(ghost.size(), QSize(40, 10));
    ghost.hide();
    ghost.hide();
    EXPECT_FALSE(ghost.isShown());
    EXPECT_TRUE(ghost.size().isEmpty());
}

TEST(DragReorderFeedback, AnEmptyRectangleHasNoPictureAndAChipHasClearCorners)
{
    QWidget view;
    view.resize(100, 40);
    // Has Qt fill the widget with the palette's window colour, which gives the picture a known
    // blue.
    view.setAutoFillBackground(true);
    QPalette colors;
    colors.setColor(QPalette::Window, Qt::blue);
    view.setPalette(colors);
    // A width of 0 is enough to give no picture, whatever the height.
    EXPECT_FALSE(DragReorderFeedback::snapshot(QRect(0, 0, 0, 10), view, std::nullopt, std::nullopt, 6));
    const std::optional<QPixmap> chip = DragReorderFeedback::snapshot(QRect(10, 5, 80, 30), view, std::nullopt, QColor(Qt::green), 6);
    ASSERT_TRUE(chip);
    const QImage image = chip->toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The middle is found from the image's own size, so it holds at a higher pixel ratio too. It
    // shows the view's blue, not the green passed in.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::blue));
}

} // namespace
