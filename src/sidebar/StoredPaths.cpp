/*
 * Compares paths purely as text: the two arguments are standardized here but the list entries are
 * not, so an entry matches only when it is already stored in standardized form.
 */
#include "sidebar/StoredPaths.h"

#include "sidebar/PathRelation.h"

namespace morwick {

std::optional<QStringList> StoredPaths::afterMove(const QStringList& paths, const QString& from, const QString& to)
{
    if (paths.isEmpty())
        return std::nullopt;
    const QString old = PathRelation::standardized(from);
    const QString moved = PathRelation::standardized(to);
    const QString prefix = PathRelation::folderPrefix(old);
    const QString movedPrefix = PathRelation::folderPrefix(moved);
    QStringList result;
    result.reserve(paths.size());
    bool changed = false;
    for (const QString& path : paths) {
        if (path == old) {
            result << moved;
            changed = true;
        } else if (path.startsWith(prefix)) {
            // Only the leading part is swapped: with /a moved to /b, /a/x/y keeps its tail x/y and
            // becomes /b/x/y.
            result << movedPrefix + path.mid(prefix.size());
            changed = true;
        } else {
            result << path;
        }
    }
    return changed ? std::optional<QStringList>(result) : std::nullopt;
}

std::optional<QStringList> StoredPaths::afterRemoval(const QStringList& paths, const QString& removed)
{
    const QString gone = PathRelation::standardized(removed);
    const QString prefix = PathRelation::folderPrefix(gone);
    QStringList result;
    result.reserve(paths.size());
    for (const QString& path : paths) {
        if (path != gone && !path.startsWith(prefix))
            result << path;
    }
    // Entries are only dropped here, so an equal size means that nothing matched; an empty list
    // gives none the same way.
    return result.size() == paths.size() ? std::nullopt : std::optional<QStringList>(result);
}

} // namespace morwick
