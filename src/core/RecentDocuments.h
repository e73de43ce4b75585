#pragma once

#include <QLatin1String>
#include <QStringList>

namespace morwick {

// The files opened or saved most recently, newest first, kept in the user
// defaults store for the File menu's Open Recent list, each by its exact
// bytes (a name that is not UTF-8 names that file after a relaunch, and
// is listed once). Main thread only.
class RecentDocuments {
public:
    static constexpr QLatin1String key{"MorwickRecentDocuments"};
    // The list keeps this many paths; older ones fall off.
    static constexpr int limit = 10;

    // Puts `path` (an absolute path) first, removing an earlier entry of the
    // same bytes.
    static void note(const QString& path);
    static QStringList paths();
    static void clear();
};

} // namespace morwick
