#pragma once

#include <QStringList>

#include <optional>

namespace morwick {

// Rewrites a stored list of paths after a file or folder moved or was
// removed: the moved path and every path below it follow it; the removed
// path and every path below it drop out. A sibling whose name merely begins
// with the same letters (/ab beside /a) is left alone. Pure.
class StoredPaths {
public:
    // The list with the old location replaced by the new one and every
    // path below it rebased; none when the list is empty or nothing changed.
    static std::optional<QStringList> afterMove(const QStringList& paths, const QString& from, const QString& to);
    // The list without the removed location and what lies below it; none
    // when nothing was dropped.
    static std::optional<QStringList> afterRemoval(const QStringList& paths, const QString& removed);
};

} // namespace morwick
