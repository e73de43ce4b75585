#include "platform/Workspace.h"

#include "base/Descriptor.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QDateTime>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace morwick {

namespace {

// A file manager that has not answered in this time is taken as absent.
constexpr int FileManagerTimeoutMs = 5000;

Workspace::Desktop& current()
{
    static Workspace::Desktop desktop = Workspace::systemDesktop();
    return desktop;
}

void showItemsOnSessionBus(const QList<QUrl>& items, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, qApp, [done = std::move(done)]() { done(false); });
        return;
    }
    QStringList uris;
    for (const QUrl& url : items)
        uris.append(url.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Workspace::FileManagerService),
        QLatin1String(Workspace::FileManagerPath), QLatin1String(Workspace::FileManagerInterface),
        QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, FileManagerTimeoutMs), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
        [done = std::move(done)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            done(!w->isError());
        });
}

// A folder opened for use as the starting point of paths (O_PATH), closed
// when it goes.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    FolderHandle(FolderHandle&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

// Why no trash folder could be had.
enum class FolderRefusal { unmade, notAFolder, link, othersFolder };

QString reasonFor(FolderRefusal refusal)
{
    switch (refusal) {
    case FolderRefusal::notAFolder:
        return QStringLiteral("Something that isn\u2019t a folder is in the trash folder\u2019s place.");
    case FolderRefusal::link:
        return QStringLiteral("The trash folder is a link, which isn\u2019t followed.");
    case FolderRefusal::othersFolder:
        return QStringLiteral("The trash folder belongs to another user.");
    case FolderRefusal::unmade:
        break;
    }
    return QStringLiteral("The trash folder could not be made.");
}

// Which links a trash folder may be. A trash at the top of a shared volume
// never is one: another user could have put it there. The user's own home
// trash may be a link the user made to a folder of the user's (kept on
// another disk of theirs, say).
enum class LinkRule { refused, ownLinkToOwnFolder };

// The folder `name` (relative to the folder `at`), made (for this user
// alone) when missing, opened and kept only when it is a real folder that
// this user owns: a trash folder of another user's, or a link put in its
// place, would hand them the trashed item. What is checked is the opened
// folder itself, the one that is then used.
FolderHandle openOwnFolder(int at, const QByteArray& name, LinkRule links, FolderRefusal& refusal)
{
    refusal = FolderRefusal::unmade;
    if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat entry {};
    if (::fstatat(at, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    if (S_ISLNK(entry.st_mode)) {
        if (links != LinkRule::ownLinkToOwnFolder || entry.st_uid != ::getuid()) {
            refusal = FolderRefusal::link;
            return {};
        }
        flags &= ~O_NOFOLLOW;
    } else if (!S_ISDIR(entry.st_mode)) {
        refusal = FolderRefusal::notAFolder;
        return {};
    }
    FolderHandle folder(::openat(at, name.constData(), flags));
    if (!folder.isOpen()) {
        // Changed since it was looked at, or a link to nothing.
        refusal = errno == ENOTDIR ? FolderRefusal::notAFolder
            : errno == ELOOP      ? FolderRefusal::link
                                  : FolderRefusal::unmade;
        return {};
    }
    struct stat info {};
    if (::fstat(folder.descriptor(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        refusal = FolderRefusal::notAFolder;
        return {};
    }
    if (info.st_uid != ::getuid()) {
        refusal = FolderRefusal::othersFolder;
        return {};
    }
    return folder;
}

// The trash of the desktop's trash convention that takes an item on the
// device `device`, opened, with its path in `trashPath`: the user's own
// trash when it lives there, else ".Trash-<uid>" at the top of the item's
// volume.
FolderHandle openTrashFor(const QByteArray& item, dev_t device, QByteArray& trashPath, FolderRefusal& refusal)
{
    refusal = FolderRefusal::unmade;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray home = NativePath::encode(data);
    struct stat info {};
    // No user's trash, no trash at all: an item is never put elsewhere
    // because the user's own trash could not be made.
    if (home.isEmpty() || !QDir().mkpath(data) || ::stat(home.constData(), &info) != 0)
        return {};
    if (info.st_dev == device) {
        trashPath = home + "/Trash";
        return openOwnFolder(AT_FDCWD, trashPath, LinkRule::ownLinkToOwnFolder, refusal);
    }
    // The top of the volume: the last folder above the item on its device.
    QByteArray top = item;
    for (;;) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray up = slash <= 0 ? QByteArray("/") : top.left(slash);
        if (up == top || ::stat(up.constData(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    if (top == item)
        return {};
    trashPath = (top == "/" ? QByteArray() : top) + "/.Trash-" + QByteArray::number(::getuid());
    return openOwnFolder(AT_FDCWD, trashPath, LinkRule::refused, refusal);
}

// Renames `item` to `name` in the folder `folder`, never over another
// item; 0, or the error.
int renameInto(const QByteArray& item, int folder, const QByteArray& name)
{
    if (::renameat2(AT_FDCWD, item.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // No exclusive rename on this file system: check, then rename.
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        error = ::renameat(AT_FDCWD, item.constData(), folder, name.constData()) == 0 ? 0 : errno;
    }
    return error;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

// Moves an item to the trash as the desktop's trash convention has it, by
// its bytes: a record in info/ with the original path percent-encoded byte
// for byte, made exclusively first, then the item renamed into files/
// under the same name, never over another item. The trash folder and its
// files/ and info/ are this user's own real folders (see openOwnFolder),
// and every step works inside the folders as they were checked.
TrashResult moveItemToTrash(const QString& path, const QString& failure)
{
    TrashResult result;
    const QByteArray item = NativePath::encode(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    struct stat info {};
    if (path.isEmpty() || ::lstat(item.constData(), &info) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        const bool missing = error == ENOENT || error == ENOTDIR;
        result.errorMessage = failure + QLatin1Char(' ') + (missing ? QStringLiteral("It doesn\u2019t exist.") : errorText(error));
        return result;
    }
    QByteArray trashPath;
    FolderRefusal refusal = FolderRefusal::unmade;
    const FolderHandle trash = openTrashFor(item, info.st_dev, trashPath, refusal);
    FolderHandle files;
    FolderHandle records;
    if (trash.isOpen())
        files = openOwnFolder(trash.descriptor(), "files", LinkRule::refused, refusal);
    if (files.isOpen())
        records = openOwnFolder(trash.descriptor(), "info", LinkRule::refused, refusal);
    if (!records.isOpen()) {
        result.errorMessage = failure + QLatin1Char(' ') + reasonFor(refusal);
        return result;
    }
    const QByteArray name = item.mid(item.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    const QByteArray record = "[Trash Info]\nPath=" + item.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")).toLatin1() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QByteArray trashedName = attempt == 1 ? name : stem + ' ' + QByteArray::number(attempt) + extension;
        const QByteArray recordName = trashedName + ".trashinfo";
        const int file = ::openat(records.descriptor(), recordName.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            result.errorMessage = failure + QLatin1Char(' ') + errorText(error);
            return result;
        }
        int error = Descriptor::writeAll(file, record) ? 0 : errno;
        if (::close(file) != 0 && error == 0)
            error = errno;
        // Without its whole record an item in the trash could not be put
        // back: it is moved only once the record is written.
        if (error == 0)
            error = renameInto(item, files.descriptor(), trashedName);
        if (error == 0) {
            result.ok = true;
            result.trashedPath = NativePath::decode(QByteArray(trashPath + "/files/" + trashedName));
            return result;
        }
        ::unlinkat(records.descriptor(), recordName.constData(), 0);
        if (error != EEXIST) {
            result.errorMessage = failure + QLatin1Char(' ') + errorText(error);
            return result;
        }
    }
    result.errorMessage = failure;
    return result;
}

} // namespace

Workspace::Desktop Workspace::systemDesktop()
{
    Desktop desktop;
    desktop.beep = [] { QApplication::beep(); };
    desktop.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    desktop.showItems = showItemsOnSessionBus;
    return desktop;
}

void Workspace::setDesktop(const Desktop& desktop)
{
    const Desktop system = systemDesktop();
    current().beep = desktop.beep ? desktop.beep : system.beep;
    current().openUrl = desktop.openUrl ? desktop.openUrl : system.openUrl;
    current().showItems = desktop.showItems ? desktop.showItems : system.showItems;
}

void Workspace::resetDesktop() { current() = systemDesktop(); }

void Workspace::beep() { current().beep(); }

void Workspace::revealInFileManager(const QString& path, QWidget* window)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QUrl item = NativePath::fileUrl(QDir::cleanPath(info.absoluteFilePath()));
    const QUrl folder = NativePath::fileUrl(QDir::cleanPath(info.absolutePath()));
    current().showItems({item}, [folder, window = QPointer<QWidget>(window)](bool shown) {
        if (shown || current().openUrl(folder))
            return;
        AlertSpec alert;
        alert.style = AlertStyle::Warning;
        alert.messageText = QString::fromUtf16(RevealFailedMessage);
        alert.informativeText = QString::fromUtf16(RevealFailedReason);
        Prompter::showAlert(window.data(), alert, [](const AlertAnswer&) {});
    });
}

TrashResult Workspace::moveToTrash(const QString& path)
{
    const QString name = NativePath::displayed(QFileInfo(path).fileName());
    const QString failure = QStringLiteral("\u201C") + name + QStringLiteral("\u201D couldn\u2019t be moved to the Trash.");
    return moveItemToTrash(path, failure);
}

bool Workspace::openUrl(const QUrl& url) { return url.isValid() && current().openUrl(url); }

} // namespace morwick
