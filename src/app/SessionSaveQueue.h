#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace morwick {

// Runs the session's saves on one worker thread, in order, one at a time:
// a save handed over while another runs waits, and a newer one replaces a
// save still waiting. The thread starts with the first save and ends with
// the queue (waiting for the save it runs).
class SessionSaveQueue {
public:
    using Work = std::function<void()>;

    SessionSaveQueue() = default;
    ~SessionSaveQueue();
    SessionSaveQueue(const SessionSaveQueue&) = delete;
    SessionSaveQueue& operator=(const SessionSaveQueue&) = delete;

    // Queues `work`; a save still waiting is dropped for it without a word.
    // `dropped` is called (on the caller's thread) when this one is dropped
    // by dropWaitingAndWait().
    void submit(Work work, Work dropped = {});
    // Drops the save still waiting, calling its `dropped`, then waits for
    // the one running.
    void dropWaitingAndWait();
    // Drops the save still waiting without calling anything, then waits for
    // the one running.
    void withdrawAndWait();
    // Waits until nothing runs or waits.
    void waitUntilIdle();
    bool isBusy() const;

private:
    struct Entry {
        Work work;
        Work dropped;
    };
    void run();
    void waitForRunning(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Entry> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace morwick
