#include "platform/Workspace.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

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
    const QUrl item = QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()));
    const QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(info.absolutePath()));
    current().showItems({item}, [folder](bool shown) {
        if (!shown)
            current().openUrl(folder);
    });
}

TrashResult Workspace::moveToTrash(const QString& path)
{
    TrashResult result;
    const QString name = QFileInfo(path).fileName();
    const QString failure = QStringLiteral("\u201C") + name + QStringLiteral("\u201D couldn\u2019t be moved to the Trash.");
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
