/*
 * Changes files on disk through FileOperations, then passes the same paths to the document openers
 * of the windows concerned, and checks that open documents keep up. The order matters: the disk
 * changes first, the note follows, and the document's path, dirty flag and text are read last.
 */
#include "WindowFixture.h"

#include "sidebar/FileOperations.h"
#include "window/DocumentSaver.h"

#include <QFileInfo>

namespace morwick {
namespace {

using test::WindowFixture;

class FileOperationsFollow : public WindowFixture {};

// An unsaved document in a second window follows its folder's move and saves
// into the new place; nothing is written where the file was.
TEST_F(FileOperationsFollow, ADirtyDocumentInAnotherWindowFollowsTheMoveAndSavesToTheNewPlace)
{
    const QString from = write(QStringLiteral("src/notes.md"), "one\n");
    write(QStringLiteral("archive/keep.txt"), "keep");
    MorwickWindowController other(false);
    other.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.window()));
    const auto document = other.documentOpener().open(from, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("two\n"));

    // The folder is moved rather than the file, so the document's path has to be rebased:
    // src/notes.md ends up as archive/src/notes.md.
    const QString source = QFileInfo(from).absolutePath();
    const QString moved = FileOperations::move(source, folder.filePath(QStringLiteral("archive")));
    // The move is given paths and no window, so both windows are told, including the one that does
    // not have the document open.
    for (MorwickWindowController* window : {controller.get(), &other})
        window->documentOpener().noteFileMoved(source, moved);
    EXPECT_EQ(document->filePath(), QDir::cleanPath(folder.filePath(QStringLiteral("archive/src/notes.md"))));
    EXPECT_TRUE(document->isDirty());

    // The dirty flag is waited on before the file is read, since the save may finish after this
    // call returns.
    other.documentSaver().saveDocument();
    ASSERT_EVENTUALLY(!document->isDirty());
    EXPECT_EQ(read(folder.filePath(QStringLiteral("archive/src/notes.md"))), QByteArray("one\ntwo\n"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(read(folder.filePath(QStringLiteral("archive/keep.txt"))), QByteArray("keep"));
}

TEST_F(FileOperationsFollow, ATrashedFileLeavesItsTabOpenWithTheTextUnsaved)
{
    const QString path = write(QStringLiteral("old.txt"), "old text\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);
    FileOperations::moveToTrash(path);
    controller->documentOpener().noteFileDeleted(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(document->isMissingOnDisk());
    // Nothing was typed here, so the dirty state comes from the deletion alone.
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("old text\n"));
}

} // namespace
} // namespace morwick
