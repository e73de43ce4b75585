#include "platform/FileSave.h"

#include "base/Descriptor.h"
#include "platform/InPlaceSave.h"
#include "platform/NativePath.h"
#include "platform/SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace morwick::FileSave {

namespace {

// What the process's umask allows of rw-rw-rw-. Read from /proc so that no
// other thread sees umask change.
mode_t umaskedFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    return 0644;
}

// The extended attributes of the file at `source`, copied onto `fd` where the
// file system and the process allow it; a copy that fails loses nothing the
// save must keep.
void copyExtendedAttributes(const QByteArray& source, int fd)
{
    const ssize_t size = ::listxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, Qt::Uninitialized);
    const ssize_t got = ::listxattr(source.constData(), names.data(), size_t(names.size()));
    if (got <= 0)
        return;
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(source.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, Qt::Uninitialized);
        const ssize_t read = ::getxattr(source.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read >= 0)
            ::fsetxattr(fd, name.constData(), value.constData(), size_t(read), 0);
    }
}

void syncFolderOfSave(const QByteArray& folder)
{
    // The rename itself is durable only once the folder is flushed.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString destination(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (char* resolved = ::realpath(native.constData(), nullptr)) {
        const QString result = NativePath::decode(resolved);
        std::free(resolved);
        return result;
    }
    // A link whose target does not exist yet: follow the chain by hand so
    // the save creates the target and keeps the link.
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo link(current);
        if (!link.isSymLink())
            break;
        const QString target = link.symLinkTarget();
        if (target.isEmpty())
            return path;
        current = QDir::cleanPath(target);
    }
    const QFileInfo last(current);
    const QString folder = last.absolutePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return (canonicalFolder.isEmpty() ? folder : canonicalFolder) + QLatin1Char('/') + last.fileName();
}

int write(const QString& path, const QByteArray& bytes, std::optional<mode_t> newFileMode)
{
    const QString file = destination(path);
    const QByteArray folder = NativePath::encode(QFileInfo(file).absolutePath());
    const QByteArray target = NativePath::encode(file);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    SaveJournal journal(SaveJournal::standardFolder());
    if (exists && existing.st_nlink > 1)
        return InPlaceSave::write(target, existing.st_size, bytes, journal);
    SaveJournal::Temporary made = journal.createTemporary(SaveJournal::Kind::rename, folder, target);
    const QByteArray& temporary = made.path;
    const int fd = made.fd;
    if (fd < 0) {
        if (exists && (made.error == EACCES || made.error == EPERM))
            return InPlaceSave::write(target, existing.st_size, bytes, journal);
        return made.error;
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return error;
    };
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode.value_or(umaskedFileMode());
    if (exists) {
        // Owner and group where the process may set them; the group alone
        // when only that is allowed.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 && ::fchown(fd, uid_t(-1), existing.st_gid) != 0) {
            // Neither: the new file keeps the process's own owner and group.
        }
        copyExtendedAttributes(target, fd);
    }
    // After the owner: changing the owner may clear the set-id bits.
    if (::fchmod(fd, mode) != 0 || !Descriptor::writeAllAt(fd, bytes, 0) || ::fsync(fd) != 0)
        return fail(errno);
    SaveJournal::noteStep(SaveJournal::Step::temporaryWritten);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    syncFolderOfSave(folder);
    return 0;
}

} // namespace morwick::FileSave
