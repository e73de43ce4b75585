/*
 * Checks that calls deferred to a context object run later, in order, from one posted event, and
 * are dropped once their context is gone. The lambdas write to locals they capture by reference,
 * so a test waits for its calls before it compares and returns.
 */
#include "base/DeferredCalls.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>

using namespace morwick;

using morwick::test::waitUntil;

TEST(DeferredCalls, CallsOfOneTurnShareOneEventAndRunInOrderAfterIt)
{
    QObject context;
    QStringList ran;
    const quint64 events = DeferredCalls::postedEventCount();
    DeferredCalls::post(&context, [&] { ran << "a"; });
    DeferredCalls::post(&context, [&] { ran << "b"; });
    DeferredCalls::post(&context, [&] { ran << "c"; });
    EXPECT_TRUE(ran.isEmpty());
    // The counter is static and shared by the tests, so only its growth counts: three calls add
    // one.
    EXPECT_EQ(DeferredCalls::postedEventCount(), events + 1);
    waitUntil([&] { return ran.size() == 3; });
    EXPECT_EQ(ran, QStringList({"a", "b", "c"}));
}

TEST(DeferredCalls, ACallDeferredWhileTheCallsRunWaitsForTheNextEvent)
{
    QObject context;
    QStringList ran;
    DeferredCalls::post(&context, [&] {
        ran << "first";
        DeferredCalls::post(&context, [&] { ran << "later"; });
        // Reaching this entry before "later" shows that a nested post returns without running its
        // call; "second" before "later" shows that it doesn't join the running batch.
        ran << "first done";
    });
    DeferredCalls::post(&context, [&] { ran << "second"; });
    waitUntil([&] { return ran.size() == 4; });
    EXPECT_EQ(ran, QStringList({"first", "first done", "second", "later"}));
}

TEST(DeferredCalls, ACallWhoseContextIsDestroyedNeverRuns)
{
    auto doomed = std::make_unique<QObject>();
    QObject survivor;
    QStringList ran;
    DeferredCalls::post(doomed.get(), [&] { ran << "doomed"; });
    DeferredCalls::post(&survivor, [&] { ran << "survivor"; });
    // A call may destroy the context of one deferred after it.
    auto victim = std::make_unique<QObject>();
    DeferredCalls::post(&survivor, [&] { victim.reset(); });
    DeferredCalls::post(victim.get(), [&] { ran << "victim"; });
    doomed.reset();
    waitUntil([&] { return !victim; });
    // The wait ends as soon as victim is reset, and the call under test comes after that one.
    // Another round of events gives a wrongly kept call its chance to run before the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"survivor"}));
}

TEST(DeferredCalls, RunAfterEventsPostedBeforeThem)
{
    QObject context;
    QStringList ran;
    QMetaObject::invokeMethod(&context, [&] { ran << "posted"; }, Qt::QueuedConnection);
    DeferredCalls::post(&context, [&] { ran << "deferred"; });
    waitUntil([&] { return ran.size() == 2; });
    EXPECT_EQ(ran, QStringList({"posted", "deferred"}));
}

TEST(DeferredCalls, ACallFromAnotherThreadRunsOnItsContextsThread)
{
    QObject context;
    QThread* ranOn = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] { DeferredCalls::post(&context, [&] { ranOn = QThread::currentThread(); }); }));
    worker->start();
    // This blocks the context's own thread until the post is done, so the call can run only in the
    // wait below.
    worker->wait();
    waitUntil([&] { return ranOn != nullptr; });
    EXPECT_EQ(ranOn, context.thread());
}
