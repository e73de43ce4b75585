/*
 * Checks that a task handed to AfterFirstPaint runs exactly once, either when a window first
 * paints or when a time bound runs out. The clock is moved by hand, so the bound passes only when
 * a test says so.
 */
#include "platform/AfterFirstPaint.h"

#include "support/ManualClock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

using namespace morwick;

namespace {

// The finished watch goes before the clock its bound runs on.
void dropFinishedWatches()
{
    // processEvents() leaves deferred deletions waiting when no event loop is running, so they are
    // sent here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AfterFirstPaint, TheTaskWaitsForTheFirstPaintAndRunsOnce)
{
    test::ManualClock clock;
    int runs = 0;
    bool paintedFirst = false;
    QWidget window;
    window.resize(200, 100);
    AfterFirstPaint::run(
        [&] {
            ++runs;
            // Records the window's state at the moment the task runs, which a check afterwards
            // could not tell.
            paintedFirst = window.isVisible();
        },
        clock.timers()(), 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    window.show();
    ASSERT_EVENTUALLY(runs == 1);
    EXPECT_TRUE(paintedFirst);
    window.update();
    QCoreApplication::processEvents();
    // Goes past the bound of 1000: the timer must not run the task a second time after the paint
    // did.
    clock.advance(2000);
    EXPECT_EQ(runs, 1);
    dropFinishedWatches();
}

TEST(AfterFirstPaint, WithoutAPaintTheTaskRunsAtTheBound)
{
    test::ManualClock clock;
    int runs = 0;
    AfterFirstPaint::run([&] { ++runs; }, clock.timers()(), 1000);
    clock.advance(999);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    clock.advance(1);
    EXPECT_EQ(runs, 1);

    // The other order: the bound has already run the task, and a first paint that comes later must
    // not repeat it.
    QWidget window;
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    dropFinishedWatches();
}

} // namespace
