/*
 * Drives a terminal session with a real bash on a pseudo-terminal and judges it by what appears on
 * the screen. The fixture builds a window and an unstarted session; a test then usually calls
 * start(), types command lines and polls the screen rows or the session's state until the expected
 * effect shows. Results arrive asynchronously, so a check that depends on the shell has to follow
 * a wait for some later output. Ended shells are collected by the ChildReaper singleton, which the
 * tests share, so each fixture test finishes by waiting until nothing is pending there.
 */
#include "platform/QtOneShotTimer.h"
#include "terminal/ChildReaper.h"
#include "terminal/TerminalSession.h"

#include "support/ManualClock.h"
#include "support/Wait.h"

#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

// A session of `bash --norc --noprofile` in a shown window.
class SessionTest : public testing::Test {
protected:
    // Nothing is shown or started here: tests of the start conditions need a session whose view is
    // still in no window.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
        session = makeSession(1);
    }

    // The two arguments keep bash from reading startup files, which could change the prompt or
    // print lines of their own. They have to be set before ensureStarted() launches the shell.
    std::unique_ptr<TerminalSession> makeSession(int index)
    {
        auto made = std::make_unique<TerminalSession>(QStringLiteral("/bin/bash"), QDir::homePath(), std::nullopt, index);
        made->shellArguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
        return made;
    }

    // Qt hides a widget when its parent changes, so the view needs its own show() after
    // setParent(), even in a visible window.
    void show(TerminalSession& shown)
    {
        shown.terminalView()->setParent(window.get());
        shown.terminalView()->setGeometry(0, 0, 640, 400);
        window->show();
        shown.terminalView()->show();
    }

    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    void start()
    {
        show(*session);
        session->ensureStarted();
        ASSERT_TRUE(session->isRunning());
        // The prompt is up when bash answers.
        type("PS1='$ '");
        // Matches the new prompt and not the typed line, whose row holds the whole PS1 assignment.
        ASSERT_TRUE(waitForLine(QStringLiteral("$")));
    }

    // The carriage return is what the Enter key sends. The call doesn't wait for the shell to read
    // or run the line.
    void type(const QString& line) { session->terminalView()->send((line + QLatin1Char('\r')).toUtf8()); }

    // The text must equal a whole row, not part of one. After "echo hello" the echoed row with its
    // prompt doesn't match "hello", only the output row does.
    bool waitForLine(const QString& line, int timeout = test::processWaitMs)
    {
        return waitUntil([&] { return session->terminalView()->screenText().contains(line); }, timeout);
    }

    // The session goes before the window that may be the parent of its view. The final wait keeps
    // a child of this test from being counted in the next one.
    void TearDown() override
    {
        if (session)
            session->terminate();
        session.reset();
        window.reset();
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, test::processWaitMs));
    }

    // Declared before the session so that plain member destruction, which runs in reverse, also
    // ends the session first.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TerminalSession> session;
};

// 39 by 24 and 40 by 23 each miss the minimum in one dimension, so both limits are tested
// separately before 40 by 24 starts the shell. The unchanged process ID then shows that a further
// call starts no second one.
TEST_F(SessionTest, StartsOnlyInAWindowAtFortyByTwentyFour)
{
    session->terminalView()->resize(200, 100);
    session->ensureStarted();
    EXPECT_FALSE(session->hasStarted()); // in no window
    session->terminalView()->setParent(window.get());
    window->show();
    session->terminalView()->show();
    session->terminalView()->resize(39, 24);
    session->ensureStarted();
    EXPECT_FALSE(session->hasStarted());
    session->terminalView()->resize(40, 23);
    session->ensureStarted();
    EXPECT_FALSE(session->hasStarted());
    session->terminalView()->resize(40, 24);
    session->ensureStarted();
    EXPECT_TRUE(session->hasStarted());
    const pid_t first = session->terminalView()->processID();
    session->ensureStarted();
    EXPECT_EQ(session->terminalView()->processID(), first);
}

TEST_F(SessionTest, EchoAppearsOnTheScreen)
{
    start();
    type(QStringLiteral("echo hello"));
    EXPECT_TRUE(waitForLine(QStringLiteral("hello")));
}

TEST_F(SessionTest, AC1ControlCharacterInInsertModeLeavesTheTerminalWorking)
{
    start();
    // Insert mode, U+0099 as UTF-8 and a stray continuation byte, from a
    // real child on the pseudo-terminal; the sums show the output, not the
    // echoed command.
    type(QStringLiteral("printf '\\033[4h\\302\\231\\240\\033[4l'; echo; echo printed $((40 + 2))"));
    ASSERT_TRUE(waitForLine(QStringLiteral("printed 42")));
    // A second command proves that the shell still takes input after the odd bytes, not merely
    // that the first line was finished.
    type(QStringLiteral("echo still $((50 + 5))"));
    EXPECT_TRUE(waitForLine(QStringLiteral("still 55")));
    EXPECT_TRUE(session->isRunning());
}

// The region covers rows 2 to 9, so its third row is row 4 of the screen; a report that ignored
// origin mode would read 4;1. Canonical input is off because the answer ends in no newline, and dd
// reads exactly its six bytes.
TEST_F(SessionTest, ACursorReportInOriginModeReachesTheProgramCountedFromTheRegion)
{
    start();
    // A region from row 2, origin mode, the cursor on the region's third
    // row: the program reads the answer from the terminal (ESC [ 3 ; 1 R)
    // and shows it without its ESC on a cleared screen.
    type(QStringLiteral("stty -icanon -echo min 1 time 0; printf '\\033[2;9r\\033[?6h\\033[3;1H\\033[6n'; "
                        "a=$(dd bs=1 count=6 2>/dev/null); stty sane; printf '\\033[?6l\\033[r\\033[H\\033[2J'; "
                        "echo \"reported ${a#?}\""));
    QString answer;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Takes whatever was reported, so a wrong position fails the comparison below with its
            // value instead of running into the timeout. The echoed command has "${a" after
            // "reported" and can't match.
            for (const QString& line : session->terminalView()->screenText()) {
                if (line.startsWith(QLatin1String("reported [")))
                    answer = line;
            }
            return !answer.isEmpty();
        },
        test::processWaitMs));
    EXPECT_EQ(answer, QStringLiteral("reported [3;1R"));
}

TEST_F(SessionTest, ATitleSplitOverTwoReadsArrivesWhole)
{
    start();
    QStringList titles;
    session->onTitleChange = [&](TerminalSession* changed) { titles.append(changed->title()); };
    // The pause makes the shell write the command in two pieces.
    type(QStringLiteral("printf '\\033]2;spl'; sleep 0.5; printf 'it title\\007'; echo done"));
    // Handled once a title came and the output after it shows (the echoed
    // command may wrap so that a row of it reads "done" too); a piece taken
    // for a whole title would have come first.
    ASSERT_TRUE(waitUntil([&] { return !titles.isEmpty(); }, test::processWaitMs));
    ASSERT_TRUE(waitForLine(QStringLiteral("done")));
    EXPECT_EQ(titles, QStringList{QStringLiteral("split title")});
}

// A background job leaves the shell in the foreground, so it doesn't count as busy. The second
// wait has to outlast the five seconds of sleep.
TEST_F(SessionTest, BusyWhileAForegroundProgramRuns)
{
    start();
    EXPECT_FALSE(session->hasForegroundChildProcess());
    type(QStringLiteral("sleep 5"));
    ASSERT_TRUE(waitUntil([&] { return session->hasForegroundChildProcess(); }, test::processWaitMs));
    EXPECT_TRUE(waitUntil([&] { return !session->hasForegroundChildProcess(); }, test::processWaitMs));
    type(QStringLiteral("sleep 30 &"));
    type(QStringLiteral("echo started"));
    ASSERT_TRUE(waitForLine(QStringLiteral("started")));
    EXPECT_FALSE(session->hasForegroundChildProcess());
}

// The shell really is in /tmp while its report names /usr, so the two values can't be mistaken for
// each other. A report from another host clears the earlier one instead of leaving /usr in place.
TEST_F(SessionTest, DirectoryFollowsTheShellAndItsReports)
{
    start();
    type(QStringLiteral("cd /tmp && printf '\\033]7;file://%s/usr\\007' \"$HOSTNAME\"; echo moved"));
    ASSERT_TRUE(waitForLine(QStringLiteral("moved")));
    EXPECT_EQ(session->currentDirectory(), QStringLiteral("/tmp"));
    EXPECT_EQ(session->reportedDirectory(), QStringLiteral("/usr"));
    type(QStringLiteral("printf '\\033]7;file://elsewhere/usr\\007'; echo foreign"));
    ASSERT_TRUE(waitForLine(QStringLiteral("foreign")));
    EXPECT_EQ(session->reportedDirectory(), std::nullopt);
}

// Reads pause between the wake-ups of a flood: all of it still arrives, and
// before the end of the program that wrote it.
TEST_F(SessionTest, AFloodOfOutputArrivesWholeBeforeTheExit)
{
    start();
    int exits = 0;
    QString screenAtExit;
    // The screen is copied inside the callback, so output drawn after the exit was announced would
    // be missing from it.
    session->onExit = [&](TerminalSession*) {
        ++exits;
        screenAtExit = session->terminalView()->screenText().join(QLatin1Char('\n'));
    };
    // With exec, seq takes the place of the shell, and its end is the end of the session.
    type(QStringLiteral("exec seq 1 300000"));
    ASSERT_TRUE(waitUntil([&] { return exits == 1; }, test::processWaitMs));
    EXPECT_TRUE(screenAtExit.contains(QStringLiteral("\n299999\n300000"))) << qPrintable(screenAtExit);
}

// One way to end the shell: the line typed into it and the title expected afterwards.
struct ExitRow {
    const char* name;
    const char* command;
    const char* title;
};

class SessionExit : public SessionTest, public testing::WithParamInterface<ExitRow> {};

// The exit callback must come once, and the session then stays ended: ensureStarted() leaves the
// process ID at 0.
TEST_P(SessionExit, TitleTellsHowTheShellEnded)
{
    start();
    int exits = 0;
    session->onExit = [&](TerminalSession*) { ++exits; };
    type(QString::fromLatin1(GetParam().command));
    ASSERT_TRUE(waitUntil([&] { return exits == 1; }, test::processWaitMs));
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(session->title(), QString::fromLatin1(GetParam().title));
    session->ensureStarted();
    EXPECT_EQ(session->terminalView()->processID(), 0); // never a second shell
}

// "$$" is the shell's own process ID. The title names SIGKILL but gives signal 30 by its number.
INSTANTIATE_TEST_SUITE_P(Exits, SessionExit,
    testing::Values(ExitRow{"status_0", "exit 0", "bash (exit 0)"}, ExitRow{"status_3", "exit 3", "bash (exit 3)"},
        ExitRow{"killed", "kill -KILL $$", "bash (killed SIGKILL)"},
        ExitRow{"signal_30", "kill -30 $$", "bash (killed signal 30)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, EndingASessionCollectsAShellThatIgnoresTheHangUp)
{
    start();
    // The sum is worked out only when the line runs, so "ignoring6" shows that the trap is already
    // set.
    type(QStringLiteral("trap '' HUP TERM; echo ignoring$((2*3))"));
    ASSERT_TRUE(waitForLine(QStringLiteral("ignoring6")));
    // Kept now because the view no longer gives the ID once the shell has ended.
    const pid_t shell = session->terminalView()->processID();
    // The grace period runs on a clock of the test's.
    test::ManualClock clock;
    // Must precede terminate(), so that the grace period is timed by the manual clock.
    ChildReaper::instance().useTimers(clock.timers());
    // Restores the shared reaper even when an ASSERT leaves early. Being declared after the clock,
    // the guard runs before the clock is destroyed.
    const auto realClockAgain = qScopeGuard([] { ChildReaper::instance().useTimers(QtOneShotTimer::make); });
    session->terminate();
    EXPECT_FALSE(session->isRunning());
    ASSERT_EQ(ChildReaper::instance().pendingCount(), 1);
    clock.advance(ChildReaper::gracePeriodMilliseconds - 1);
    // Signal 0 delivers nothing and only tells whether the process exists. A zombie still exists,
    // so the last check fails until the shell has been collected.
    EXPECT_EQ(::kill(shell, 0), 0) << "still there within its grace";
    EXPECT_EQ(ChildReaper::instance().pendingCount(), 1);
    clock.advance(1);
    // Killed; collected when its end is reported, or at the next poll.
    EXPECT_TRUE(waitUntil(
        [&clock] {
            // The manual clock stands still by itself; each try moves it on by one poll interval.
            clock.advance(ChildReaper::pollMilliseconds);
            return ChildReaper::instance().pendingCount() == 0;
        },
        test::processWaitMs));
    EXPECT_NE(::kill(shell, 0), 0); // collected: no zombie either
}

// Termination is final even for a session that never ran: a shown, large enough view no longer
// starts a shell.
TEST_F(SessionTest, TerminatingBeforeTheStartStartsNothing)
{
    session->terminate();
    show(*session);
    session->ensureStarted();
    EXPECT_FALSE(session->hasStarted());
    EXPECT_TRUE(session->isTerminated());
}

// No shell is needed, as the titles are handed in directly. "user@host:~/src/app" is cut to its
// last path component; blanks, or nothing after the colon, give the shell's name.
TEST_F(SessionTest, EmptyTitlesFallBack)
{
    session->titleDidChange(QStringLiteral("user@host:~/src/app"));
    EXPECT_EQ(session->title(), QStringLiteral("app"));
    session->titleDidChange(QStringLiteral("   "));
    EXPECT_EQ(session->title(), QStringLiteral("bash"));
    session->titleDidChange(QStringLiteral("user@host:"));
    EXPECT_EQ(session->title(), QStringLiteral("bash"));
}

// The shell starts with the editor's environment, the terminal's own
// variables set over it.
TEST_F(SessionTest, TheShellInheritsTheEditorsEnvironment)
{
    // Puts a variable back at the end of the scope, also after a failure. The optional keeps
    // "unset" apart from "set but empty", which qgetenv() alone wouldn't show clearly.
    struct Restore {
        const char* name;
        std::optional<QByteArray> value;
        explicit Restore(const char* variable)
            : name(variable)
        {
            if (qEnvironmentVariableIsSet(name))
                value = qgetenv(name);
        }
        ~Restore()
        {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    };
    // Both values must be saved before the qputenv() calls below overwrite them.
    const Restore inherited("MORWICK_INHERITED_PROBE");
    const Restore terminalType("TERM");
    qputenv("MORWICK_INHERITED_PROBE", "from the editor");
    // Differs from the expected xterm-256color, so an inherited TERM would be noticed.
    qputenv("TERM", "vt52");
    start();
    // The 50 characters of output must fit in one row, since waitForLine() compares whole rows.
    type(QStringLiteral("echo \"[$MORWICK_INHERITED_PROBE|$TERM|$COLORTERM|$TERM_PROGRAM]\""));
    EXPECT_TRUE(waitForLine(QStringLiteral("[from the editor|xterm-256color|truecolor|Morwick]")));
}

// 1.2 is clamped to 65535, and 0.5 of 65535 is 32767.5, which rounds up to 32768.
TEST(TerminalColor, ChannelsAreSixteenBitAndClamped)
{
    const QRgba64 color = TerminalSession::terminalColor(QColor::fromRgbF(1.2f, 0.5f, 0.0f));
    EXPECT_EQ(color.red(), 65535);
    EXPECT_EQ(color.green(), 32768);
    EXPECT_EQ(color.blue(), 0);
}

} // namespace
