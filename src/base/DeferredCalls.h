#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace morwick {

// Work put off until the current event has been handled, as a zero-delay
// single-shot timer would run it, for objects of the main thread. The calls
// deferred during one turn of the event loop share one posted event and run
// in the order they were deferred; a call whose context is destroyed first
// never runs. A call deferred while the calls run waits for the next event.
// From another thread a call is queued to its context on its own.
class DeferredCalls final : public QObject {
    Q_OBJECT
public:
    static void post(QObject* context, std::function<void()> call);

    // The events posted so far to run deferred calls (benchmarks count them).
    static quint64 postedEventCount();

protected:
    bool event(QEvent* event) override;

private:
    DeferredCalls() = default;
    static DeferredCalls& shared();

    struct Call {
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::vector<Call> m_calls;
    bool m_eventPosted = false;
    quint64 m_postedEvents = 0;
};

} // namespace morwick
