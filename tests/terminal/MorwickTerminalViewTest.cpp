/*
 * Checks when a terminal view turns a new frame size into a new grid, and what a narrowing does to
 * the line above the cursor. SizingTest puts a session's view on a manual clock, so a delayed
 * resize comes when a test advances it. NarrowingEraseTest feeds text to a view without a shell,
 * and ShellNarrowingTest repeats the check with a live bash, waiting for its output on the screen
 * before and after the resize.
 */
#include "terminal/ChildReaper.h"
#include "terminal/TerminalSession.h"

#include "support/ManualClock.h"
#include "support/Wait.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

// A session's view on a clock the test runs.
class SizingTest : public testing::Test {
protected:
    // The shell is not started here, so each test chooses whether to resize before or after
    // ensureStarted. The clock goes in before the first geometry change, so that no settle is left
    // to real time.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        session = std::make_unique<TerminalSession>(QStringLiteral("/bin/bash"), QDir::homePath(), std::nullopt, 1);
        // Keeps bash from reading start-up files, whose prompt or output would differ from one
        // machine to another.
        session->shellArguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
        view()->useTimers(clock.timers());
        view()->setParent(window.get());
        view()->setGeometry(0, 0, 600, 400);
        window->show();
        view()->show();
    }

    void TearDown() override
    {
        session->terminate();
        // The session goes before the window: as the view's parent, the window would otherwise
        // delete the view while the session still exists.
        session.reset();
        window.reset();
        // The reaper is shared by the whole process, so a shell still waiting to be collected
        // would reach into the next test.
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, 60000));
    }

    MorwickTerminalView* view() { return session->terminalView(); }
    QSize grid() { return QSize(view()->columns(), view()->rows()); }

    // Members are destroyed in reverse order, so this has to stay the first of the three.
    morwick::test::ManualClock clock; // outlives the view's timers
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TerminalSession> session;
};

TEST_F(SizingTest, BeforeTheShellStartsTheGridFollowsAtOnce)
{
    const QSize before = grid();
    view()->resize(300, 200);
    EXPECT_NE(grid(), before);
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(300, 200)));
}

TEST_F(SizingTest, ABurstWithARunningShellResizesTheGridOnceAfterIt)
{
    session->ensureStarted();
    ASSERT_TRUE(session->isRunning());
    const QSize before = grid();
    // The last step gives 600 - 200 by 400 - 100, the 400 by 300 expected below.
    for (int step = 1; step <= 10; ++step)
        view()->resize(600 - step * 20, 400 - step * 10);
    EXPECT_EQ(grid(), before); // only the frame followed
    EXPECT_TRUE(view()->hasPendingSettle());
    // The clock stood still during the burst, so the delay counts from here whichever resize began
    // it. One millisecond short of it nothing may have changed.
    clock.advance(MorwickTerminalView::settleDelayMilliseconds - 1);
    EXPECT_EQ(grid(), before);
    clock.advance(1);
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(400, 300)));
    EXPECT_FALSE(view()->hasPendingSettle());
}

TEST_F(SizingTest, FrozenViewsChangeOnlyTheirFrameUntilSettled)
{
    session->ensureStarted();
    const QSize before = grid();
    // Set before the resize, so that no settle is scheduled at all.
    view()->freezePTYSize = true;
    view()->resize(300, 200);
    EXPECT_FALSE(view()->hasPendingSettle());
    // Past the time a settle would have come.
    clock.advance(2 * MorwickTerminalView::settleDelayMilliseconds);
    EXPECT_EQ(grid(), before);
    view()->settlePTYToCurrentSize();
    EXPECT_FALSE(view()->freezePTYSize);
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(300, 200)));
}

TEST_F(SizingTest, SmallFramesLeaveTheGridAlone)
{
    session->ensureStarted();
    const QSize before = grid();
    view()->resize(39, 300);
    // Without this the grid would be unchanged merely because the settle is still pending; the
    // explicit call shows that the width itself is refused.
    view()->settlePTYToCurrentSize();
    EXPECT_EQ(grid(), before);
}

TEST_F(SizingTest, ApplyingASettledSizeResizesAtOnceAndEndsAFreeze)
{
    session->ensureStarted();
    view()->freezePTYSize = true;
    // The clock is not advanced, so the new grid cannot come from a delayed settle.
    view()->applySettledSize(QSizeF(320, 240));
    EXPECT_FALSE(view()->freezePTYSize);
    EXPECT_EQ(view()->size(), QSize(320, 240));
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(320, 240)));
    // The size it has already: nothing but the end of a pending settle.
    view()->resize(330, 250);
    ASSERT_TRUE(view()->hasPendingSettle());
    view()->applySettledSize(QSizeF(330, 250));
    EXPECT_FALSE(view()->hasPendingSettle());
}

TEST_F(SizingTest, PlainFrameChangesBypassTheRules)
{
    // No shell runs here, the state in which an ordinary resize changes the grid at once. An
    // unchanged grid thus shows that the call went round that rule.
    const QSize before = grid();
    MorwickTerminalView::setFrameSizeOnly(view(), QSizeF(250, 180));
    EXPECT_EQ(view()->size(), QSize(250, 180));
    EXPECT_EQ(grid(), before);
}

// The frame width that gives `view` a grid of `columns` columns.
double widthForColumns(const TerminalView& view, int columns)
{
    // The extra half column keeps the width away from a cell boundary, so that rounding it to
    // whole pixels does not gain or lose a column.
    return 2 * TerminalView::gridInset + (columns + 0.5) * view.cellSize().width();
}

// A narrowing of an idle shell erases the line above the cursor from four
// columns before the new edge; nothing else touches the grid.
struct EraseCase {
    const char* name;
    // `none` leaves the view without an idle test, and the expected result is then the same as for
    // a busy shell.
    enum Idle { idle, busy, none } shell;
    int columnChange; // 0: down to the smallest frame the grid follows
    bool throughSettle; // settlePTYToCurrentSize() instead of applySettledSize()
    friend std::ostream& operator<<(std::ostream& out, const EraseCase& c) { return out << c.name; }
};

class NarrowingEraseTest : public testing::TestWithParam<EraseCase> {};

TEST_P(NarrowingEraseTest, ErasesTheLineAboveTheCursorOnlyBeforeAnIdleNarrowing)
{
    const EraseCase& c = GetParam();
    QWidget window;
    window.resize(900, 400);
    MorwickTerminalView view(&window);
    view.applySettledSize(QSizeF(widthForColumns(view, 50), 200));
    ASSERT_EQ(view.columns(), 50);
    if (c.shell != EraseCase::none)
        view.isShellIdle = [&c] { return c.shell == EraseCase::idle; };
    // 48 letters in 50 columns: long enough for every narrowing to reach, short enough not to
    // wrap, so `> ls` stands on row 1 with the cursor at column 4.
    QString upper;
    for (int i = 0; i < 48; ++i)
        upper.append(QChar(u'a' + i % 26));
    view.feed(upper.toLatin1() + "\r\n> ls");

    const QSizeF size(
        c.columnChange == 0 ? MorwickTerminalView::minimumWidth : widthForColumns(view, 50 + c.columnChange), 200);
    // Freezing first lets the resize change the frame alone, which leaves the narrowing to
    // settlePTYToCurrentSize.
    if (c.throughSettle) {
        view.freezePTYSize = true;
        view.resize(size.toSize());
        ASSERT_EQ(view.columns(), 50);
        view.settlePTYToCurrentSize();
    } else {
        view.applySettledSize(size);
    }
    const int coming = view.gridSizeFor(size).width();
    if (c.columnChange == 0) {
        // Makes sure that this case reaches the lower limit, where four columns before the new
        // edge would lie off the line.
        ASSERT_LT(coming, 5);
    }
    // The grid is expected to keep at least two columns even where the frame has room for fewer.
    ASSERT_EQ(view.columns(), std::max(coming, 2));
    ASSERT_NE(view.columns(), 50);

    const bool erases = c.shell == EraseCase::idle && coming < 50;
    // From 50 to 40 columns the erase starts at column 36, counted from 1, and 35 letters stay.
    // Below five columns it starts at column 1 and none stay. Without an erase the line is cut at
    // the new edge, and after a widening all 48 letters remain.
    const int kept = erases ? std::max(1, coming - 4) - 1 : coming;
    EXPECT_EQ(view.screenText().value(0).toStdString(), upper.left(kept).toStdString());
    // The line of the cursor and the cursor itself are as they were.
    EXPECT_EQ(view.screenText().value(1), QStringLiteral("> ls").left(view.columns()).trimmed());
    EXPECT_EQ(view.screen().cursor().row, 1);
    EXPECT_EQ(view.screen().cursor().column, std::min(4, view.columns() - 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, NarrowingEraseTest,
    testing::Values(EraseCase{"IdleNarrowedByTen", EraseCase::idle, -10, false},
        EraseCase{"IdleNarrowedByOne", EraseCase::idle, -1, false},
        EraseCase{"IdleNarrowedBySettling", EraseCase::idle, -10, true},
        EraseCase{"IdleNarrowedBelowFiveColumns", EraseCase::idle, 0, false},
        EraseCase{"IdleWidenedByOne", EraseCase::idle, 1, false},
        EraseCase{"IdleWidenedBySettling", EraseCase::idle, 1, true},
        EraseCase{"BusyNarrowed", EraseCase::busy, -10, false},
        EraseCase{"BusyNarrowedBySettling", EraseCase::busy, -10, true},
        EraseCase{"WithoutIdleTestNarrowed", EraseCase::none, -10, false}),
    [](const testing::TestParamInfo<EraseCase>& info) { return std::string(info.param.name); });

// The same with bash: a prompt of two lines whose upper line reaches near
// the right edge, or a program in the foreground under a line as long.
struct ShellCase {
    const char* name;
    bool programRuns;
    int columnChange;
    friend std::ostream& operator<<(std::ostream& out, const ShellCase& c) { return out << c.name; }
};

class ShellNarrowingTest : public SizingTest, public testing::WithParamInterface<ShellCase> {
protected:
    int rowOf(const QString& text)
    {
        // Compares whole rows and gives -1 if none is equal, so the answer `[48]` is not confused
        // with the command line that asks for it.
        return int(view()->screenText().indexOf(text));
    }
};

TEST_P(ShellNarrowingTest, OnlyAnIdleShellsNarrowingShortensTheLineAboveTheCursor)
{
    const ShellCase& c = GetParam();
    constexpr int wait = 60000;
    view()->applySettledSize(QSizeF(widthForColumns(*view(), 60), 300));
    ASSERT_EQ(view()->columns(), 60);
    session->ensureStarted();
    ASSERT_TRUE(session->isRunning());
    const QString upper(58, QLatin1Char('#'));
    // The command line holds no run of '#', so the screen shows it only
    // where the shell printed it; Ctrl+L starts the screen with the prompt.
    view()->send(QByteArrayLiteral("h=$(printf '%*s' 58 '' | tr ' ' '#')\n"));
    if (c.programRuns) {
        view()->send(QByteArrayLiteral("printf '\\033[H\\033[2J%s\\n' \"$h\"; cat\n"));
        // cat without arguments waits for input and so stays in the foreground during the resize.
        ASSERT_TRUE(waitUntil([&] { return session->hasForegroundChildProcess(); }, wait));
        ASSERT_TRUE(waitUntil(
            [&] { return view()->screenText().value(view()->screen().cursor().row - 1) == upper; }, wait));
    } else {
        view()->send(QByteArrayLiteral("PS1=\"$h\"'\\n> '\n\x0c"));
        // Waits for the finished prompt, cursor included, since a resize during the redraw would
        // meet a half-drawn screen.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList rows = view()->screenText();
                return rows.value(0) == upper && rows.value(1) == QStringLiteral(">")
                    && view()->screen().cursor().row == 1;
            },
            wait))
            << view()->screenText().join(u'\n').toStdString();
    }
    // Taken from the cursor, because the erase is defined by the cursor's row and not by a fixed
    // one.
    const int upperRow = view()->screen().cursor().row - 1;

    const int width = int(widthForColumns(*view(), 60 + c.columnChange));
    const int coming = view()->gridSizeFor(QSizeF(width, 300)).width();
    ASSERT_EQ(coming, 60 + c.columnChange);
    view()->resize(width, 300);
    // With a running shell the resize alone leaves the grid as it was; the settle comes with this
    // step.
    clock.advance(MorwickTerminalView::settleDelayMilliseconds);
    ASSERT_EQ(view()->columns(), coming);

    if (!c.programRuns) {
        // The shell has taken the new size and drawn its input line again
        // when it answers a command.
        view()->send(QByteArrayLiteral("echo \"[$COLUMNS]\"\n"));
        const QString answer = QStringLiteral("[%1]").arg(coming);
        ASSERT_TRUE(waitUntil([&] { return rowOf(answer) > 0; }, wait))
            << view()->screenText().join(u'\n').toStdString();
        // The command stands directly below the long line and its answer below that. Another
        // distance would mean that the line had wrapped or the prompt had moved.
        EXPECT_EQ(rowOf(answer), upperRow + 2);
        EXPECT_EQ(view()->screenText().value(upperRow + 1), QStringLiteral("> echo \"[$COLUMNS]\""));
    }
    // At 48 columns an idle shell's line is erased from column 44 on, so 48 - 5 = 43 characters
    // stay, while under a running program 48 do. At 61 columns all 58 remain.
    const QString expected = c.columnChange < 0 && !c.programRuns ? upper.left(coming - 5) : upper.left(coming);
    EXPECT_EQ(view()->screenText().value(upperRow).toStdString(), expected.toStdString()) << view()->screenText().join(u'\n').toStdString();
    // Nothing of the old line went on to the row below.
    EXPECT_FALSE(view()->screenText().value(upperRow + 1).contains(QLatin1Char('#')));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellNarrowingTest,
    testing::Values(ShellCase{"IdlePromptNarrowed", false, -12}, ShellCase{"IdlePromptWidened", false, 1},
        ShellCase{"ProgramRunningNarrowed", true, -12}),
    [](const testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.name); });

} // namespace
