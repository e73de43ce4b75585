#include "platform/Workspace.h"

#include "platform/NativePath.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether `path` lies in the files/ folder of a trash: the home trash
// ".../Trash", or a volume's ".Trash-<uid>" or ".Trash/<uid>".
bool isInTrash(const QString& path)
{
    const QDir files = QFileInfo(path).absoluteDir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    QDir trash = files;
    if (!trash.cdUp())
        return false;
    const QString name = trash.dirName();
    if (name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-")))
        return true;
    bool numeric = false;
    name.toUInt(&numeric);
    return numeric && trash.cdUp() && trash.dirName() == QLatin1String(".Trash");
}

// The trash of the desktop's trash convention that takes an item on the
// device `device`: the user's own trash when it lives there, else
// ".Trash-<uid>" at the top of the item's volume. Empty when none can be
// had.
QByteArray trashFor(const QByteArray& item, dev_t device)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray home = NativePath::encode(data);
    struct stat info {};
    // No user's trash, no trash at all: an item is never put elsewhere
    // because the user's own trash could not be made.
    if (home.isEmpty() || !QDir().mkpath(data) || ::stat(home.constData(), &info) != 0)
        return {};
    if (info.st_dev == device)
        return home + "/Trash";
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
    return (top == "/" ? QByteArray() : top) + "/.Trash-" + QByteArray::number(::getuid());
}

// A trash folder made, or found already there as a real folder of this
// user's: one that another user made (or a link put in its place) at the
// top of a shared volume would hand them the trashed item.
bool makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// Moves an item whose name Qt cannot carry (bytes that are not UTF-8) to
// the trash as the desktop's trash convention has it: a record in info/
// with the original path percent-encoded byte for byte, made exclusively
// first, then the item renamed into files/ under the same name, never over
// another item.
TrashResult moveBytesToTrash(const QString& path, const QString& failure)
{
    TrashResult result;
    const QByteArray item = NativePath::encode(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    struct stat info {};
    if (::lstat(item.constData(), &info) != 0) {
        result.errorMessage = failure + QStringLiteral(" It doesn\u2019t exist.");
        return result;
    }
    const QByteArray trash = trashFor(item, info.st_dev);
    if (trash.isEmpty() || !makeFolder(trash) || !makeFolder(trash + "/files") || !makeFolder(trash + "/info")) {
        result.errorMessage = failure + QStringLiteral(" The trash folder could not be made.");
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
        const QByteArray infoPath = trash + "/info/" + trashedName + ".trashinfo";
        const int file = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool written = ::write(file, record.constData(), size_t(record.size())) == ssize_t(record.size());
        ::close(file);
        const QByteArray trashed = trash + "/files/" + trashedName;
        int error = written ? 0 : EIO;
        if (!error && ::renameat2(AT_FDCWD, item.constData(), AT_FDCWD, trashed.constData(), RENAME_NOREPLACE) != 0)
            error = errno;
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
            // No exclusive rename on this file system: check, then rename.
            error = ::lstat(trashed.constData(), &info) == 0 ? EEXIST : 0;
            if (!error && ::rename(item.constData(), trashed.constData()) != 0)
                error = errno;
        }
        if (!error) {
            result.ok = true;
            result.trashedPath = NativePath::decode(trashed);
            return result;
        }
        ::unlink(infoPath.constData());
        if (error != EEXIST) {
            result.errorMessage = failure + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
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

void Workspace::revealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QUrl item = NativePath::fileUrl(QDir::cleanPath(info.absoluteFilePath()));
    const QUrl folder = NativePath::fileUrl(QDir::cleanPath(info.absolutePath()));
    current().showItems({item}, [folder](bool shown) {
        if (!shown)
            current().openUrl(folder);
    });
}

TrashResult Workspace::moveToTrash(const QString& path)
{
    TrashResult result;
    const QString name = NativePath::displayed(QFileInfo(path).fileName());
    const QString failure = QStringLiteral("\u201C") + name + QStringLiteral("\u201D couldn\u2019t be moved to the Trash.");
    if (!path.isEmpty() && !NativePath::isText(path))
        return moveBytesToTrash(path, failure);
    if (path.isEmpty() || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())) {
        result.errorMessage = failure + QStringLiteral(" It doesn\u2019t exist.");
        return result;
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        const QString reason = file.errorString().trimmed();
        result.errorMessage = reason.isEmpty() ? failure : failure + QLatin1Char(' ') + reason;
        return result;
    }
    // moveToTrash renames the QFile to the item's place in the trash; an
    // item that is not there did not move, whatever the call said.
    const QString trashed = file.fileName();
    if (!QFileInfo::exists(trashed) && !QFileInfo(trashed).isSymLink()) {
        result.errorMessage = failure;
        return result;
    }
    // When Qt cannot make the trash folder it still "succeeds", moving the
    // item into files/ of the working folder: put it back and say so.
    if (!isInTrash(trashed)) {
        const QString holder = QFileInfo(trashed).absolutePath();
        QDir().rename(trashed, path);
        QFile::remove(holder + QStringLiteral("/../info/") + QFileInfo(trashed).fileName() + QStringLiteral(".trashinfo"));
        QDir().rmdir(holder + QStringLiteral("/../info"));
        QDir().rmdir(holder);
        result.errorMessage = failure + QStringLiteral(" The trash folder could not be made.");
        return result;
    }
    result.ok = true;
    result.trashedPath = file.fileName();
    return result;
}

bool Workspace::openUrl(const QUrl& url) { return url.isValid() && current().openUrl(url); }

} // namespace morwick
