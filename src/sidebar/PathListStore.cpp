/*
 * Keeps no copy of the list: each operation reads it afresh from the defaults store, and an edit
 * hands the whole new list to write(). Both sides of a comparison are standardized first, so
 * different spellings of one path count as the same entry.
 */
#include "sidebar/PathListStore.h"

#include "core/Defaults.h"
#include "sidebar/PathRelation.h"
#include "sidebar/StoredPaths.h"

#include <utility>

namespace morwick {

PathListStore::PathListStore(QString key, std::function<void()> didChange)
    : m_key(std::move(key))
    , m_didChange(std::move(didChange))
{
}

QStringList PathListStore::paths() const
{
    QStringList result;
    for (const QString& path : Defaults::store().pathListValue(m_key))
        result << PathRelation::standardized(path);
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
    // Without a value nothing is written and the owner is not told.
    if (const std::optional<QStringList> moved = StoredPaths::afterMove(paths(), from, to))
        write(*moved);
}

void PathListStore::noteRemoved(const QString& path)
{
    if (const std::optional<QStringList> kept = StoredPaths::afterRemoval(paths(), path))
        write(*kept);
}

// Compares nothing itself, so callers check for a change first. The callback must be set, as it is
// called unconditionally.
void PathListStore::write(const QStringList& paths)
{
    Defaults::store().setPathList(m_key, paths);
    m_didChange();
}

} // namespace morwick
