#include "platform/FileReplacement.h"

#include "base/Descriptor.h"
#include "platform/NativePath.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// The six characters mkostemp puts in place of "XXXXXX".
constexpr qsizetype temporarySuffixLength = 6;

bool isTemporarySuffix(QByteArrayView suffix)
{
    if (suffix.size() != temporarySuffixLength)
        return false;
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The name of the file a private file stood in for: ".<name>.XXXXXX" gives
// <name>; anything else gives nothing.
QByteArrayView standsInFor(QByteArrayView entry)
{
    const qsizetype shortest = 1 + 1 + 1 + temporarySuffixLength;
    if (entry.size() < shortest || entry.front() != '.')
        return {};
    const qsizetype dot = entry.size() - temporarySuffixLength - 1;
    if (entry[dot] != '.' || !isTemporarySuffix(entry.sliced(dot + 1)))
        return {};
    return entry.sliced(1, dot - 1);
}

} // namespace

QStringList sweepLeftovers(const QString& folder, bool (*isTarget)(QByteArrayView name))
{
    const QByteArray path = NativePath::encode(folder);
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            const QByteArrayView target = standsInFor(name);
            if (!target.isEmpty() && isTarget(target))
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    QStringList removed;
    for (const QByteArray& name : std::as_const(names)) {
        const QByteArray file = path + '/' + name;
        struct stat info {};
        if (::lstat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(file.constData()) == 0)
            removed.append(NativePath::decode(name));
    }
    return removed;
}

std::optional<QString> replace(const QString& path, QByteArrayView bytes)
{
    if (const int error = replaceFile(path, bytes))
        return failure(path, error);
    return std::nullopt;
}

int replaceFile(const QString& path, QByteArrayView bytes)
{
    const QByteArray target = NativePath::encode(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // Hidden, and named so that it never ends like the file it stands in for.
    QByteArray temporary = folder + "/." + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (!Descriptor::writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return error;
    }
    // The rename is on the disk once the folder is flushed; the file is
    // whole either way.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

} // namespace morwick::FileReplacement
