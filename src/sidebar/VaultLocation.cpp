#include "sidebar/VaultLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace morwick {

QString VaultLocation::display(const QString& path, const QString& home)
{
    QString prefix = home;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(prefix))
        return path;
    return QStringLiteral("~/") + path.mid(prefix.size());
}

QString VaultLocation::nearestExistingDirectory(const QString& path)
{
    QString current = QDir::cleanPath(QDir(path).absolutePath());
    while (true) {
        if (QFileInfo(current).isDir())
            return current;
        const QString parent = QDir::cleanPath(QFileInfo(current).path());
        if (parent == current)
            return current;
        current = parent;
    }
}

QString VaultLocation::documentsFolder(const QString& home)
{
    const QString standardHome = QDir::cleanPath(home);
    if (standardHome == QDir::cleanPath(QDir::homePath())) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty() && QDir::cleanPath(documents) != standardHome)
            return QDir::cleanPath(documents);
    }
    return standardHome + QStringLiteral("/Documents");
}

std::optional<QString> VaultLocation::iCloudShelf(const QString& home)
{
    const QString documents = documentsFolder(home);
    if (!QFileInfo(documents).isDir())
        return std::nullopt;
    return documents + QStringLiteral("/Morwick");
}

std::optional<QString> VaultLocation::createShelf(const QString& home)
{
    const std::optional<QString> shelf = iCloudShelf(home);
    if (!shelf)
        return std::nullopt;
    if (QFileInfo(*shelf).isDir())
        return shelf;
    if (QFileInfo::exists(*shelf) || !QDir().mkpath(*shelf))
        return std::nullopt;
    return shelf;
}

} // namespace morwick
