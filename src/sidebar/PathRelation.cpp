/*
 * Brings both sides to one form with standardized() and then works on plain strings, with
 * folderPrefix() deciding what lies below a folder. Symbolic links are not resolved, so two routes
 * to one file count as different paths.
 */
#include "sidebar/PathRelation.h"

#include <QDir>

namespace morwick {

QString PathRelation::standardized(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString PathRelation::folderPrefix(const QString& folder)
{
    const QString path = standardized(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool PathRelation::isSameFolder(const QString& path, const std::optional<QString>& other)
{
    return other && standardized(path) == standardized(*other);
}

bool PathRelation::isInside(const QString& path, const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    const QString standardPath = standardized(path);
    // The inequality matters for the root: / begins with its own prefix / and would otherwise lie
    // inside itself.
    return standardPath != standardized(*folder) && standardPath.startsWith(folderPrefix(*folder));
}

std::optional<QString> PathRelation::relativePath(const QString& path, const QString& base)
{
    const QString standardPath = standardized(path);
    if (standardPath == standardized(base))
        return QString();
    const QString prefix = folderPrefix(base);
    if (!standardPath.startsWith(prefix))
        return std::nullopt;
    // For /a/b/c.md and base /a the prefix is /a/, so the result starts at character 3: b/c.md.
    return standardPath.mid(prefix.size());
}

QString PathRelation::lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace morwick
