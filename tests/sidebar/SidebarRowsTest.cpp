/*
 * Checks the sidebar's file tree as a user meets it: which rows are painted as selected or active,
 * what the keys do, and what a screen reader is told when a folder opens or closes. One fixture
 * shows the tree above a text field over a temporary folder, so the focus can really move between
 * the two. The remaining tests need no tree: they configure or paint a single cell and look at its
 * layout and pixels. Colours are judged from grabbed or painted pixels.
 */
#include "sidebar/FileCellView.h"
#include "sidebar/FileCellDelegate.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarOutlineView.h"
#include "platform/AnnouncementView.h"
#include "widgets/SidebarRowView.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace morwick;

namespace {

// Sets up a tree of three files, a.txt, b.txt and c.txt at rows 0, 1 and 2, with row 1 made
// current. Row 2 is neither current nor active, so its fill can serve as the background the other
// rows are compared with.
class SidebarRowsTest : public ::testing::Test {
protected:
    SidebarRowsTest()
    {
        // Each QFile closes as it leaves the loop body, so the folder holds all three files before
        // the model is made over it.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        model = std::make_unique<FileTreeModel>(FileNode::make(dir.path(), true));
        auto* layout = new QVBoxLayout(&window);
        outline = new SidebarOutlineView;
        outline->setItemDelegate(new FileCellDelegate(outline));
        outline->setModel(model.get());
        other = new QLineEdit;
        layout->addWidget(outline);
        layout->addWidget(other);
        window.resize(300, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        outline->setCurrentIndex(model->index(1, 0));
    }

    // The colour in the middle of a row's fill area (left of the icon).
    QColor fillAt(int row)
    {
        const QRect rect = outline->visualRect(model->index(row, 0));
        // Grabbed anew at each call, so the colour belongs to the focus and active row of that
        // moment.
        const QImage image = outline->viewport()->grab().toImage();
        return image.pixelColor(int(Chrome::pad(5)) + 1, rect.center().y());
    }

    QColor plain() { return fillAt(2); }

    // The order of these members matters: they are destroyed in reverse, so the window goes first
    // with the views inside it, then the model those views show, and last the folder on disk.
    QTemporaryDir dir;
    std::unique_ptr<FileTreeModel> model;
    QWidget window;
    // Both widgets belong to the window once its layout has taken them, so nothing here deletes
    // them.
    SidebarOutlineView* outline;
    QLineEdit* other;
};

} // namespace

TEST_F(SidebarRowsTest, SelectionShowsOnlyWhileTheTreeHasFocusAndTheActiveRowKeepsItsMark)
{
    outline->setFocus();
    QTRY_VERIFY(SidebarRowView::isKeyboardFocused(*outline));
    const QColor background = fillAt(2);
    EXPECT_NE(fillAt(1), background);
    outline->setActiveItem(model->index(0, 0));
    EXPECT_NE(fillAt(0), background);

    // With the focus in the field, row 1 must fall back to the plain fill while row 0 keeps its
    // own. The background was read before the focus moved, so the comparison spans both states.
    other->setFocus();
    QTRY_VERIFY(!SidebarRowView::isKeyboardFocused(*outline));
    EXPECT_EQ(fillAt(1), background);
    EXPECT_NE(fillAt(0), background);
}

TEST_F(SidebarRowsTest, AFieldInsideTheTreeCountsAsTreeFocus)
{
    // Made a child of the viewport, like an editor opened in a row. Focus then sits on the cell's
    // label, not on the outline itself, and must still count as the tree's.
    auto* cell = new FileCellView(outline->viewport());
    cell->configure(model->root()->children()[1], std::nullopt, false);
    cell->beginEditing();
    cell->show();
    cell->label()->setFocus();
    QTRY_VERIFY(cell->label()->hasFocus());
    EXPECT_TRUE(SidebarRowView::isKeyboardFocused(*outline));
}

TEST_F(SidebarRowsTest, ReturnAndArrowsGoToTheCallbacksAndAreConsumed)
{
    outline->setFocus();
    QStringList calls;
    QTest::keyClick(outline, Qt::Key_Return); // no callbacks: nothing happens
    outline->onActivateRow = [&] { calls << QStringLiteral("activate"); };
    outline->onExpandRow = [&] { calls << QStringLiteral("expand"); };
    outline->onCollapseRow = [&] { calls << QStringLiteral("collapse"); };
    QTest::keyClick(outline, Qt::Key_Return);
    QTest::keyClick(outline, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(outline, Qt::Key_Right);
    QTest::keyClick(outline, Qt::Key_Left);
    EXPECT_EQ(calls, (QStringList{"activate", "activate", "expand", "collapse"}));
    // Down has no callback here and moves the current row as usual. Landing on 2, one below the
    // starting row 1, also shows that none of the keys before it moved the row.
    QTest::keyClick(outline, Qt::Key_Down);
    EXPECT_EQ(outline->currentIndex().row(), 2);
}

TEST(FileCellView, ShowsTheNameOrTheGivenTitleAndReservesRoomForThePin)
{
    const FileNode::Ptr node = FileNode::make(QStringLiteral("/p/Notes.md"), false);
    FileCellView cell;
    cell.resize(200, 26);
    cell.configure(node, std::nullopt, false);
    EXPECT_EQ(cell.label()->text(), QStringLiteral("Notes.md"));
    EXPECT_FALSE(cell.isEditing());
    FileCellView::Layout parts = cell.cellLayout();
    // The 16 point icon is centred in the 26 point height: (26 - 16) / 2 = 5.
    EXPECT_EQ(parts.icon, QRectF(2, 5, 16, 16));
    EXPECT_EQ(parts.label.left(), 25);
    EXPECT_EQ(parts.label.right(), 200 - 8);
    EXPECT_EQ(parts.pin.width(), 0);

    // A title that is given replaces the name; only std::nullopt falls back to it. The last
    // argument turns the pin on: it starts at 200 - 8 - 11 = 181, and the label stops 4 before it,
    // at 177.
    cell.configure(node, QStringLiteral(""), true);
    EXPECT_EQ(cell.label()->text(), QString());
    parts = cell.cellLayout();
    EXPECT_EQ(parts.pin, QRectF(200 - 8 - 11, 5, 11, 16));
    EXPECT_EQ(parts.label.right(), 200 - 8 - 11 - 4);

    cell.beginEditing();
    EXPECT_TRUE(cell.isEditing());
    // Configuring again must leave nothing of the earlier state: editing ends, and the label
    // regains the pin's room, from 177 back to 192.
    cell.configure(node, std::nullopt, false);
    EXPECT_FALSE(cell.isEditing());
    EXPECT_EQ(cell.cellLayout().label.right(), 200 - 8);
}

TEST(FileCellView, DrawsTheIconInItsColourAndAFolderAlwaysAsAFolder)
{
    auto inkIn = [](const FileNode& node, const QColor& color) {
        QImage image(40, 26, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        FileCellView::paintCell(painter, QRectF(0, 0, 40, 26), node, QString(), false, false);
        painter.end();
        int count = 0;
        // Counts the icon's columns only, since the layout ends the icon at x 18 and starts the
        // label at 25. The match is exact, so edge pixels blended with the white don't count.
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 20; ++x)
                count += image.pixelColor(x, y) == color;
        return count;
    };
    const QColor gitRed(0xF5, 0x4D, 0x27);
    EXPECT_GT(inkIn(*FileNode::make(QStringLiteral("/p/.gitignore"), false), gitRed), 5);
    // The path is the same as before and only the folder flag differs, so the missing red comes
    // from the flag, not from the name.
    const FileNode::Ptr folder = FileNode::make(QStringLiteral("/p/.gitignore"), true);
    EXPECT_EQ(inkIn(*folder, gitRed), 0);
    const QColor folderInk = Theme::systemSecondaryLabel().current();
    QImage image(40, 26, QImage::Format_ARGB32);
    // Painted on transparent, so that a translucent ink isn't mixed with a backdrop. The search
    // below compares the colour without its alpha, and asks for some alpha so that an untouched
    // pixel can't match a black ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FileCellView::paintCell(painter, QRectF(0, 0, 40, 26), *folder, QString(), false, false);
    painter.end();
    bool found = false;
    for (int y = 0; y < 26 && !found; ++y)
        for (int x = 0; x < 20 && !found; ++x)
            found = image.pixelColor(x, y).rgb() == folderInk.rgb() && image.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(found);
}

// A reader knows the tree by its name and hears a folder open and close, on
// the folder's own row: Qt's bridge forwards no change of the expanded
// state, so the row is told again as the focus, each time as an element the
// reader has not met (a reader is silent about a focus on the element it is
// on already), in its new state. A folder opened on the way to a file moves
// no reader.
TEST_F(SidebarRowsTest, TheTreeIsNamedAndAFolderOpeningAndClosingIsAnnounced)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    QFile inner(dir.filePath(QStringLiteral("sub/inner.txt")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    auto fresh = std::make_unique<FileTreeModel>(FileNode::make(dir.path(), true));
    outline->setModel(fresh.get());
    // The view is given the new model first, because this assignment destroys the old one.
    model = std::move(fresh);
    // The outline passes Right and Left to its callbacks, so the key clicks below open and close a
    // folder only through these two.
    outline->onExpandRow = [this] { outline->expand(outline->currentIndex()); };
    outline->onCollapseRow = [this] { outline->collapse(outline->currentIndex()); };

    morwick::test::AccessibleEventRecorder recorder;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(outline);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Files"));

    QModelIndex folder;
    QModelIndex otherFolder;
    // Can be called repeatedly: each pass asks the model for more rows if it has any, then looks
    // both folders up afresh by name, since their row numbers aren't assumed.
    const auto findFolders = [&] {
        if (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            if (name == QStringLiteral("sub"))
                folder = model->index(row, 0);
            if (name == QStringLiteral("other"))
                otherFolder = model->index(row, 0);
        }
        return folder.isValid() && otherFolder.isValid();
    };
    ASSERT_EVENTUALLY(findFolders());
    // A widget has the keyboard focus only in the active window, so activation comes before
    // setFocus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    outline->setFocus();
    outline->setCurrentIndex(folder);
    ASSERT_TRUE(outline->hasFocus());
    // Drops the focus events caused by the setup, so that the check for none at the end concerns
    // the key clicks alone.
    recorder.clear();

    // What the window announces: the row's name and its new state. (Told
    // as the focus again, the row would be the one the reader is on, and
    // go unsaid.)
    const auto announced = [this] {
        // May return null, which then reads as an empty text and fails the comparison instead of
        // crashing.
        const AnnouncementView* announcer = AnnouncementView::of(&window, AnnouncementView::Make::never);
        return announcer ? announcer->text() : QString();
    };
    QTest::keyClick(outline, Qt::Key_Right);
    ASSERT_TRUE(outline->isExpanded(folder));
    EXPECT_EQ(announced(), QStringLiteral("sub expanded"));
    QTest::keyClick(outline, Qt::Key_Left);
    ASSERT_FALSE(outline->isExpanded(folder));
    EXPECT_EQ(announced(), QStringLiteral("sub collapsed"));
    EXPECT_TRUE(recorder.of(QAccessible::Focus).empty()) << "the row told as the focus again";

    // Another folder opened while the keyboard stays on this row (a
    // reveal): nothing.
    AnnouncementView::of(&window)->say(QStringLiteral("before"));
    // The current row is still "sub", so any announcement about "other" would replace the marker
    // text just set.
    outline->expand(otherFolder);
    EXPECT_EQ(announced(), QStringLiteral("before"));
}
