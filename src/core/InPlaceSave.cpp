/*
 * Overwrites an existing file where it stands, keeping a complete copy of the new text on disk
 * while the file may be half old and half new. write() first has writeCopy() make that copy, sync
 * it and mark its journal entry complete. Only then does it touch the target: piece by piece, cut
 * to length, synced, closed. The copy and its entry go last. Each failure ends in a FileError
 * carrying the errno value of the step that failed.
 */
#include "core/InPlaceSave.h"

#include "core/FileError.h"
#include "core/SaveJournal.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace morwick::InPlaceSave {

namespace {

// The file is rewritten a piece at a time, each piece a step a test can
// stop at.
constexpr qsizetype pieceSize = 1024 * 1024;

[[noreturn]] void failWriting(const QString& shownPath, int error)
{
    throw FileError(shownPath, error, FileError::Operation::writing);
}

// Writes `bytes` at their own offsets; false (errno set) on failure.
bool writeAt(int fd, const QByteArray& bytes, qsizetype from, qsizetype to)
{
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (from < to) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + from, size_t(to - from), off_t(from));
        if (n < 0) {
            // A signal came before anything was written; the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        from += n;
    }
    return true;
}

// A new file's name survives a crash only once its folder is synced as well. This is best effort:
// a folder that cannot be opened is passed over.
void syncFolder(const QByteArray& path)
{
    const QByteArray folder = path.left(std::max(qsizetype(1), path.lastIndexOf('/')));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes the complete, synced copy of `bytes` with its entry.
SaveJournal::Temporary writeCopy(const QByteArray& target, const QByteArray& bytes, const QString& shownPath,
                                 SaveJournal& journal)
{
    // For "/a" the last slash is at 0; keeping at least one character makes the folder "/".
    const QByteArray folder = target.left(std::max(qsizetype(1), target.lastIndexOf('/')));
    SaveJournal::Temporary copy = journal.createTemporary(SaveJournal::Kind::inPlace, folder, target);
    // A writable file can sit in a folder that refuses new ones, so the copy then goes to the
    // journal's folder. Other errors, such as a full disk, are not retried.
    if (copy.fd < 0 && (copy.error == EACCES || copy.error == EPERM || copy.error == EROFS))
        copy = journal.createTemporary(SaveJournal::Kind::inPlace, journal.folder(), target);
    if (copy.fd < 0)
        failWriting(shownPath, copy.error);
    int error = 0;
    if (!writeAt(copy.fd, bytes, 0, bytes.size()) || ::fsync(copy.fd) != 0)
        error = errno;
    // close() can report a late write error, but an earlier error is the one kept.
    if (::close(copy.fd) != 0 && error == 0)
        error = errno;
    copy.fd = -1;
    if (error == 0) {
        // The copy's name must be on disk before the entry calls the copy complete.
        syncFolder(copy.path);
        if (!copy.entry->noteCopyComplete())
            error = errno;
    }
    if (error != 0) {
        ::unlink(copy.path.constData());
        failWriting(shownPath, error);
    }
    return copy;
}

} // namespace

void write(const QByteArray& target, qint64 existingSize, const QByteArray& bytes, const QString& shownPath,
           SaveJournal& journal)
{
    SaveJournal::Temporary copy = writeCopy(target, bytes, shownPath, journal);
    SaveJournal::noteStep(SaveJournal::Step::copyComplete);
    // The copy goes with every failure from here on: the text is still in
    // the editor, and the error says the save failed.
    const auto fail = [&](int fd, int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(copy.path.constData());
        failWriting(shownPath, error);
    };
    // Opened without O_TRUNC, so the old text stays until it is overwritten, and without O_CREAT,
    // so a vanished target is an error.
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail(-1, errno);
    // When the file grows, say from 10 bytes to 25, the room is reserved first, so a full disk
    // shows before any old byte is lost. posix_fallocate() returns its error instead of setting
    // errno; the two codes let through mean it is not supported here.
    if (bytes.size() > existingSize) {
        const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL)
            fail(fd, error);
    }
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        if (!writeAt(fd, bytes, at, std::min(bytes.size(), at + pieceSize)))
            fail(fd, errno);
        SaveJournal::noteStep(SaveJournal::Step::documentPartWritten);
    }
    // Cuts off the old tail when the new text is shorter; for an empty text this is the only
    // change. The sync has to succeed before the copy may go.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        fail(fd, errno);
    if (::close(fd) != 0)
        fail(-1, errno);
    SaveJournal::noteStep(SaveJournal::Step::documentWritten);
    ::unlink(copy.path.constData());
    copy.entry->remove();
}

} // namespace morwick::InPlaceSave
