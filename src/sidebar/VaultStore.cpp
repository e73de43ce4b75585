#include "sidebar/VaultStore.h"

#include "core/Defaults.h"
#include "core/FileError.h"
#include "sidebar/VaultLocation.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace morwick {

namespace {

QString standardized(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QStringList storedPaths()
{
    const QVariant value = Defaults::store().value(VaultStore::key);
    QStringList paths;
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString
        && value.typeId() != QMetaType::QVariantList)
        return paths;
    for (const QString& path : value.toStringList()) {
        if (!path.isEmpty())
            paths << standardized(path);
    }
    return paths;
}

} // namespace

QList<Vault> VaultStore::vaults()
{
    QList<Vault> result;
    for (const QString& path : storedPaths()) {
        if (QFileInfo(path).isDir())
            result << Vault{path};
    }
    return result;
}

void VaultStore::add(const QString& folder)
{
    QStringList paths = storedPaths();
    const QString path = standardized(folder);
    if (paths.contains(path))
        return;
    paths << path;
    Defaults::store().setStringList(key, paths);
    NotificationCenter::shared().post(didChange);
}

void VaultStore::remove(const QString& folder)
{
    QStringList paths = storedPaths();
    if (!paths.removeOne(standardized(folder)))
        return;
    Defaults::store().setStringList(key, paths);
    NotificationCenter::shared().post(didChange);
}

VaultCreationError::VaultCreationError(QString description, QString suggestion)
    : m_description(std::move(description))
    , m_suggestion(std::move(suggestion))
{
    noteDescription();
}

QString VaultStore::createVault(const QString& name, const QString& parent)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw VaultCreationError(QStringLiteral("Give the vault a name."));
    if (trimmed.contains(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('.')))
        throw VaultCreationError(QStringLiteral("\u201c") + trimmed + QStringLiteral("\u201d isn\u2019t a name a folder can have."));
    const QString parentPath = standardized(parent);
    const QString path = parentPath + QLatin1Char('/') + trimmed;
    // Anything at all standing there (a dangling link too) takes the name.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        throw VaultCreationError(QStringLiteral("\u201c") + trimmed + QStringLiteral("\u201d already exists in ")
                                     + VaultLocation::display(parentPath, QDir::homePath()) + QStringLiteral("."),
                                 QStringLiteral("Use Add Folder as Vault\u2026 to keep a folder you already have."));
    if (!QDir().mkpath(parentPath)) {
        throw FileError(parentPath, EACCES, FileError::Operation::writing);
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw FileError(path, errno, FileError::Operation::writing);
    add(path);
    return path;
}

} // namespace morwick
