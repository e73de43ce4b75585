// The sidebar's pinned list over a folder in the home folder: its rows and
// empty states, opening, reordering by drag, the context menu, pins changed
// elsewhere and pinned files that go away on disk.

#include "sidebar/PinnedFilesView.h"

#include "core/ChromeMetrics.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/PinStore.h"
#include "sidebar/ShownSidebarFixture.h"
#include "sidebar/SidebarTestSupport.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultStore.h"
#include "support/Wait.h"
#include "widgets/ReorderableSidebarTableView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace morwick;
using morwick::test::bumpStamp;
using morwick::test::touch;

namespace {

using morwick::test::Opened;

// Adds the pinned list's helpers to the shared sidebar fixture. Tests write pins to PinStore or
// change the sidebar, then read the outcome back from the list, its table and the recorded
// openings. Mouse input goes to the table's viewport as events, so the widgets' own handlers run.
class PinnedFilesViewTest : public morwick::test::ShownSidebarFixture {
protected:
    // Inside the home folder, so the tooltips begin with "~/".
    PinnedFilesViewTest() : ShownSidebarFixture(QDir::homePath() + QStringLiteral("/pins-XXXXXX")) {}

    // A test can end, or stop at a failed assertion, with the menu still open, so it is closed
    // here.
    void TearDown() override
    {
        if (QMenu* menu = list()->contextMenu())
            menu->hide();
    }

    // The root is set before the mode, so the list is first shown with its folder in place.
    // Without a root the sidebar's folder is left as it was.
    void showPinned(const std::optional<QString>& root)
    {
        if (root)
            sidebar->setRoot(*root);
        sidebar->setMode(SidebarViewController::Mode::pinned);
    }

    // Pins a.txt and b.txt of the folder and shows the list.
    std::pair<QString, QString> pinTwoAndShow()
    {
        const QString a = file(QStringLiteral("a.txt"));
        const QString b = file(QStringLiteral("b.txt"));
        PinStore::add(a);
        PinStore::add(b);
        showPinned(dir.path());
        return {a, b};
    }

    PinnedFilesView* list() const { return sidebar->pinnedList(); }
    ReorderableSidebarTableView* table() const { return list()->table(); }
    // These are the texts the rows display, which differ from the file names when two pins share
    // one. Use listedPaths to tell which files are listed.
    QStringList titles() const
    {
        QStringList result;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            result << list()->model()->index(row, 0).data().toString();
        return result;
    }
    QStringList listedPaths() const
    {
        QStringList result;
        for (const PinnedFile& pin : list()->pins())
            result << pin.path;
        return result;
    }
    // The point is in viewport coordinates, as the events below need. A dy of -2 lands just above
    // the row's middle, which matters when a drop has to fall before that row.
    QPoint middleOf(int row, int dy = 0) const
    {
        return table()->visualRect(list()->model()->index(row, 0)).center() + QPoint(0, dy);
    }
    // The event is handled before this returns, so a test can check the result at once. Here
    // button is the one that caused the event and buttons are those held afterwards.
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), table()->viewport()->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(table()->viewport(), &event);
    }
    // A press, a first move of 6 pixels down from the row's middle, a move to the target and a
    // release there. The release passes NoButton as the held buttons because the left one is
    // already up.
    void drag(int row, const QPoint& to)
    {
        send(QEvent::MouseButtonPress, middleOf(row), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, middleOf(row, 6), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Only the context menu event is sent, with no mouse press before it, so the table must find
    // the row from the event's position.
    void rightClick(const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table()->viewport(), &event);
    }
    // Matches the whole title and gives null when no entry has it.
    QAction* menuItem(const QString& title) const
    {
        for (QAction* action : list()->contextMenu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

TEST_F(PinnedFilesViewTest, ListsThePinsOfTheFolderInTheirStoredOrder)
{
    // Pinned as c, a, sub/a, which is not alphabetical, so a list that sorted its rows would fail
    // the order check.
    const QString c = file(QStringLiteral("c.txt"));
    const QString a = file(QStringLiteral("a.txt"));
    const QString other = file(QStringLiteral("sub/a.txt"));
    for (const QString& pin : {c, a, other})
        PinStore::add(pin);
    showPinned(dir.path());

    EXPECT_TRUE(sidebar->pinnedContainer()->isVisible());
    EXPECT_TRUE(table()->isVisible());
    EXPECT_FALSE(list()->emptyStack()->isVisible());
    EXPECT_EQ(listedPaths(), (QStringList{c, a, other}));
    // Same file names are told apart by their folders.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("c.txt"), QStringLiteral("a.txt — ") + QFileInfo(dir.path()).fileName(),
                                     QStringLiteral("a.txt — sub")}));
    const QString tooltip = list()->model()->index(0, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tooltip.startsWith(QStringLiteral("~/"))) << tooltip.toStdString();
    EXPECT_TRUE(tooltip.endsWith(QStringLiteral("/c.txt"))) << tooltip.toStdString();
    // Each row shows its file's node.
    const auto* node =
        static_cast<const FileNode*>(list()->model()->index(2, 0).data(FileTreeModel::nodeRole).value<void*>());
    // The role carries the node as a bare void pointer, so the type in the cast has to agree with
    // what the model stores.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->path(), other);
}

// One row of the table: whether the sidebar has a folder, whether a pin exists outside it, and the
// headline expected. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct EmptyCase {
    const char* name;
    bool hasFolder;
    bool pinElsewhere;
    const char* label;
};

class PinnedFilesEmptyTest : public PinnedFilesViewTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(PinnedFilesEmptyTest, ShowsTheEmptyStateWithItsWords)
{
    QTemporaryDir elsewhere;
    if (GetParam().pinElsewhere) {
        touch(elsewhere.filePath(QStringLiteral("x.txt")));
        PinStore::add(QDir::cleanPath(elsewhere.filePath(QStringLiteral("x.txt"))));
        // Inside a vault, so a window without a folder does not list it.
        VaultStore::add(elsewhere.path());
    }
    // The folder holds a file that isn't pinned, so the list must be empty for want of pins and
    // not for want of files.
    file(QStringLiteral("unpinned.txt"));
    showPinned(GetParam().hasFolder ? std::optional<QString>(dir.path()) : std::nullopt);
    EXPECT_TRUE(list()->pins().isEmpty());
    // Visibility is asked relative to the list, so the answer doesn't depend on whether the window
    // around it is showing.
    EXPECT_FALSE(table()->isVisibleTo(list()));
    EXPECT_TRUE(list()->emptyStack()->isVisibleTo(list()));
    // Only a folder with pins elsewhere gets the longer wording. With no folder, or with no pins
    // at all, the headline is the plain one.
    EXPECT_EQ(list()->emptyLabel()->text(), QString::fromUtf8(GetParam().label));
    EXPECT_EQ(list()->emptyHint()->text(), QStringLiteral("File ▸ Pin File keeps the file you’re editing here."));
    EXPECT_EQ(list()->emptyIcon()->symbolName(), QStringLiteral("pin"));
}

INSTANTIATE_TEST_SUITE_P(Table, PinnedFilesEmptyTest,
                         ::testing::Values(EmptyCase{"no_folder", false, false, "No pinned files"},
                                           EmptyCase{"no_folder_pins_in_a_vault", false, true, "No pinned files"},
                                           EmptyCase{"folder_no_pins", true, false, "No pinned files"},
                                           EmptyCase{"folder_pins_elsewhere", true, true, "No pinned files in this folder"}),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// Whether a label shows all of its text: on one line that fits its width,
// or wrapped by word with every word fitting its width and every line its
// height.
::testing::AssertionResult showsAllOf(const QLabel* label, const QString& text)
{
    if (label->text() != text)
        return ::testing::AssertionFailure() << "shows \"" << label->text().toStdString() << "\"";
    const int width = label->contentsRect().width();
    const QFontMetrics metrics(label->font());
    if (!label->wordWrap()) {
        if (metrics.horizontalAdvance(text) > width)
            return ::testing::AssertionFailure() << "one line of " << metrics.horizontalAdvance(text) << " in " << width;
        return ::testing::AssertionSuccess();
    }
    // Wrapping breaks between words, so a single word wider than the label would still be cut off,
    // even where the height is enough.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width)
            return ::testing::AssertionFailure() << "\"" << word.toStdString() << "\" is wider than " << width;
    }
    // Checks the label's real height against what the wrapped text needs at its current width; a
    // smaller height would hide the last lines.
    if (label->height() < label->heightForWidth(label->width()))
        return ::testing::AssertionFailure() << "needs " << label->heightForWidth(label->width()) << " high, has "
                                             << label->height();
    return ::testing::AssertionSuccess();
}

// In the narrowest sidebar the headline wraps inside the margins and shows
// whole; the hint shows at most two whole lines, ending in an ellipsis when
// it is cut short.
TEST_F(PinnedFilesViewTest, TheEmptyStateShowsWholeInTheNarrowestSidebar)
{
    // The pin outside the folder is there to bring up the longer headline, which is harder to fit.
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath(QStringLiteral("x.txt")));
    PinStore::add(QDir::cleanPath(elsewhere.filePath(QStringLiteral("x.txt"))));
    showPinned(dir.path());
    const QString headline = QStringLiteral("No pinned files in this folder");
    ASSERT_EQ(list()->emptyLabel()->text(), headline);
    // A width of 1 can't be granted, so it pushes the sidebar down to its minimum, while 300 is
    // expected to be taken as asked.
    for (const int width : {1, 300}) {
        sidebar->view()->resize(width, 500);
        // The sidebar's own layout keeps it as wide as its mode buttons.
        const int narrowest = int(4 * Chrome::pad(22) + 3 * Chrome::pad(2) + Chrome::pad(8));
        // For the request of 1 only an upper bound can be tested. Four parts of 22, three of 2 and
        // one of 8 make 102 before pad does any scaling.
        ASSERT_EVENTUALLY(width == 1 ? sidebar->view()->width() <= narrowest : sidebar->view()->width() == width);
        // Laid out for this width: the hint fitted and the stack sized to it.
        ASSERT_EVENTUALLY(list()->emptyHint()->height() >= list()->emptyHint()->heightForWidth(list()->emptyHint()->width())
                          && list()->emptyLabel()->height() >= list()->emptyLabel()->heightForWidth(list()->emptyLabel()->width()));
        const int margin = int(Chrome::pad(12));
        for (QLabel* label : {list()->emptyLabel(), list()->emptyHint()}) {
            // The label sits inside nested widgets, so its left edge is mapped into the list's
            // coordinates before it is compared with the margins.
            const int left = label->mapTo(list(), QPoint(0, 0)).x();
            EXPECT_GE(left, margin) << width;
            EXPECT_LE(left + label->width(), list()->width() - margin) << width;
        }
        EXPECT_TRUE(showsAllOf(list()->emptyLabel(), headline)) << width;
        const QString hint = list()->emptyHint()->text();
        const QString full = PinnedFilesView::hintText();
        // At 300 the hint must be whole. At the narrow width it may be cut: dropping the final
        // ellipsis and trimming any space before it must leave a beginning of the full text.
        if (width == 300)
            EXPECT_EQ(hint, full);
        else
            EXPECT_TRUE(hint == full || (hint.endsWith(QChar(0x2026)) && full.startsWith(hint.chopped(1).trimmed())))
                << hint.toStdString();
        EXPECT_TRUE(showsAllOf(list()->emptyHint(), hint)) << width;
        // Two line spacings are the limit, so a hint that needed a third line fails even if the
        // label were tall enough to show it.
        EXPECT_LE(list()->emptyHint()->heightForWidth(list()->emptyHint()->width()),
                  2 * QFontMetrics(list()->emptyHint()->font()).lineSpacing())
            << width;
    }
}

TEST_F(PinnedFilesViewTest, AClickOpensTheFileInANewTab)
{
    const auto [a, b] = pinTwoAndShow();
    // Row 1 is b, the second file pinned. The expected entry pairs its path with true, for a new
    // tab.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(1));
    EXPECT_EQ(opened, (std::vector<Opened>{{b, true}}));
    // A click on no row opens nothing.
    opened.clear();
    // Two pixels above the viewport's bottom edge lies well below the two rows, so the click meets
    // no row.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, table()->viewport()->height() - 2));
    EXPECT_TRUE(opened.empty());
}

TEST_F(PinnedFilesViewTest, DraggingARowWritesTheNewOrderAndKeepsOtherFoldersPinsInPlace)
{
    const QString a = file(QStringLiteral("a.txt"));
    QTemporaryDir elsewhere;
    // The path is cleaned before it is pinned because it is later compared as text with the stored
    // one.
    const QString outside = QDir::cleanPath(elsewhere.filePath(QStringLiteral("o.txt")));
    touch(outside);
    const QString b = file(QStringLiteral("b.txt"));
    const QString c = file(QStringLiteral("c.txt"));
    // The store now holds a, outside, b, c, while the list shows only a, b, c. List rows and store
    // positions therefore differ from the second entry on.
    for (const QString& pin : {a, outside, b, c})
        PinStore::add(pin);
    showPinned(dir.path());

    // Row 2 is c, and the drop point is just above the middle of row 0, so c must land before a.
    drag(2, middleOf(0, -2));
    EXPECT_EQ(listedPaths(), (QStringList{c, a, b}));
    // The pin from the other folder keeps its slot, index 1. The folder's own three pins fill
    // slots 0, 2 and 3 in their new order.
    EXPECT_EQ(PinStore::storedPaths(), (QStringList{c, outside, a, b}));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // The moved row stays selected, and the drag opened nothing.
    EXPECT_EQ(table()->targetRow(), 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(table()->isDragging());
}

TEST_F(PinnedFilesViewTest, FollowsPinsChangedElsewhere)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    PinStore::add(a);
    showPinned(dir.path());
    EXPECT_EQ(listedPaths(), QStringList{a});
    // Nothing tells the list to refresh, and the next line reads it at once, so it has to follow
    // the store's change within this call.
    PinStore::add(b);
    EXPECT_EQ(listedPaths(), (QStringList{a, b}));
    // Moves row 1 to row 0, counted among the pins of the folder passed last.
    PinStore::move(1, 0, dir.path());
    EXPECT_EQ(listedPaths(), (QStringList{b, a}));
    PinStore::remove(b);
    PinStore::remove(a);
    EXPECT_TRUE(list()->emptyStack()->isVisibleTo(list()));
    // With both pins removed none is left anywhere, so the headline is the plain one without “in
    // this folder”.
    EXPECT_EQ(list()->emptyLabel()->text(), QStringLiteral("No pinned files"));
}

TEST_F(PinnedFilesViewTest, TheContextMenuActsOnTheRightClickedRow)
{
    const auto [a, b] = pinTwoAndShow();

    // An empty area with no selected row: everything disabled.
    rightClick(QPoint(5, table()->viewport()->height() - 2));
    // The menu has to open without blocking. If it ran its own event loop, rightClick would not
    // return until the menu was closed.
    ASSERT_TRUE(list()->contextMenu()->isVisible());
    QStringList titles;
    // Separators are written as a dash so the expected list fixes their place too, and they are
    // left out of the check that entries are disabled.
    for (QAction* action : list()->contextMenu()->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open"), QStringLiteral("Unpin File"), QStringLiteral("-"),
                                   QStringLiteral("Show in File Manager")}));
    list()->contextMenu()->hide();

    rightClick(middleOf(1));
    EXPECT_TRUE(menuItem(QStringLiteral("Open"))->isEnabled());
    // Row 1 was only right-clicked, so opening b shows that the menu acts on the row under the
    // pointer.
    menuItem(QStringLiteral("Open"))->trigger();
    EXPECT_EQ(opened, (std::vector<Opened>{{b, true}}));
    list()->contextMenu()->hide();

    rightClick(middleOf(0));
    menuItem(QStringLiteral("Unpin File"))->trigger();
    // Unpinning through the menu must change the store as well as the list.
    EXPECT_EQ(PinStore::storedPaths(), QStringList{b});
    EXPECT_EQ(listedPaths(), QStringList{b});
    list()->contextMenu()->hide();

    // Unpinning the last pin shows the empty state.
    rightClick(middleOf(0));
    // The remaining pin, b, has moved up to row 0, so the same position now names another file
    // than before.
    menuItem(QStringLiteral("Unpin File"))->trigger();
    EXPECT_TRUE(PinStore::storedPaths().isEmpty());
    EXPECT_TRUE(list()->emptyStack()->isVisibleTo(list()));
    EXPECT_EQ(list()->emptyLabel()->text(), QStringLiteral("No pinned files"));
}

TEST_F(PinnedFilesViewTest, APinnedFileGoneOnDiskLeavesTheListButStaysPinned)
{
    const auto [a, b] = pinTwoAndShow();

    ASSERT_TRUE(QFile::remove(a));
    bumpStamp(dir.path());
    // Surveys the folders the sidebar has listed and hands the result back to it, which is how the
    // change on disk reaches the pinned list.
    sidebar->apply(FileNode::survey(sidebar->rootNode()->listedFolders()));
    EXPECT_EQ(listedPaths(), QStringList{b});
    // The missing file is only left out of the rows. The store keeps it, in its place before b.
    EXPECT_EQ(PinStore::storedPaths(), (QStringList{a, b}));

    // Back on disk, back in the list at its place.
    touch(a);
    sidebar->apply(FileNode::survey(sidebar->rootNode()->listedFolders()));
    // The file is first again because the order comes from the store and not from when it
    // reappeared.
    EXPECT_EQ(listedPaths(), (QStringList{a, b}));
}

TEST_F(PinnedFilesViewTest, MarksTheRowOfTheActiveFile)
{
    const auto [a, b] = pinTwoAndShow();
    const QString unpinned = file(QStringLiteral("c.txt"));
    sidebar->highlightActiveFile(b);
    // b was pinned second, so its row is 1.
    EXPECT_EQ(table()->activeRow(), 1);
    PinStore::move(1, 0, dir.path());
    // No new highlight call is made after the move: the mark belongs to the file and must follow
    // it from row 1 to row 0.
    EXPECT_EQ(table()->activeRow(), 0);
    sidebar->highlightActiveFile(unpinned);
    // The value -1 means that no row is marked, as for an active file that isn't pinned.
    EXPECT_EQ(table()->activeRow(), -1);
}

TEST_F(PinnedFilesViewTest, ScopeFollowsTheSidebarsFolder)
{
    const QString a = file(QStringLiteral("one/a.txt"));
    const QString b = file(QStringLiteral("two/b.txt"));
    PinStore::add(a);
    PinStore::add(b);
    // The sidebar's folder is a subfolder here, so only the pin beneath it is listed and the one
    // in “two” is left out.
    showPinned(path(QStringLiteral("one")));
    EXPECT_EQ(list()->scope(), path(QStringLiteral("one")));
    EXPECT_EQ(listedPaths(), QStringList{a});
    // Only the root changes and the pinned mode is not chosen again, so the list that is already
    // showing must take up the new folder itself.
    sidebar->setRoot(path(QStringLiteral("two")));
    EXPECT_EQ(listedPaths(), QStringList{b});
}

} // namespace
