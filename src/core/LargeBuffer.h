#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace morwick::LargeBuffer {

// Asks the system to back a freshly allocated, not yet written buffer of
// several megabytes with large pages, so that filling it takes a few hundred
// page faults instead of tens of thousands. Small buffers and systems
// without the facility are left as they are; nothing else changes.
void preferLargePages(void* data, std::size_t bytes);

// Maps the pages of a freshly allocated buffer on a few threads while the
// caller writes it front to back. The system makes a page ready (finds
// memory, clears it) when it is first touched, and that is most of the cost
// of filling a new buffer of tens of megabytes: shared out, it takes a
// fraction of the time. The threads only ask for pages, a little ahead of
// where the caller has written (so a text that comes out shorter than its
// buffer leaves the rest unmapped), and never write them, so the caller may
// write meanwhile. Small buffers, one-processor machines and systems without
// the facility get no threads. The destructor waits for the threads.
class Populator {
public:
    Populator(void* data, std::size_t bytes);
    ~Populator();
    Populator(const Populator&) = delete;
    Populator& operator=(const Populator&) = delete;

    // The caller has written the first `bytes` of the buffer.
    void reached(std::size_t bytes);
    // No more pages are needed: the threads end after the slice they are on.
    void stop();

private:
    void run();

    char* m_buffer = nullptr;
    std::size_t m_lead = 0; // from the buffer's start to the first whole slice
    std::size_t m_slices = 0;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_reached{0};
    std::atomic<bool> m_stopped{false};
    std::vector<std::thread> m_threads;
};

} // namespace morwick::LargeBuffer
