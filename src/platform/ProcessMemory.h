#pragma once

#include <QtGlobal>

namespace morwick {

// This process's resident memory, read from the kernel's page counts in one
// short read (0 where /proc is not there).
class ProcessMemory final {
public:
    // All resident pages, in bytes.
    static qint64 residentBytes();
    // The anonymous part of them (heaps, stacks, the script engine's pages):
    // resident minus file-backed and shared pages, in bytes.
    static qint64 anonymousResidentBytes();
};

} // namespace morwick
