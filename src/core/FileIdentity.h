#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace morwick {

// Which file on disk a path names: its device and inode, with symbolic links
// followed. Two paths that reach one file through a link, a chain of links,
// a hard link or a folder opened through a link have one identity, so an
// open document is matched to a file by what the file is, not by how it was
// spelled. A path that names nothing (a new file not yet saved, a deleted
// file) has no identity and matches only its own spelling. Each question
// asks the file system afresh; nothing is cached.
class FileIdentity {
public:
    // The identity of what `path` names (links followed), or none when it
    // cannot be asked (missing, unreadable, empty path).
    static std::optional<FileIdentity> of(const QString& path);

    // Whether `other` names the file that `path` names, `identity` being
    // `of(path)` taken once by the caller for a search among many paths:
    // equal paths always do, other paths when both exist as one file.
    static bool names(const QString& path, const std::optional<FileIdentity>& identity, const QString& other);
    // The same for one pair of paths.
    static bool isSameFile(const QString& path, const QString& other);

    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

size_t qHash(const FileIdentity& identity, size_t seed = 0) noexcept;

} // namespace morwick
