/*
 * Runs the disk change poller against real files and real windows, with a manual clock in place of
 * time and a prompt script in place of the user. A test changes a file behind an open document,
 * starts a poll by activation, by the timer or by a direct call, and then looks at the text, the
 * prompts or the tree. With a file open, the work goes through a worker, so tests wait for the
 * completion callback or for the busy flag to clear. A poll that raises a sheet stays busy until
 * that sheet is answered or destroyed, and a request made meanwhile ends at once.
 */
#include "app/DiskChangePoller.h"
#include "core/Document.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "sidebar/SidebarTestSupport.h"
#include "sidebar/SidebarViewController.h"
#include "support/ManualClock.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

// The new bytes go to a temporary file that commit() moves over the path, so a poll running at the
// same time sees the old file or the new one, not half of it. A failed assertion leaves this
// function but not its caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

// Windows over files in a temporary folder, a poller over those windows on
// a clock the test runs, and every prompt kept for the test to answer.
class Polling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts << pending; });
        windows.push_back(std::make_unique<MorwickWindowController>(false));
        // The poller gets a function rather than a list, so windows that a test adds or clears
        // later are taken into account. With false as the next argument, these tests report
        // activation by calling the poller themselves; the application test further down passes
        // true and lets a real window do it.
        poller = std::make_unique<DiskChangePoller>(
            [this] {
                QList<MorwickWindowController*> list;
                for (const auto& window : windows) {
                    if (window)
                        list << window.get();
                }
                return list;
            },
            false, nullptr, clock.timers());
    }

    void TearDown() override
    {
        // The poller goes first because its function hands out plain pointers to the windows. The
        // script stays until the windows are gone, so a prompt raised by closing them is still
        // caught.
        poller.reset();
        windows.clear();
        Prompter::setScript({});
    }

    // There is no range check: window(1) needs a second window pushed by the test first.
    MorwickWindowController& window(int i = 0) { return *windows[i]; }

    // Writes the file before opening it, so a file of the same name is replaced. The number picks
    // the window that opens it.
    std::shared_ptr<Document> open(const QString& name, int in = 0, const QByteArray& text = "first\n")
    {
        const QString path = folder.filePath(name);
        writeFile(path, text);
        return window(in).documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    // Runs one poll to its end (or to its first sheet); true when it ended.
    bool pollOnce()
    {
        // Shared with the callback because a poll stopped by a sheet may end long after this
        // function has returned; a reference to a local would dangle.
        auto ended = std::make_shared<bool>(false);
        const qsizetype asked = prompts.size();
        poller->checkForExternalChanges([ended] { *ended = true; });
        // Counting from the prompts already there lets a test poll while an older prompt is still
        // open. A true result does not prove that files were looked at, since a dropped request
        // also calls back at once.
        test::waitUntil([&] { return *ended || prompts.size() > asked; });
        return *ended;
    }

    // Declared before the poller and so destroyed after it, since the poller's timers come from
    // this clock.
    test::ManualClock clock;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<MorwickWindowController>> windows;
    std::unique_ptr<DiskChangePoller> poller;
    QList<std::shared_ptr<Prompter::Pending>> prompts;
};

TEST_F(Polling, ACleanFileChangedOutsideShowsItsNewTextOneSecondAfterThePoll)
{
    // The whole road in one process: the running timer, the worker, the
    // window's reload and its editor view.
    window().window()->show();
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    poller->applicationDidBecomeActive();
    ASSERT_NE(poller->timer(), nullptr);
    test::runQueuedEvents(); // the activation's own poll
    // The activation's poll has to be over before the file changes. Otherwise it could bring in
    // the new text and the timer would go untested.
    ASSERT_EVENTUALLY(!poller->isResolvingExternalChanges());
    writeFile(*a->filePath(), "written by another program\n");
    // Taken before the reload, so the new text has to arrive in this same view.
    EditorTextView* view = window().focusedPane()->activeTab()->textView;
    // The running timer polls a second after it started, and every second.
    const auto secondPasses = [this] {
        // Stops one millisecond short and then crosses the mark: with an interval of one second,
        // nothing at 999 ms and a poll at 1000 ms. The poll is still busy right after the step
        // because its worker's result has yet to be handled.
        clock.advance(DiskChangePoller::intervalMilliseconds - 1);
        EXPECT_FALSE(poller->isResolvingExternalChanges());
        clock.advance(1);
        EXPECT_TRUE(poller->isResolvingExternalChanges());
    };
    secondPasses();
    ASSERT_EVENTUALLY(view->string() == QStringLiteral("written by another program\n"));
    ASSERT_EVENTUALLY(!poller->isResolvingExternalChanges());
    // A second round shows that the timer starts again after firing. The wait above is needed
    // because the round begins by expecting an idle poller.
    secondPasses();
    EXPECT_FALSE(a->isDirty());
    EXPECT_EQ(window().statusBar()->messageText(), QStringLiteral("Reloaded ") + *a->filePath());
}

TEST_F(Polling, WithNothingOpenFromDiskAPollEndsAtOnceWithoutTheWorker)
{
    // Untitled texts only: a poll has nothing to stamp, so it ends in the
    // call itself and is never busy.
    windows.push_back(std::make_unique<MorwickWindowController>(true));
    window(1).documentOpener().newTab();
    bool ended = false;
    poller->checkForExternalChanges([&ended] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(poller->isResolvingExternalChanges());
    // Once a file is open the next poll goes to the worker again.
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    // The callback refers to this local, so the wait at the end also keeps it alive until the poll
    // has called back.
    ended = false;
    poller->checkForExternalChanges([&ended] { ended = true; });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(poller->isResolvingExternalChanges());
    ASSERT_EVENTUALLY(ended);
}

TEST_F(Polling, TwoActivationsLeaveOneTimerAndResigningRemovesIt)
{
    poller->applicationDidBecomeActive();
    OneShotTimer* first = poller->timer();
    ASSERT_NE(first, nullptr);
    poller->applicationDidBecomeActive();
    // The same pointer and a count of one together show that the second activation neither
    // replaced the timer nor added another.
    EXPECT_EQ(poller->timer(), first);
    EXPECT_EQ(clock.timerCount(), 1u);
    EXPECT_TRUE(first->isActive());
    poller->applicationDidResignActive();
    EXPECT_EQ(poller->timer(), nullptr);
    // The clock's count shows that the timer is gone, not merely stopped.
    EXPECT_EQ(clock.timerCount(), 0u);
}

TEST_F(Polling, ActivationPollsAtOnceWithoutWaitingForTheTimer)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    writeFile(*a->filePath(), "changed while inactive\n");
    poller->applicationDidBecomeActive();
    // With the clock standing still, only the poll of the activation itself
    // can bring the change in.
    ASSERT_EVENTUALLY(a->textStorage()->string() == QStringLiteral("changed while inactive\n"));
}

TEST_F(Polling, WithNoWindowsAPollEndsAndClearsItsFlag)
{
    windows.clear();
    // The callback must run even with nothing to look at, or a caller waiting for the end would
    // hang.
    EXPECT_TRUE(pollOnce());
    EXPECT_FALSE(poller->isResolvingExternalChanges());
}

TEST_F(Polling, NoOtherPollStartsWhileASheetWaitsAndTheNextOneRunsAfterIt)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    // The edit makes the document dirty, so the change on disk leads to a question instead of a
    // silent reload.
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    EXPECT_FALSE(pollOnce());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(poller->isResolvingExternalChanges());

    bool dropped = false;
    // The request made during the sheet calls back within the call and raises no second prompt: it
    // is dropped, not queued.
    poller->checkForExternalChanges([&dropped] { dropped = true; });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(prompts.size(), 1);

    prompts.first()->answerButton(QStringLiteral("Cancel"));
    EXPECT_FALSE(poller->isResolvingExternalChanges());
    // The file is changed again so that the next poll has something new to ask about, which takes
    // the count from one to two.
    writeFile(*a->filePath(), "theirs, once more\n");
    pollOnce();
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(Polling, ASheetDestroyedWithItsWindowStillEndsThePoll)
{
    // Otherwise the busy flag would stay set and no poll would run again.
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    EXPECT_FALSE(pollOnce());
    ASSERT_EQ(prompts.size(), 1);
    // The prompt is still held by the test and goes unanswered, so the end of the poll has to come
    // from the window's destruction.
    windows.clear();
    ASSERT_EVENTUALLY(!poller->isResolvingExternalChanges());
    EXPECT_TRUE(pollOnce());
}

TEST_F(Polling, AnApplicationModalPromptDropsThePoll)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    // A null window makes the prompt modal to the whole application. The poll still calls back,
    // but the document keeps its old text.
    Prompter::showAlert(nullptr, AlertSpec{}, [](const AlertAnswer&) {});
    writeFile(*a->filePath(), "changed\n");
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("first\n"));
    EXPECT_FALSE(poller->isResolvingExternalChanges());
}

TEST_F(Polling, AWindowWithASheetIsLeftForTheNextPoll)
{
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    Prompter::showAlert(window().window(), AlertSpec{}, [](const AlertAnswer&) {});
    writeFile(*a->filePath(), "changed\n");
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("first\n"));
    prompts.first()->answer(0);
    // The change skipped during the sheet must not have been noted as seen, or this second poll
    // would find nothing to reload.
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("changed\n"));
}

TEST_F(Polling, UntitledDocumentsAndPreviewsAreNeverProbedADocumentInTwoWindowsIsAskedOnce)
{
    windows.push_back(std::make_unique<MorwickWindowController>(false));
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    // Hands over the document itself and not its path, so both windows show one shared text.
    window(1).targetPane()->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    window(0).targetPane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    a->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    writeFile(*a->filePath(), "theirs\n");
    EXPECT_FALSE(pollOnce());
    ASSERT_EQ(prompts.size(), 1);
    prompts.first()->answerButton(QStringLiteral("Cancel"));
    // After the answer the poll goes on to whatever is left. Counting after it has ended catches a
    // second question for the other window.
    ASSERT_EVENTUALLY(!poller->isResolvingExternalChanges());
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(Polling, TheActiveWindowIsResolvedFirst)
{
    windows.push_back(std::make_unique<MorwickWindowController>(false));
    QList<std::shared_ptr<Document>> documents;
    for (int i = 0; i < 2; ++i) {
        documents << open(QStringLiteral("w%1.txt").arg(i), i);
        documents.last()->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
        writeFile(*documents.last()->filePath(), "theirs\n");
    }
    window(1).window()->show();
    // The second window is activated because list order alone would put the first window's
    // question first.
    window(1).window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(1).window()));
    EXPECT_FALSE(pollOnce());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first()->window(), window(1).window());
    prompts.first()->answerButton(QStringLiteral("Cancel"));
    // No wait is needed: answering the first sheet raises the next one within the same call.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts.last()->window(), window(0).window());
}

TEST(PollingTheApplication, AMainWindowBecomingActivePollsAtOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.txt"));
    writeFile(path, "first\n");
    MorwickWindowController controller(false);
    const std::shared_ptr<Document> a = controller.documentOpener().open(path, std::nullopt, true,
                                                                         OpenPolicy::insertAfterActive);
    test::ManualClock clock;
    // Built last and so destroyed first, while the window and the clock it uses still exist.
    DiskChangePoller poller([&controller] { return QList<MorwickWindowController*>{&controller}; }, true, nullptr,
                            clock.timers());
    // Puts the poller in its inactive state first, so that the window coming forward counts as an
    // activation.
    poller.applicationDidResignActive();
    writeFile(path, "changed before the window came forward\n");
    controller.window()->show();
    controller.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    // The clock stands still: only the window's coming forward polls.
    ASSERT_EVENTUALLY(a->textStorage()->string() == QStringLiteral("changed before the window came forward\n"));
}

TEST_F(Polling, AFileMadeOutsideAppearsInTheTreeWithinTwoPollsWithTheExpansionKept)
{
    QDir(folder.path()).mkpath(QStringLiteral("src"));
    writeFile(folder.filePath(QStringLiteral("src/main.c")), "int main;\n");
    window().window()->show();
    window().documentOpener().applyFolder(folder.path());
    SidebarViewController* sidebar = window().sidebar();
    const QString src = QDir::cleanPath(folder.filePath(QStringLiteral("src")));
    const QString added = src + QStringLiteral("/added.c");
    // Expanded before the first poll, so the later check can tell whether a refresh of the tree
    // folded the folder.
    sidebar->outlineView()->expand(sidebar->treeModel()->indexOfPath(src));
    ASSERT_TRUE(pollOnce());

    writeFile(added, "int added;\n");
    // The folder's time moves on as a clock tick would have moved it.
    test::bumpStamp(src);
    // Stops as soon as the file shows up and allows two polls at most. No document has unsaved
    // edits here, so each poll must end without a sheet.
    for (int poll = 0; poll < 2 && !sidebar->treeModel()->indexOfPath(added).isValid(); ++poll)
        ASSERT_TRUE(pollOnce());
    EXPECT_TRUE(sidebar->treeModel()->indexOfPath(added).isValid());
    // The index is looked up again because one taken before the refresh may no longer be valid.
    EXPECT_TRUE(sidebar->outlineView()->isExpanded(sidebar->treeModel()->indexOfPath(src)));

    // Removal has to travel the same way: the folder's stamp moves and the row must be gone within
    // two polls.
    QFile::remove(added);
    test::bumpStamp(src);
    for (int poll = 0; poll < 2 && sidebar->treeModel()->indexOfPath(added).isValid(); ++poll)
        ASSERT_TRUE(pollOnce());
    EXPECT_FALSE(sidebar->treeModel()->indexOfPath(added).isValid());
}

} // namespace
} // namespace morwick
