#include "core/LargeBuffer.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace morwick::LargeBuffer {

namespace {
constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
// The pages a thread asks for at once; a buffer of fewer gets no threads.
constexpr std::size_t Slice = std::size_t(2) << 20;
constexpr std::size_t SmallestShared = 4 * Slice;
constexpr unsigned MostThreads = 4;
// How far ahead of the caller's writing pages are asked for.
constexpr std::size_t Ahead = 8 * Slice;
} // namespace

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // Only the whole large pages inside the buffer: the advice applies to
    // whole pages, and the memory around the buffer is not ours.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(LargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

Populator::Populator(void* data, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    // Whole slices inside the buffer, from the first slice boundary on: the
    // pages around it are not the buffer's alone.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + Slice - 1) & ~std::uintptr_t(Slice - 1);
    const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t(Slice - 1);
    const unsigned processors = std::thread::hardware_concurrency();
    if (last <= first || last - first < SmallestShared || processors < 2)
        return;
    m_buffer = static_cast<char*>(data);
    m_lead = first - begin;
    m_slices = (last - first) / Slice;
    const unsigned threads = std::min(MostThreads, processors - 1);
    m_threads.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { run(); });
    } catch (...) {
        // No thread to be had: the caller's writing maps the pages.
    }
#else
    (void)data;
    (void)bytes;
#endif
}

Populator::~Populator()
{
    stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

void Populator::reached(std::size_t bytes)
{
    if (m_threads.empty())
        return;
    m_reached.store(bytes, std::memory_order_relaxed);
    m_reached.notify_all();
}

void Populator::stop()
{
    m_stopped.store(true, std::memory_order_relaxed);
    m_reached.store(SIZE_MAX, std::memory_order_relaxed);
    m_reached.notify_all();
}

void Populator::run()
{
#if defined(MADV_POPULATE_WRITE)
    // Front to back, as the caller writes: the slices it reaches first are
    // the first ready, and none is asked for far ahead of it.
    for (std::size_t slice = m_next.fetch_add(1, std::memory_order_relaxed); slice < m_slices;
         slice = m_next.fetch_add(1, std::memory_order_relaxed)) {
        const std::size_t start = m_lead + slice * Slice;
        for (std::size_t seen = m_reached.load(std::memory_order_relaxed); seen < SIZE_MAX - Ahead && start > seen + Ahead;
             seen = m_reached.load(std::memory_order_relaxed))
            m_reached.wait(seen, std::memory_order_relaxed);
        if (m_stopped.load(std::memory_order_relaxed))
            return;
        if (::madvise(m_buffer + start, Slice, MADV_POPULATE_WRITE) != 0)
            return; // not offered here, or no memory: writing maps the pages
    }
#endif
}

} // namespace morwick::LargeBuffer
