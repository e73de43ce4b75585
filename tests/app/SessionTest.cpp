/*
 * These tests check when Session captures the open windows, what that capture writes, and which
 * saved files it accepts at the next start. Edits and typing schedule a capture after a delay,
 * each new one restarting the countdown, while capture() writes at once; the results are read back
 * from the file and scratch texts that SessionStore keeps. One fixture replaces the timers with a
 * clock moved by hand, so the delay can be checked to the millisecond. The parameterized rows at
 * the end are mostly made by editing one JSON text.
 */
#include "Launching.h"

#include "app/Session.h"
#include "app/SessionStore.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "platform/QtOneShotTimer.h"
#include "support/ManualClock.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>


#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <ostream>

using namespace morwick;
using morwick::test::writeSessionFile;

namespace {

using Record = SessionRecord;

// Gives an empty array when the file is missing or cannot be opened.
QByteArray savedFile()
{
    QFile file(SessionStore::sessionFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The autosave's countdown on a clock the test runs.
class SessionCountdown : public testing::Test {
protected:
    void SetUp() override { Session::useTimers(clock.timers()); }
    // The choice of timers holds for the whole process, and the clock is destroyed with the
    // fixture, so the real timers must come back here.
    void TearDown() override { Session::useTimers(QtOneShotTimer::make); }

    test::ManualClock clock;
};

TEST_F(SessionCountdown, ThreeEditsOneSecondApartSaveOnceThreeSecondsAfterTheLast)
{
    MorwickWindowController controller(true);
    Document& document = *controller.panes().front()->tabs().front().document;
    int captures = 0;
    // The source is asked for its windows only when a capture runs, so counting its calls counts
    // the captures.
    const Session::WindowControllerSource source = [&] {
        ++captures;
        return QList<MorwickWindowController*>{&controller};
    };
    // The edits fall at 0, 1000 and 2000 ms, and each restarts the countdown, so the capture is
    // due at 2000 ms plus the delay. The clock first stops one millisecond short of that. A
    // countdown left over from the first edit would have ended 2000 ms earlier, and the count
    // would not be 0.
    for (int edit = 0; edit < 3; ++edit) {
        if (edit > 0)
            clock.advance(1000);
        // An empty range at the end of the text inserts without replacing, so three rounds give
        // "xxx".
        document.textStorage()->replaceCharacters(Range(document.textStorage()->length(), 0), QStringLiteral("x"));
        Session::scheduleCapture(source);
    }
    clock.advance(Session::autosaveDelayMilliseconds - 1);
    EXPECT_EQ(captures, 0);
    EXPECT_TRUE(Session::hasPendingCapture());
    clock.advance(1);
    EXPECT_EQ(captures, 1);
    EXPECT_FALSE(Session::hasPendingCapture());
    ASSERT_EVENTUALLY(QFile::exists(SessionStore::sessionFilePath()));
    // Checked again after the wait, during which events could have set off a second capture.
    EXPECT_EQ(captures, 1);

    const std::optional<Record> saved = Record::decode(savedFile());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->windows.size(), 1);
    const Record::Tab& tab = saved->windows[0].layout.pane()->tabs[0];
    ASSERT_TRUE(tab.scratchID);
    EXPECT_EQ(SessionStore::readScratch(*tab.scratchID), QStringLiteral("xxx"));
}

TEST(Session, WithSessionRestoreOffNothingIsScheduledAndNothingWritten)
{
    Defaults::store().setBool(AppSettings::restoresSessionKey, false);
    Session::scheduleCapture([] { return QList<MorwickWindowController*>(); });
    EXPECT_FALSE(Session::hasPendingCapture());

    Defaults::store().setBool(AppSettings::restoresSessionKey, true);
    Session::scheduleCapture([] { return QList<MorwickWindowController*>(); });
    ASSERT_TRUE(Session::hasPendingCapture());
    // Turned off while counting down: quitting withdraws it and writes nothing.
    Defaults::store().setBool(AppSettings::restoresSessionKey, false);
    Session::capture({});
    EXPECT_FALSE(Session::hasPendingCapture());
    EXPECT_FALSE(QFile::exists(SessionStore::sessionFilePath()));
}

TEST(Session, WatchingMakesEveryTextEditScheduleTheAutosaveWhileTheContextLives)
{
    // A document in no window: the session follows every document's text.
    Document document;
    {
        QObject context;
        Session::watchForChanges(&context, [] { return QList<MorwickWindowController*>(); });
        // Starting to watch must not schedule anything by itself; otherwise the checks below would
        // prove nothing.
        ASSERT_FALSE(Session::hasPendingCapture());
        document.setDirty(true);
        EXPECT_TRUE(Session::hasPendingCapture());
        // Withdrawn after each check, so that the next one can only be met by its own change.
        Session::cancelPendingCapture();
        document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("typed"));
        EXPECT_TRUE(Session::hasPendingCapture());
        Session::cancelPendingCapture();
    }
    // The context is gone, and with it the watch: the same kinds of change now schedule nothing.
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("more"));
    EXPECT_FALSE(Session::hasPendingCapture());
    document.setDirty(false);
    EXPECT_FALSE(Session::hasPendingCapture());
}

TEST(Session, TheClosedTabsOfEveryWindowAreJoinedInWindowOrder)
{
    MorwickWindowController first(true);
    MorwickWindowController second(true);
    first.documentOpener().closedTabs().push(QStringLiteral("/a/one.txt"), 3, 1, std::nullopt);
    // A closed tab without a path brings its text along. The capture puts that text in a scratch
    // file and records only its identifier.
    first.documentOpener().closedTabs().push(std::nullopt, 0, 0, QStringLiteral("kept text"));
    second.documentOpener().closedTabs().push(QStringLiteral("/b/two.txt"), 0, 0, std::nullopt);

    Session::capture({&first, &second});
    const std::optional<Record> saved = Record::decode(savedFile());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->closedTabs);
    // Entries 0 and 1 come from the first window and entry 2 from the second, each window's tabs
    // in the order they were pushed.
    ASSERT_EQ(saved->closedTabs->size(), 3);
    EXPECT_EQ(saved->closedTabs->at(0).path, QStringLiteral("/a/one.txt"));
    EXPECT_EQ(saved->closedTabs->at(0).selectionLocation, 3);
    EXPECT_EQ(saved->closedTabs->at(2).path, QStringLiteral("/b/two.txt"));
    const std::optional<QString> kept = saved->closedTabs->at(1).scratchID;
    ASSERT_TRUE(kept);
    EXPECT_EQ(SessionStore::readScratch(*kept), QStringLiteral("kept text"));
}

TEST(Session, TypingIntoATextFieldRestartsTheCountdown)
{
    QObject context;
    Session::watchTextFields(&context, [] { return QList<MorwickWindowController*>(); });
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // A field gets keyboard focus only in an active window, so both are waited for before any key
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_EVENTUALLY(field->hasFocus());
    // QLineEdit sends textChanged for this call too, but textEdited only for what the user enters.
    field->setText(QStringLiteral("set by the program")); // not an edit the user typed
    EXPECT_FALSE(Session::hasPendingCapture());
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_TRUE(Session::hasPendingCapture());
}

TEST(Session, ACaptureWithNoWindowStillWritesTheFile)
{
    Session::capture({});
    const QByteArray json = savedFile();
    EXPECT_EQ(Record::decode(json), Record());
    // Lists that are not set are left out of the JSON altogether, not written as null or as empty
    // lists.
    EXPECT_FALSE(json.contains("closedWindows"));
    EXPECT_FALSE(json.contains("closedTabs"));
}

struct SavedRow {
    const char* name;
    QByteArray json;
    bool restores;
};

// Without this, gtest would describe a failing row by dumping its bytes.
std::ostream& operator<<(std::ostream& out, const SavedRow& row) { return out << row.name; }

class SavedSession : public testing::TestWithParam<SavedRow> {};

TEST_P(SavedSession, IsUsedOnlyWhenItHoldsSomethingToRestore)
{
    writeSessionFile(GetParam().json);
    EXPECT_EQ(Session::savedSession().has_value(), GetParam().restores);
}

// The two functions below edit this text by searching for "version": 1 and "windows": [ exactly as
// spaced here. If the spacing changes, their replacements silently do nothing and the rows test
// the wrong JSON.
const QByteArray oneWindow = R"({"version": 1, "windows": [{"frame": {"x": 0, "y": 0, "width": 800, "height": 600},
    "isSidebarVisible": false, "sidebarWidth": 200, "layout": {"pane": {"_0": {"tabs": [], "activeIndex": 0}}},
    "focusedPanePath": []}]})";

// The rows use 0 and 2, one on either side of the accepted version 1, with everything else still
// valid.
QByteArray withVersion(qint64 version)
{
    QByteArray json = oneWindow;
    const QByteArray member = QByteArray("\"version\": ") + QByteArray::number(version);
    return json.replace("\"version\": 1", member);
}

// Turns "windows": [{...}] into "windows": [], "closedWindows": [{...}]. The same window moves to
// the other list, and the old closing bracket now ends that one.
QByteArray closedWindowsOnly()
{
    QByteArray json = oneWindow;
    return json.replace("\"windows\": [", "\"windows\": [], \"closedWindows\": [");
}

const QByteArray closedTabsOnly = R"({"version": 1, "windows": [], "closedTabs": [{"documentID": "T",
    "scratchID": "T", "selectionLocation": 0, "selectionLength": 0, "scrollX": 0, "scrollY": 0, "isPreviewing": false}]})";

INSTANTIATE_TEST_SUITE_P(
    Session, SavedSession,
    testing::Values(SavedRow{"one_window", oneWindow, true}, SavedRow{"version_2", withVersion(2), false},
                    SavedRow{"version_0", withVersion(0), false},
                    SavedRow{"no_window_nothing_closed", R"({"version": 1, "windows": []})", false},
                    // Quitting with no window open: the closed windows and tabs
                    // must come back, or the next save would sweep their texts.
                    SavedRow{"no_window_but_closed_windows", closedWindowsOnly(), true},
                    SavedRow{"no_window_but_closed_tabs", closedTabsOnly, true},
                    SavedRow{"not_json", "{", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Session, NoSavedSessionWithoutTheFileOrWithRestoreOff)
{
    EXPECT_EQ(Session::savedSession(), std::nullopt);
    // The one_window row shows that this JSON is accepted with restoring on, so the result below
    // can only come from the setting.
    writeSessionFile(oneWindow);
    Defaults::store().setBool(AppSettings::restoresSessionKey, false);
    EXPECT_EQ(Session::savedSession(), std::nullopt);
}

} // namespace
