#include "platform/InPlaceSave.h"

#include "base/Descriptor.h"
#include "platform/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace morwick::InPlaceSave {

namespace {

// The file is rewritten a piece at a time, each piece a step a test can
// stop at.
constexpr qsizetype pieceSize = 1024 * 1024;

// Writes the bytes from `from` to `to` at their own offsets; false (errno
// set) on failure.
bool writeAt(int fd, const QByteArray& bytes, qsizetype from, qsizetype to)
{
    return Descriptor::writeAllAt(fd, QByteArrayView(bytes).sliced(from, to - from), from);
}

void syncFolder(const QByteArray& path)
{
    const QByteArray folder = path.left(std::max(qsizetype(1), path.lastIndexOf('/')));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes the complete, synced copy of `bytes` with its entry; none, with
// `error` set, when it cannot.
std::optional<SaveJournal::Temporary> writeCopy(const QByteArray& target, const QByteArray& bytes,
                                                SaveJournal& journal, int& error)
{
    const QByteArray folder = target.left(std::max(qsizetype(1), target.lastIndexOf('/')));
    SaveJournal::Temporary copy = journal.createTemporary(SaveJournal::Kind::inPlace, folder, target);
    if (copy.fd < 0 && (copy.error == EACCES || copy.error == EPERM || copy.error == EROFS))
        copy = journal.createTemporary(SaveJournal::Kind::inPlace, journal.folder(), target);
    if (copy.fd < 0) {
        error = copy.error;
        return std::nullopt;
    }
    error = 0;
    if (!writeAt(copy.fd, bytes, 0, bytes.size()) || ::fsync(copy.fd) != 0)
        error = errno;
    if (::close(copy.fd) != 0 && error == 0)
        error = errno;
    copy.fd = -1;
    if (error == 0) {
        syncFolder(copy.path);
        if (!copy.entry->noteCopyComplete())
            error = errno;
    }
    if (error != 0) {
        ::unlink(copy.path.constData());
        return std::nullopt;
    }
    return copy;
}

} // namespace

int write(const QByteArray& target, qint64 existingSize, const QByteArray& bytes, SaveJournal& journal)
{
    int error = 0;
    std::optional<SaveJournal::Temporary> copy = writeCopy(target, bytes, journal, error);
    if (!copy)
        return error;
    SaveJournal::noteStep(SaveJournal::Step::copyComplete);
    // The copy goes with every failure from here on: the text is still with
    // the caller, and the error says the save failed.
    const auto fail = [&](int fd, int reason) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(copy->path.constData());
        return reason;
    };
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(-1, errno);
    if (bytes.size() > existingSize) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            return fail(fd, reserved);
    }
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        if (!writeAt(fd, bytes, at, std::min(bytes.size(), at + pieceSize)))
            return fail(fd, errno);
        SaveJournal::noteStep(SaveJournal::Step::documentPartWritten);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return fail(fd, errno);
    if (::close(fd) != 0)
        return fail(-1, errno);
    SaveJournal::noteStep(SaveJournal::Step::documentWritten);
    ::unlink(copy->path.constData());
    copy->entry->remove();
    return 0;
}

} // namespace morwick::InPlaceSave
