#pragma once

#include <cstddef>

namespace morwick::LargeBuffer {

// Asks the system to back a freshly allocated, not yet written buffer of
// several megabytes with large pages, so that filling it takes a few hundred
// page faults instead of tens of thousands. Small buffers and systems
// without the facility are left as they are; nothing else changes.
void preferLargePages(void* data, std::size_t bytes);

} // namespace morwick::LargeBuffer
