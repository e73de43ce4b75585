/*
 * Batches small pieces of work into one posted event. Posting appends to a queue held by a single
 * shared object and posts an event only if none is pending; handling that event drains the queue
 * in order. The queue and its pending flag are touched without a lock, so calls from other threads
 * bypass them.
 */
#include "base/DeferredCalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace morwick {

namespace {

const QEvent::Type RunDeferredCalls = QEvent::Type(QEvent::registerEventType());

} // namespace

DeferredCalls& DeferredCalls::shared()
{
    static DeferredCalls* calls = [] {
        auto* c = new DeferredCalls;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *calls;
}

void DeferredCalls::post(QObject* context, std::function<void()> call)
{
    DeferredCalls& calls = shared();
    if (!context || context->thread() != calls.thread() || QThread::currentThread() != calls.thread()) {
        QMetaObject::invokeMethod(context ? context : &calls, std::move(call), Qt::QueuedConnection);
        return;
    }
    calls.m_calls.push_back({context, std::move(call)});
    if (!calls.m_eventPosted) {
        calls.m_eventPosted = true;
        ++calls.m_postedEvents;
        QCoreApplication::postEvent(&calls, new QEvent(RunDeferredCalls));
    }
}

quint64 DeferredCalls::postedEventCount()
{
    return shared().m_postedEvents;
}

bool DeferredCalls::event(QEvent* event)
{
    if (event->type() != RunDeferredCalls)
        return QObject::event(event);
    // Calls deferred from here on wait for an event of their own.
    std::vector<Call> calls;
    // Taken out first, so that a call which posts another cannot grow the vector being walked.
    calls.swap(m_calls);
    m_eventPosted = false;
    for (Call& call : calls) {
        if (call.context)
            call.run();
    }
    return true;
}

} // namespace morwick
