/*
 * Checks that no unsaved text is lost between runs: sessions are saved, launched, edited, closed
 * and quit, and the result is read back from the windows and the files. A session has two halves,
 * the record in the session file and one scratch text per held tab, joined by the tab's
 * identifier; most helpers here build or read one half. A typical test writes both halves, calls
 * launch(), changes something, then captures or quits and compares the halves again. The files
 * must be written before the launch that is to read them.
 */
#include "Launching.h"

#include "app/AppDelegate.h"
#include "app/SessionRestore.h"
#include "app/ClosedWindowStack.h"
#include "app/Session.h"
#include "app/SessionStore.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "support/Wait.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <ostream>

using namespace morwick;
using morwick::test::heldTab;
using morwick::test::launch;
using morwick::test::writeSessionFile;

namespace {

using Record = SessionRecord;

// One pane with one active tab, whose identifier is also the name its scratch text is stored
// under. The text itself has to be written separately.
Record::Window heldWindow(const QString& id)
{
    Record::Window window;
    window.frame = {10, 10, 600, 400};
    window.layout = {Record::Pane{{heldTab(id)}, 0}};
    return window;
}

// The file is checked here so that a save that failed is not taken for a failed restore later. A
// failed ASSERT leaves only this helper; the calling test goes on.
void saveSession(const Record& record, const SessionStore::ScratchTexts& scratch)
{
    SessionStore::save(record, scratch);
    ASSERT_TRUE(QFile::exists(SessionStore::sessionFilePath()));
}

// The window must have a pane and the pane a tab, as front() has no answer for an empty list. The
// document belongs to its tab, so the reference is not to be used once the tab has gone.
Document& firstDocument(const MorwickWindowController& controller)
{
    return *controller.panes().front()->tabs().front().document;
}

TEST(AppDelegateSession, TheLaunchRestoresTheSavedWindowsAndTheirUnsavedTexts)
{
    Record record;
    record.windows = {heldWindow(QStringLiteral("A")), heldWindow(QStringLiteral("B"))};
    record.closedWindows = QList<Record::Window>{heldWindow(QStringLiteral("C"))};
    saveSession(record, {{QStringLiteral("A"), QStringLiteral("first")}, {QStringLiteral("B"), QStringLiteral("second")}});
    // C belongs to a closed window: its text waits in the scratch folder and must not appear in a
    // window on screen.
    SessionStore::writeScratch({{QStringLiteral("C"), QStringLiteral("closed")}});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    const Document& first = firstDocument(*delegate->windowControllers()[0]);
    EXPECT_EQ(first.textStorage()->string(), QStringLiteral("first"));
    // The text exists in no file of the user's, so a restored tab counts as unsaved from the
    // start.
    EXPECT_TRUE(first.isDirty());
    EXPECT_EQ(firstDocument(*delegate->windowControllers()[1]).textStorage()->string(), QStringLiteral("second"));
    EXPECT_TRUE(delegate->windowControllers()[1]->window()->isVisible());
    EXPECT_EQ(delegate->closedWindowStack().closedWindows().size(), 1);
}

TEST(AppDelegateSession, ClosedWindowsOfASessionWithoutOpenWindowsAreKeptWithTheirTexts)
{
    // Quitting with no window open writes a session of closed windows only.
    Record record;
    record.closedWindows = QList<Record::Window>{heldWindow(QStringLiteral("C"))};
    SessionStore::writeScratch({{QStringLiteral("C"), QStringLiteral("closed text")}});
    saveSession(record, {});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1); // the untitled window
    EXPECT_EQ(delegate->closedWindowStack().closedWindows().size(), 1);

    // Saving again is the risky step: the closed window is in no open controller, so the capture
    // must take it, and its text, from the stack of closed windows.
    Session::capture(delegate->windowControllers());
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("C")), QStringLiteral("closed text"));
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->closedWindows->size(), 1);
}

TEST(AppDelegateSession, ClosingAWindowKeepsItsTextSchedulesASaveAndReopensIt)
{
    const auto delegate = launch();
    MorwickWindowController* second = delegate->makeWindow(true);
    Document& document = firstDocument(*second);
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("kept after closing"));
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    // Without this, the countdown left by the edit would make the later check for a pending save
    // pass even if closing the window scheduled nothing.
    Session::cancelPendingCapture(); // the countdown the edit started
    ASSERT_FALSE(Session::hasPendingCapture());

    second->window()->close();
    // The window leaves the list through the event loop, not within close(), so the test has to
    // wait.
    ASSERT_EVENTUALLY(delegate->windowControllers().size() == 1);
    ASSERT_EQ(delegate->closedWindowStack().closedWindows().size(), 1);
    const Record::Tab& tab = delegate->closedWindowStack().closedWindows().front().layout.pane()->tabs.front();
    ASSERT_TRUE(tab.scratchID);
    // The text is on disk as soon as the window has gone, before any session names it.
    EXPECT_EQ(SessionStore::readScratch(*tab.scratchID), QStringLiteral("kept after closing"));
    // Saved soon, so that a crash now does not leave the text unnamed.
    EXPECT_TRUE(Session::hasPendingCapture());

    delegate->perform(QStringLiteral("reopenClosedWindow:"), nullptr);
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    // Reopening takes the entry off the stack, so the same window cannot be reopened twice.
    EXPECT_TRUE(delegate->closedWindowStack().closedWindows().isEmpty());
    const Document& reopened = firstDocument(*delegate->windowControllers().back());
    EXPECT_EQ(reopened.textStorage()->string(), QStringLiteral("kept after closing"));
    EXPECT_TRUE(reopened.isDirty());
    EXPECT_NE(&reopened, &document);
}

TEST(AppDelegateSession, ClosedTabsComeBackOnTheFirstWindowEvenWithoutOpenWindows)
{
    // Quitting with no window open, after closing a tab that held text.
    Record record;
    record.closedTabs = QList<Record::Tab>{heldTab(QStringLiteral("T"))};
    SessionStore::writeScratch({{QStringLiteral("T"), QStringLiteral("closed tab text")}});
    saveSession(record, {});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    MorwickWindowController* window = delegate->windowControllers().front();
    // A closed tab belongs to a window's own list, so with no saved window the entry has to move
    // to the untitled window that the launch makes.
    ASSERT_EQ(window->documentOpener().closedTabs().entries().size(), 1);
    EXPECT_EQ(window->documentOpener().closedTabs().entries().front().scratchID, QStringLiteral("T"));

    // The capture comes before the reopening, to show that the text also survives a save while its
    // tab is still closed.
    Session::capture(delegate->windowControllers());
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("T")), QStringLiteral("closed tab text"));
    window->documentOpener().reopenClosedTab();
    EXPECT_EQ(window->panes().front()->activeDocument()->textStorage()->string(), QStringLiteral("closed tab text"));
}

TEST(AppDelegateSession, ClosingATabThatHeldTextSchedulesASave)
{
    const auto delegate = launch();
    MorwickWindowController* window = delegate->windowControllers().front();
    PaneViewController* pane = window->panes().front();
    pane->tabs().front().document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("closed soon"));
    // The second tab keeps the pane occupied, so that closing the first is the closing of a tab
    // and not of the last thing in the window.
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    Session::cancelPendingCapture(); // the countdown the edit started
    ASSERT_FALSE(Session::hasPendingCapture());

    window->documentCloser().requestCloseTab(pane, 0);
    ASSERT_EQ(pane->tabs().size(), 1);
    EXPECT_TRUE(Session::hasPendingCapture());
    // Nothing calls capture() here: the session can only appear because the scheduled save ran by
    // itself.
    ASSERT_EVENTUALLY(Session::savedSession().has_value());
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved->closedTabs);
    ASSERT_EQ(saved->closedTabs->size(), 1);
    EXPECT_EQ(SessionStore::readScratch(*saved->closedTabs->front().scratchID), QStringLiteral("closed soon"));
}

TEST(AppDelegateSession, AnEmptyWindowIsNotKeptWhenItCloses)
{
    const auto delegate = launch();
    MorwickWindowController* second = delegate->makeWindow(true);
    // The new window holds no text, so there would be nothing to bring back.
    second->window()->close();
    ASSERT_EVENTUALLY(delegate->windowControllers().size() == 1);
    EXPECT_TRUE(delegate->closedWindowStack().closedWindows().isEmpty());
}

// ---- Unsaved texts through launch and quit, read back from the files

// Quits through the real quit path inside a running event loop; 0 when the
// application quit (7 when it had not after a generous bound).
int quit(AppDelegate& delegate)
{
    // Both timers hang on this local object, so the one that has not fired dies when the function
    // returns. Otherwise the 30 second exit could end the event loop of a later quit.
    QObject run;
    // Asked for from within the loop, because a quit requested before exec() has started would
    // have no effect on it.
    QTimer::singleShot(0, &run, [&delegate] { delegate.applicationShouldTerminate(); });
    QTimer::singleShot(30000, &run, [] { QApplication::exit(7); });
    return QApplication::exec();
}

// The texts of the tabs shown in panes on screen, in every window.
QStringList textsOnScreen(const AppDelegate& delegate)
{
    QStringList texts;
    for (const MorwickWindowController* controller : delegate.windowControllers()) {
        for (PaneViewController* pane : controller->panes()) {
            // A pane counts only if its view exists and is not hidden inside its window.
            // isVisibleTo() leaves aside whether the window itself is shown.
            if (!pane->isViewLoaded() || !pane->view()->isVisibleTo(controller->window()))
                continue;
            // Each tab of the pane counts, not just the active one.
            for (const PaneViewController::Tab& tab : pane->tabs())
                texts.append(tab.document->textStorage()->string());
        }
    }
    // Sorted, so that comparisons do not depend on the order of windows, panes or tabs.
    texts.sort();
    return texts;
}

// The texts "session.json" names, read from the scratch folder.
QStringList namedTexts()
{
    // Empty when the file is absent or cannot be decoded, so a lost session fails a comparison
    // with the expected texts. A named identifier without a scratch file yields "<missing>", which
    // no test expects.
    QStringList texts;
    QFile file(SessionStore::sessionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const std::optional<Record> record = Record::decode(file.readAll());
    if (!record)
        return texts;
    // The identifiers come as a set, whose order is not fixed; hence the sorting below.
    for (const QString& id : record->referencedScratchIDs())
        texts.append(SessionStore::readScratch(id).value_or(QStringLiteral("<missing>")));
    texts.sort();
    return texts;
}

// Goes by the folder and not by the session, so leftovers that no record names are listed too. A
// text stored under two identifiers appears twice, which is how the tests below notice a
// duplicate.
QStringList scratchFileTexts()
{
    QStringList texts;
    for (const QString& id : SessionStore::scratchIDsOnDisk())
        texts.append(SessionStore::readScratch(id).value_or(QString()));
    texts.sort();
    return texts;
}

// In this order the two are already sorted, so the list {alpha, beta} can be compared with what
// the helpers return.
const QString alpha = QStringLiteral("alpha, never saved");
const QString beta = QStringLiteral("beta, never saved");

// Launches, checks the texts on screen, quits, and checks that the session
// still names them and the scratch folder still holds them.
void expectKeptThroughLaunchAndQuit(const QStringList& texts)
{
    auto delegate = launch();
    EXPECT_EQ(textsOnScreen(*delegate), texts);
    EXPECT_EQ(quit(*delegate), 0);
    // The files are read only once the delegate is gone, in the state the next launch will find
    // them.
    delegate.reset();
    EXPECT_EQ(namedTexts(), texts);
    EXPECT_EQ(scratchFileTexts(), texts);
}

// `name` becomes part of the test's name; `damaged` chooses between a file that decodes and one
// that does not.
struct EmptySplitSessionRow {
    const char* name;
    bool damaged; // a number stands where the empty split's only pane was
};

// GoogleTest uses this to print the row in its messages.
std::ostream& operator<<(std::ostream& out, const EmptySplitSessionRow& row) { return out << row.name; }

class EmptySplitSession : public testing::TestWithParam<EmptySplitSessionRow> {};

// A window of an empty split beside a pane of two unsaved texts: launch,
// quit, and both texts are still on disk, named, and back on the next launch.
TEST_P(EmptySplitSession, KeepsEveryUnsavedTextThroughLaunchAndQuit)
{
    Record::Window window = heldWindow(QStringLiteral("A"));
    Record::Pane texts{{heldTab(QStringLiteral("A")), heldTab(QStringLiteral("B"))}, 1};
    // One weight but no child: a split that has nothing to show. The damaged row gives it a pane
    // to be spoiled further down.
    Record::Split empty{false, {1}, {}};
    if (GetParam().damaged)
        empty.children.push_back({Record::Pane{{heldTab(QStringLiteral("DAMAGED"))}, 0}});
    // The outer split shares the width equally between the empty split, child 0, and the pane with
    // the texts, child 1. The focus path {1} therefore leads to the texts.
    window.layout = {Record::Split{true, {0.5, 0.5}, {{empty}, {texts}}}};
    window.focusedPanePath = {1};
    Record record;
    record.windows = {window};
    std::optional<QByteArray> json = Record::encode(record);
    ASSERT_TRUE(json);
    if (GetParam().damaged) {
        // Finds the pane by its encoded beginning and replaces it up to and including the next
        // "}}}", the braces that close the pane's fields, its wrapper and the object around both.
        // The children then read [5] instead of a list of panes. If the encoding changes, the
        // search fails here, not later as a puzzling restore.
        const qsizetype at = json->indexOf(R"({"pane":{"_0":{"activeIndex":0,"tabs":[{"documentID":"DAMAGED")");
        ASSERT_GE(at, 0);
        json->replace(at, json->indexOf("}}}", at) + 3 - at, "5");
    }
    // Makes sure that each row is what it claims: the damaged file is refused as a whole by the
    // decoder, so its texts have to come back some other way, while the other one decodes.
    ASSERT_EQ(Record::decode(*json).has_value(), !GetParam().damaged);
    // Written as bytes, because a record could not express the damage.
    writeSessionFile(*json);
    SessionStore::writeScratch({{QStringLiteral("A"), alpha}, {QStringLiteral("B"), beta}});
    const QStringList both{alpha, beta};

    expectKeptThroughLaunchAndQuit(both);
    // This round starts from the session that the first quit wrote, not from the file made by hand
    // above.
    expectKeptThroughLaunchAndQuit(both);
}

INSTANTIATE_TEST_SUITE_P(AppDelegateSession, EmptySplitSession,
                         testing::Values(EmptySplitSessionRow{"a_file_the_reader_accepts", false},
                                         EmptySplitSessionRow{"a_damaged_pane", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed tab's text written just before a crash: the sound session does
// not name it, and it comes back once, as an untitled tab; so does a text
// file put in the scratch folder under a name with another dot, which no
// identifier's file could have.
class UnnamedScratchFile : public testing::TestWithParam<const char*> {};

TEST_P(UnnamedScratchFile, ComesBackOnce)
{
    saveSession(Record{1, {heldWindow(QStringLiteral("A"))}, std::nullopt, std::nullopt}, {{QStringLiteral("A"), alpha}});
    {
        // Written past the session store, so that the file lies in the folder without any record
        // naming it.
        QFile file(SessionStore::directory() + QStringLiteral("/scratch/") + QString::fromLatin1(GetParam()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(beta.toUtf8());
    }
    const QStringList both{alpha, beta};

    auto delegate = launch();
    EXPECT_EQ(textsOnScreen(*delegate), both);
    // The text must be in the first window's first pane, in a tab without a file path;
    // textsOnScreen() alone would not tell where it landed.
    bool untitled = false;
    for (const PaneViewController::Tab& tab : delegate->windowControllers().front()->panes().front()->tabs())
        untitled = untitled || (tab.document->textStorage()->string() == beta && !tab.document->filePath());
    EXPECT_TRUE(untitled);
    EXPECT_EQ(quit(*delegate), 0);
    delegate.reset();
    // The quit has given the text a name in the session. Exactly two files remain, so it was not
    // copied beside the one it came from.
    EXPECT_EQ(namedTexts(), both);
    EXPECT_EQ(scratchFileTexts(), both);

    // If the text were taken in once as a named tab and again as a stray file, beta would be on
    // screen twice here.
    delegate = launch();
    EXPECT_EQ(textsOnScreen(*delegate), both);
}

INSTANTIATE_TEST_SUITE_P(AppDelegateSession, UnnamedScratchFile, testing::Values("orphan.txt", "my.notes.txt"),
                         [](const auto& info) {
                             // Test names may not contain dots, so the file names are mapped to
                             // words. The conversion to std::string makes this compare characters,
                             // not pointers.
                             return std::string(info.param) == "orphan.txt" ? "named_by_the_rule" : "name_with_another_dot";
                         });

// True saves a session without windows first; false leaves no session file at all.
class UnnamedScratchText : public testing::TestWithParam<bool> {};

// With a session of no windows, or before the first save wrote one.
TEST_P(UnnamedScratchText, ComesBackWithoutAnySavedWindow)
{
    if (GetParam())
        saveSession(Record(), {});
    SessionStore::writeScratch({{QStringLiteral("orphan"), beta}});
    const auto delegate = launch();
    // The list must match exactly, so an additional empty untitled tab, which would show as an
    // empty string, fails the test too.
    EXPECT_EQ(textsOnScreen(*delegate), QStringList{beta});
}

INSTANTIATE_TEST_SUITE_P(AppDelegateSession, UnnamedScratchText, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "saved_without_windows" : "never_saved"; });

// The texts a user throws away go from the scratch folder with the next
// save; no other text does.
TEST(AppDelegateSession, ATextSavedToItsFileLeavesTheScratchFolder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("on disk");
    }
    Record::Window window = heldWindow(QStringLiteral("A"));
    // The tab now has both a file and a scratch text. The two differ, "on disk" against alpha,
    // which makes the document unsaved after the launch.
    std::get<Record::Pane>(window.layout.value).tabs[0].path = path;
    saveSession(Record{1, {window}, std::nullopt, std::nullopt}, {{QStringLiteral("A"), alpha}});

    auto delegate = launch();
    const std::shared_ptr<Document> document = delegate->windowControllers().front()->panes().front()->tabs().front().document;
    ASSERT_TRUE(document->isDirty());
    // From here the file holds the text, so the scratch copy has no more use and the quit must
    // drop both the copy and its name.
    document->save(path, Document::CaretLines::spared);
    ASSERT_FALSE(document->isDirty());
    EXPECT_EQ(quit(*delegate), 0);
    delegate.reset();
    EXPECT_TRUE(namedTexts().isEmpty());
    EXPECT_TRUE(scratchFileTexts().isEmpty());
}

TEST(AppDelegateSession, AClosedTabsTextIsKeptOnceAndReopensUnderItsOwnFile)
{
    auto delegate = launch();
    MorwickWindowController* window = delegate->windowControllers().front();
    PaneViewController* pane = window->panes().front();
    pane->tabs().front().document->textStorage()->replaceCharacters(Range(0, 0), alpha);
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    // This first save gives the open tab's text its scratch file, the one that the closed tab has
    // to go on using.
    Session::capture(delegate->windowControllers());
    ASSERT_EQ(scratchFileTexts(), QStringList{alpha});

    window->documentCloser().requestCloseTab(pane, 0);
    Session::capture(delegate->windowControllers());
    // A second identifier for the closed tab would leave two files and give {alpha, alpha}.
    EXPECT_EQ(scratchFileTexts(), QStringList{alpha});
    window->documentOpener().reopenClosedTab();
    // After reopening, the text belongs to an open tab again, and the quit must still find it
    // under a single name.
    EXPECT_EQ(quit(*delegate), 0);
    delegate.reset();
    EXPECT_EQ(namedTexts(), QStringList{alpha});
    EXPECT_EQ(scratchFileTexts(), QStringList{alpha});
}

TEST(AppDelegateSession, AClosedTabsTextKeepsItsOneFileWhenTheFolderChanges)
{
    QTemporaryDir first;
    QTemporaryDir folder;
    auto delegate = launch();
    MorwickWindowController* window = delegate->windowControllers().front();
    // Opened before the edit, so that the closed tab belongs to this folder when the folder is
    // changed later.
    window->documentOpener().openFolder(first.path());
    PaneViewController* pane = window->panes().front();
    pane->tabs().front().document->textStorage()->replaceCharacters(Range(0, 0), alpha);
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    // The closed tab is now the only holder of alpha; the tab left in the pane is empty.
    window->documentCloser().requestCloseTab(pane, 0);
    Session::capture(delegate->windowControllers());
    ASSERT_EQ(scratchFileTexts(), QStringList{alpha});

    // A file outside the new folder closes with the switch, and with it the
    // closed tabs of the old folder go, but for those that keep a text.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside");
    }
    // This adds a tab that the switch must close, so that the list of closed tabs changes at the
    // same moment as the folder does.
    window->documentOpener().open(outside, std::nullopt, true, OpenPolicy::insertAfterActive);
    window->documentOpener().openFolder(folder.path());
    ASSERT_EQ(window->panes().front()->tabs().size(), 1); // the outside file closed
    // Only the tab that keeps a text is left: neither the outside file, which is safe on disk, nor
    // a second entry for alpha.
    ASSERT_EQ(window->documentOpener().closedTabs().entries().size(), 1);
    Session::capture(delegate->windowControllers());
    EXPECT_EQ(namedTexts(), QStringList{alpha});
    EXPECT_EQ(scratchFileTexts(), QStringList{alpha});
}

} // namespace

// ---- A session of thousands of windows

namespace {

// Far above the number of windows a launch opens, so most of the session stays unopened.
constexpr int manyWindows = 2000;

// Ties a window's place in the session to its identifier; window 7 is "W7" and holds "text 7".
QString heldIDOf(int window)
{
    return QStringLiteral("W%1").arg(window);
}

// The saved session names every window's text, and each is on disk.
void expectEveryTextKept(int windows)
{
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->windows.size(), windows);
    const QSet<QString> named = saved->referencedScratchIDs();
    // ASSERT stops at the first loss and prints its index, where EXPECT could report thousands. It
    // leaves only this helper, not the test that called it.
    for (int i = 0; i < windows; ++i) {
        ASSERT_TRUE(named.contains(heldIDOf(i))) << i;
        ASSERT_EQ(SessionStore::readScratch(heldIDOf(i)), QStringLiteral("text %1").arg(i)) << i;
    }
}

class ManyWindowsSession : public ::testing::Test {
protected:
    // Writes the whole session before the test body launches, with a single unsaved text for each
    // window.
    void SetUp() override
    {
        Record record;
        SessionStore::ScratchTexts scratch;
        for (int i = 0; i < manyWindows; ++i) {
            record.windows.append(heldWindow(heldIDOf(i)));
            scratch.insert(heldIDOf(i), QStringLiteral("text %1").arg(i));
        }
        saveSession(record, scratch);
    }
};

} // namespace

TEST_F(ManyWindowsSession, OpensABoundedNumberAFewAtATimeAndKeepsEveryTextInTheSession)
{
    const auto delegate = launch();
    // launch() returns with the first few windows only; the others need turns of the event loop.
    EXPECT_EQ(delegate->windowControllers().size(), SessionRestore::windowsRestoredAtOnce) << "opened at once";
    // A window a turn: slow under a loaded machine's sanitizers, so a generous bound.
    ASSERT_EVENTUALLY_WITHIN(delegate->windowControllers().size() == SessionRestore::restoredWindowLimit, 120000);
    // One more turn after the limit is reached, so that a window too many would have the chance to
    // appear before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->windowControllers().size(), SessionRestore::restoredWindowLimit);
    // With a limit of 50, as the comment below has it, 1950 windows wait unopened. They must still
    // be in the session that is captured next.
    EXPECT_EQ(delegate->sessionRestore().unopenedWindows().size(), manyWindows - SessionRestore::restoredWindowLimit);
    // In session order: the last one opened is the fiftieth.
    EXPECT_EQ(firstDocument(*delegate->windowControllers().back()).textStorage()->string(),
              QStringLiteral("text %1").arg(SessionRestore::restoredWindowLimit - 1));

    Session::capture(delegate->windowControllers());
    expectEveryTextKept(manyWindows);

    // The rest come one at a time, on demand.
    delegate->perform(QStringLiteral("reopenClosedWindow:"), nullptr);
    ASSERT_EQ(delegate->windowControllers().size(), SessionRestore::restoredWindowLimit + 1);
    // Counting from zero, the launch opened texts 0 to 49, so the window opened on demand is the
    // one with "text 50", and 1949 are left.
    EXPECT_EQ(firstDocument(*delegate->windowControllers().back()).textStorage()->string(),
              QStringLiteral("text %1").arg(SessionRestore::restoredWindowLimit));
    EXPECT_EQ(delegate->sessionRestore().unopenedWindows().size(), manyWindows - SessionRestore::restoredWindowLimit - 1);
}

TEST_F(ManyWindowsSession, AQuitDuringTheRestoreEndsItAtOnceAndLosesNoText)
{
    const auto delegate = launch();
    // More windows than were opened at once means that the gradual restore is under way, so the
    // quit falls in the middle of it.
    ASSERT_EVENTUALLY(delegate->windowControllers().size() > SessionRestore::windowsRestoredAtOnce);
    // SIGTERM, the session manager and Quit all come here.
    delegate->applicationShouldTerminate();
    // Taken right after the quit and below the limit, which shows that there were windows still to
    // come that the quit held back.
    const qsizetype open = delegate->windowControllers().size();
    EXPECT_LT(open, SessionRestore::restoredWindowLimit);
    // The restore opens windows by turns of the event loop; twenty turns would show any that are
    // still scheduled.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(delegate->windowControllers().size(), open) << "windows still came after the quit";
    // The session saved by the quit has to name the windows that were never opened along with the
    // open ones.
    expectEveryTextKept(manyWindows);
}

// ---- A session of thousands of tabs

namespace {

// Defined from the limit, so that 200 tabs are always left over, whatever the limit is.
constexpr int manyTabs = SessionRestore::restoredTabLimit + 200;

QString tabIDOf(int tab)
{
    return QStringLiteral("T%1").arg(tab);
}

// Counts all tabs of all panes and windows, because the limit applies to the launch as a whole.
int tabsOpen(const AppDelegate& delegate)
{
    int tabs = 0;
    for (const MorwickWindowController* controller : delegate.windowControllers()) {
        for (const PaneViewController* pane : controller->panes())
            tabs += int(pane->tabs().size());
    }
    return tabs;
}

// Every text is named by the saved session and on disk.
void expectEveryTabTextKept()
{
    // Checks both halves for each tab: a name without a file would come back empty, and a file
    // without a name would lose its place in the session.
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved);
    const QSet<QString> named = saved->referencedScratchIDs();
    for (int i = 0; i < manyTabs; ++i) {
        ASSERT_TRUE(named.contains(tabIDOf(i))) << i;
        ASSERT_EQ(SessionStore::readScratch(tabIDOf(i)), QStringLiteral("tab %1").arg(i)) << i;
    }
}

// Must use the same identifiers and texts as expectEveryTabTextKept(), which looks each of them up
// again.
SessionStore::ScratchTexts tabTexts()
{
    SessionStore::ScratchTexts scratch;
    for (int i = 0; i < manyTabs; ++i)
        scratch.insert(tabIDOf(i), QStringLiteral("tab %1").arg(i));
    return scratch;
}

} // namespace

TEST(ManyTabsSession, AWindowOfThousandsOfTabsOpensABoundedPartAndKeepsTheRestInTheSession)
{
    Record::Pane pane;
    for (int i = 0; i < manyTabs; ++i)
        pane.tabs.append(heldTab(tabIDOf(i)));
    Record record;
    // The empty identifier is of no account: only the frame is kept, since the layout is replaced
    // on the next line.
    Record::Window window = heldWindow(QString());
    window.layout = {pane};
    record.windows = {window};
    saveSession(record, tabTexts());

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(tabsOpen(*delegate), SessionRestore::restoredTabLimit);
    // The pane is divided: what exceeds the limit waits as one unopened window instead of being
    // dropped or opened slowly afterwards.
    ASSERT_EQ(delegate->sessionRestore().unopenedWindows().size(), 1);
    Session::capture(delegate->windowControllers());
    expectEveryTabTextKept();

    // The rest opens on demand, as a window of its own.
    delegate->perform(QStringLiteral("reopenClosedWindow:"), nullptr);
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    const PaneViewController* rest = delegate->windowControllers().back()->panes().front();
    // The 200 tabs left over, in their saved order: the launch opened tabs 0 to limit - 1, so this
    // window starts with the tab numbered as the limit.
    ASSERT_EQ(rest->tabs().size(), manyTabs - SessionRestore::restoredTabLimit);
    EXPECT_EQ(rest->tabs().front().document->textStorage()->string(),
              QStringLiteral("tab %1").arg(SessionRestore::restoredTabLimit));
    EXPECT_TRUE(delegate->sessionRestore().unopenedWindows().isEmpty());
}

TEST(ManyTabsSession, ThousandsOfTextsNoRecordNamesComeBackInABoundedPartAndStayInTheSession)
{
    // The texts are on disk, but the empty record saved next names none of them, so the launch has
    // only the folder to go by.
    SessionStore::writeScratch(tabTexts());
    saveSession(Record(), {});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(tabsOpen(*delegate), SessionRestore::restoredTabLimit);
    // The surplus is held back as one unopened window here as well, and the capture has to name
    // its texts, which no session did before. Which texts open first is not checked, as no record
    // gives them an order.
    ASSERT_EQ(delegate->sessionRestore().unopenedWindows().size(), 1);
    Session::capture(delegate->windowControllers());
    expectEveryTabTextKept();
}
