#include "core/FileIdentity.h"

#include "platform/NativePath.h"

#include <QHashFunctions>

#include <sys/stat.h>

namespace morwick {

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info {};
    if (::stat(NativePath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool FileIdentity::names(const QString& path, const std::optional<FileIdentity>& identity, const QString& other)
{
    if (other == path)
        return true;
    // Without an identity only the spelling can say: a file that is not
    // there is no file that another path could reach.
    return identity && of(other) == identity;
}

bool FileIdentity::isSameFile(const QString& path, const QString& other)
{
    return names(path, of(path), other);
}

size_t qHash(const FileIdentity& identity, size_t seed) noexcept
{
    return qHashMulti(seed, quint64(identity.device), quint64(identity.inode));
}

} // namespace morwick
