#include "sidebar/VaultStore.h"

#include "core/Defaults.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace morwick
