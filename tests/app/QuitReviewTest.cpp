#include "app/AppDelegate.h"
#include "app/ApplicationQuit.h"
#include "app/Launching.h"
#include "app/Session.h"
#include "app/SessionStore.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "support/FullDisk.h"
#include "support/Wait.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSession.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <ostream>

namespace morwick {
namespace {

void keepUnsavedText(bool on)
{
    Defaults::store().setBool(AppSettings::restoresSessionKey, true);
    Defaults::store().setBool(AppSettings::keepsUnsavedChangesKey, on);
}

// A launched application whose prompts are scripted: each prompt is kept
// and answered with the next queued title, if any.
class Quitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) {
            prompts << pending;
            if (!answers.isEmpty())
                pending->answerButton(answers.takeFirst());
        });
        // Every quit writes the session: a test starts without the one an
        // earlier test left, or its windows would come back here.
        SessionStore::clear();
        delegate = morwick::test::launch();
    }

    void TearDown() override
    {
        delegate.reset();
        Prompter::setScript({});
        SessionStore::clear();
    }

    // A window holding one unsaved file.
    MorwickWindowController* unsavedWindow(const QString& name, std::shared_ptr<Document>* out = nullptr)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
        file.close();
        MorwickWindowController* controller = delegate->makeWindow(false);
        std::shared_ptr<Document> document = controller->documentOpener().open(path, std::nullopt, true,
                                                                               OpenPolicy::insertAfterActive);
        document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("unsaved "));
        if (out)
            *out = document;
        return controller;
    }

    // Starts `request` from the event loop and runs the loop until the
    // application quits (0), or until `settled` holds (7): a quit that the
    // review refused leaves the application running, which no event marks.
    // The timers die with the run, so none reaches the next one.
    static int runQuit(const std::function<void()>& request, const std::function<bool()>& settled = {})
    {
        QObject run;
        QTimer::singleShot(0, &run, request);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &run, [&settled] {
            if (settled && settled())
                QApplication::exit(7);
        });
        poll.start(10);
        QTimer::singleShot(30000, &run, [] { QApplication::exit(7); });
        return QApplication::exec();
    }

    // Holds once the review has asked another question and ended.
    std::function<bool()> reviewEnded()
    {
        return [this, asked = prompts.size()] { return prompts.size() > asked && !delegate->applicationQuit().isReviewingQuit(); };
    }

    int quit() { return runQuit([this] { delegate->applicationShouldTerminate(); }); }
    int refusedQuit() { return runQuit([this] { delegate->applicationShouldTerminate(); }, reviewEnded()); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    QList<std::shared_ptr<Prompter::Pending>> prompts;
    QStringList answers;
};

TEST_F(Quitting, NothingToAskQuitsAtOnceAfterWritingTheSession)
{
    keepUnsavedText(false);
    QFile::remove(SessionStore::sessionFilePath());
    EXPECT_EQ(quit(), 0);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(delegate->isTerminating());
    EXPECT_TRUE(QFile::exists(SessionStore::sessionFilePath()));
}

TEST_F(Quitting, UnsavedTextTheSessionKeepsIsNotAskedAbout)
{
    keepUnsavedText(true);
    unsavedWindow(QStringLiteral("a.txt"));
    EXPECT_EQ(quit(), 0);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(Quitting, WindowsWithUnsavedDocumentsAreAskedInListOrderEachBroughtToTheFront)
{
    keepUnsavedText(false);
    MorwickWindowController* first = unsavedWindow(QStringLiteral("a.txt"));
    MorwickWindowController* second = unsavedWindow(QStringLiteral("b.txt"));
    answers << QStringLiteral("Don\u2019t Save") << QStringLiteral("Don\u2019t Save");
    EXPECT_EQ(quit(), 0);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0]->window(), first->window());
    EXPECT_EQ(prompts[0]->alert().messageText, QStringLiteral("Do you want to save the changes made to \u201ca.txt\u201d?"));
    EXPECT_EQ(prompts[1]->window(), second->window());
    EXPECT_TRUE(delegate->isTerminating());
}

TEST_F(Quitting, OnceTheReviewAgreedWindowsCloseWithoutAskingAgain)
{
    keepUnsavedText(false);
    std::shared_ptr<Document> shared;
    unsavedWindow(QStringLiteral("a.txt"), &shared);
    MorwickWindowController* second = delegate->makeWindow(false);
    second->panes().front()->open(shared, nullptr, true, OpenPolicy::insertAfterActive);
    // One answer per window; a third would mean the closing windows asked
    // again after the review agreed.
    answers << QStringLiteral("Don\u2019t Save") << QStringLiteral("Don\u2019t Save") << QStringLiteral("Cancel");
    EXPECT_EQ(quit(), 0);
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(Quitting, TheFirstCancelKeepsRunningLeavesLaterWindowsUnaskedAndAskAgainNextTime)
{
    keepUnsavedText(false);
    std::shared_ptr<Document> a;
    unsavedWindow(QStringLiteral("a.txt"), &a);
    unsavedWindow(QStringLiteral("b.txt"));
    answers << QStringLiteral("Save");
    // Saving a, then cancelling at b: a stays saved.
    MorwickWindowController* third = unsavedWindow(QStringLiteral("c.txt"));
    Q_UNUSED(third);
    answers << QStringLiteral("Cancel");
    EXPECT_EQ(refusedQuit(), 7);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_FALSE(a->isDirty());
    EXPECT_FALSE(delegate->isTerminating());
    EXPECT_FALSE(delegate->applicationQuit().isReviewingQuit());

    answers << QStringLiteral("Cancel");
    EXPECT_EQ(refusedQuit(), 7);
    EXPECT_EQ(prompts.size(), 3);
}

// A shell in a drawer running a program is asked about on quit; Cancel keeps
// the application, the drawer and the program as they were.
TEST_F(Quitting, ABusyTerminalAsksAndCancelKeepsEverything)
{
    keepUnsavedText(true);
    qputenv("SHELL", "/bin/bash");
    MorwickWindowController* controller = delegate->makeWindow(false);
    controller->window()->show();
    controller->editorColumn()->setTerminalVisible(true, false);
    TerminalDrawerController* drawer = controller->terminalDrawer();
    drawer->addSession();
    TerminalSession* shell = drawer->allSessions().first().get();
    ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), 60000);
    shell->terminalView()->send(QByteArrayLiteral("sleep 30\r"));
    ASSERT_EVENTUALLY_WITHIN(shell->hasForegroundChildProcess(), 60000);

    answers << QStringLiteral("Cancel");
    EXPECT_EQ(refusedQuit(), 7);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0]->window(), controller->window());
    EXPECT_EQ(prompts[0]->alert().messageText, QStringLiteral("A process is still running in this terminal."));
    EXPECT_FALSE(delegate->isTerminating());
    EXPECT_TRUE(delegate->windowControllers().contains(controller));
    EXPECT_EQ(drawer->tabs().size(), 1);
    EXPECT_TRUE(shell->hasForegroundChildProcess());

    // Terminate lets the quit go on.
    answers << QStringLiteral("Terminate");
    EXPECT_EQ(quit(), 0);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(delegate->isTerminating());
}

TEST_F(Quitting, AQuitAskedForDuringTheReviewWaitsForItsAnswer)
{
    keepUnsavedText(false);
    unsavedWindow(QStringLiteral("a.txt"));
    const int result = runQuit([this] {
        delegate->applicationShouldTerminate();
        delegate->applicationShouldTerminate();
        QTimer::singleShot(100, qApp, [this] {
            EXPECT_EQ(prompts.size(), 1);
            prompts.first()->answerButton(QStringLiteral("Don\u2019t Save"));
        });
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(Quitting, SigtermTakesTheQuitPath)
{
    keepUnsavedText(false);
    unsavedWindow(QStringLiteral("a.txt"));
    answers << QStringLiteral("Cancel");
    EXPECT_EQ(runQuit([] { std::raise(SIGTERM); }, reviewEnded()), 7);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_FALSE(delegate->isTerminating());

    answers << QStringLiteral("Don\u2019t Save");
    EXPECT_EQ(runQuit([] { std::raise(SIGTERM); }), 0);
    EXPECT_TRUE(delegate->isTerminating());
}

TEST_F(Quitting, AWindowClosedByItsButtonLeavesTheListOnlyAfterItsReviewAgreed)
{
    keepUnsavedText(false);
    MorwickWindowController* controller = unsavedWindow(QStringLiteral("a.txt"));
    QPointer<MorwickWindowController> guard(controller);
    answers << QStringLiteral("Cancel");
    controller->window()->close();
    ASSERT_EVENTUALLY(prompts.size() == 1 && prompts.first()->isAnswered());
    morwick::test::runQueuedEvents(3);
    EXPECT_TRUE(delegate->windowControllers().contains(controller));
    EXPECT_TRUE(controller->window()->isVisible());

    answers << QStringLiteral("Don\u2019t Save");
    controller->window()->close();
    ASSERT_EVENTUALLY(!delegate->windowControllers().contains(controller));
    EXPECT_EQ(prompts.size(), 2);
    ASSERT_EVENTUALLY(!guard);
}

// The session cannot write its texts (a file stands where its scratch
// folder belongs, as a full disk or a folder the user may not write would
// refuse them): what it was to keep is asked about like any unsaved work,
// and the question says why.
void breakTheScratchFolder()
{
    const QString scratch = SessionStore::directory() + QStringLiteral("/scratch");
    QDir(scratch).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(SessionStore::directory()));
    QFile file(scratch);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
}

void expectAskedBecauseTheSessionCannotKeepIt(const Prompter::Pending& prompt, const QString& name)
{
    EXPECT_EQ(prompt.alert().messageText, QStringLiteral("Do you want to save the changes made to \u201c") + name
                                              + QStringLiteral("\u201d?"));
    const QString text = prompt.alert().informativeText;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Morwick can\u2019t keep them for the next launch (cannot create the folder ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Your changes will be lost if you don\u2019t save them."))) << text.toStdString();
}

TEST_F(Quitting, UnsavedTextTheSessionCannotKeepIsAskedAboutAndCancelKeepsIt)
{
    keepUnsavedText(true);
    std::shared_ptr<Document> document;
    MorwickWindowController* controller = unsavedWindow(QStringLiteral("a.txt"), &document);
    breakTheScratchFolder();
    answers << QStringLiteral("Cancel");
    EXPECT_EQ(refusedQuit(), 7);
    ASSERT_EQ(prompts.size(), 1);
    expectAskedBecauseTheSessionCannotKeepIt(*prompts[0], QStringLiteral("a.txt"));
    EXPECT_EQ(prompts[0]->window(), controller->window());
    EXPECT_FALSE(delegate->isTerminating());
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("unsaved text\n"));

    // Saving it lets the quit go on.
    answers << QStringLiteral("Save");
    EXPECT_EQ(quit(), 0);
    EXPECT_EQ(prompts.size(), 2);
    QFile saved(folder.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("unsaved text\n"));
}

TEST_F(Quitting, ClosingATabOrAWindowWhoseTextTheSessionCannotKeepAsksFirst)
{
    keepUnsavedText(true);
    std::shared_ptr<Document> document;
    MorwickWindowController* controller = unsavedWindow(QStringLiteral("a.txt"), &document);
    breakTheScratchFolder();

    answers << QStringLiteral("Cancel");
    controller->documentCloser().closeTab();
    ASSERT_EVENTUALLY(prompts.size() == 1 && prompts.first()->isAnswered());
    expectAskedBecauseTheSessionCannotKeepIt(*prompts[0], QStringLiteral("a.txt"));
    EXPECT_EQ(controller->panes().front()->tabs().size(), 1);
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());

    answers << QStringLiteral("Cancel");
    controller->window()->close();
    ASSERT_EVENTUALLY(prompts.size() == 2 && prompts.last()->isAnswered());
    expectAskedBecauseTheSessionCannotKeepIt(*prompts[1], QStringLiteral("a.txt"));
    morwick::test::runQueuedEvents(3);
    EXPECT_TRUE(delegate->windowControllers().contains(controller));
    EXPECT_TRUE(document->isDirty());
}

// The disk fills while the editor runs: the save of the session fails, and
// the window of the text it could not keep says so at once, naming that
// text; a later quit asks about the unsaved texts with the system's reason,
// naming no other text's file.
TEST_F(Quitting, ATextTheSessionCannotKeepIsSaidInItsWindowWhenItHappens)
{
    keepUnsavedText(true);
    test::FullDisk disk(test::FullDisk::Kind::fileSizeLimit);
    ASSERT_TRUE(disk.isValid());
    SessionStore::useDirectory(disk.path());
    std::shared_ptr<Document> a;
    std::shared_ptr<Document> b;
    MorwickWindowController* first = unsavedWindow(QStringLiteral("a.txt"), &a);
    MorwickWindowController* second = unsavedWindow(QStringLiteral("b.txt"), &b);
    disk.fill();
    Session::capture(delegate->windowControllers());
    disk.release();
    morwick::test::runQueuedEvents(2);

    ASSERT_EQ(prompts.size(), 1);
    const AlertSpec& told = prompts[0]->alert();
    const bool aboutA = told.messageText.contains(QStringLiteral("\u201ca.txt\u201d"));
    const bool aboutB = told.messageText.contains(QStringLiteral("\u201cb.txt\u201d"));
    ASSERT_TRUE(aboutA != aboutB) << told.messageText.toStdString();
    EXPECT_EQ(prompts[0]->window(), (aboutA ? first : second)->window());
    EXPECT_TRUE(told.informativeText.contains(disk.refusal())) << told.informativeText.toStdString();
    // Said once: the next save that fails says nothing more.
    disk.fill();
    Session::capture(delegate->windowControllers());
    disk.release();
    morwick::test::runQueuedEvents(2);
    EXPECT_EQ(prompts.size(), 1);

    prompts.clear();
    answers << QStringLiteral("Don\u2019t Save") << QStringLiteral("Don\u2019t Save");
    disk.fill();
    const int quitResult = quit();
    disk.release();
    EXPECT_EQ(quitResult, 0);
    ASSERT_EQ(prompts.size(), 2);
    for (const std::shared_ptr<Prompter::Pending>& question : prompts) {
        const QString text = question->alert().informativeText;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Morwick can\u2019t keep them for the next launch (") + disk.refusal()
                                    + QStringLiteral(").")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(disk.path())) << text.toStdString();
    }
}

TEST_F(Quitting, ClosingATabTheSessionKeepsWritesItsTextBeforeTheTabGoes)
{
    keepUnsavedText(true);
    MorwickWindowController* controller = unsavedWindow(QStringLiteral("a.txt"));
    controller->documentCloser().closeTab();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(controller->panes().front()->tabs().isEmpty());
    const ClosedTabStack& closed = controller->documentOpener().closedTabs();
    ASSERT_EQ(closed.entries().size(), 1);
    ASSERT_TRUE(closed.entries().front().scratchID);
    QFile kept(SessionStore::scratchFilePath(*closed.entries().front().scratchID));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("unsaved text\n"));
}


// ---- What the session keeps after the review, read back by the next launch

struct KeptAnswerRow {
    const char* name;
    bool hasFile;          // the unsaved text belongs to a file, else it is untitled
    const char* answer;    // the answer to the review's question
    QStringList nextLaunch; // the texts the next launch shows
};

std::ostream& operator<<(std::ostream& out, const KeptAnswerRow& row) { return out << row.name; }

class AnswerKeptByTheSession : public testing::TestWithParam<KeptAnswerRow> {};

// The session holds an unsaved text from an earlier run while it keeps no
// unsaved text now: the quit asks about it, and after Save or Don't Save
// the next launch shows the text as it was answered for, once, never again
// as an extra unsaved tab.
TEST_P(AnswerKeptByTheSession, TheNextLaunchShowsWhatTheAnswerLeft)
{
    const KeptAnswerRow& row = GetParam();
    keepUnsavedText(false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("on disk");
    }
    SessionRecord::Window window;
    window.frame = {10, 10, 600, 400};
    SessionRecord::Tab tab = test::heldTab(QStringLiteral("A"));
    if (row.hasFile)
        tab.path = path;
    window.layout = {SessionRecord::Pane{{tab}, 0}};
    ASSERT_TRUE(SessionStore::save(SessionRecord{1, {window}, std::nullopt, std::nullopt},
                                   {{QStringLiteral("A"), QStringLiteral("unsaved")}}));

    QList<std::shared_ptr<Prompter::Pending>> prompts;
    const QString savedAs = folder.filePath(QStringLiteral("saved.txt"));
    Prompter::setScript([&prompts, savedAs](const std::shared_ptr<Prompter::Pending>& pending) {
        prompts << pending;
        if (pending->kind() == Prompter::Kind::SavePanel)
            pending->choose({savedAs});
        else
            pending->answerButton(QString::fromUtf8(GetParam().answer));
    });
    const auto textsOf = [](const AppDelegate& delegate) {
        QStringList texts;
        for (const MorwickWindowController* controller : delegate.windowControllers()) {
            for (const PaneViewController* pane : controller->panes()) {
                for (const PaneViewController::Tab& each : pane->tabs())
                    texts << each.document->textStorage()->string() + (each.document->isDirty() ? "*" : "");
            }
        }
        texts.sort();
        return texts;
    };

    auto delegate = test::launch();
    EXPECT_EQ(textsOf(*delegate), QStringList{QStringLiteral("unsaved*")});
    QObject run;
    QTimer::singleShot(0, &run, [&delegate] { delegate->applicationShouldTerminate(); });
    QTimer::singleShot(30000, &run, [] { QApplication::exit(7); });
    ASSERT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(prompts.isEmpty());
    delegate.reset();

    delegate = test::launch();
    EXPECT_EQ(textsOf(*delegate), row.nextLaunch);
    EXPECT_TRUE(SessionStore::scratchIDsOnDisk().isEmpty());
    delegate.reset();
    Prompter::setScript({});
}

INSTANTIATE_TEST_SUITE_P(
    Quitting, AnswerKeptByTheSession,
    testing::Values(KeptAnswerRow{"file_saved", true, "Save", {QStringLiteral("unsaved")}},
                    KeptAnswerRow{"file_not_saved", true, "Don\u2019t Save", {QStringLiteral("on disk")}},
                    KeptAnswerRow{"untitled_saved", false, "Save", {QStringLiteral("unsaved")}},
                    KeptAnswerRow{"untitled_not_saved", false, "Don\u2019t Save", {QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
