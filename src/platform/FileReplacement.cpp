#include "platform/FileReplacement.h"

#include "platform/NativePath.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace morwick::FileReplacement {

namespace {

QString failure(const QString& path, int error)
{
    // The worker that writes the session asks too: std::strerror is not
    // safe on two threads.
    return NativePath::displayed(path) + QStringLiteral(": ")
        + QString::fromStdString(std::generic_category().message(error));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A regular file that takes nothing is as full as one that says so.
            errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

std::optional<QString> replace(const QString& path, QByteArrayView bytes)
{
    const QByteArray target = NativePath::encode(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // Hidden, and named so that it never ends like the file it stands in for.
    QByteArray temporary = folder + "/." + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(path, errno);
    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return failure(path, error);
    }
    // The rename is on the disk once the folder is flushed; the file is
    // whole either way.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

} // namespace morwick::FileReplacement
