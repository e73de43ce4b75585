/*
 * Turns write calls that may take only part of a buffer into all-or-failure writes. Both public
 * functions run the same loop and differ just in the function passed to it, whose shared signature
 * makes the plain write ignore its offset.
 */
#include "base/Descriptor.h"

#include <cerrno>

#include <unistd.h>

namespace morwick::Descriptor {

namespace {

ssize_t writeAtOffset(int fd, const void* data, size_t size, off_t)
{
    return ::write(fd, data, size);
}

ssize_t writeAtPosition(int fd, const void* data, size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

} // namespace

bool writeAllThrough(WriteCall call, int fd, QByteArrayView bytes, qint64 offset)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = call(fd, data, size_t(left), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        // After a short write, say 3 of 10 bytes, the next call gets the remaining 7 at offset +
        // 3.
        data += written;
        left -= written;
        offset += written;
    }
    return true;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    return writeAllThrough(&writeAtOffset, fd, bytes, 0);
}

bool writeAllAt(int fd, QByteArrayView bytes, qint64 offset)
{
    return writeAllThrough(&writeAtPosition, fd, bytes, offset);
}

} // namespace morwick::Descriptor
