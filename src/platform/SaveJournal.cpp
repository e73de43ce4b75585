/*
 * Keeps a small text record on disk for a running save, with an flock telling a live save from one
 * whose process died. createTemporary() picks a name, has begin() write and link the entry, then
 * creates the file; the Entry carries the descriptor, and with it the lock, until remove() or
 * keep(). noteCopyComplete() changes one byte in place, so it, encode() and decode() must agree on
 * where the stage stands. A later scan() tries the locks: entries it gets are handed over still
 * locked, the others yield just the copy they name.
 */
#include "platform/SaveJournal.h"

#include "base/Descriptor.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

// The stage is one byte at a fixed place, so that moving it on is a single
// one-byte write that leaves the entry whole whatever stops it.
constexpr QByteArrayView header = "morwick-save 1\nstage ";
constexpr char writingCopyMark = 'w';
constexpr char copyCompleteMark = 'c';
constexpr QByteArrayView entrySuffix = ".save";
constexpr QByteArrayView pendingPrefix = ".pending-";
// An entry is a few lines; anything longer is not one of ours.
constexpr qsizetype entryLimit = 64 * 1024;

std::function<void(SaveJournal::Step)>& stepObserver()
{
    static std::function<void(SaveJournal::Step)> observer;
    return observer;
}

// Puts the folder's new name on disk, which an fsync of the file alone does not promise. Failure
// is not reported, and begin() goes on regardless.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::optional<QByteArray> readEntry(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        if (bytes.size() > entryLimit)
            return std::nullopt;
    }
}

QByteArray randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // SaveRecovery::isTemporaryOf() accepts six ASCII letters or digits and nothing else, so
    // length and alphabet must match it.
    QByteArray suffix(6, Qt::Uninitialized);
    // sizeof counts the closing null: 63 - 1 = 62, and bounded() gives indexes 0 to 61.
    for (char& c : suffix)
        c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return suffix;
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Whether `fd` is still the file at `path`: an entry removed between its
// opening and its locking belongs to a save that finished.
bool isStillAt(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

// ---- Entry

SaveJournal::Entry::Entry(int fd, QByteArray path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

// The source is left with -1, so its destructor does not unlink the file the new owner holds.
SaveJournal::Entry::Entry(Entry&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
{
}

SaveJournal::Entry& SaveJournal::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        remove();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SaveJournal::Entry::~Entry()
{
    remove();
}

bool SaveJournal::Entry::noteCopyComplete()
{
    const char mark = copyCompleteMark;
    // The header is 21 bytes long, so offset 21 holds the mark, and 'w' becomes 'c' without moving
    // anything. The fsync comes before success is reported, as the caller may then start to
    // overwrite the document.
    return Descriptor::writeAllAt(m_fd, QByteArrayView(&mark, 1), header.size()) && ::fsync(m_fd) == 0;
}

void SaveJournal::Entry::remove()
{
    if (m_fd < 0)
        return;
    // Unlinked while still locked, so that no launch takes the entry of a
    // save that is finishing for one that was left.
    const int saved = errno;
    ::unlink(m_path.constData());
    ::close(std::exchange(m_fd, -1));
    // unlink() and close() may change errno; restoring it lets an entry be destroyed on a failure
    // path without losing the error.
    errno = saved;
}

// Closing releases the lock, so a later scan() can take the entry; with m_fd at -1 the destructor
// then leaves the file alone.
void SaveJournal::Entry::keep()
{
    if (m_fd < 0)
        return;
    const int saved = errno;
    ::close(std::exchange(m_fd, -1));
    errno = saved;
}

// ---- The journal

SaveJournal::SaveJournal(const QString& folder)
    : m_folder(NativePath::encode(folder))
{
}

QString SaveJournal::standardFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Morwick/saves");
}

QByteArray SaveJournal::encode(const Record& record)
{
    // A rename save of "/a" gives "stage w", "kind rename", "document L2E=" and a "copy" line
    // after the first line.
    QByteArray bytes = header.toByteArray();
    bytes += record.stage == Stage::copyComplete ? copyCompleteMark : writingCopyMark;
    bytes += record.kind == Kind::inPlace ? "\nkind in-place\n" : "\nkind rename\n";
    // Paths are bytes of any kind: base64 keeps them on one line each.
    bytes += "document " + record.document.toBase64() + '\n';
    bytes += "copy " + record.copy.toBase64() + '\n';
    return bytes;
}

std::optional<SaveJournal::Record> SaveJournal::decode(const QByteArray& bytes)
{
    if (!bytes.startsWith(header) || !bytes.endsWith('\n'))
        return std::nullopt;
    // The header ends in a space, so bytes that pass both tests are longer than it. Dropping the
    // last newline keeps split() from adding an empty fifth part.
    const QList<QByteArray> lines = bytes.sliced(header.size()).chopped(1).split('\n');
    if (lines.size() != 4)
        return std::nullopt;
    Record record;
    if (lines[0] == QByteArrayView(&copyCompleteMark, 1))
        record.stage = Stage::copyComplete;
    else if (lines[0] != QByteArrayView(&writingCopyMark, 1))
        return std::nullopt;
    if (lines[1] == "kind in-place")
        record.kind = Kind::inPlace;
    else if (lines[1] != "kind rename")
        return std::nullopt;
    const auto path = [](const QByteArray& line, QByteArrayView key) -> std::optional<QByteArray> {
        if (!line.startsWith(key))
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(line.sliced(key.size()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return std::nullopt;
        return decoded.decoded;
    };
    const std::optional<QByteArray> document = path(lines[2], "document ");
    const std::optional<QByteArray> copy = path(lines[3], "copy ");
    if (!document || !copy)
        return std::nullopt;
    record.document = *document;
    record.copy = *copy;
    return record;
}

std::optional<SaveJournal::Entry> SaveJournal::begin(const Record& record)
{
    if (!QDir().mkpath(NativePath::decode(m_folder))) {
        errno = EACCES;
        return std::nullopt;
    }
    const QByteArray bytes = encode(record);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Written under a name the launch does not read as an entry, then
        // linked under its own: an entry is whole or not there.
        QByteArray pending = m_folder + '/' + pendingPrefix.toByteArray() + "XXXXXX";
        const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        const auto fail = [&] {
            const int error = errno;
            ::unlink(pending.constData());
            ::close(fd);
            errno = error;
            return std::nullopt;
        };
        // Locked before it gets its entry name, or a scan() could take it for a dead process's;
        // synced before too, so that the name does not lead to half an entry after a crash.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Descriptor::writeAll(fd, bytes) || ::fsync(fd) != 0)
            return fail();
        // ".pending-Ab3dE9" is linked as "Ab3dE9.save". link() fails when that name exists, where
        // rename() would replace another save's entry.
        const QByteArray path = m_folder + '/' + pending.right(6) + entrySuffix.toByteArray();
        if (::link(pending.constData(), path.constData()) != 0) {
            if (errno == EEXIST) {
                fail();
                continue;
            }
            return fail();
        }
        ::unlink(pending.constData());
        syncFolder(m_folder);
        return Entry(fd, path);
    }
    errno = EEXIST;
    return std::nullopt;
}

SaveJournal::Temporary SaveJournal::createTemporary(Kind kind, const QByteArray& folder, const QByteArray& document)
{
    Temporary made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.path = folder + '/' + SaveRecovery::temporaryName(nameOf(document), randomSuffix());
        // Journalled before the file exists: a crash in between leaves an entry naming no file,
        // not a file that no entry names.
        made.entry = begin(Record{kind, Stage::writingCopy, document, made.path});
        if (!made.entry && kind == Kind::inPlace) {
            made.error = errno;
            return made;
        }
        made.fd = ::open(made.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // `error` may still hold EEXIST from an earlier attempt here, so success is told by `fd`.
        if (made.fd >= 0)
            return made;
        made.error = errno;
        // After EEXIST the entry names a file this save did not make, so it goes before the next
        // attempt.
        made.entry.reset();
        if (made.error != EEXIST)
            return made;
    }
    return made;
}

SaveJournal::Scan SaveJournal::scan()
{
    Scan scan;
    DIR* folder = ::opendir(m_folder.constData());
    if (!folder)
        return scan;
    QList<QByteArray> names;
    while (const dirent* item = ::readdir(folder))
        names.append(QByteArray(item->d_name));
    ::closedir(folder);
    for (const QByteArray& name : std::as_const(names)) {
        const bool isEntry = name.endsWith(entrySuffix) && name.size() > entrySuffix.size();
        const bool isPending = name.startsWith(pendingPrefix);
        if (!isEntry && !isPending)
            continue;
        const QByteArray path = m_folder + '/' + name;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a
        // special file, which the S_ISREG test then drops.
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            continue;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (held && !isStillAt(fd, path)) {
            ::close(fd);
            continue;
        }
        if (isPending) {
            // A dead process's entry that never got its name names no file
            // the process made.
            Entry pending(fd, path);
            // A running writer's file is just closed; otherwise the end of `pending` unlinks it.
            if (!held)
                pending.keep();
            continue;
        }
        const std::optional<QByteArray> bytes = readEntry(fd);
        std::optional<Record> record = bytes ? decode(*bytes) : std::nullopt;
        if (!held) {
            if (record)
                scan.liveCopies.append(record->copy);
            ::close(fd);
            continue;
        }
        // The lock moves along with the descriptor. Destroying this element deletes the entry
        // file, so whoever leaves the matter open must call keep() first.
        scan.left.push_back({Entry(fd, path), std::move(record)});
    }
    return scan;
}

void SaveJournal::setStepObserver(std::function<void(Step)> observer)
{
    stepObserver() = std::move(observer);
}

void SaveJournal::noteStep(Step step)
{
    // Without an observer the empty function tests false and the step passes unnoticed.
    if (const std::function<void(Step)>& observer = stepObserver())
        observer(step);
}

} // namespace morwick
