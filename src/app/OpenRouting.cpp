/*
 * Chooses a window for each path by comparing standardised paths with the folders the windows
 * show. openPicked separates folders from files, places the folders first and hands the window of
 * the last one to openFiles as the preferred window. Files that find no window there are collected
 * and opened together in one window without a folder. The window list is read from the host anew
 * for each search, so windows made along the way are taken into account.
 */
#include "app/OpenRouting.h"

#include "platform/NativePath.h"

#include <QDir>

namespace morwick {

namespace {

// An "é" stored as one character equals an "e" followed by a combining accent. Used for comparing
// only; windows receive the path in its own spelling.
QString comparable(const QString& path)
{
    return path.normalized(QString::NormalizationForm_C);
}

} // namespace

QString OpenRouting::standardized(const QString& path)
{
    // "/a/b/../c/" becomes "/a/c". This works on the text alone, so symbolic links are not
    // resolved.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QStringList OpenRouting::fromCommandLine(const QList<QByteArray>& arguments, const QString& folder)
{
    QStringList result;
    const QDir base(folder);
    for (const QByteArray& argument : arguments) {
        // An empty argument would otherwise resolve to the base folder itself.
        if (argument.isEmpty())
            continue;
        result << standardized(base.absoluteFilePath(NativePath::decode(argument)));
    }
    return result;
}

bool OpenRouting::isFolder(const QString& path)
{
    return NativePath::isDirectory(path);
}

bool OpenRouting::isSameFolder(const std::optional<QString>& folder, const QString& other)
{
    return folder && comparable(standardized(*folder)) == comparable(standardized(other));
}

bool OpenRouting::folderContains(const std::optional<QString>& folder, const QString& file)
{
    if (!folder)
        return false;
    QString prefix = comparable(standardized(*folder));
    // The slash keeps "/a/notes" from containing "/a/notes-old/x". The root already ends in one
    // and must not get a second.
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return comparable(standardized(file)).startsWith(prefix);
}

void OpenRouting::openPicked(Host& host, const QStringList& paths, Window* preferred)
{
    QStringList folders;
    QStringList files;
    for (const QString& path : paths) {
        const QString standard = standardized(path);
        (isFolder(standard) ? folders : files) << standard;
    }
    Window* target = preferred;
    for (const QString& folder : folders)
        target = placeFolder(host, folder, target);
    openFiles(host, files, target);
}

OpenRouting::Window* OpenRouting::placeFolder(Host& host, const QString& folder, Window* preferred)
{
    const QString path = standardized(folder);
    for (Window* window : host.windows()) {
        if (isSameFolder(window->folder(), path)) {
            window->activate();
            return window;
        }
    }
    Window* target = preferred && preferred->isEmpty() ? preferred : host.makeWindow();
    target->openFolder(path);
    target->activate();
    return target;
}

void OpenRouting::openFiles(Host& host, const QStringList& files, Window* preferred)
{
    if (files.isEmpty())
        return;
    Window* lastTarget = nullptr;
    QStringList loose;
    for (const QString& file : files) {
        const QString path = standardized(file);
        Window* target = nullptr;
        // A preferred window without a folder takes every file, even one that lies in another
        // window's folder.
        if (preferred && (!preferred->folder() || folderContains(preferred->folder(), path)))
            target = preferred;
        if (!target) {
            for (Window* window : host.windows()) {
                if (folderContains(window->folder(), path)) {
                    target = window;
                    break;
                }
            }
        }
        if (target) {
            target->openFile(path);
            lastTarget = target;
        } else {
            loose << path;
        }
    }
    if (loose.isEmpty()) {
        // Only the last window used comes forward, not each one in turn.
        if (lastTarget)
            lastTarget->activate();
        return;
    }
    Window* window = looseFileWindow(host, preferred);
    for (const QString& path : loose)
        window->openFile(path);
    window->activate();
}

OpenRouting::Window* OpenRouting::looseFileWindow(Host& host, Window* preferred)
{
    if (preferred && !preferred->folder())
        return preferred;
    for (Window* window : host.windows()) {
        if (!window->folder())
            return window;
    }
    return host.makeWindow();
}

void OpenRouting::switchToFolder(Host& host, const QString& folder, Window* preferred)
{
    const QString path = standardized(folder);
    for (Window* window : host.windows()) {
        if (isSameFolder(window->folder(), path)) {
            window->activate();
            return;
        }
    }
    // Unlike in placeFolder, the window need not be empty.
    Window* target = preferred ? preferred : host.keyWindow();
    if (!target)
        target = host.makeWindow();
    target->openFolder(path);
    target->activate();
}

} // namespace morwick
