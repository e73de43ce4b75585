/*
 * Answers where folders are by asking the disk afresh at each call, and turns paths into display
 * text. shelf() only composes a path below an existing documents folder; createShelf() starts from
 * that answer and makes the folder.
 */
#include "sidebar/VaultLocation.h"

#include "platform/NativePath.h"
#include "sidebar/PathRelation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace morwick {

QString VaultLocation::nearestExistingDirectory(const QString& path)
{
    QString current = PathRelation::standardized(path);
    for (;;) {
        if (NativePath::isDirectory(current))
            return current;
        // Climbs one folder per round, from /a/b to /a; the root is its own parent, which ends the
        // loop.
        const QString parent = PathRelation::standardized(current + QStringLiteral("/.."));
        if (parent == current)
            return current;
        current = parent;
    }
}

QString VaultLocation::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : PathRelation::standardized(documents);
}

std::optional<QString> VaultLocation::shelf(const QString& documents)
{
    if (documents.isEmpty() || !NativePath::isDirectory(documents))
        return std::nullopt;
    return PathRelation::folderPrefix(documents) + QStringLiteral("Morwick");
}

std::optional<QString> VaultLocation::createShelf(const QString& documents)
{
    const std::optional<QString> folder = shelf(documents);
    if (!folder)
        return std::nullopt;
    if (NativePath::isDirectory(*folder))
        return folder;
    // A file holding the name gives none before mkpath is tried, and the disk has the last word on
    // whether a folder is there.
    if (QFileInfo(*folder).exists() || !QDir().mkpath(*folder) || !NativePath::isDirectory(*folder))
        return std::nullopt;
    return folder;
}

QString VaultLocation::display(const QString& path, const QString& home)
{
    const QString standardized = NativePath::displayed(PathRelation::standardized(path));
    if (home.isEmpty())
        return standardized;
    const std::optional<QString> relative = PathRelation::relativePath(standardized, home);
    if (!relative)
        return standardized;
    // With the home folder /h, /h itself has an empty relative path and shows as ~, while /h/notes
    // shows as ~/notes.
    return relative->isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + *relative;
}

} // namespace morwick
