/*
 * Drives the opening of files and folders in one window, mostly straight through its document
 * opener and in part through the window's commands. A test writes files into the fixture's
 * temporary folder, opens them, and then checks the tabs, the documents, the sidebar folder, the
 * title and the closed-tab entries. Alerts and panels don't block: a test fetches the pending one
 * with nextPrompt(), answers it, and waits for the effect where that may come later. The later
 * fixtures run the same work from a table of commands, with routing callbacks in place, and with a
 * range to jump to.
 */
#include "WindowFixture.h"

#include "core/RecentDocuments.h"
#include "editor/EditorTextView.h"
#include "sidebar/SidebarViewController.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/DocumentSaver.h"
#include "window/SidebarPresenter.h"

#include <QImage>
#include <QScopeGuard>

#include <functional>

namespace morwick {
namespace {

using test::WindowFixture;

class Opening : public WindowFixture {};

TEST_F(Opening, SameFileTwiceReusesItsDocumentWithoutReadingItAgain)
{
    const QString path = write(QStringLiteral("notes.md"), "one\n");
    RecentDocuments::clear();
    const std::shared_ptr<Document> first = controller->documentOpener().open(path, std::nullopt, true,
                                                                              OpenPolicy::insertAfterActive);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RecentDocuments::paths(), QStringList{path});
    // Emptied again so that the later check can tell that reusing an open document adds no new
    // entry.
    RecentDocuments::clear();

    // Another pane of the window shows the same object in a tab of its own.
    controller->split(pane(0), true);
    controller->documentOpener().newTab();
    // The file now differs from the loaded text. If the second open read it again, the text check
    // below would see the new contents.
    write(QStringLiteral("notes.md"), "changed on disk\n");
    const std::shared_ptr<Document> again
        = controller->documentOpener().open(folder.path() + QStringLiteral("/./notes.md"), std::nullopt, true,
                                            OpenPolicy::insertAfterActive);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->textStorage()->string(), QStringLiteral("one\n"));
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
    EXPECT_EQ(pane(1)->activeDocument(), first.get());
    EXPECT_EQ(pane(1)->tabs().size(), 2);
    // The shared document counts once although two panes show it; the other one is the untitled
    // document from newTab().
    EXPECT_EQ(controller->allDocuments().size(), 2);
}

// The contents are plain text, so the preview can come only from the extension, matched without
// regard to case.
TEST_F(Opening, UpperCaseImageExtensionOpensAPreview)
{
    const QString path = write(QStringLiteral("photo.PNG"), "not really a picture");
    const std::shared_ptr<Document> shown = controller->documentOpener().open(path, std::nullopt, true,
                                                                              OpenPolicy::insertAfterActive);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->assetKind(), AssetFile::Kind::image);
    EXPECT_EQ(title(), QStringLiteral("photo.PNG"));
    // A preview is the active document but not an editable one.
    EXPECT_EQ(controller->activeEditableDocument(), nullptr);
}

TEST_F(Opening, AnImageTabShowsItsCaptionRefusesEditsAndIsNeverSaved)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(image.save(path));
    // Kept to prove at the end that neither save command touched the file.
    const QByteArray bytes = read(path);
    const std::shared_ptr<Document> shown = controller->documentOpener().open(path, std::nullopt, true,
                                                                              OpenPolicy::insertAfterActive);
    ASSERT_NE(shown, nullptr);
    EditorTextView* editor = pane()->activeTab()->textView;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown->textStorage()->string(), AssetFile::caption(path, AssetFile::metrics(path)));
    // The caption carries the real pixel size, here the 3 by 2 image made above.
    EXPECT_TRUE(shown->textStorage()->string().startsWith(QStringLiteral("PNG · 3 × 2")));

    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(shown->textStorage()->string(), AssetFile::caption(path, AssetFile::metrics(path)));
    EXPECT_FALSE(shown->isDirty());
    // The document itself refuses the flag, so even code that bypasses the editor can't make a
    // preview dirty.
    shown->setDirty(true);
    EXPECT_FALSE(shown->isDirty());
    EXPECT_EQ(title(), QStringLiteral("pic.png"));

    controller->documentSaver().saveDocument();
    controller->documentSaver().saveDocumentAs();
    // Gives a prompt or a write that was merely queued the chance to show up before the checks.
    test::runQueuedEvents(2);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(read(path), bytes);
}

TEST_F(Opening, ReadFailureShowsOneAlertWithTheErrorsTextsAndOpensNothing)
{
    // The length is passed explicitly because the data starts with a zero byte; taken as a C
    // string it would be empty.
    const QString path = write(QStringLiteral("blob.bin"), QByteArray("\x00\x01\x02\x03\x00\xff", 6));
    RecentDocuments::clear();
    EXPECT_EQ(controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive), nullptr);
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_NE(alert, nullptr);
    std::string description;
    try {
        // Reads the file again to get hold of the error itself, so the alert is compared with the
        // error's own texts rather than with copies of them here.
        Document::contentsOf(path);
    } catch (const LocalizedError& error) {
        EXPECT_EQ(alert->alert().messageText, error.errorDescription());
        EXPECT_EQ(alert->alert().informativeText, error.recoverySuggestion());
        description = error.what();
    }
    // Guards the handler above: had nothing been thrown, its comparisons would have been skipped
    // and description would still be empty.
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(alert->window(), controller->window());
    EXPECT_TRUE(pane()->tabs().isEmpty());
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
}

TEST_F(Opening, FolderGivenToOpenBecomesTheWindowsFolder)
{
    QDir(folder.path()).mkpath(QStringLiteral("Projects"));
    // The null result is no failure here. A folder has no document to return; it goes to the
    // sidebar instead.
    EXPECT_EQ(controller->documentOpener().open(folder.filePath(QStringLiteral("Projects")), std::nullopt, true,
                                                OpenPolicy::insertAfterActive), nullptr);
    EXPECT_EQ(controller->sidebar()->rootFolder(), folder.filePath(QStringLiteral("Projects")));
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_EQ(title(), QStringLiteral("Projects"));
    EXPECT_FALSE(controller->isEmpty());
}

// A lone untitled tab still counts as empty until something is typed into it.
TEST_F(Opening, EmptyMeansNoFolderOnePaneAndAtMostOneUntouchedUntitledTab)
{
    EXPECT_TRUE(controller->isEmpty());
    controller->documentOpener().newTab();
    EXPECT_TRUE(controller->isEmpty());
    type(*pane()->activeDocument(), QStringLiteral("x"));
    EXPECT_FALSE(controller->isEmpty());
}

// Of the two open files only a.txt lies outside the new folder and has an edit. It gets the
// question even though b.txt was opened last and is in front.
TEST_F(Opening, FolderSwitchAsksAboutADirtyDocumentOutsideAndCancelKeepsEverything)
{
    const QString old = folder.filePath(QStringLiteral("old"));
    const QString outside = write(QStringLiteral("old/a.txt"), "a\n");
    const QString inside = write(QStringLiteral("new/b.txt"), "b\n");
    controller->documentOpener().openFolder(old);
    const std::shared_ptr<Document> a = controller->documentOpener().open(outside, std::nullopt, true,
                                                                          OpenPolicy::insertAfterActive);
    const std::shared_ptr<Document> b = controller->documentOpener().open(inside, std::nullopt, true,
                                                                          OpenPolicy::insertAfterActive);
    type(*a, QStringLiteral("edit"));

    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("new")));
    std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alert().messageText, QStringLiteral("Do you want to save the changes made to “a.txt”?"));
    EXPECT_EQ(pane()->activeDocument(), a.get()); // its tab came forward
    sheet->answerButton(QStringLiteral("Cancel"));
    // Lets any switch still queued after Cancel happen, so that the unchanged folder and both tabs
    // mean something.
    test::runQueuedEvents(2);
    EXPECT_EQ(controller->sidebar()->rootFolder(), old);
    EXPECT_EQ(pane()->tabs().size(), 2);

    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("new")));
    sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    // Discarding the edit lets the switch go on: the tab of a.txt closes, and b.txt stays because
    // it lies inside the new folder.
    sheet->answerButton(QStringLiteral("Don’t Save"));
    ASSERT_EVENTUALLY(controller->sidebar()->rootFolder() == folder.filePath(QStringLiteral("new")));
    ASSERT_EQ(pane()->tabs().size(), 1);
    EXPECT_EQ(pane()->activeDocument(), b.get());
    EXPECT_EQ(title(), QStringLiteral("b.txt — new"));
}

TEST_F(Opening, FileUnderASiblingWhoseNameExtendsTheFoldersIsOutside)
{
    const QString inB = write(QStringLiteral("b/in.txt"), "in\n");
    const QString inBc = write(QStringLiteral("bc/out.txt"), "out\n");
    controller->documentOpener().openFolder(folder.path());
    controller->documentOpener().open(inB, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->documentOpener().open(inBc, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->documentOpener().newTab(); // untitled documents are never outside

    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("b")));
    EXPECT_TRUE(prompts.empty()); // nothing unsaved: no review
    QStringList names;
    for (const std::shared_ptr<Document>& document : controller->allDocuments())
        names << document->displayName();
    // out.txt has been closed as outside, while in.txt and the untitled document remain.
    EXPECT_EQ(names, (QStringList{QStringLiteral("in.txt"), QStringLiteral("untitled")}));
}

// The only file lies outside the new folder, so both panes lose what they show. One pane goes
// away, and the one that stays gets an untitled document, so the window isn't left without a tab.
TEST_F(Opening, FolderSwitchEmptiesEmptyPanesAndOpensAnUntitledTabWhenNothingIsLeft)
{
    const QString file = write(QStringLiteral("x/x.txt"), "x\n");
    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("x")));
    controller->documentOpener().open(file, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->split(pane(0), true);
    ASSERT_EQ(controller->panes().size(), 2);

    QDir(folder.path()).mkpath(QStringLiteral("y"));
    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("y")));
    ASSERT_EQ(controller->panes().size(), 1);
    ASSERT_EQ(controller->allDocuments().size(), 1);
    EXPECT_FALSE(controller->allDocuments().front()->filePath());
}

// With session restore and unsaved changes kept, a dirty tab closes without
// asking and its closed-tab entry holds the only copy of its text: a folder
// switch must keep that entry.
TEST_F(Opening, FolderSwitchKeepsClosedTabsThatHoldUnsavedText)
{
    QDir(folder.path()).mkpath(QStringLiteral("p"));
    QDir(folder.path()).mkpath(QStringLiteral("q"));
    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("p")));
    controller->documentOpener().open(write(QStringLiteral("p/open.txt"), "open\n"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    // Three kinds of entry: a saved file without kept text, a file with kept text, and an untitled
    // one with kept text. Both paths lie outside the folder "q", so the text alone decides which
    // of them survives.
    controller->documentOpener().closedTabs().push(folder.filePath(QStringLiteral("p/saved.txt")), 0, 0, std::nullopt);
    controller->documentOpener().closedTabs().push(folder.filePath(QStringLiteral("p/draft.txt")), 3, 0,
                                                   QStringLiteral("only copy"));
    controller->documentOpener().closedTabs().push(std::nullopt, 0, 0, QStringLiteral("untitled text"));

    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("q")));
    ASSERT_EQ(controller->sidebar()->rootFolder(), folder.filePath(QStringLiteral("q")));
    QStringList kept;
    for (const ClosedTabStack::Entry& entry : controller->documentOpener().closedTabs().entries())
        kept << controller->documentOpener().closedTabs().takeKeptText(entry).value_or(QStringLiteral("<none>"));
    EXPECT_EQ(kept, (QStringList{QStringLiteral("only copy"), QStringLiteral("untitled text")}));
}

TEST_F(Opening, RemovedFolderMarksTextDocumentsMissingAndDirtyAndPreviewsOnlyMissing)
{
    const QString text = write(QStringLiteral("gone/a.txt"), "a\n");
    const QString image = write(QStringLiteral("gone/p.png"), "png");
    // The folder "gonezo" merely shares its first letters with "gone", so its file must not be
    // marked.
    const QString other = write(QStringLiteral("gonezo/c.txt"), "c\n");
    const auto a = controller->documentOpener().open(text, std::nullopt, true, OpenPolicy::insertAfterActive);
    const auto p = controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    const auto c = controller->documentOpener().open(other, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Nothing is removed from disk here; the marks come from this notice alone, which names the
    // folder and has to reach the documents beneath it.
    controller->documentOpener().noteFileDeleted(folder.filePath(QStringLiteral("gone")));
    EXPECT_TRUE(a->isMissingOnDisk());
    // The text in memory may now be the last copy, so the document counts as unsaved and loses its
    // disk stamp. The preview below has no text to save and stays clean.
    EXPECT_TRUE(a->isDirty());
    EXPECT_FALSE(a->diskStamp());
    EXPECT_TRUE(p->isMissingOnDisk());
    EXPECT_FALSE(p->isDirty());
    EXPECT_FALSE(c->isMissingOnDisk());
}

TEST_F(Opening, MovedFolderCarriesItsDocumentsAlong)
{
    const QString path = write(QStringLiteral("src/deep/a.txt"), "a\n");
    const auto a = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    // The rename happens on disk first and is then reported, as the opener is told of a move that
    // has already taken place.
    QDir(folder.path()).rename(QStringLiteral("src"), QStringLiteral("lib"));
    controller->documentOpener().noteFileMoved(folder.filePath(QStringLiteral("src")),
                                               folder.filePath(QStringLiteral("lib")));
    // Only the moved folder's part of the path is replaced; "deep/a.txt" below it is carried over.
    EXPECT_EQ(a->filePath(), folder.filePath(QStringLiteral("lib/deep/a.txt")));
}

// The opening commands are the opener's: the window hands them on, and each
// does its work in this window.
class OpeningCommands;

// One command and the steps around it, run in the order prepare, the command, answer, done. The
// steps take the fixture by reference because the table is built before any fixture exists.
struct OpeningCommandCase {
    const char* name;
    const char* action;
    std::function<void(OpeningCommands&)> prepare;
    // Answers the panel the command shows, if any.
    std::function<void(OpeningCommands&)> answer;
    // Polled until it holds, so it may run many times and must neither change anything nor assume
    // that a document is already open.
    std::function<bool(OpeningCommands&)> done;
};

// The table's steps are lambdas outside the class, so the fixture members they use are made public
// here.
class OpeningCommands : public WindowFixture, public ::testing::WithParamInterface<OpeningCommandCase> {
public:
    using WindowFixture::controller;
    using WindowFixture::folder;
    using WindowFixture::nextPrompt;
    using WindowFixture::pane;
    using WindowFixture::write;
};

TEST_P(OpeningCommands, WindowHandsTheCommandToTheOpener)
{
    const OpeningCommandCase& row = GetParam();
    const QString action = QString::fromLatin1(row.action);
    // Asked of both objects: the opener must know the action, and the window must claim it too, or
    // the command would never get as far as the opener.
    EXPECT_TRUE(controller->documentOpener().respondsTo(action));
    ASSERT_TRUE(controller->respondsTo(action));
    row.prepare(*this);
    controller->perform(action, nullptr);
    // The panel is already pending once perform() has returned, so it can be answered straight
    // away.
    row.answer(*this);
    ASSERT_EVENTUALLY(row.done(*this));
}

// New Tab needs neither preparation nor an answer, the two panel commands need an answer, and
// Reopen Closed Tab needs an entry to work on.
INSTANTIATE_TEST_SUITE_P(
    Commands, OpeningCommands,
    ::testing::Values(
        OpeningCommandCase{"NewTab", "newTab:", [](OpeningCommands&) {}, [](OpeningCommands&) {},
                           [](OpeningCommands& f) {
                               return f.pane()->tabs().size() == 1 && !f.pane()->activeDocument()->filePath();
                           }},
        OpeningCommandCase{"OpenDocument", "openDocument:", [](OpeningCommands&) {},
                           [](OpeningCommands& f) {
                               const std::shared_ptr<Prompter::Pending> panel = f.nextPrompt();
                               // A failed assertion leaves just this lambda; the test goes on to
                               // wait for done.
                               ASSERT_NE(panel, nullptr);
                               // This panel accepts folders as well as files, while the one for
                               // Open Folder accepts folders alone.
                               EXPECT_EQ(panel->openPanel().selection, PanelSelection::FilesAndFolders);
                               panel->choose({f.write(QStringLiteral("picked.txt"), "picked\n")});
                           },
                           [](OpeningCommands& f) {
                               // Tested for null first, since there may be no active document
                               // while the wait is still polling.
                               return f.pane()->activeDocument()
                                   && f.pane()->activeDocument()->displayName() == QStringLiteral("picked.txt");
                           }},
        OpeningCommandCase{"OpenFolder", "openFolder:", [](OpeningCommands&) {},
                           [](OpeningCommands& f) {
                               const std::shared_ptr<Prompter::Pending> panel = f.nextPrompt();
                               ASSERT_NE(panel, nullptr);
                               EXPECT_EQ(panel->openPanel().selection, PanelSelection::Folders);
                               QDir(f.folder.path()).mkpath(QStringLiteral("chosen"));
                               panel->choose({f.folder.filePath(QStringLiteral("chosen"))});
                           },
                           [](OpeningCommands& f) {
                               return f.controller->sidebar()->rootFolder()
                                   == f.folder.filePath(QStringLiteral("chosen"));
                           }},
        OpeningCommandCase{"ReopenClosedTab", "reopenClosedTab:",
                           [](OpeningCommands& f) {
                               const QString path = f.write(QStringLiteral("closed.txt"), "closed\n");
                               // Pushed by hand instead of closing a real tab, with 2 as the caret
                               // position that has to come back.
                               f.controller->documentOpener().closedTabs().push(path, 2, 0, std::nullopt);
                           },
                           [](OpeningCommands&) {},
                           [](OpeningCommands& f) {
                               // Reopening restores the caret as the empty selection at 2 and uses
                               // the entry up, leaving the stack empty.
                               return f.pane()->activeDocument()
                                   && f.pane()->activeDocument()->displayName() == QStringLiteral("closed.txt")
                                   && f.pane()->activeTab()->textView->selectedRange() == Range(2, 0)
                                   && f.controller->documentOpener().closedTabs().isEmpty();
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// With the application's routing set, the panels hand their choice to it
// and name this window as the one that asked; nothing opens here.
class RoutedOpening : public WindowFixture {
protected:
    // The callbacks are in place before the base SetUp runs, so whatever it builds already finds
    // the routing. They only record their arguments, which is why nothing opens.
    void SetUp() override
    {
        services->routing.openPicked = [this](const QStringList& paths, MorwickWindowController* window) {
            picked = paths;
            asking << window;
        };
        services->routing.placeFolder = [this](const QString& chosen, MorwickWindowController* window) {
            placed = chosen;
            asking << window;
        };
        WindowFixture::SetUp();
    }

    QStringList picked;
    QString placed;
    // Gains one entry for each routed choice, so it shows how many there were and which window
    // each one named.
    QList<MorwickWindowController*> asking;
};

TEST_F(RoutedOpening, PanelsHandTheirChoiceToTheRoutingNamingTheAskingWindow)
{
    const QString file = write(QStringLiteral("routed.txt"), "routed\n");
    controller->perform(QStringLiteral("openDocument:"), nullptr);
    std::shared_ptr<Prompter::Pending> panel = nextPrompt();
    ASSERT_NE(panel, nullptr);
    panel->choose({file});
    controller->perform(QStringLiteral("openFolder:"), nullptr);
    panel = nextPrompt();
    ASSERT_NE(panel, nullptr);
    panel->choose({folder.path()});

    // The folder is the second choice made, so this waits for the last of the two callbacks.
    ASSERT_EVENTUALLY(!placed.isEmpty());
    EXPECT_EQ(picked, QStringList{file});
    EXPECT_EQ(placed, folder.path());
    // The same window twice: once for the file and once for the folder.
    EXPECT_EQ(asking, (QList<MorwickWindowController*>{controller.get(), controller.get()}));
    EXPECT_TRUE(pane()->tabs().isEmpty());
    EXPECT_FALSE(controller->sidebar()->rootFolder());
}

// A range handed to open() and the caret position expected from it in an eleven-character file.
struct JumpCase {
    const char* name;
    Range range;
    int caret;
};

class Jumping : public WindowFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(Jumping, CaretLandsAtTheClampedStartAsAnEmptySelection)
{
    const QString path = write(QStringLiteral("j.txt"), "0123456789\n");
    controller->documentOpener().open(path, GetParam().range, true, OpenPolicy::insertAfterActive);
    // Only the start of the range matters; its length is dropped, so nothing ends up selected.
    EXPECT_EQ(pane()->activeTab()->textView->selectedRange(), Range(GetParam().caret, 0));
    test::runQueuedEvents(2);
}

// The text is ten digits and a line feed, 11 characters. Start 3 is kept, start 50 is clamped to
// 11, and start 9 is kept although 9 + 40 runs past the end.
INSTANTIATE_TEST_SUITE_P(Ranges, Jumping,
                         ::testing::Values(JumpCase{"Inside", Range(3, 2), 3}, JumpCase{"PastTheEnd", Range(50, 4), 11},
                                           JumpCase{"RunningOver", Range(9, 40), 9}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
