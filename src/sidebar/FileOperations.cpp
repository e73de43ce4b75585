/*
 * Changes files and folders on disk: creating, renaming, moving, copying and trashing. For a move
 * or copy, placement() gathers what lstat and realpath report, FileOperationRules judges that
 * snapshot, and only then is the disk touched. The local helpers hand back 0 or an errno value,
 * which the public functions turn into a thrown FileOperationError. A move is tried as a rename
 * first and becomes copyTree() followed by removeTree() only on EXDEV. No state is kept between
 * calls, so a check can be stale by the time of the change; EEXIST from the exclusive system calls
 * covers that gap.
 */
#include "sidebar/FileOperations.h"

#include "base/Descriptor.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/Workspace.h"
#include "sidebar/PathRelation.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

// Works on the text alone and resolves no links: "/a/b/../c/" becomes "/a/c". Dropping the
// trailing slash matters, because lstat on "link/" would follow the link instead of describing it.
QString standardized(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QByteArray native(const QString& path) { return NativePath::encode(path); }

// The encoded bytes are a temporary that lives until the end of the full expression, so the
// pointer stays valid for the call.
bool lstatOf(const QString& path, struct stat& info) { return ::lstat(native(path).constData(), &info) == 0; }

// A folder itself, not a link to one.
bool isUnlinkedDirectory(const QString& path)
{
    struct stat info{};
    return lstatOf(path, info) && S_ISDIR(info.st_mode);
}

// Compares device and inode together, since inode numbers repeat across volumes. If either path
// cannot be examined the answer is false.
bool sameItem(const QString& a, const QString& b)
{
    struct stat first{};
    struct stat second{};
    return lstatOf(a, first) && lstatOf(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString resolved(const QString& path)
{
    char buffer[PATH_MAX];
    // realpath needs the whole path to exist, so a dangling link or a missing item comes back
    // unresolved rather than as an error.
    if (!::realpath(native(path).constData(), buffer))
        return path;
    return NativePath::decode(QByteArrayView(buffer, qsizetype(std::strlen(buffer))));
}

// Renames without ever replacing an existing item: 0 or an error number
// (EEXIST when something is in the way).
int renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Kept at once, since later calls may overwrite errno.
    const int error = errno;
    // These three values can mean that the exclusive flag is not supported here. Anything else is
    // a real answer and goes back as it is: move() waits for EXDEV to start copying, and its
    // callers' messages depend on EEXIST.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // The file system has no exclusive rename. A file gets a second name,
    // which fails when the target exists, and loses its first.
    struct stat info{};
    if (::lstat(source.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode)) {
        // On Linux link() does not follow a symbolic link, so a link gets the second name itself,
        // not the file it leads to. Failures other than EEXIST, such as EPERM where hard links are
        // lacking, fall through to the checked rename below.
        if (::link(source.constData(), target.constData()) == 0)
            return ::unlink(source.constData()) == 0 ? 0 : errno;
        if (errno == EEXIST)
            return EEXIST;
    }
    // A folder (or a file system without hard links): the target is checked
    // just before the rename; only a rival made in between could be hit.
    if (::lstat(target.constData(), &info) == 0)
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// The names in a folder (without "." and ".."); 0 or an error number.
int entriesOf(const QByteArray& folder, QStringList& entries)
{
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return errno;
    // The names are collected and the folder closed before anyone acts on them. removeTree() and
    // copyTree() can therefore recurse without holding a descriptor open per level, and removals
    // do not disturb a listing in progress.
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..")
            entries << NativePath::decode(child);
    }
    ::closedir(listing);
    return 0;
}

// Whether a removal first makes folders writable: only for what a failed
// copy made, whose read-only folders got their mode last.
enum class Unlock { no, yes };

// Removes depth first, because rmdir accepts only empty folders. Each level uses lstat, so a
// symbolic link is unlinked itself and the folder it leads to is left alone.
int removeTree(const QString& path, Unlock unlock = Unlock::no)
{
    const QByteArray name = native(path);
    struct stat info{};
    // An item that is already gone counts as removed.
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(name.constData()) == 0 ? 0 : errno;
    // Must come before the listing: without read, write and search permission for the owner, the
    // entries could be neither listed nor unlinked. A copied folder of mode 0555 becomes 0755
    // here.
    if (unlock == Unlock::yes)
        ::chmod(name.constData(), (info.st_mode & 07777) | S_IRWXU);
    QStringList entries;
    if (const int error = entriesOf(name, entries))
        return error;
    int result = 0;
    for (const QString& entry : std::as_const(entries)) {
        // One failure does not stop the siblings from being removed. The first error is the one
        // reported, and the folder itself is then left in place.
        if (const int error = removeTree(FileOperationRules::childPath(path, entry), unlock); error && !result)
            result = error;
    }
    if (result)
        return result;
    return ::rmdir(name.constData()) == 0 ? 0 : errno;
}

int copyFile(const QByteArray& from, const QByteArray& to, const struct stat& info, bool& made)
{
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since the caller's
    // lstat.
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    // O_EXCL keeps an existing file from being opened and overwritten. The umask may strip bits
    // from the mode given here, which is why fchmod sets it again after the data is in.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        // Saved before close(), which may change errno.
        const int error = errno;
        ::close(in);
        return error;
    }
    // Set only after the exclusive open succeeded, so a target belonging to someone else is never
    // marked for removal by the caller.
    made = true;
    int result = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result = errno;
            break;
        }
        if (got == 0)
            break;
        // Relies on writeAll leaving the cause in errno when it reports failure.
        if (!Descriptor::writeAll(out, QByteArrayView(buffer, got))) {
            result = errno;
            break;
        }
    }
    if (!result) {
        ::fchmod(out, info.st_mode & 07777);
        // Set after the last write, since writing would move the modification time forward again.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // Some file systems, NFS among them, report a failed write only at close, so this result
    // counts too. An earlier error takes precedence.
    if (::close(out) != 0 && !result)
        result = errno;
    return result;
}

// Copies one item (a folder with everything in it) to a path where nothing
// is; 0 or an error number. Links are copied as links. `made` turns true
// once the copy's top item exists, which is then this copy's to remove.
int copyTree(const QString& from, const QString& to, bool& made)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    struct stat info{};
    if (::lstat(source.constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        // Some file systems report a size of 0 for links, hence the PATH_MAX fallback. readlink
        // adds no terminator; truncating to the returned length makes the byte array end there.
        QByteArray link(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(source.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return errno;
        link.truncate(length);
        if (::symlink(link.constData(), target.constData()) != 0)
            return errno;
        made = true;
        return 0;
    }
    if (S_ISREG(info.st_mode)) {
        const int error = copyFile(source, target, info, made);
        return error;
    }
    if (S_ISFIFO(info.st_mode)) {
        if (::mkfifo(target.constData(), info.st_mode & 07777) != 0)
            return errno;
        made = true;
        return 0;
    }
    // Sockets and device nodes are refused. Inside a folder this ends the whole copy with ENOTSUP,
    // and the caller removes the part already made.
    if (!S_ISDIR(info.st_mode))
        return ENOTSUP;
    // The folder stays writable until its entries are in.
    if (::mkdir(target.constData(), (info.st_mode & 07777) | S_IRWXU) != 0)
        return errno;
    // From here on a failure leaves something behind, even if no entry was copied yet.
    made = true;
    QStringList entries;
    if (const int error = entriesOf(source, entries))
        return error;
    for (const QString& entry : std::as_const(entries)) {
        // The flag for an entry is dropped on purpose: the top item's `made` is already true, and
        // removing that item takes the entries with it.
        bool inner = false;
        if (const int error = copyTree(FileOperationRules::childPath(from, entry), FileOperationRules::childPath(to, entry), inner))
            return error;
    }
    ::chmod(target.constData(), info.st_mode & 07777);
    // The source's mode went on last. For a folder of mode 0555, mkdir asks for 0755 so that
    // entries can be added, and chmod then brings it back to 0555.
    return 0;
}

// Builds the refusal for a taken name. Inside FileOperations a plain exists() finds the member
// that tests a path, so callers there must write morwick::exists.
FileOperationError exists(const QString& name)
{
    return FileOperationError::refusal(FileOperationError::alreadyExists,
                                       FileOperationRules::alreadyExistsMessage(NativePath::displayed(name)));
}

} // namespace

// False also covers an lstat that failed for another reason, such as a parent folder that may not
// be searched. Creation and renaming therefore still have to handle errors of their own.
bool FileOperations::exists(const QString& path)
{
    struct stat info{};
    return lstatOf(path, info);
}

FileOperationRules::Placement FileOperations::placement(const QString& source, const QString& destination)
{
    FileOperationRules::Placement placement;
    placement.source = standardized(source);
    placement.destination = standardized(destination);
    // A link to a folder counts as no directory, on either side; where it leads shows only in the
    // resolved paths below.
    placement.sourceIsDirectory = isUnlinkedDirectory(placement.source);
    placement.destinationIsDirectory = isUnlinkedDirectory(placement.destination);
    placement.resolvedSource = resolved(placement.source);
    placement.resolvedDestination = resolved(placement.destination);
    const QString target = FileOperationRules::childPath(placement.destination, PathRelation::lastComponent(placement.source));
    placement.targetExists = exists(target);
    // True when source and target are one item spelled in different letter case. On a volume that
    // ignores case, moving "/v/Docs/a.txt" into "/v/docs" gives the target "/v/docs/a.txt", which
    // exists and is the source. Identical spelling leaves this false with targetExists true.
    placement.targetIsSource = placement.targetExists && target != placement.source
        && target.compare(placement.source, Qt::CaseInsensitive) == 0 && sameItem(target, placement.source);
    return placement;
}

QString FileOperations::createEntry(const QString& name, bool isDirectory, const QString& folder)
{
    const std::optional<QString> trimmed = FileOperationRules::validName(name);
    if (!trimmed)
        throw FileOperationError::refusal(FileOperationError::invalidName,
                                          FileOperationRules::invalidNameMessage(NativePath::displayed(name)));
    const QString path = FileOperationRules::childPath(standardized(folder), *trimmed);
    if (exists(path))
        throw morwick::exists(*trimmed);
    const QByteArray target = native(path);
    if (isDirectory) {
        if (::mkdir(target.constData(), 0777) != 0) {
            // Copied before the message strings are built, which might change errno. EEXIST means
            // that the name was taken after the check above.
            const int error = errno;
            throw error == EEXIST ? morwick::exists(*trimmed) : FileOperationError::systemFailure(error, *trimmed, QStringLiteral("created"));
        }
        return path;
    }
    // Exclusive: a file that appeared since the check is never truncated.
    const int file = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) {
        const int error = errno;
        throw error == EEXIST ? morwick::exists(*trimmed) : FileOperationError::systemFailure(error, *trimmed, QStringLiteral("created"));
    }
    ::close(file);
    return path;
}

QString FileOperations::rename(const QString& path, const QString& name)
{
    const std::optional<QString> trimmed = FileOperationRules::validName(name);
    if (!trimmed)
        throw FileOperationError::refusal(FileOperationError::invalidName,
                                          FileOperationRules::invalidNameMessage(NativePath::displayed(name)));
    const QString source = standardized(path);
    const QString target = FileOperationRules::childPath(FileOperationRules::parentPath(source), *trimmed);
    // Without this early return, an unchanged name would find the item itself at the target.
    if (target == source)
        return source;
    // Only the item itself may be "in the way": a change of letter case on
    // a volume that ignores case. Any other item of that name stays.
    const bool caseOnly = exists(target) && target.compare(source, Qt::CaseInsensitive) == 0 && sameItem(source, target);
    if (exists(target) && !caseOnly)
        throw morwick::exists(*trimmed);
    // A change of case such as "Notes.txt" to "notes.txt" needs the plain rename, because the
    // exclusive one would find the item itself in the way and give EEXIST.
    const int error = caseOnly ? (::rename(native(source).constData(), native(target).constData()) == 0 ? 0 : errno)
                               : renameWithoutReplacing(source, target);
    if (error == EEXIST)
        throw morwick::exists(*trimmed);
    if (error)
        throw FileOperationError::systemFailure(error, NativePath::displayed(PathRelation::lastComponent(source)), QStringLiteral("renamed"));
    return target;
}

QString FileOperations::move(const QString& source, const QString& destination)
{
    const FileOperationRules::Placement place = placement(source, destination);
    if (const std::optional<FileOperationError> refusal = FileOperationRules::moveRefusal(place))
        throw *refusal;
    const QString name = PathRelation::lastComponent(place.source);
    const QString target = FileOperationRules::childPath(place.destination, name);
    // Messages show the name as a person reads it.
    const QString shown = NativePath::displayed(name);
    // The plain rename is for a target that is the source in other letter case; the exclusive one
    // would refuse it.
    int error = place.targetIsSource ? (::rename(native(place.source).constData(), native(target).constData()) == 0 ? 0 : errno)
                                     : renameWithoutReplacing(place.source, target);
    if (error == EXDEV) {
        // Another volume: copy, and remove the original only once the copy
        // is whole.
        bool made = false;
        error = copyTree(place.source, target, made);
        if (error && made) {
            removeTree(target, Unlock::yes);
            // Once the top item was made, EEXIST comes from an entry inside, for example "a" and
            // "A" copied to a volume that ignores case. EIO keeps the check below from reporting
            // the moved item's own name as taken.
            if (error == EEXIST)
                error = EIO;
        } else if (!error) if (const int removal = removeTree(place.source)) {
            // The finished copy is kept here, since the original may already be partly removed.
            throw FileOperationError::systemFailure(removal, shown, QStringLiteral("moved"));
        }
    }
    if (error == EEXIST)
        throw morwick::exists(shown);
    if (error)
        throw FileOperationError::systemFailure(error, shown, QStringLiteral("moved"));
    return target;
}

QString FileOperations::copy(const QString& source, const QString& destination)
{
    const FileOperationRules::Placement place = placement(source, destination);
    if (const std::optional<FileOperationError> refusal = FileOperationRules::copyRefusal(place))
        throw *refusal;
    const QString name = PathRelation::lastComponent(place.source);
    const QString target = FileOperationRules::childPath(place.destination, name);
    const QString shown = NativePath::displayed(name);
    bool made = false;
    if (const int error = copyTree(place.source, target, made)) {
        // Only a collision at the top, before anything was made, means that the name is taken in
        // the destination.
        if (!made && error == EEXIST)
            throw morwick::exists(shown);
        // Half a copy is worse than none.
        if (made)
            removeTree(target, Unlock::yes);
        throw FileOperationError::systemFailure(error == EEXIST ? EIO : error, shown, QStringLiteral("copied"));
    }
    return target;
}

void FileOperations::moveToTrash(const QString& path)
{
    const TrashResult result = Workspace::moveToTrash(standardized(path));
    if (!result.ok)
        throw FileOperationError::refusal(FileOperationError::failedTrash, result.errorMessage);
}

bool FileOperations::canMove(const QString& source, const QString& destination)
{
    // Reads the disk on each call and holds only for that moment; move() takes its own placement
    // again.
    return !FileOperationRules::moveRefusal(placement(source, destination));
}

bool FileOperations::canCopy(const QString& source, const QString& destination)
{
    return !FileOperationRules::copyRefusal(placement(source, destination));
}

bool FileOperations::canDrop(const QStringList& sources, const QString& destination,
    FileOperationRules::DropOperation operation, const std::function<bool(const QString& path)>& isInTree)
{
    // Both cases must be caught here: dropRefusal() finds nothing to refuse in an empty list, and
    // would judge the operation `none` as a copy.
    if (sources.isEmpty() || operation == FileOperationRules::DropOperation::none)
        return false;
    return !dropRefusal(sources, destination, operation, isInTree);
}

std::optional<FileOperationError> FileOperations::dropRefusal(const QStringList& sources, const QString& destination,
    FileOperationRules::DropOperation operation, const std::function<bool(const QString& path)>& isInTree)
{
    for (const QString& source : sources) {
        // Without an isInTree function each item is judged as a copy, even when the operation is a
        // move.
        const bool moves = operation == FileOperationRules::DropOperation::move && isInTree && isInTree(source);
        const FileOperationRules::Placement place = placement(source, destination);
        std::optional<FileOperationError> refusal
            = moves ? FileOperationRules::moveRefusal(place) : FileOperationRules::copyRefusal(place);
        if (refusal)
            return refusal;
    }
    return std::nullopt;
}

QString FileOperations::unusedName(const QString& base, const QString& folder)
{
    const QString parent = standardized(folder);
    return FileOperationRules::unusedName(base, [&parent](const QString& name) {
        // The name is free only at the time of asking, so createEntry() checks again and creates
        // exclusively.
        return exists(FileOperationRules::childPath(parent, name));
    });
}

void FileOperations::confirmTrash(QWidget* window, const QString& path, bool isDirectory, std::function<void()> confirmed)
{
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = FileOperationRules::trashQuestion(NativePath::displayed(PathRelation::lastComponent(standardized(path))), isDirectory);
    spec.informativeText = FileOperationRules::trashInformativeText();
    // The order is tied to the handler below, which takes button 0 as consent; the trash button
    // has to stay first.
    spec.buttons = {QLatin1String(FileOperationRules::trashButton), QLatin1String(FileOperationRules::cancelButton)};
    // The handler owns the callback, so it does not depend on the caller's variables still
    // existing when the answer arrives. Nothing is trashed here: that is left to `confirmed`, and
    // an empty one is skipped.
    Prompter::showAlert(window, spec, [confirmed = std::move(confirmed)](const AlertAnswer& answer) {
        if (answer.button == 0 && confirmed)
            confirmed();
    });
}

} // namespace morwick
