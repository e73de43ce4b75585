#include "sidebar/PathListStore.h"

#include "core/Defaults.h"
#include "platform/NotificationCenter.h"
#include "sidebar/PathRelation.h"
#include "sidebar/StoredPaths.h"

#include <QVariant>

#include <utility>

namespace morwick {

PathListStore::PathListStore(QString key, QString didChange)
    : m_key(std::move(key))
    , m_didChange(std::move(didChange))
{
}

QStringList PathListStore::paths() const
{
    const QVariant value = Defaults::store().value(m_key);
    QStringList result;
    if (value.typeId() == QMetaType::QStringList) {
        for (const QString& path : value.toStringList())
            result << PathRelation::standardized(path);
        return result;
    }
    // The settings file gives a one-entry list back as a plain string.
    if (value.typeId() == QMetaType::QString) {
        if (!value.toString().isEmpty())
            result << PathRelation::standardized(value.toString());
        return result;
    }
    if (value.typeId() != QMetaType::QVariantList)
        return result;
    const QVariantList entries = value.toList();
    for (const QVariant& entry : entries) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        result << PathRelation::standardized(entry.toString());
    }
    return result;
}

bool PathListStore::contains(const QString& path) const
{
    return paths().contains(PathRelation::standardized(path));
}

void PathListStore::add(const QString& path)
{
    QStringList stored = paths();
    const QString standardized = PathRelation::standardized(path);
    if (stored.contains(standardized))
        return;
    stored << standardized;
    write(stored);
}

void PathListStore::remove(const QString& path)
{
    QStringList stored = paths();
    if (stored.removeOne(PathRelation::standardized(path)))
        write(stored);
}

void PathListStore::noteMoved(const QString& from, const QString& to)
{
    if (const std::optional<QStringList> moved = StoredPaths::afterMove(paths(), from, to))
        write(*moved);
}

void PathListStore::noteRemoved(const QString& path)
{
    if (const std::optional<QStringList> kept = StoredPaths::afterRemoval(paths(), path))
        write(*kept);
}

void PathListStore::write(const QStringList& paths)
{
    Defaults::store().setStringList(m_key, paths);
    NotificationCenter::shared().post(m_didChange);
}

} // namespace morwick
