#pragma once

#include <QString>

#include <optional>

namespace morwick {

// How two paths stand to each other. Paths are compared as their clean
// absolute forms, as strings, case-sensitively; a path lies inside a folder
// when it begins with the folder's path followed by "/" (never "//", so the
// root "/" holds every other path), and a folder is not inside itself.
// Nothing here touches the disk.
class PathRelation {
public:
    // The clean absolute form: "." and ".." segments resolved, no trailing
    // "/" (except the root itself).
    static QString standardized(const QString& path);
    // The folder's standardized path followed by "/", the root only "/".
    static QString folderPrefix(const QString& folder);
    // Both standardized paths are equal; false without a second path.
    static bool isSameFolder(const QString& path, const std::optional<QString>& other);
    // The path lies strictly below the folder; false without a folder.
    static bool isInside(const QString& path, const std::optional<QString>& folder);
    // The path relative to the base folder: empty for the base itself, none
    // for a path outside it.
    static std::optional<QString> relativePath(const QString& path, const QString& base);
    // What follows the last "/" (the whole path when it has none).
    static QString lastComponent(const QString& path);
};

} // namespace morwick
