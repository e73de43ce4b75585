/*
 * Captures a path's modification time, size and identity from a single stat() call, so the three
 * belong together. An empty path, a failed call or the wrong type of entry gives no stamp.
 */
#include "core/DiskStamp.h"

#include "platform/NativePath.h"

#include <sys/stat.h>

namespace morwick {

std::optional<DiskStamp> DiskStamp::forFile(const QString& path)
{
    return make(path, Expecting::file);
}

std::optional<DiskStamp> DiskStamp::forDirectory(const QString& path)
{
    return make(path, Expecting::directory);
}

std::optional<DiskStamp> DiskStamp::make(const QString& path, Expecting expecting)
{
    if (path.isEmpty())
        return std::nullopt;
    // stat() asks the file system afresh every time; nothing is cached.
    struct stat info {};
    if (::stat(NativePath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    // stat() follows symbolic links, so a link is judged by its target.
    if (expecting == Expecting::directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    // An inode number is unique only within its device, so the identity needs both.
    return DiskStamp(Time(since), qint64(info.st_size), Identity{info.st_dev, info.st_ino});
}

} // namespace morwick
