/*
 * Reads the process's page counts from /proc/self/statm and turns them into bytes. Both public
 * figures take a fresh reading through the same helper, and a failed reading becomes 0.
 */
#include "platform/ProcessMemory.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace morwick {

namespace {

struct PageCounts {
    unsigned long long resident = 0;
    unsigned long long shared = 0;
};

bool readPageCounts(PageCounts& counts)
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[128];
    // One byte is held back for the terminator that sscanf needs.
    const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (length <= 0)
        return false;
    buffer[length] = '\0';
    unsigned long long size = 0;
    // The order check keeps the unsigned subtraction in anonymousResidentBytes from wrapping. With
    // 4096-byte pages, 5000 resident and 1200 shared give 3800 pages, or 15564800 bytes.
    return std::sscanf(buffer, "%llu %llu %llu", &size, &counts.resident, &counts.shared) == 3
        && counts.shared <= counts.resident;
}

qint64 pageBytes(unsigned long long pages)
{
    return qint64(pages) * qint64(::sysconf(_SC_PAGESIZE));
}

} // namespace

qint64 ProcessMemory::residentBytes()
{
    PageCounts counts;
    return readPageCounts(counts) ? pageBytes(counts.resident) : 0;
}

qint64 ProcessMemory::anonymousResidentBytes()
{
    PageCounts counts;
    return readPageCounts(counts) ? pageBytes(counts.resident - counts.shared) : 0;
}

} // namespace morwick
