#pragma once

// Waiting for timed behaviour in GoogleTest tests. Qt's QTRY_* macros report
// to Qt Test and return early, so a timed-out QTRY_VERIFY would let a gtest
// test pass: use these instead.

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

namespace morwick::test {

// Spins the event loop until `condition` holds or `timeoutMs` passes;
// returns whether it held.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Delivers every event posted before the call, then, `turns` deep, what
// those posted in turn: whatever queued work was under way has done what it
// would do, with no clock involved.
inline void runQueuedEvents(int turns = 1)
{
    for (int turn = 0; turn < turns; ++turn) {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// How long a test waits on a process it started (a shell, say) before it
// fails: long enough for a loaded machine.
constexpr int processWaitMs = 60000;

} // namespace morwick::test

// Fails the test (and returns from it) when `condition` is not true within
// ten seconds.
#define ASSERT_EVENTUALLY(condition) \
    ASSERT_TRUE(::morwick::test::waitUntil([&] { return bool(condition); })) << "timed out waiting for: " #condition

#define EXPECT_EVENTUALLY(condition) \
    EXPECT_TRUE(::morwick::test::waitUntil([&] { return bool(condition); })) << "timed out waiting for: " #condition

#define ASSERT_EVENTUALLY_WITHIN(condition, timeoutMs)                                          \
    ASSERT_TRUE(::morwick::test::waitUntil([&] { return bool(condition); }, (timeoutMs)))        \
        << "timed out waiting for: " #condition
