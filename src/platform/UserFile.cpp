/*
 * Follows a path's links one by one, judges what lies at the end and reads it if it is a regular
 * file within the rules. find() and read() share judge(); read() goes on to open the file, and
 * checks that it is the one judged before taking its bytes. Failures come back as a state with a
 * reason, while a path with nothing there is `missing` and has none.
 */
#include "platform/UserFile.h"

#include "platform/NativePath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace morwick::UserFile {

namespace {

// Links followed at most before a path counts as unreadable.
constexpr int linkLimit = 40;

QString cannotBeRead(int error)
{
    return QStringLiteral("it cannot be read: ") + QString::fromStdString(std::generic_category().message(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

// Rounds down to whole units: a limit of 65536 reads "64 KB", one of 1572864 reads "1 MB".
QString tooLarge(qint64 sizeLimit)
{
    return sizeLimit >= 1024 * 1024 ? QStringLiteral("it is larger than %1 MB").arg(sizeLimit / (1024 * 1024))
                                    : QStringLiteral("it is larger than %1 KB").arg(sizeLimit / 1024);
}

// Keeps the lstat() result beside the verdict, so that read() can tell whether it opened the same
// file.
struct Judged {
    Found found;
    struct stat info {};
};

Judged judge(const QString& path, qint64 sizeLimit)
{
    QByteArray file = NativePath::encode(path);
    Judged judged;
    const auto refuse = [&](const QString& reason) {
        judged.found.state = State::refused;
        judged.found.file = NativePath::decode(file);
        judged.found.reason = reason;
        return judged;
    };
    for (int links = 0;; ++links) {
        // lstat() does not follow links, so each one is seen and the final path is known. That
        // path is reported even when nothing is there, as the place where the file can be made.
        if (::lstat(file.constData(), &judged.info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return refuse(cannotBeRead(errno));
            judged.found.state = State::missing;
            judged.found.file = NativePath::decode(file);
            return judged;
        }
        if (!S_ISLNK(judged.info.st_mode))
            break;
        // Reached at the 41st link, after 40 were followed.
        if (links == linkLimit)
            return refuse(QStringLiteral("its links lead round in a circle"));
        char target[PATH_MAX];
        const ssize_t length = ::readlink(file.constData(), target, sizeof target);
        if (length < 0)
            return refuse(cannotBeRead(errno));
        // readlink() does not end the text with a zero byte, so the length is needed.
        const QByteArray next(target, length);
        // A relative target starts from the link's own folder: "/a/b/list" leading to "../c/list"
        // becomes "/a/b/../c/list".
        file = next.startsWith('/') ? next : file.left(file.lastIndexOf('/') + 1) + next;
    }
    if (!S_ISREG(judged.info.st_mode))
        return refuse(kindOf(judged.info.st_mode));
    if (judged.info.st_uid != ::geteuid())
        return refuse(QStringLiteral("it belongs to another user"));
    if (judged.info.st_size > sizeLimit)
        return refuse(tooLarge(sizeLimit));
    judged.found.state = State::regular;
    judged.found.file = NativePath::decode(file);
    return judged;
}

} // namespace

Found find(const QString& path, qint64 sizeLimit)
{
    return judge(path, sizeLimit).found;
}

Contents read(const QString& path, qint64 sizeLimit)
{
    const Judged judged = judge(path, sizeLimit);
    Contents contents;
    // Copies the state, file and reason; `bytes` stays empty unless the whole read succeeds.
    static_cast<Found&>(contents) = judged.found;
    if (judged.found.state != State::regular)
        return contents;
    const auto refuse = [&](const QString& reason) {
        contents.state = State::refused;
        contents.reason = reason;
        return contents;
    };
    // Opened without waiting and looked at again: what lies at the path may
    // have changed since it was judged.
    const int fd = ::open(NativePath::encode(judged.found.file).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(cannotBeRead(errno));
    struct stat opened {};
    // Device and inode together identify a file, so a different pair means another file took the
    // path after it was judged.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != judged.info.st_dev
        || opened.st_ino != judged.info.st_ino) {
        ::close(fd);
        return refuse(QStringLiteral("it changed while it was read"));
    }
    // One byte more than the limit: with a limit of 1000, a 1001st byte shows that the file has
    // grown too large since it was judged, without reading the rest.
    QByteArray bytes(sizeLimit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        // A signal came before any byte was read; the read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, since close() may change errno.
            const int error = errno;
            ::close(fd);
            return refuse(cannotBeRead(error));
        }
        if (n == 0)
            break;
        // A read may bring fewer bytes than asked for, so the loop runs until the end of the file
        // or a full buffer.
        filled += n;
    }
    ::close(fd);
    if (filled > sizeLimit)
        return refuse(tooLarge(sizeLimit));
    bytes.truncate(filled);
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace morwick::UserFile
