/*
 * Tests what happens to open documents when their files change on disk. A poll has two steps:
 * applyExternalChanges reloads unedited documents at once and returns the edited ones, and
 * promptForExternalChanges asks about those one after another, then calls back. The fixture's
 * prompter script only collects the prompts, so each test chooses when and how to answer. A test
 * must change the file after opening it and before polling, or there is nothing to find.
 */
#include "core/Document.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "search/FindBarView.h"
#include "support/Wait.h"
#include "window/DiskChangeReview.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace morwick {
namespace {

// The assertion returns from this helper alone, so a caller runs on after a failed open. The file
// is closed, and its bytes written out, when the helper ends, before any poll looks at it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Bytes that no longer decode as text: not UTF-8, and a NUL early on.
void makeUnreadable(const QString& path)
{
    // C3 starts a two-byte sequence that 28 cannot complete. The length is given because the array
    // would otherwise end at the NUL.
    writeFile(path, QByteArray("\xc3\x28\0binary", 9));
}

// A window over files in a temporary folder; every prompt is kept for the
// test to answer.
class ExternalChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts << pending; });
        controller = std::make_unique<MorwickWindowController>(false);
    }

    void TearDown() override
    {
        // The window goes first, while the script can still take any prompt it raises. The script
        // must then be removed, since it captures this fixture and would outlive it.
        controller.reset();
        Prompter::setScript({});
    }

    // Writes the file before opening it, so the document starts unedited and in step with the
    // disk. The default text is what later checks look for, as in "mine first".
    std::shared_ptr<Document> open(const QString& name, const QByteArray& text = "first\n")
    {
        const QString path = folder.filePath(name);
        writeFile(path, text);
        return controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    // One poll's results for this window, probed on this thread.
    DiskChangeReview::DiskProbes probes() const
    {
        // Every document in the window needs a file path here, so a test must not poll with an
        // untitled tab open. The keys are bare pointers, good only while the documents live.
        DiskChangeReview::DiskProbes result;
        for (const std::shared_ptr<Document>& document : controller->allDocuments()) {
            result.insert(document.get(),
                          Document::probe({*document->filePath(), document->diskStamp(),
                                           !document->ignoresExternalChanges(), document->isMissingOnDisk()}));
        }
        return result;
    }

    // Applies a poll and runs its prompts; true once the chain has ended.
    std::shared_ptr<bool> poll()
    {
        // The flag is shared with the callback because the chain can end long after this function
        // has returned, even while the window is being destroyed. With nothing to ask it is
        // already true on return.
        auto ended = std::make_shared<bool>(false);
        DiskChangeReview& review = controller->diskChangeReview();
        review.promptForExternalChanges(review.applyExternalChanges(probes()), [ended] { *ended = true; });
        return ended;
    }

    QTemporaryDir folder;
    std::unique_ptr<MorwickWindowController> controller;
    QList<std::shared_ptr<Prompter::Pending>> prompts;
};

// The review works from the panes and the status bar it is handed, with no
// window around them; documents missing from the poll probe their files
// themselves.
TEST(DiskChangeReview, ReloadsTheCleanDocumentsItIsHandedAndReturnsTheUnsavedOnes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cleanPath = folder.filePath(QStringLiteral("clean.txt"));
    const QString editedPath = folder.filePath(QStringLiteral("edited.txt"));
    writeFile(cleanPath, "clean\n");
    writeFile(editedPath, "edited\n");
    const std::shared_ptr<Document> clean = Document::contentsOf(cleanPath);
    const std::shared_ptr<Document> edited = Document::contentsOf(editedPath);
    edited->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("my "));
    ASSERT_TRUE(edited->isDirty());
    writeFile(cleanPath, "clean, changed outside\n");
    writeFile(editedPath, "edited, changed outside\n");

    StatusBarView statusBar;
    PaneSet panes;
    auto* pane = new PaneViewController; // the set's
    panes.add(pane);
    pane->open(clean, nullptr, true, OpenPolicy::insertAfterActive);
    pane->open(edited, nullptr, true, OpenPolicy::insertAfterActive);
    DiskChangeReview review(nullptr, panes, statusBar);
    EXPECT_EQ(review.applyExternalChanges({}), QList{edited});
    EXPECT_EQ(clean->textStorage()->string(), QStringLiteral("clean, changed outside\n"));
    EXPECT_EQ(edited->textStorage()->string(), QStringLiteral("my edited\n"));
    EXPECT_EQ(statusBar.messageText(), QStringLiteral("Reloaded ") + *clean->filePath());
}

TEST_F(ExternalChanges, ACleanDocumentReloadsSilentlyAndSaysSo)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    writeFile(*a->filePath(), "changed outside\n");
    EXPECT_TRUE(*poll());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("changed outside\n"));
    EXPECT_EQ(controller->focusedPane()->activeTab()->textView->string(), QStringLiteral("changed outside\n"));
    EXPECT_FALSE(a->isDirty());
    // A single reloaded file is named by its full path for 1.5; several are named by file name, or
    // counted, for 4.0.
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Reloaded ") + *a->filePath());
    EXPECT_EQ(controller->statusBar()->lastMessageDuration(), 1.5);
}

struct ReloadReport {
    const char* name;
    int count;
    const char* message;
    double duration;
};

class ReloadMessages : public ExternalChanges, public ::testing::WithParamInterface<ReloadReport> {};

TEST_P(ReloadMessages, NameTheFilesOrCountThem)
{
    QList<std::shared_ptr<Document>> documents;
    for (int i = 0; i < GetParam().count; ++i)
        documents << open(QStringLiteral("f%1.txt").arg(i));
    // The files are rewritten only once all are open, so that one poll finds every change and
    // gives one message.
    for (const std::shared_ptr<Document>& document : std::as_const(documents))
        writeFile(*document->filePath(), "new text\n");
    poll();
    EXPECT_EQ(controller->statusBar()->messageText(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(controller->statusBar()->lastMessageDuration(), GetParam().duration);
}

// Up to three files are listed by name; from four on the message gives their number instead.
INSTANTIATE_TEST_SUITE_P(
    Counts, ReloadMessages,
    ::testing::Values(ReloadReport{"two", 2, "Reloaded f0.txt, f1.txt", 4.0},
                      ReloadReport{"three", 3, "Reloaded f0.txt, f1.txt, f2.txt", 4.0},
                      ReloadReport{"four", 4, "Reloaded 4 files changed on disk", 4.0},
                      ReloadReport{"five", 5, "Reloaded 5 files changed on disk", 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExternalChanges, UnreadableFilesAreReportedOnceAndAReloadWinsTheMessage)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    const std::shared_ptr<Document> b = open(QStringLiteral("b.txt"));
    makeUnreadable(*a->filePath());
    writeFile(*b->filePath(), "fresh\n");
    // One poll meets both outcomes but the status bar shows one message: the reload of b. The
    // failure of a is noted on the document, whose text stays as it was.
    poll();
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Reloaded ") + *b->filePath());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("first\n"));
    EXPECT_TRUE(a->notedUnreadableOnDisk());

    const std::shared_ptr<Document> c = open(QStringLiteral("c.txt"));
    makeUnreadable(*c->filePath());
    // Clears the reload message, so the text checked below must come from the next poll. a is
    // still unreadable but already noted, so the message names c.txt alone.
    controller->statusBar()->showMessage(QString(), 0.1);
    poll();
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Couldn't re-read c.txt \u2014 keeping the buffer"));
    EXPECT_EQ(controller->statusBar()->lastMessageDuration(), 1.5);
}

TEST_F(ExternalChanges, ADeletedFileLeavesItsTabMissingAndUnsavedWithoutAMessage)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    QFile::remove(*a->filePath());
    // An unchanged generation after the poll shows that no message was put up, which an unchanged
    // text could not prove.
    const int generation = controller->statusBar()->messageGeneration();
    poll();
    EXPECT_TRUE(a->isMissingOnDisk());
    // The buffer now holds text that is no longer on disk, so it counts as unsaved although nobody
    // edited it, and there is no file left for a stamp to describe.
    EXPECT_TRUE(a->isDirty());
    EXPECT_FALSE(a->diskStamp());
    EXPECT_EQ(controller->allDocuments().size(), 1);
    EXPECT_EQ(controller->statusBar()->messageGeneration(), generation);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ExternalChanges, AnUnsavedDocumentAsksAndReloadTakesTheFile)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    const std::shared_ptr<bool> ended = poll();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first()->alert().messageText, QStringLiteral("\u201ca.txt\u201d has changed on disk."));
    EXPECT_EQ(prompts.first()->alert().informativeText,
              QStringLiteral("Do you want to reload it? Your unsaved changes will be lost."));
    EXPECT_EQ(prompts.first()->alert().buttons,
              (QStringList{QStringLiteral("Reload"), QStringLiteral("Always Ignore"), QStringLiteral("Cancel")}));
    // The unanswered prompt holds the chain open. The answer carries out the reload and ends the
    // chain before it returns, so the checks need no waiting.
    EXPECT_FALSE(*ended);
    prompts.first()->answerButton(QStringLiteral("Reload"));
    EXPECT_TRUE(*ended);
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("theirs\n"));
    EXPECT_FALSE(a->isDirty());
}

TEST_F(ExternalChanges, CancelKeepsTheEditsUntilTheFileChangesAgain)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    poll();
    ASSERT_EQ(prompts.size(), 1);
    prompts.first()->answerButton(QStringLiteral("Cancel"));
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("mine first\n"));
    // Nothing was written since the Cancel, so this poll ends without asking: the refused version
    // counts as seen. The next write is a new change and brings the second prompt.
    EXPECT_TRUE(*poll());
    EXPECT_EQ(prompts.size(), 1);
    writeFile(*a->filePath(), "theirs, longer\n");
    poll();
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(ExternalChanges, AlwaysIgnoreLastsUntilTheNextSave)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    poll();
    ASSERT_EQ(prompts.size(), 1);
    prompts.first()->answerButton(QStringLiteral("Always Ignore"));
    // Cancel covers one version of the file, whereas ignoring covers later ones too: after two
    // more writes there is still just the first prompt.
    writeFile(*a->filePath(), "theirs again\n");
    EXPECT_TRUE(*poll());
    writeFile(*a->filePath(), "and again, longer\n");
    EXPECT_TRUE(*poll());
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("mine first\n"));

    // Saving ends the ignoring. The document is then edited again because an unedited one would
    // reload without a prompt, leaving the count at 1.
    a->save(*a->filePath(), Document::CaretLines::trimmed);
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("more "));
    writeFile(*a->filePath(), "after the save\n");
    poll();
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(ExternalChanges, ThreeUnsavedDocumentsAskOneAfterAnotherEachBroughtForward)
{
    QList<std::shared_ptr<Document>> documents;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        // c.txt is opened last and so is in front when the poll starts; the checks below hold only
        // if each prompt brings its own document forward.
        documents << open(QString::fromLatin1(name));
        documents.last()->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
        writeFile(*documents.last()->filePath(), "theirs\n");
    }
    const std::shared_ptr<bool> ended = poll();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(prompts.size(), i + 1);
        EXPECT_EQ(controller->focusedPane()->activeDocument(), documents[i].get());
        prompts.last()->answerButton(QStringLiteral("Cancel"));
    }
    EXPECT_TRUE(*ended);
}

TEST_F(ExternalChanges, ADocumentSavedBeforeItsSheetIsNotAsked)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    // The two steps run separately here to leave a gap in which the document stops being unsaved.
    // The second step must look at its state again, skip it and still call back.
    const QList<std::shared_ptr<Document>> changed = controller->diskChangeReview().applyExternalChanges(probes());
    ASSERT_EQ(changed.size(), 1);
    a->setDirty(false);
    bool ended = false;
    controller->diskChangeReview().promptForExternalChanges(changed, [&ended] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ExternalChanges, AFailedReloadWaitsForItsErrorAlertBeforeGoingOn)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    const std::shared_ptr<Document> b = open(QStringLiteral("b.txt"));
    for (const auto& document : {a, b}) {
        document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
        writeFile(*document->filePath(), "theirs\n");
    }
    const std::shared_ptr<bool> ended = poll();
    ASSERT_EQ(prompts.size(), 1);
    // The file turns unreadable between the question and the answer, so the reload fails although
    // the poll had found a readable change.
    makeUnreadable(*a->filePath());
    prompts.first()->answerButton(QStringLiteral("Reload"));
    ASSERT_EQ(prompts.size(), 2);
    // This prompt is the error alert. It lists no button titles, so it is answered by index below,
    // and b must not be asked about until then.
    EXPECT_EQ(prompts.last()->alert().buttons, QStringList());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("mine first\n"));
    EXPECT_TRUE(a->isDirty());
    prompts.last()->answer(0);
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts.last()->alert().messageText, QStringLiteral("\u201cb.txt\u201d has changed on disk."));
    prompts.last()->answerButton(QStringLiteral("Cancel"));
    EXPECT_TRUE(*ended);
}

TEST_F(ExternalChanges, ASheetThatDiesWithItsWindowStillEndsTheChain)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    const std::shared_ptr<bool> ended = poll();
    ASSERT_EQ(prompts.size(), 1);
    // The prompt is still unanswered when its window is destroyed, and the callback must come all
    // the same or a caller would wait for ever. It may arrive later through the event loop, hence
    // the wait.
    controller.reset();
    ASSERT_EVENTUALLY(*ended);
}

TEST_F(ExternalChanges, AReloadedDocumentIsSearchedAgainByItsOpenFindBar)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"), "one x\n");
    PaneViewController* pane = controller->focusedPane();
    pane->showFindBar();
    pane->findBar()->searchField()->setText(QStringLiteral("x"));
    pane->findBar()->runSearch(false);
    EXPECT_EQ(pane->findBar()->countLabel()->text(), QStringLiteral("1 of 1"));
    // The search is not started again by the test: the reload itself must replace the old single
    // match with the three in the new text.
    writeFile(*a->filePath(), "x x x\n");
    EXPECT_TRUE(*poll());
    EXPECT_EQ(pane->findBar()->countLabel()->text(), QStringLiteral("1 of 3"));
}

} // namespace
} // namespace morwick
