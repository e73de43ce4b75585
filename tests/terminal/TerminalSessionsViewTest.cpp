// The sidebar's terminal list on its own: given summaries, it shows rows or
// its empty state, marks the drawer's selected tab, and reports clicks and
// its context menu's choices for the row they were made on.

#include "core/KeyBinding.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/MenuItem.h"
#include "terminal/TerminalSessionsView.h"
#include "widgets/ReorderableSidebarTableView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace morwick {
namespace {

// Holds a shown list and a log of what it reports. The callbacks hand over ids, which the fixture
// turns into row numbers, so a test can compare the log with plain text such as "close 1".
class TerminalSessionsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(240, 400);
        view.onSelect = [this](const QUuid& id) { chosen << QStringLiteral("select %1").arg(indexOf(id)); };
        view.onRename = [this](const QUuid& id) { chosen << QStringLiteral("rename %1").arg(indexOf(id)); };
        view.onClose = [this](const QUuid& id) { chosen << QStringLiteral("close %1").arg(indexOf(id)); };
        view.onNew = [this] { chosen << QStringLiteral("new"); };
        view.show();
        // Visibility checks and row positions are meaningful only once the window is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Every call makes new ids, so those of an earlier fill are no longer known. Titles count from
    // 1 and rows from 0: row 0 is "zsh 1". A selected row must be less than the count.
    void fill(int count, std::optional<int> selected = std::nullopt)
    {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.append({QUuid::createUuid(), QStringLiteral("zsh %1").arg(i + 1)});
        view.reload(rows, selected ? std::optional<QUuid>(rows[*selected].id) : std::nullopt);
    }

    // Searches the fixture's own rows, not the view's, and gives -1 for an id that isn't among
    // them.
    int indexOf(const QUuid& id) const
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id)
                return i;
        }
        return -1;
    }

    // In the viewport's coordinates, which the mouse events and the context menu calls below use
    // as well.
    QPoint middleOf(int row) const { return view.table()->visualRect(view.table()->model()->index(row, 0)).center(); }

    // Opens the context menu at a point of the table and chooses an item.
    void choose(const QPoint& at, const char* item, bool expectEnabled = true)
    {
        // Returns with the menu still open, so the item can be looked up and triggered from here.
        view.openContextMenu(at);
        QAction* action = view.contextMenu()->findChild<QAction*>(QString::fromLatin1(item));
        // Ends the helper before a missing item is dereferenced; the calling test still continues.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), expectEnabled) << item;
        view.contextMenu()->hide();
        if (expectEnabled)
            action->trigger();
    }

    TerminalSessionsView view;
    QList<TerminalSessionSummary> rows;
    QStringList chosen;
};

// The first checks run before any reload, so the empty state has to be there from construction.
// Going back to no rows must bring it up again.
TEST_F(TerminalSessionsViewTest, TheEmptyStateShowsUntilThereIsASession)
{
    EXPECT_TRUE(view.emptyStack()->isVisible());
    EXPECT_FALSE(view.table()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), QStringLiteral("No terminals"));
    EXPECT_EQ(view.emptyHint()->text(), QStringLiteral("View ▸ Show Bottom Terminal Panel opens a shell in this window."));

    fill(1);
    EXPECT_FALSE(view.emptyStack()->isVisible());
    EXPECT_TRUE(view.table()->isVisible());
    EXPECT_EQ(view.table()->model()->rowCount(), 1);

    fill(0);
    EXPECT_TRUE(view.emptyStack()->isVisible());
    EXPECT_FALSE(view.table()->isVisible());
}

TEST_F(TerminalSessionsViewTest, TheActiveMarkFollowsTheSelectedIdWithoutRebuildingRows)
{
    fill(3, 1);
    EXPECT_EQ(view.table()->activeRow(), 1);
    // Row 2 is made current as a witness: resetting the model would clear the current index.
    view.table()->setCurrentIndex(view.table()->model()->index(2, 0));

    view.reload(rows, rows[0].id);
    EXPECT_EQ(view.table()->activeRow(), 0);
    // The rows were not rebuilt: the table's own selection stays.
    EXPECT_EQ(view.table()->currentIndex().row(), 2);

    // An id that is in no row clears the mark, just as having no selected id does.
    view.reload(rows, QUuid::createUuid());
    EXPECT_EQ(view.table()->activeRow(), -1);
    view.reload(rows, std::nullopt);
    EXPECT_EQ(view.table()->activeRow(), -1);
}

// Rows 0 to 8 take the digits 1 to 9, so the tenth row has no shortcut.
TEST_F(TerminalSessionsViewTest, RowsShowTheirTabShortcutUpToTheNinthAndNoneWhenUnbound)
{
    fill(10);
    EXPECT_EQ(TerminalSessionsView::shortcutForRow(0), KeyBinding(QStringLiteral("1"), KeyBinding::command).displayText());
    EXPECT_TRUE(TerminalSessionsView::shortcutForRow(8));
    EXPECT_FALSE(TerminalSessionsView::shortcutForRow(9));

    // The number in the identifier counts from 0 like the rows: 1 unbinds the second row and
    // leaves the first with its key.
    ShortcutOverrides::set(KeyBinding::unbound(), MenuItem::identifier(QStringLiteral("selectTabByNumber:"), 1));
    EXPECT_TRUE(TerminalSessionsView::shortcutForRow(0));
    EXPECT_FALSE(TerminalSessionsView::shortcutForRow(1));
}

TEST_F(TerminalSessionsViewTest, ALongTitleIsCutAtItsEnd)
{
    rows = {{QUuid::createUuid(), QStringLiteral("a very long terminal title that cannot fit in the row at all")}};
    view.reload(rows, std::nullopt);
    const QString shown = view.shownTitle(0);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
    // Without the ellipsis, the rest must be the beginning of the title; a cut in the middle would
    // leave part of its end and fail.
    EXPECT_TRUE(rows[0].title.startsWith(shown.chopped(1)));
}

TEST_F(TerminalSessionsViewTest, ClicksSelectTheClickedRowAndEmptySpaceTheSelectedOne)
{
    fill(3);
    // Sent to the viewport, since that is the widget which receives the mouse events of a Qt item
    // view.
    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, middleOf(2));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("select 2")});
    // A double click, or a click with no row under it, takes the selected row.
    view.table()->setCurrentIndex(view.table()->model()->index(1, 0));
    chosen.clear();
    // Both handlers are called directly, with no mouse event that could point to a row.
    view.table()->onDoubleAction();
    view.rowClicked();
    // The extra parentheses keep the macro from taking the comma in the list for one between its
    // arguments.
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("select 1"), QStringLiteral("select 1")}));
}

TEST_F(TerminalSessionsViewTest, TheContextMenuActsOnTheRowItOpenedOn)
{
    fill(3, 0);
    // Row 0 is current while the menu opens on rows 2 and 1, so acting on the current row by
    // mistake would show in the log.
    view.table()->setCurrentIndex(view.table()->model()->index(0, 0));
    choose(middleOf(2), "contextRename");
    choose(middleOf(1), "contextClose");
    choose(middleOf(1), "contextNew");
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("rename 2"), QStringLiteral("close 1"), QStringLiteral("new")}));

    // Empty space below the rows refers to the selected row; with none
    // selected only New is offered.
    chosen.clear();
    // Four pixels above the bottom edge, well below three rows in a view 400 high.
    const QPoint below(20, view.table()->viewport()->height() - 4);
    choose(below, "contextClose");
    EXPECT_EQ(chosen, QStringList{QStringLiteral("close 0")});
    // Drops both the selection and the current row. The view was last given row 0 as the drawer's
    // tab, yet that alone doesn't enable Rename or Close.
    view.table()->selectionModel()->clear();
    choose(below, "contextRename", false);
    choose(below, "contextClose", false);
    choose(below, "contextNew");
    EXPECT_EQ(chosen.last(), QStringLiteral("new"));
}

// The callback only records the move and never reloads, so the new order must come from the view
// itself. The target is the final row: 0 to 1 swaps the first two.
TEST_F(TerminalSessionsViewTest, ADraggedRowIsReportedAndMovesEvenWithoutAnOwner)
{
    fill(3);
    std::vector<std::pair<int, int>> moves;
    view.onReorder = [&moves](int from, int to) { moves.emplace_back(from, to); };
    view.table()->onReorder(0, 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 1));
    // The fixture's rows keep the old order, so rows[0] is still the dragged one. The session list
    // and the model are checked separately because both have to change.
    EXPECT_EQ(view.sessions()[1].id, rows[0].id);
    EXPECT_EQ(view.table()->model()->index(1, 0).data().toString(), rows[0].title);
}

// The drawer's selected tab dragged to the end of the list, the owner
// moving it as the window does: one row shows as selected, the moved one,
// with the drawer's mark.
TEST_F(TerminalSessionsViewTest, ADraggedRowIsTheOnlyOneShownSelected)
{
    fill(3, 0);
    const QUuid active = rows[0].id;
    // The owner reorders its rows and reloads during the callback. The active id stays the same,
    // so its mark has to move with the row.
    view.onReorder = [this, active](int from, int to) {
        rows.move(from, to);
        view.reload(rows, active);
    };
    ReorderableSidebarTableView* table = view.table();
    // sendEvent() delivers at once, so the whole drag has been handled when the release call
    // returns.
    const auto send = [table](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), table->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, middleOf(0), Qt::LeftButton);
    send(QEvent::MouseMove, middleOf(0) + QPoint(0, 8), Qt::LeftButton);
    send(QEvent::MouseMove, middleOf(1) + QPoint(0, 2), Qt::LeftButton);
    // Two pixels below the middle puts the pointer in the lower half of the last row, for a drop
    // at the end of the list.
    send(QEvent::MouseMove, middleOf(2) + QPoint(0, 2), Qt::LeftButton);
    // The button state of a release is the one after it, hence no button held.
    send(QEvent::MouseButtonRelease, middleOf(2) + QPoint(0, 2), Qt::NoButton);
    ASSERT_EQ(view.sessions()[2].id, active);

    QList<int> shownSelected;
    for (int row = 0; row < 3; ++row) {
        const bool selected = table->selectionModel()->isRowSelected(row, QModelIndex());
        // Either kind of highlight counts, so a selection left behind on row 0 would give the rows
        // 0 and 2.
        if (selected || table->activeRow() == row)
            shownSelected << row;
    }
    EXPECT_EQ(shownSelected, QList<int>{2});
    // The list above would also accept a row that is selected but not marked, so the mark is
    // checked by itself.
    EXPECT_EQ(table->activeRow(), 2);
}

} // namespace
} // namespace morwick
