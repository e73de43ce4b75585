/*
 * Callers and the worker share one slot, `m_waiting`, and the flag `m_running`, both guarded by
 * `m_mutex`. The worker empties the slot, runs the save unlocked and then signals `m_changed`, on
 * which callers wait too, hence notify_all throughout.
 */
#include "app/SessionSaveQueue.h"

#include <utility>

namespace morwick {

SessionSaveQueue::~SessionSaveQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // A save still waiting is discarded here without its `dropped` being called.
        m_waiting.reset();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SessionSaveQueue::submit(Work work, Work dropped)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting = Entry{std::move(work), std::move(dropped)};
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void SessionSaveQueue::waitForRunning(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return !m_running; });
}

void SessionSaveQueue::dropWaitingAndWait()
{
    std::optional<Entry> dropped;
    {
        std::unique_lock lock(m_mutex);
        dropped = std::exchange(m_waiting, std::nullopt);
        waitForRunning(lock);
    }
    // Called with the mutex released, so that `dropped` may itself call submit() without
    // deadlocking.
    if (dropped && dropped->dropped)
        dropped->dropped();
}

void SessionSaveQueue::withdrawAndWait()
{
    std::unique_lock lock(m_mutex);
    m_waiting.reset();
    waitForRunning(lock);
}

void SessionSaveQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running && !m_waiting; });
}

bool SessionSaveQueue::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_running || m_waiting;
}

void SessionSaveQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_waiting; });
        if (m_stopping)
            return;
        Work work = std::move(m_waiting->work);
        m_waiting.reset();
        // Set under the same lock that empties the slot; otherwise waitUntilIdle() could see
        // neither flag nor entry and return before the save ran.
        m_running = true;
        lock.unlock();
        work();
        work = nullptr; // what the save held goes here, off the main thread
        lock.lock();
        // Cleared only after `work` is destroyed, so a waiter returns with the save's captures
        // already released.
        m_running = false;
        m_changed.notify_all();
    }
}

} // namespace morwick
