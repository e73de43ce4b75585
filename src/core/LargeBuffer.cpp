#include "core/LargeBuffer.h"

#include <cstdint>

#include <sys/mman.h>

namespace morwick::LargeBuffer {

namespace {
constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
}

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

} // namespace morwick::LargeBuffer
