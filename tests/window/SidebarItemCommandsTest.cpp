/*
 * Runs the file tree's commands for creating, trashing, pinning and copying paths, and checks what
 * they do to the disk, the tree, the open documents and the clipboard. Files are written before
 * applyFolder shows the folder, and a folder is expanded before a row inside it is used. `choose`
 * then picks an item for a row, setting the menu up afresh each time because its items depend on
 * the row and its state.
 */
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "SidebarWindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace morwick::test {
namespace {

// The file tree's context-menu items, chosen in a real window on a
// temporary folder.
class SidebarItemCommands : public SidebarWindowFixture {
protected:
    // Chooses the item as if the menu had opened on the row (none: on
    // empty space below the rows).
    void choose(const char* action, const QString& clicked = {})
    {
        // Has to come before menuNeedsUpdate, which sets the items up for the clicked row. An
        // invalid index stands for the empty space.
        sidebar()->outlineView()->setTestClickedIndex(clicked.isEmpty() ? QModelIndex() : row(clicked));
        sidebar()->contextMenu().menuNeedsUpdate();
        QAction* item = sidebar()->contextMenu().contextAction(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr);
        // Triggering a disabled QAction does nothing, so without this check a disabled item would
        // look like a command without effect. A failed ASSERT leaves only `choose`; the calling
        // test runs on.
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
        sidebar()->outlineView()->setTestClickedIndex({});
    }
    // Empty both when no document is active and when the active one is untitled.
    QString activePath() const
    {
        const Document* document = pane()->activeDocument();
        return document ? document->filePath().value_or(QString()) : QString();
    }
};

// Names are counted per folder: "untitled" is taken at the top, so the new file there is "untitled
// 2", while in src the plain name is still free.
TEST_F(SidebarItemCommands, NewFilesAndFoldersTakeTheFirstFreeNameWhereTheMenuOpened)
{
    write(QStringLiteral("untitled"), "");
    write(QStringLiteral("src/main.c"), "int main;\n");
    controller->documentOpener().applyFolder(folder.path());

    choose("contextNewFile");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled 2"))).isFile());
    // The new row is named in place; the file opens once that ends.
    EXPECT_TRUE(sidebar()->renaming().isNamingARow());
    sidebar()->renaming().settleRenaming();
    EXPECT_EQ(activePath(), path(QStringLiteral("untitled 2")));
    EXPECT_TRUE(row(QStringLiteral("untitled 2")).isValid());

    choose("contextNewFolder");
    // The second call finds "untitled folder" taken by the first and goes on to "untitled folder
    // 2".
    choose("contextNewFolder");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled folder"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled folder 2"))).isDir());

    // Beside a clicked file, inside a clicked folder.
    sidebar()->outlineView()->expand(row(QStringLiteral("src")));
    choose("contextNewFile", QStringLiteral("src/main.c"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("src/untitled"))).isFile());
    choose("contextNewFolder", QStringLiteral("src"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("src/untitled folder"))).isDir());
    EXPECT_TRUE(row(QStringLiteral("src/untitled folder")).isValid());
    EXPECT_EQ(read(path(QStringLiteral("src/main.c"))), QByteArray("int main;\n"));
}

// The file is pinned and also open in a second window, so that one trashing has to reach the disk,
// both trees, the pins and a document of another window.
TEST_F(SidebarItemCommands, MoveToTrashAsksFirstAndEveryWindowFollows)
{
    const QString notes = write(QStringLiteral("notes.md"), "notes\n");
    controller->documentOpener().applyFolder(folder.path());
    PinStore::add(notes);
    MorwickWindowController other(false);
    const auto document = openInSecondWindow(other, notes);
    ASSERT_NE(document, nullptr);

    // "Cancel" keeps the file.
    choose("contextMoveToTrash", QStringLiteral("notes.md"));
    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Move \u201cnotes.md\u201d to the Trash?"));
    // With two windows open, the question belongs to the one whose menu was used.
    EXPECT_EQ(alert->window(), controller->window());
    alert->answerButton(QStringLiteral("Cancel"));
    // Lets the answer take effect, so that a file still there means it was kept.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(notes));

    choose("contextMoveToTrash", QStringLiteral("notes.md"));
    alert = nextPrompt();
    ASSERT_TRUE(alert);
    alert->answerButton(QStringLiteral("Move to Trash"));
    ASSERT_EVENTUALLY(!QFileInfo::exists(notes));
    EXPECT_FALSE(row(QStringLiteral("notes.md")).isValid());
    EXPECT_FALSE(other.sidebar()->treeModel()->indexOfPath(notes).isValid());
    EXPECT_FALSE(PinStore::isPinned(notes));
    // The document outlives its file: it is marked as missing, but its text stays.
    EXPECT_TRUE(document->isMissingOnDisk());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("notes\n"));
}

TEST_F(SidebarItemCommands, CopyPathsAndPinTheRowTheMenuOpenedOn)
{
    const QString b = write(QStringLiteral("a/b.txt"), "b\n");
    controller->documentOpener().applyFolder(folder.path());
    sidebar()->outlineView()->expand(row(QStringLiteral("a")));

    choose("contextCopyPath", QStringLiteral("a/b.txt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), b);
    choose("contextCopyPath", QStringLiteral("a"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path(QStringLiteral("a")));
    // The relative path starts below the folder shown, without that folder's own name.
    choose("contextCopyRelativePath", QStringLiteral("a/b.txt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a/b.txt"));

    choose("contextTogglePin", QStringLiteral("a/b.txt"));
    EXPECT_TRUE(PinStore::isPinned(b));
    // Set up by hand, since `choose` would trigger the item and unpin the file before its title
    // could be read.
    sidebar()->outlineView()->setTestClickedIndex(row(QStringLiteral("a/b.txt")));
    sidebar()->contextMenu().menuNeedsUpdate();
    EXPECT_EQ(sidebar()->contextMenu().contextAction(QStringLiteral("contextTogglePin"))->text(), QStringLiteral("Unpin File"));
    // The same item works both ways: chosen on a pinned file, it removes the pin.
    choose("contextTogglePin", QStringLiteral("a/b.txt"));
    EXPECT_FALSE(PinStore::isPinned(b));
}

} // namespace
} // namespace morwick::test
