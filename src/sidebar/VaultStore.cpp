#include "sidebar/VaultStore.h"

#include "core/FileError.h"
#include "sidebar/PathListStore.h"
#include "sidebar/PathRelation.h"
#include "sidebar/SidebarError.h"
#include "sidebar/VaultLocation.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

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
        throw SidebarError(SidebarError::refused, QStringLiteral("Give the vault a name."));
    if (trimmed.contains(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('.')))
        throw SidebarError(SidebarError::refused,
                           QStringLiteral("“") + trimmed + QStringLiteral("” isn’t a name a folder can have."));
    const QString path = PathRelation::folderPrefix(parent) + trimmed;
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        throw SidebarError(SidebarError::refused,
                           QStringLiteral("“") + trimmed + QStringLiteral("” already exists in ")
                               + VaultLocation::display(parent, QDir::homePath()) + QLatin1Char('.'),
                           QStringLiteral("Use Add Folder as Vault… to keep a folder you already have."));
    if (!QDir().mkpath(path)) {
        // The nearest parent that exists tells why: no permission, or a file
        // standing where a folder should be.
        const QFileInfo base(VaultLocation::nearestExistingDirectory(parent));
        throw FileError(path, base.isWritable() ? ENOTDIR : EACCES, FileError::Operation::writing);
    }
    add(path);
    return path;
}

} // namespace morwick
