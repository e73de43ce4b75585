#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace morwick {

// One version of a file or folder on disk: its content modification time (to
// the nanosecond), its size and its identity as a file-system object (device
// and inode). Two stamps are equal only when all three are. A stamp says
// nothing about the contents; stamps are compared, never bytes. Immutable
// and safe to make on any thread.
class DiskStamp {
public:
    using Time = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    enum class Expecting { file, directory };

    // The stamp of a regular file, or nothing (missing, unreadable, not a
    // regular file). Symbolic links are followed.
    static std::optional<DiskStamp> forFile(const QString& path);
    // The stamp of a folder, or nothing.
    static std::optional<DiskStamp> forDirectory(const QString& path);
    static std::optional<DiskStamp> make(const QString& path, Expecting expecting);

    DiskStamp(Time modified, qint64 size, std::optional<Identity> identifier)
        : modified(modified)
        , size(size)
        , identifier(identifier)
    {
    }

    Time modified;
    qint64 size = 0;
    std::optional<Identity> identifier;

    bool operator==(const DiskStamp&) const = default;
};

} // namespace morwick
