#include "sidebar/VaultStore.h"

#include "core/FileError.h"
#include "core/FileOperationError.h"
#include "sidebar/PathListStore.h"
#include "sidebar/PathRelation.h"
#include "sidebar/VaultLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace morwick {

namespace {

PathListStore list()
{
    return PathListStore(VaultStore::key, VaultStore::didChange);
}

} // namespace

QStringList VaultStore::storedPaths()
{
    return list().paths();
}

QList<Vault> VaultStore::vaults()
{
    QList<Vault> result;
    for (const QString& path : storedPaths()) {
        if (QFileInfo(path).isDir())
            result << Vault{path};
    }
    return result;
}

bool VaultStore::isVault(const QString& folder)
{
    return list().contains(folder);
}

void VaultStore::add(const QString& folder)
{
    list().add(folder);
}

void VaultStore::remove(const QString& folder)
{
    list().remove(folder);
}

void VaultStore::noteMoved(const QString& from, const QString& to)
{
    list().noteMoved(from, to);
}

void VaultStore::noteRemoved(const QString& path)
{
    list().noteRemoved(path);
}

QString VaultStore::createVault(const QString& name, const QString& parent)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw FileOperationError::refusal(FileOperationError::refused, QStringLiteral("Give the vault a name."));
    if (trimmed.contains(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('.')))
        throw FileOperationError::refusal(FileOperationError::refused,
                           QStringLiteral("“") + trimmed + QStringLiteral("” isn’t a name a folder can have."));
    const QString parentPath = PathRelation::standardized(parent);
    const QString path = PathRelation::folderPrefix(parentPath) + trimmed;
    // Anything at all standing there (a dangling link too) takes the name.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        throw FileOperationError::refusal(FileOperationError::refused,
                           QStringLiteral("“") + trimmed + QStringLiteral("” already exists in ")
                               + VaultLocation::display(parentPath, QDir::homePath()) + QLatin1Char('.'),
                           QStringLiteral("Use Add Folder as Vault… to keep a folder you already have."));
    if (!QDir().mkpath(parentPath)) {
        // The nearest parent that exists tells why: no permission, or a file
        // standing where a folder should be.
        const QFileInfo base(VaultLocation::nearestExistingDirectory(parentPath));
        throw FileError(parentPath, base.isWritable() ? ENOTDIR : EACCES, FileError::Operation::writing);
    }
    // The last folder is made on its own, so an item made meanwhile is never
    // taken over.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw FileError(path, errno, FileError::Operation::writing);
    add(path);
    return path;
}

} // namespace morwick
