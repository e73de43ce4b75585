#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace morwick {

// Turns SIGTERM, SIGHUP and SIGINT into a quit request on the main thread. The signal handler
// only writes one byte into a socket pair; a notifier on the other end reads
// it in the event loop and calls `onTerminate`, so nothing but the write
// runs inside the handler. One per process; the previous handlers come back
// when it is destroyed.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TerminationSignal() override;

    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void drain();

    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace morwick
