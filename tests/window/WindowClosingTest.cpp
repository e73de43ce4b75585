/*
 * Drives a window through its ways of closing tabs, panes and itself, and checks which questions
 * appear and what the answers leave behind. The fixture's script records a prompt and answers it
 * from a queue, so a test queues answers before it acts and reads the prompts afterwards. One
 * parameterised body runs a table of close paths against the three save answers; the single tests
 * cover several sheets, shared documents, a busy terminal and empty panes. Closing may finish on a
 * later turn of the event loop, so tests wait for what should happen and run queued events before
 * checking what should not.
 */
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "support/TextFiles.h"
#include "support/Wait.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSession.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace morwick {
namespace {

// Yields an empty string when the file can't be opened, so a missing file and an empty one look
// alike; the callers compare against non-empty text.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Inserts at offset 0 and replaces nothing: "edit " typed into "original\n" gives "edit
// original\n". The edit stays in memory, so the file on disk still tells whether a save took
// place.
void type(Document& document, const QString& text)
{
    document.textStorage()->replaceCharacters(Range(0, 0), text);
}

// A window over files in a temporary folder, with every prompt scripted:
// each prompt is kept, and answered at once with the next queued title.
class Closing : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The prompt is recorded before it is answered, so a test can inspect it either way. With
        // no answer queued it stays pending, and the test must answer or cancel it itself.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) {
            prompts << pending;
            if (!answers.isEmpty())
                pending->answerButton(answers.takeFirst());
        });
        controller = std::make_unique<MorwickWindowController>(false);
    }

    void TearDown() override
    {
        // The controller goes first, while the script and the lists it fills still exist; those
        // lists are declared after it and would otherwise be destroyed before it. The script
        // captures this fixture, so it must be removed before the fixture dies.
        controller.reset();
        Prompter::setScript({});
    }

    // Both settings are switched together. They live in the Defaults store and not in the fixture,
    // so a test that relies on one policy calls this before it acts.
    static void keepUnsavedText(bool on)
    {
        Defaults::store().setBool(AppSettings::restoresSessionKey, on);
        Defaults::store().setBool(AppSettings::keepsUnsavedChangesKey, on);
    }

    QString file(const QString& name, const QString& text = QStringLiteral("original\n"))
    {
        const QString path = folder.filePath(name);
        test::writeText(path, text);
        return path;
    }

    // Writes the file afresh before opening it, so the text on disk is "original\n" even when the
    // document is then made dirty. The new tab goes after the active one, which makes the order of
    // calls decide the tab order.
    std::shared_ptr<Document> open(const QString& name, bool dirty = false)
    {
        std::shared_ptr<Document> document
            = controller->documentOpener().open(file(name), std::nullopt, true, OpenPolicy::insertAfterActive);
        if (dirty)
            type(*document, QStringLiteral("edit "));
        return document;
    }

    PaneViewController* pane() const { return controller->focusedPane(); }

    QTemporaryDir folder;
    std::unique_ptr<MorwickWindowController> controller;
    QList<std::shared_ptr<Prompter::Pending>> prompts;
    QStringList answers;
};

// ---- Every close path with every answer of its review

struct ClosePath {
    const char* name;
    // Arranges the window and returns the one unsaved document the path asks about.
    std::function<std::shared_ptr<Document>(Closing&)> arrange;
    std::function<void(Closing&)> act;
    // Polled until it holds after Save or Don't Save, and checked once after Cancel, so it must
    // have no side effects.
    std::function<bool(Closing&, const Document&)> closed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClosePath. Without it a failing case would print the struct as raw bytes.
void PrintTo(const ClosePath& path, std::ostream* out)
{
    *out << path.name;
}

// Looks the document up by address in this window's panes only. The caller must still hold the
// document, since the closed tab may have been another owner.
bool tabGone(Closing& fixture, const Document& document)
{
    return fixture.controller->paneSet().openCount(&document) == 0;
}

// Closing already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ClosePathTest : public Closing,
                      public ::testing::WithParamInterface<std::tuple<ClosePath, const char*>> {};

// The order of opening sets up the case: closeTab opens a.txt last so that it is the active tab,
// while closeOtherTabs opens it first so that b.txt is active and a.txt is among the others. For
// the close box, a.txt is at index 0 because b.txt was inserted after it.
const ClosePath closePaths[] = {
    {"closeTab",
     [](Closing& f) { f.open(QStringLiteral("b.txt")); return f.open(QStringLiteral("a.txt"), true); },
     [](Closing& f) { f.controller->perform(QStringLiteral("closeTab:"), nullptr); },
     tabGone},
    {"tabCloseBox",
     [](Closing& f) { auto a = f.open(QStringLiteral("a.txt"), true); f.open(QStringLiteral("b.txt")); return a; },
     [](Closing& f) { f.pane()->tabBar()->onClose(0); },
     tabGone},
    {"closeOtherTabs",
     [](Closing& f) { auto a = f.open(QStringLiteral("a.txt"), true); f.open(QStringLiteral("b.txt")); return a; },
     [](Closing& f) { f.controller->perform(QStringLiteral("closeOtherTabs:"), nullptr); },
     tabGone},
    {"closeAllTabs",
     [](Closing& f) { auto a = f.open(QStringLiteral("a.txt"), true); f.open(QStringLiteral("b.txt")); return a; },
     [](Closing& f) { f.controller->perform(QStringLiteral("closeAllTabs:"), nullptr); },
     [](Closing& f, const Document& d) { return tabGone(f, d) && f.controller->allDocuments().isEmpty(); }},
    {"closePane",
     [](Closing& f) {
                  f.open(QStringLiteral("b.txt"));
         f.controller->split(f.pane(), true);
         // Focus moves to the new pane before a.txt is opened, so that the unsaved tab lands in
         // the pane that closePane: will close. The first pane keeps b.txt and is the one left.
         f.controller->focusPane(f.controller->panes().last());
         return f.open(QStringLiteral("a.txt"), true);
     },
     [](Closing& f) { f.controller->perform(QStringLiteral("closePane:"), nullptr); },
     [](Closing& f, const Document& d) { return tabGone(f, d) && f.controller->panes().size() == 1; }},
    {"closeWindow",
     [](Closing& f) { f.controller->window()->show(); return f.open(QStringLiteral("a.txt"), true); },
     [](Closing& f) { f.controller->window()->close(); },
     [](Closing& f, const Document&) { return !f.controller->window()->isVisible(); }},
};

TEST_P(ClosePathTest, AsksOnceAndFollowsTheAnswer)
{
    keepUnsavedText(false);
    const auto& [path, answer] = GetParam();
    const std::shared_ptr<Document> document = path.arrange(*this);
    // Copied before the close, so the later file checks don't depend on the document's state.
    const QString filePath = *document->filePath();
    answers << QString::fromUtf8(answer);
    path.act(*this);
    ASSERT_EVENTUALLY(!prompts.isEmpty() && prompts.first()->isAnswered());
    // A second prompt or a late close would arrive through the event loop. Without these turns the
    // count of one, and the check that Cancel closed nothing, could pass too early.
    test::runQueuedEvents(3);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first()->alert().messageText,
              QStringLiteral("Do you want to save the changes made to \u201ca.txt\u201d?"));
    EXPECT_EQ(prompts.first()->alert().informativeText,
              QStringLiteral("Your changes will be lost if you don\u2019t save them."));
    EXPECT_EQ(prompts.first()->alert().buttons,
              (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don\u2019t Save")}));
    const QString which = QString::fromUtf8(answer);
    if (which == QStringLiteral("Cancel")) {
        EXPECT_FALSE(path.closed(*this, *document));
        EXPECT_TRUE(document->isDirty());
        EXPECT_EQ(readFile(filePath), QStringLiteral("original\n"));
    } else {
        ASSERT_EVENTUALLY(path.closed(*this, *document));
        // Don't Save clears the unsaved mark just as Save does, so the file's text is what tells
        // the two apart: "edit original\n" after Save, "original\n" after Don't Save.
        EXPECT_FALSE(document->isDirty());
        EXPECT_EQ(readFile(filePath), which == QStringLiteral("Save") ? QStringLiteral("edit original\n")
                                                                      : QStringLiteral("original\n"));
    }
}

// Six paths with three answers make 18 tests.
INSTANTIATE_TEST_SUITE_P(EveryPathAndAnswer, ClosePathTest,
                         ::testing::Combine(::testing::ValuesIn(closePaths),
                                            ::testing::Values("Save", "Don\u2019t Save", "Cancel")),
                         [](const auto& info) {
                             const std::string answer = std::get<1>(info.param);
                             // GoogleTest allows only letters, digits and underscores here, so the
                             // apostrophe and space of "Don't Save" must go, as in
                             // closeTab_DontSave. Names must also be unique within the suite.
                             const std::string name = answer == "Save" ? "Save" : answer == "Cancel" ? "Cancel" : "DontSave";
                             return std::string(std::get<0>(info.param).name) + "_" + name;
                         });

// ---- Who is asked

TEST_F(Closing, SecondTabOfADocumentClosesWithoutAskingTheLastAsks)
{
    keepUnsavedText(false);
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"), true);
    controller->split(pane(), true);
    // Splitting shows the same document in the new pane, so one document now has two tabs and
    // closing either loses no text.
    ASSERT_EQ(controller->paneSet().openCount(a.get()), 2);
    controller->documentCloser().requestCloseTab(controller->panes().last(), 0);
    EXPECT_EQ(controller->paneSet().openCount(a.get()), 1);
    EXPECT_TRUE(prompts.isEmpty());
    // Queued only now: had the first close asked, its prompt would have stayed pending and been
    // counted above.
    answers << QStringLiteral("Cancel");
    controller->documentCloser().requestCloseTab(controller->panes().first(), 0);
    ASSERT_EVENTUALLY(prompts.size() == 1 && prompts.first()->isAnswered());
    EXPECT_EQ(controller->paneSet().openCount(a.get()), 1);
}

TEST_F(Closing, KeptUnsavedTextClosesTabsAndWindowsWithoutAskingButNotOtherTabs)
{
    keepUnsavedText(true);
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"), true);
    const std::shared_ptr<Document> b = open(QStringLiteral("b.txt"), true);
    open(QStringLiteral("c.txt"));
    EXPECT_FALSE(controller->documentCloser().needsCloseReview());
    answers << QStringLiteral("Cancel");
    // c.txt is active, so this would close the unsaved a.txt and b.txt. It asks even though
    // unsaved text is kept, and one Cancel ends the review with all three documents open.
    controller->perform(QStringLiteral("closeOtherTabs:"), nullptr);
    ASSERT_EVENTUALLY(prompts.size() == 1 && prompts.first()->isAnswered());
    EXPECT_EQ(controller->allDocuments().size(), 3);
    controller->documentCloser().requestCloseTab(pane(), pane()->indexOf(a.get()));
    EXPECT_EQ(controller->paneSet().openCount(a.get()), 0);
    EXPECT_EQ(prompts.size(), 1);
    // b.txt is still unsaved here, yet the window may close, and the prompt count above shows that
    // closing the tab of a.txt asked nothing either.
    EXPECT_TRUE(controller->documentCloser().windowShouldClose());
}

TEST_F(Closing, CancelAtTheSecondOfThreeSheetsClosesNothingAndKeepsTheFirstAnswer)
{
    keepUnsavedText(false);
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"), true);
    const std::shared_ptr<Document> b = open(QStringLiteral("b.txt"), true);
    const std::shared_ptr<Document> c = open(QStringLiteral("c.txt"), true);
    open(QStringLiteral("kept.txt"));
    // The sheets follow tab order: a.txt takes Don't Save, b.txt takes Cancel, and c.txt is not
    // asked about. The discard of a.txt holds at once, so it ends up clean although its tab stays
    // open with the other three.
    answers << QStringLiteral("Don\u2019t Save") << QStringLiteral("Cancel");
    controller->perform(QStringLiteral("closeOtherTabs:"), nullptr);
    ASSERT_EVENTUALLY(prompts.size() == 2 && prompts.last()->isAnswered());
    test::runQueuedEvents(3);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(controller->allDocuments().size(), 4);
    EXPECT_FALSE(a->isDirty());
    EXPECT_TRUE(b->isDirty());
    EXPECT_TRUE(c->isDirty());
}

TEST_F(Closing, DontSaveKeepsTheUnsavedMarkWhileAnotherWindowShowsTheDocument)
{
    // Clearing the mark would let the other window close or quit without
    // asking about edits it still shows.
    keepUnsavedText(false);
    const std::shared_ptr<Document> a = open(QStringLiteral("a.txt"), true);
    open(QStringLiteral("b.txt"));
    MorwickWindowController other(false);
    other.targetPane()->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    answers << QStringLiteral("Don\u2019t Save");
    controller->documentCloser().requestCloseTab(pane(), pane()->indexOf(a.get()));
    // Counts tabs in this window only, so it reaches zero while the other window still shows the
    // document.
    ASSERT_EVENTUALLY(controller->paneSet().openCount(a.get()) == 0);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(other.documentCloser().needsCloseReview());
}

TEST_F(Closing, CloseTabOnAnEmptyLonePaneClosesTheWindowThroughItsReview)
{
    keepUnsavedText(false);
    // The window must be shown first, or the final check that it is not visible would pass without
    // any close.
    controller->window()->show();
    open(QStringLiteral("a.txt"));
    controller->perform(QStringLiteral("closeTab:"), nullptr);
    EXPECT_EQ(controller->panes().size(), 1);
    EXPECT_TRUE(pane()->tabs().isEmpty());
    EXPECT_TRUE(controller->window()->isVisible());
    // The first closeTab: emptied the pane and left the window open; with no tab left, the same
    // command now closes the window.
    controller->perform(QStringLiteral("closeTab:"), nullptr);
    EXPECT_FALSE(controller->window()->isVisible());
}

// With nothing unsaved, a shell running a program is the one reason to ask:
// only the terminal's warning shows, and Cancel keeps the window.
TEST_F(Closing, ABusyTerminalIsTheOnlyQuestionWhenClosingTheWindow)
{
    keepUnsavedText(false);
    qputenv("SHELL", "/bin/bash");
    controller->window()->show();
    controller->editorColumn()->setTerminalVisible(true, false);
    TerminalDrawerController* drawer = controller->terminalDrawer();
    drawer->addSession();
    TerminalSession* shell = drawer->allSessions().first().get();
    ASSERT_EVENTUALLY_WITHIN(shell->isRunning(), 60000);
    EXPECT_FALSE(controller->documentCloser().needsCloseReview());
    // The carriage return stands for the Enter key. The sleep has to outlast the checks below,
    // since the question depends on a program still running in the foreground.
    shell->terminalView()->send(QByteArrayLiteral("sleep 30\r"));
    ASSERT_EVENTUALLY_WITHIN(shell->hasForegroundChildProcess(), 60000);
    // Together with the check before the command, this shows that an idle shell needs no review
    // and a running program does.
    EXPECT_TRUE(controller->documentCloser().needsCloseReview());

    answers << QStringLiteral("Cancel");
    controller->window()->close();
    ASSERT_EVENTUALLY(prompts.size() == 1 && prompts[0]->isAnswered());
    EXPECT_EQ(prompts[0]->alert().messageText, QStringLiteral("A process is still running in this terminal."));
    QApplication::processEvents();
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(shell->hasForegroundChildProcess());

    answers << QStringLiteral("Terminate");
    controller->window()->close();
    ASSERT_EVENTUALLY(!controller->window()->isVisible());
    // The earlier Cancel is not remembered: the second attempt asks again, which makes two prompts
    // in all.
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(Closing, CloseAllTabsWithThreePanesLeavesTheLastPaneEmpty)
{
    open(QStringLiteral("a.txt"));
    controller->split(pane(), true);
    controller->split(controller->panes().last(), false);
    ASSERT_EQ(controller->panes().size(), 3);
    // Taken before the close so that identity can be compared: the surviving pane must be this
    // very one, not a new one put in its place.
    PaneViewController* last = controller->panes().last();
    controller->perform(QStringLiteral("closeAllTabs:"), nullptr);
    ASSERT_EVENTUALLY(controller->panes().size() == 1);
    EXPECT_EQ(controller->panes().first(), last);
    EXPECT_TRUE(last->tabs().isEmpty());
}

TEST_F(Closing, ClosePaneWithOnePaneDoesNothing)
{
    // The document is unsaved on purpose, so that a review started by mistake would show up as a
    // prompt.
    open(QStringLiteral("a.txt"), true);
    controller->perform(QStringLiteral("closePane:"), nullptr);
    test::runQueuedEvents(3);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(controller->allDocuments().size(), 1);
}

TEST_F(Closing, SavingAnUntitledDocumentInTheWindowReviewAndCancellingThePanelKeepsTheWindow)
{
    keepUnsavedText(false);
    controller->window()->show();
    auto document = std::make_shared<Document>();
    type(*document, QStringLiteral("draft"));
    controller->targetPane()->open(document, nullptr, true, OpenPolicy::insertAfterActive);
    answers << QStringLiteral("Save");
    controller->window()->close();
    // Waits for the count and not for an answer: the queued "Save" answers the first prompt, and
    // the panel for a document without a file then finds the queue empty and stays pending until
    // it is cancelled below.
    ASSERT_EVENTUALLY(prompts.size() == 2);
    EXPECT_EQ(prompts.last()->kind(), Prompter::Kind::SavePanel);
    prompts.last()->cancel();
    test::runQueuedEvents(3);
    EXPECT_TRUE(controller->window()->isVisible());
    // A cancelled panel must leave no approval behind, or a later close could go through without a
    // review.
    EXPECT_FALSE(controller->documentCloser().closeApproved());
}

TEST_F(Closing, AWindowADragLeftEmptyClosesThroughItsClosePath)
{
    controller->window()->show();
    std::shared_ptr<Document> a = open(QStringLiteral("a.txt"));
    // Takes the tab out directly, without asking the closer, as a drag to another place would. The
    // local pointer keeps the document alive for the second half of the test.
    pane()->removeTab(0, false);
    controller->documentCloser().closeIfDragLeftNothing();
    EXPECT_TRUE(controller->window()->isVisible()); // from the main queue, not at once
    ASSERT_EVENTUALLY(!controller->window()->isVisible());

    // A document that came back before the queued close keeps the window.
    MorwickWindowController second(false);
    second.window()->show();
    // The window is empty when the close is queued and has a tab by the time it runs, so emptiness
    // has to be judged again at that later point.
    second.documentCloser().closeIfDragLeftNothing();
    second.targetPane()->open(a, nullptr, true, OpenPolicy::insertAfterActive);
    test::runQueuedEvents(3);
    EXPECT_TRUE(second.window()->isVisible());
}

} // namespace
} // namespace morwick
