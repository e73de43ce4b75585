#include "sidebar/VaultStore.h"

#include "core/FileError.h"
#include "core/FileOperationError.h"
#include "platform/NativePath.h"
#include "sidebar/PathListStore.h"
#include "sidebar/PathRelation.h"
#include "sidebar/VaultLocation.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

PathListStore vaultList()
{
    return PathListStore(VaultStore::key, [] { Q_EMIT VaultStore::shared().changed(); });
}

// Makes the folder and every missing folder above it, by their bytes;
// whether the folder is there.
bool makeFolders(const QString& path)
{
    const QByteArray bytes = NativePath::encode(path);
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
        if (::mkdir(bytes.left(slash).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(bytes.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    return NativePath::isDirectory(path);
}

} // namespace

VaultStore& VaultStore::shared()
{
    // Never destroyed: connections may outlive the application object.
    static VaultStore* store = [] {
        auto* s = new VaultStore;
        if (QCoreApplication::instance())
            s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return *store;
}

QStringList VaultStore::storedPaths()
{
    return vaultList().paths();
}

QList<Vault> VaultStore::vaults()
{
    QList<Vault> result;
    for (const QString& path : storedPaths()) {
        if (NativePath::isDirectory(path))
            result << Vault{path};
    }
    return result;
}

bool VaultStore::isVault(const QString& folder)
{
    return vaultList().contains(folder);
}

void VaultStore::add(const QString& folder)
{
    vaultList().add(folder);
}

void VaultStore::remove(const QString& folder)
{
    vaultList().remove(folder);
}

void VaultStore::noteMoved(const QString& from, const QString& to)
{
    vaultList().noteMoved(from, to);
}

void VaultStore::noteRemoved(const QString& path)
{
    vaultList().noteRemoved(path);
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
    if (::lstat(NativePath::encode(path).constData(), &info) == 0)
        throw FileOperationError::refusal(FileOperationError::refused,
                           QStringLiteral("“") + trimmed + QStringLiteral("” already exists in ")
                               + VaultLocation::display(parentPath, QDir::homePath()) + QLatin1Char('.'),
                           QStringLiteral("Use Add Folder as Vault… to keep a folder you already have."));
    if (!makeFolders(parentPath)) {
        // The nearest parent that exists tells why: no permission, or a file
        // standing where a folder should be.
        const QByteArray base = NativePath::encode(VaultLocation::nearestExistingDirectory(parentPath));
        throw FileError(parentPath, ::access(base.constData(), W_OK) == 0 ? ENOTDIR : EACCES,
                        FileError::Operation::writing);
    }
    // The last folder is made on its own, so an item made meanwhile is never
    // taken over.
    if (::mkdir(NativePath::encode(path).constData(), 0777) != 0)
        throw FileError(path, errno, FileError::Operation::writing);
    add(path);
    return path;
}

} // namespace morwick
