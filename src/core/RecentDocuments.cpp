/*
 * Reads, rewrites or removes the stored list of recent paths directly on each call, with no copy
 * held in this class.
 */
#include "core/RecentDocuments.h"

#include "core/Defaults.h"

namespace morwick {

void RecentDocuments::note(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList list = paths();
    list.removeAll(path);
    list.prepend(path);
    // With ten paths stored, noting a new one drops the oldest; noting a listed one only moves it
    // to the front.
    while (list.size() > limit)
        list.removeLast();
    Defaults::store().setPathList(key, list);
}

QStringList RecentDocuments::paths()
{
    return Defaults::store().pathListValue(key);
}

void RecentDocuments::clear()
{
    Defaults::store().removePathList(key);
}

} // namespace morwick
