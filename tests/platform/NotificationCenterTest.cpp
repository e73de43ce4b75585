/*
 * Exercises a notification center shared by the whole process: observers register under a name, an
 * optional sender and a context object, and posts reach them through callbacks. Since the tests
 * use one center, observers would carry over between them if the contexts, which are locals of the
 * tests, did not take their observers along when destroyed. A Recorder notes who heard a post and
 * in what order. A post from the test's own thread is delivered before post() returns; the
 * threaded test has to run the event loop to get its delivery.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

using namespace morwick;

namespace {

const QString Name = QStringLiteral("MorwickTestDidChange");

struct Recorder {
    QStringList heard;
    // The callback holds a pointer to this recorder, so the recorder must still exist whenever a
    // post reaches it.
    NotificationCenter::Callback as(const QString& who)
    {
        return [this, who](const Notification&) { heard << who; };
    }
};

// Gives up after five seconds without saying so, so the caller must check the condition again
// afterwards.
void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(NotificationCenter, DeliversInTheOrderObserversWereAdded)
{
    auto& center = NotificationCenter::shared();
    QObject context;
    Recorder r;
    center.observe(Name, nullptr, &context, r.as("first"));
    center.observe(Name, nullptr, &context, r.as("second"));
    // Registered between the others under a different name, so it must neither be heard nor
    // disturb their order.
    center.observe(QStringLiteral("Other"), nullptr, &context, r.as("other"));
    center.observe(Name, nullptr, &context, r.as("third"));

    center.post(Name);
    EXPECT_EQ(r.heard, (QStringList{"first", "second", "third"}));
}

TEST(NotificationCenter, SenderFilterHearsOnlyItsSender)
{
    auto& center = NotificationCenter::shared();
    QObject context, a, b;
    Recorder r;
    center.observe(Name, &a, &context, r.as("onlyA"));
    center.observe(Name, nullptr, &context, r.as("any"));

    center.post(Name, &b);
    center.post(Name, &a);
    center.post(Name, nullptr);
    // The post from b reaches "any" alone. The post from a reaches "onlyA" and then "any", in the
    // order they were added. A post without a sender passes an unfiltered observer only.
    EXPECT_EQ(r.heard, (QStringList{"any", "onlyA", "any", "any"}));
}

TEST(NotificationCenter, PassesSenderAndInfo)
{
    auto& center = NotificationCenter::shared();
    QObject context, sender;
    Notification got;
    center.observe(Name, nullptr, &context, [&got](const Notification& n) { got = n; });
    center.post(Name, &sender, {{QStringLiteral("key"), 42}});
    EXPECT_EQ(got.name, Name);
    EXPECT_EQ(got.sender, &sender);
    EXPECT_EQ(got.info.value(QStringLiteral("key")).toInt(), 42);
}

TEST(NotificationCenter, ObserverDiesWithItsContext)
{
    auto& center = NotificationCenter::shared();
    Recorder r;
    {
        auto context = std::make_unique<QObject>();
        center.observe(Name, nullptr, context.get(), r.as("dead"));
        // An exact count of 1 also shows that earlier tests left no observer under this name.
        EXPECT_EQ(center.observerCount(Name), 1);
    }
    EXPECT_EQ(center.observerCount(Name), 0);
    center.post(Name); // must not touch the destroyed context's callback
    EXPECT_TRUE(r.heard.isEmpty());
}

TEST(NotificationCenter, ContextDestroyedDuringDeliverySkipsItsLaterObservers)
{
    auto& center = NotificationCenter::shared();
    QObject keeper;
    auto victim = std::make_unique<QObject>();
    Recorder r;
    center.observe(Name, nullptr, &keeper, [&](const Notification&) {
        r.heard << "killer";
        // Destroys the context of an observer that was registered before the post began and whose
        // turn has not yet come. Delivery must notice this midway and still go on to "after".
        victim.reset();
    });
    center.observe(Name, nullptr, victim.get(), r.as("victim"));
    center.observe(Name, nullptr, &keeper, r.as("after"));

    center.post(Name);
    EXPECT_EQ(r.heard, (QStringList{"killer", "after"}));
}

TEST(NotificationCenter, ObserverAddedDuringDeliveryHearsOnlyLaterPosts)
{
    auto& center = NotificationCenter::shared();
    QObject context;
    Recorder r;
    bool added = false;
    center.observe(Name, nullptr, &context, [&](const Notification&) {
        r.heard << "adder";
        // Without the flag each post would add one more "late" observer, and the counts below
        // would drift.
        if (!added) {
            added = true;
            center.observe(Name, nullptr, &context, r.as("late"));
        }
    });
    center.post(Name);
    EXPECT_EQ(r.heard, QStringList{"adder"});
    center.post(Name);
    // "late" was added during the first post and missed it; the second post reaches "adder" and
    // then "late".
    EXPECT_EQ(r.heard, (QStringList{"adder", "adder", "late"}));
}

TEST(NotificationCenter, RemovedObserverHearsNothing)
{
    auto& center = NotificationCenter::shared();
    QObject context;
    Recorder r;
    const auto token = center.observe(Name, nullptr, &context, r.as("removed"));
    center.observe(Name, nullptr, &context, r.as("kept"));
    // The token removes one observer and leaves "kept", which has the same context. Removal by
    // context, further down, takes what is left.
    center.removeObserver(token);
    center.post(Name);
    EXPECT_EQ(r.heard, QStringList{"kept"});

    center.removeObservers(&context);
    center.post(Name);
    EXPECT_EQ(r.heard, QStringList{"kept"});
    EXPECT_EQ(center.observerCount(Name), 0);
}

TEST(NotificationCenter, PostFromAnotherThreadIsDeliveredOnTheMainThread)
{
    auto& center = NotificationCenter::shared();
    QObject context;
    QThread* deliveredOn = nullptr;
    int count = 0;
    center.observe(Name, nullptr, &context, [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        ++count;
    });

    std::unique_ptr<QThread> worker(QThread::create([&center] { center.post(Name); }));
    worker->start();
    // Blocks without running this thread's events, so a queued delivery cannot happen yet and the
    // count of 0 below is certain.
    worker->wait();
    EXPECT_EQ(count, 0); // queued, not delivered on the worker
    waitUntil([&] { return count > 0; });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
