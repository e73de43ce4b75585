#pragma once

#include <QByteArrayView>

#include <sys/types.h>

namespace morwick {

// Writing bytes to an open file descriptor in blocking mode (a file, a
// pipe): all of them, or a failure with errno saying why. A call the
// kernel interrupts is made again. A call that takes nothing of what is
// left, though it reports no error, counts as a full disk (ENOSPC): a file
// that accepts no byte is as full as one that says so, and asking again
// would never end. After a failure some of the bytes may have been
// written. Any thread.
namespace Descriptor {

// Writes at the descriptor's offset, which moves past the bytes.
bool writeAll(int fd, QByteArrayView bytes);
// Writes at `offset` of the file; the descriptor's own offset stays.
bool writeAllAt(int fd, QByteArrayView bytes, qint64 offset);

// The system call the loop makes, as pwrite() answers: the bytes written,
// or -1 with errno set. Production code uses writeAll()/writeAllAt(), which
// pass ::write and ::pwrite; a test passes a call of its own to see how the
// loop meets an answer the kernel rarely gives.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size, off_t offset);
bool writeAllThrough(WriteCall call, int fd, QByteArrayView bytes, qint64 offset);

} // namespace Descriptor

} // namespace morwick
