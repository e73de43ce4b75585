#pragma once

#include "core/AppSettings.h"

#include <QFont>
#include <QString>

#include <optional>

namespace morwick {

// The main-thread caches behind AppSettings' fonts: file name -> category
// (at most 512 names; the whole table is dropped when it is full and a new
// name comes), and category -> font at the editor font size and at explicit
// sizes. The font caches are emptied by every editor-style and
// interface-scale change; the category cache only by its own size limit.
// Off the main thread nothing is cached.
class FontCache {
public:
    static constexpr int maximumCategories = 512;

    static AppSettings::FontCategory category(const QString& path);
    static QFont font(AppSettings::FontCategory category, std::optional<double> size);

    // Empties both font caches when called on the main thread.
    static void invalidateIfMainThread();
    // Empties every cache, the category cache too (a fresh start for tests).
    static void clear();

    // For tests: how many file names the category cache holds.
    static int cachedCategoryCount();

private:
    static bool onMainThread();
};

} // namespace morwick
