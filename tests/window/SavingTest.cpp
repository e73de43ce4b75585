/*
 * Drives saving and reverting through a window's DocumentSaver, from typed text to the bytes on
 * disk. The tests open or create documents, type into them so that they are dirty, start the save
 * or revert, then take the question it raises from nextPrompt and answer it. Results arrive after
 * the answer, so they are waited for, while queued events are run where nothing more should
 * happen. The last test needs no window and asks only for the folder a save would start in.
 */
#include "WindowFixture.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "editor/EditorTextView.h"
#include "textmodel/UndoManager.h"
#include "support/Wait.h"
#include "window/DocumentSaver.h"

#include <QFileInfo>

namespace morwick {
namespace {

using test::WindowFixture;

class Saving : public WindowFixture {};

// Save all treats documents with a path and those without in two passes. The untitled draft comes
// first in the list here, yet a.txt and b.txt are on disk before its panel shows, so cancelling
// the panel costs only the draft's save.
TEST_F(Saving, SaveAllWritesFilesFirstThenAsksWhereTheUntitledOneGoesAndStopsAtCancel)
{
    controller->documentOpener().newTab();
    // Taken before any file is opened, while the front document is still the untitled one.
    std::shared_ptr<Document> draft = controller->allDocuments().front();
    type(*draft, QStringLiteral("draft"));
    const QString aPath = write(QStringLiteral("a.txt"), "a");
    const QString bPath = write(QStringLiteral("b.txt"), "b");
    const auto a = controller->documentOpener().open(aPath, std::nullopt, true, OpenPolicy::insertAfterActive);
    const auto b = controller->documentOpener().open(bPath, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Opened but never typed into, so that save all also meets a clean document.
    const auto clean = controller->documentOpener().open(write(QStringLiteral("c.txt"), "c"), std::nullopt, true,
                                                         OpenPolicy::insertAfterActive);
    type(*a, QStringLiteral("1"));
    type(*b, QStringLiteral("2"));

    controller->documentSaver().saveAllDocuments();
    // Both files are written before the panel opens for the untitled one.
    const std::shared_ptr<Prompter::Pending> panel = nextPrompt();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->kind(), Prompter::Kind::SavePanel);
    EXPECT_EQ(read(aPath), QByteArray("a1"));
    EXPECT_EQ(read(bPath), QByteArray("b2"));
    EXPECT_EQ(panel->savePanel().suggestedName, QStringLiteral("untitled"));
    EXPECT_EQ(pane()->activeDocument(), draft.get()); // its tab came forward
    panel->cancel();
    // Gives the cancel time to take effect; checked at once, the empty prompt list would not show
    // that no second panel follows.
    test::runQueuedEvents(2);
    EXPECT_TRUE(draft->isDirty());
    EXPECT_TRUE(prompts.empty());
}

// Saving a document that has no path asks for one. The folder is opened first because the panel
// starts in it and the window's title ends with its name.
TEST_F(Saving, SaveAsWritesWhereThePanelSaysAndRetitlesTheWindow)
{
    controller->documentOpener().openFolder(folder.path());
    controller->documentOpener().newTab();
    type(*pane()->activeDocument(), QStringLiteral("Heading line\n"));
    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> panel = nextPrompt();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->savePanel().suggestedName, QStringLiteral("untitled"));
    EXPECT_EQ(panel->savePanel().startFolder, folder.path());
    panel->choose({folder.filePath(QStringLiteral("saved.txt"))});
    // The title changes only after the panel's answer has been acted on, so it is waited for
    // before the file is read.
    ASSERT_EVENTUALLY(title() == QStringLiteral("saved.txt — ") + QFileInfo(folder.path()).fileName());
    EXPECT_EQ(read(folder.filePath(QStringLiteral("saved.txt"))), QByteArray("Heading line\n"));
}

TEST_F(Saving, ConflictAsksAndLeavesTheDiskAloneUntilSaveAnyway)
{
    const QString path = write(QStringLiteral("c.txt"), "mine\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    type(*document, QStringLiteral("edit\n"));
    // Written behind the document's back, and with another length: 15 bytes against the 5 it was
    // opened with, so the versions differ in size even if both writes share a timestamp.
    write(QStringLiteral("c.txt"), "theirs, longer\n");

    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alert().messageText, QStringLiteral("“c.txt” has changed on disk since you opened it."));
    EXPECT_EQ(sheet->alert().buttons,
              (QStringList{QStringLiteral("Save Anyway"), QStringLiteral("Reload"), QStringLiteral("Cancel")}));
    // "Save Anyway" gives up the text on disk and "Reload" the edit, so no button is preselected.
    EXPECT_EQ(sheet->alert().defaultButton, DefaultButton::None);
    // With the question unanswered, pending work gets its chance to run: the disk must keep the
    // other text and the document its edit.
    test::runQueuedEvents(3);
    EXPECT_EQ(read(path), QByteArray("theirs, longer\n"));
    EXPECT_TRUE(document->isDirty());
    sheet->answerButton(QStringLiteral("Save Anyway"));
    ASSERT_EVENTUALLY(read(path) == QByteArray("mine\nedit\n"));
    EXPECT_FALSE(document->isDirty());
}

// The other way out of the conflict: the edit is dropped from the document, and the file keeps the
// bytes the other writer left.
TEST_F(Saving, ConflictReloadTakesTheDiskVersionAndSavesNothing)
{
    const QString path = write(QStringLiteral("c.txt"), "mine\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    type(*document, QStringLiteral("edit\n"));
    write(QStringLiteral("c.txt"), "theirs, longer\n");
    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    sheet->answerButton(QStringLiteral("Reload"));
    ASSERT_EVENTUALLY(document->textStorage()->string() == QStringLiteral("theirs, longer\n"));
    EXPECT_EQ(read(path), QByteArray("theirs, longer\n"));
}

TEST_F(Saving, UnrepresentableTextOffersUTF8AndWritesItWithoutAByteOrderMark)
{
    // The byte E9 is "é" in Latin-1, but followed by a newline it is not valid UTF-8, so the file
    // has to open in another encoding. The test depends on that and asserts it before going on.
    const QString path = write(QStringLiteral("latin.txt"), "caf\xe9\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document->format().encoding, TextEncoding::utf8);
    // A Chinese character, which the encoding the file was opened in can't hold.
    type(*document, QStringLiteral("\u4e2d"));
    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->alert().messageText.startsWith(QStringLiteral("“latin.txt” can’t be saved as ")));
    EXPECT_EQ(sheet->alert().buttons, (QStringList{QStringLiteral("Save as UTF-8"), QStringLiteral("Cancel")}));
    sheet->answerButton(QStringLiteral("Save as UTF-8"));
    ASSERT_EVENTUALLY(!document->isDirty());
    // The whole file is converted, not just the new character: "é" was one byte and is now two.
    // Comparing all the bytes also shows that nothing was put in front of them.
    EXPECT_EQ(read(path), QStringLiteral("café\n\u4e2d").toUtf8());
    EXPECT_EQ(document->format().encoding, TextEncoding::utf8);
    EXPECT_FALSE(document->format().hasByteOrderMark);
}

// Saving trims trailing whitespace before it finds that the text can't be encoded. The trim stays
// in the document when the save is given up, so it must be undoable without taking the typing
// along.
TEST_F(Saving, AFailedSaveKeepsTheTrimAsItsOwnUndoStep)
{
    const QString path = write(QStringLiteral("cyrillic.txt"), "plain\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    document->setEncoding(TextEncoding::isoCyrillic, false); // has no "é"
    EditorTextView* editor = pane()->activeTab()->textView;
    // Typed at the start of the text: with the Return it makes a line "é  " above "plain", whose
    // two trailing spaces are there for the save to trim.
    editor->insertText(QStringLiteral("\u00e9  "));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(document->textStorage()->string(), QStringLiteral("\u00e9  \nplain\n"));
    test::runQueuedEvents(); // the typing's undo group ends with its event

    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->alert().messageText.startsWith(QStringLiteral("“cyrillic.txt” can’t be saved as ")));
    sheet->answerButton(QStringLiteral("Cancel"));
    test::runQueuedEvents(2);
    // The file is untouched although the document has lost the two spaces, so it still counts as
    // unsaved.
    EXPECT_EQ(read(path), QByteArray("plain\n"));
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("\u00e9\nplain\n"));
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Trim Trailing Whitespace"));

    // One undo brings back just the two spaces; had the trim joined the typing's group, "é" and
    // the new line would be gone too.
    document->undoManager()->undo();
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("\u00e9  \nplain\n"));
    EXPECT_TRUE(document->isDirty());
}

TEST_F(Saving, RevertRestoresTheDiskTextAsOneUndoStep)
{
    const QString path = write(QStringLiteral("r.txt"), "disk\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Grouping by event is turned off and the group closed by hand, so the typing is a finished
    // step before the revert adds its own.
    document->undoManager()->setGroupsByEvent(false);
    document->undoManager()->beginUndoGrouping();
    type(*document, QStringLiteral("typed\n"));
    document->undoManager()->endUndoGrouping();

    controller->documentSaver().revertDocumentToSaved();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alert().messageText, QStringLiteral("Revert “r.txt” to the last saved version?"));
    EXPECT_EQ(sheet->alert().informativeText, QStringLiteral("Your unsaved changes will be lost."));
    sheet->answerButton(QStringLiteral("Revert"));
    ASSERT_EVENTUALLY(document->textStorage()->string() == QStringLiteral("disk\n"));
    EXPECT_FALSE(document->isDirty());
    // The revert can itself be undone: a single step turns "disk" back into "disk" and "typed",
    // though the prompt speaks of losing the changes.
    document->undoManager()->undo();
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("disk\ntyped\n"));
}

// The question is asked for a clean file too, with a text that speaks of no lost changes. An
// untitled document has no file to go back to, so nothing is asked.
TEST_F(Saving, RevertOfACleanFileSaysItWillBeReReadAndOfAnUntitledOneDoesNothing)
{
    controller->documentOpener().open(write(QStringLiteral("r.txt"), "disk\n"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    controller->documentSaver().revertDocumentToSaved();
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alert().informativeText, QStringLiteral("The file will be re-read from disk."));
    // Answered before the second half, which expects no prompt to be left.
    sheet->cancel();
    controller->documentOpener().newTab();
    // Revert acts on the active tab, by now the untitled one.
    controller->documentSaver().revertDocumentToSaved();
    test::runQueuedEvents(2);
    EXPECT_TRUE(prompts.empty());
}

// A document without a path takes the window's folder. With no folder either, the result is
// std::nullopt rather than an empty path.
TEST(SaveDirectory, IsTheFilesFolderElseTheWindowsFolder)
{
    Document untitled;
    EXPECT_EQ(DocumentSaver::saveDirectory(untitled, QStringLiteral("/tmp/p")), QStringLiteral("/tmp/p"));
    EXPECT_EQ(DocumentSaver::saveDirectory(untitled, std::nullopt), std::nullopt);
}

} // namespace
} // namespace morwick
