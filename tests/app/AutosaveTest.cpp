#include "Launching.h"

// The autosave's background save through the real application: long texts
// converted a slice per turn while the user types, files written on the
// worker thread, texts already on disk left alone, and every operation that
// writes the session folder ordered with it.

#include "app/AppDelegate.h"
#include "app/Session.h"
#include "app/SessionStore.h"
#include "app/SessionTextEncoder.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/QtOneShotTimer.h"
#include "textmodel/TextStorage.h"
#include "support/ManualClock.h"
#include "support/Wait.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace morwick;
using morwick::test::launch;

namespace {

// Generous: the machine is shared and the build has the sanitizers.
constexpr int SaveTimeout = 90000;

Session::WindowControllerSource controllersOf(const AppDelegate& delegate)
{
    return [&delegate] { return delegate.windowControllers(); };
}

// Several slices long, with characters outside the basic plane on the way.
QString longText()
{
    QString text;
    for (int line = 0; text.size() < 16 * SessionTextEncoder::sliceLength; ++line)
        text += QStringLiteral("line %1 of a long unsaved text \U0001F600\n").arg(line);
    return text;
}

bool backgroundSaveIsOver()
{
    return !Session::hasPendingCapture() && !SessionStore::isSavingInBackground()
        && QFile::exists(SessionStore::sessionFilePath());
}

// The record's scratch identifier of the first tab of the first window.
std::optional<QString> firstTabScratchID()
{
    const std::optional<SessionRecord> saved = Session::savedSession();
    if (!saved || saved->windows.isEmpty() || !saved->windows.front().layout.pane())
        return std::nullopt;
    return saved->windows.front().layout.pane()->tabs.value(0).scratchID;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The countdown runs on a clock the test moves on; the conversion and the
// writing run as they do in the application.
class Autosave : public testing::Test {
protected:
    void SetUp() override
    {
        Session::useTimers(clock.timers());
        delegate = launch();
        window = delegate->windowControllers().front();
        pane = window->panes().front();
    }

    void TearDown() override
    {
        delegate.reset();
        Session::useTimers(QtOneShotTimer::make);
    }

    void runOutTheCountdown()
    {
        ASSERT_TRUE(Session::hasPendingCapture());
        clock.advance(Session::autosaveDelayMilliseconds);
    }

    // Whether the background saves end with the session written and nothing
    // more to save, the countdowns run out as they come (a save may count
    // down again).
    bool savesSettle()
    {
        return test::waitUntil(
            [this] {
                if (!SessionStore::isSavingInBackground() && Session::hasPendingCapture())
                    clock.advance(Session::autosaveDelayMilliseconds);
                return backgroundSaveIsOver();
            },
            SaveTimeout);
    }

    Document& document(int tab) { return *pane->tabs().at(tab).document; }

    void type(int tab, const QString& text)
    {
        TextStorage& storage = *document(tab).textStorage();
        storage.replaceCharacters(Range(storage.length(), 0), text);
    }

    test::ManualClock clock;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* window = nullptr;
    PaneViewController* pane = nullptr;
};

TEST_F(Autosave, TypingInTheEditorSchedulesTheAutosaveThatWritesTheSession)
{
    ASSERT_FALSE(Session::hasPendingCapture());
    ASSERT_FALSE(QFile::exists(SessionStore::sessionFilePath()));
    EditorTextView* view = pane->tabs().front().textView;
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral("typed"));
    ASSERT_EQ(document(0).textStorage()->string(), QStringLiteral("typed"));
    EXPECT_TRUE(Session::hasPendingCapture());
    clock.advance(Session::autosaveDelayMilliseconds - 1);
    EXPECT_TRUE(Session::hasPendingCapture());
    EXPECT_FALSE(SessionStore::isSavingInBackground());
    clock.advance(1);

    ASSERT_TRUE(savesSettle());
    const std::optional<QString> id = firstTabScratchID();
    ASSERT_TRUE(id);
    EXPECT_EQ(SessionStore::readScratch(*id), QStringLiteral("typed"));
}

TEST_F(Autosave, ALongTextEditedWhileItIsConvertedIsWrittenAsItEndsUp)
{
    type(0, longText());
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_EVENTUALLY_WITHIN(SessionStore::convertedInBackground() > 0, SaveTimeout);
    ASSERT_LT(SessionStore::convertedInBackground(), document(0).textStorage()->length());

    // A key typed into the editor between two slices, before what is
    // converted already.
    EditorTextView* view = pane->tabs().front().textView;
    ASSERT_TRUE(view);
    view->setSelectedRange(Range(0, 0));
    QTest::keyClick(view, Qt::Key_Z);
    ASSERT_TRUE(document(0).textStorage()->string().startsWith(QLatin1Char('z')));

    ASSERT_TRUE(savesSettle());
    const std::optional<QString> id = firstTabScratchID();
    ASSERT_TRUE(id);
    EXPECT_TRUE(fileBytes(SessionStore::scratchFilePath(*id)) == document(0).textStorage()->string().toUtf8());
}

struct TextRow {
    const char* name;
    bool isLong;
};

std::ostream& operator<<(std::ostream& out, const TextRow& row) { return out << row.name; }

class UnchangedText : public Autosave, public testing::WithParamInterface<TextRow> {};

TEST_P(UnchangedText, KeepsItsFileWhileAnotherTextIsSaved)
{
    type(0, GetParam().isLong ? longText() : QStringLiteral("left alone"));
    pane->open(std::make_shared<Document>(), nullptr, false, OpenPolicy::insertAfterActive);
    type(1, QStringLiteral("first"));
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_TRUE(savesSettle());
    const std::optional<QString> id = firstTabScratchID();
    ASSERT_TRUE(id);
    const QString path = SessionStore::scratchFilePath(*id);
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));

    type(1, QStringLiteral(" and second"));
    QFile::remove(SessionStore::sessionFilePath());
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_TRUE(savesSettle());
    EXPECT_EQ(firstTabScratchID(), id);
    EXPECT_EQ(inodeOf(path), written); // a new file would be a new inode
    EXPECT_TRUE(fileBytes(path) == document(0).textStorage()->string().toUtf8());
    const std::optional<SessionRecord> saved = Session::savedSession();
    ASSERT_TRUE(saved);
    const std::optional<QString> second = saved->windows.front().layout.pane()->tabs.value(1).scratchID;
    ASSERT_TRUE(second);
    EXPECT_EQ(SessionStore::readScratch(*second), QStringLiteral("first and second"));

    // Quitting writes at once, and still leaves it alone.
    Session::capture(delegate->windowControllers());
    EXPECT_EQ(inodeOf(path), written);
}

INSTANTIATE_TEST_SUITE_P(Autosave, UnchangedText,
                         testing::Values(TextRow{"short", false}, TextRow{"long", true}),
                         [](const testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

TEST_F(Autosave, AScratchFileRemovedBehindItsBackIsWrittenAgain)
{
    type(0, QStringLiteral("kept"));
    Session::capture(delegate->windowControllers());
    const std::optional<QString> id = firstTabScratchID();
    ASSERT_TRUE(id);
    ASSERT_TRUE(QFile::remove(SessionStore::scratchFilePath(*id)));

    QFile::remove(SessionStore::sessionFilePath());
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_TRUE(savesSettle());
    EXPECT_TRUE(QFile::exists(SessionStore::scratchFilePath(*id)));
    EXPECT_EQ(SessionStore::readScratch(*id), QStringLiteral("kept"));
}

TEST_F(Autosave, ATabClosedWhileALongTextIsConvertedKeepsItsText)
{
    type(0, longText());
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    type(1, QStringLiteral("closed meanwhile"));
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_EVENTUALLY_WITHIN(SessionStore::isConvertingInBackground(), SaveTimeout);

    window->documentCloser().requestCloseTab(pane, 1);
    ASSERT_EQ(pane->tabs().size(), 1);
    ASSERT_EQ(window->documentOpener().closedTabs().entries().size(), 1);
    const std::optional<QString> closed = window->documentOpener().closedTabs().entries().front().scratchID;
    ASSERT_TRUE(closed);
    EXPECT_TRUE(QFile::exists(SessionStore::scratchFilePath(*closed)));
    // The save whose record was taken before the tab closed never sweeps
    // the text: it is given up, and a new one counts down.
    ASSERT_EVENTUALLY_WITHIN(!SessionStore::isSavingInBackground(), SaveTimeout);
    EXPECT_TRUE(QFile::exists(SessionStore::scratchFilePath(*closed)));
    runOutTheCountdown();

    ASSERT_TRUE(savesSettle());
    EXPECT_EQ(SessionStore::readScratch(*closed), QStringLiteral("closed meanwhile"));
    const std::optional<SessionRecord> saved = Session::savedSession();
    ASSERT_TRUE(saved && saved->closedTabs);
    ASSERT_EQ(saved->closedTabs->size(), 1);
    EXPECT_EQ(saved->closedTabs->front().scratchID, closed);
}

TEST_F(Autosave, QuittingWhileALongTextIsConvertedWritesEverythingBeforeItReturns)
{
    type(0, longText());
    Session::scheduleCapture(controllersOf(*delegate));
    runOutTheCountdown();
    ASSERT_EVENTUALLY_WITHIN(SessionStore::convertedInBackground() > 0, SaveTimeout);
    type(0, QStringLiteral("last words"));

    Session::capture(delegate->windowControllers()); // what quitting does
    EXPECT_FALSE(SessionStore::isSavingInBackground());
    EXPECT_FALSE(Session::hasPendingCapture());
    const std::optional<QString> id = firstTabScratchID();
    ASSERT_TRUE(id);
    EXPECT_TRUE(fileBytes(SessionStore::scratchFilePath(*id)) == document(0).textStorage()->string().toUtf8());
}

} // namespace
