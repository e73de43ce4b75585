#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace morwick {

// Runs one search at a time of a find bar off the main thread; the newest
// run wins. A run's work gets a stop flag that rises as soon as a newer run
// starts or the owner cancels or goes away; the continuation the work
// returns runs on the main thread afterwards, and only when no newer run
// started, no cancel came, and the owner still exists. The runs of every
// bar share one serial search thread.
class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    using Continuation = std::function<void()>;
    using Work = std::function<Continuation(const std::atomic<bool>& stop)>;

    explicit BackgroundSearch(QObject* parent = nullptr);
    ~BackgroundSearch() override;

    // Starts `work` on the search thread (main thread only).
    void run(Work work);
    // Stops the running search; its continuation never runs.
    void cancel();
    // Whether a run was started whose continuation has not run yet.
    bool isRunning() const { return m_running != nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> m_running;
};

} // namespace morwick
