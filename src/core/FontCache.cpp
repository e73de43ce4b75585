/*
 * Answers category and font queries from one shared set of tables on the main thread, filling them
 * on a miss. On other threads both queries go straight to AppSettings, so they need no lock.
 * Cached fonts stay until invalidateIfMainThread or clear runs, so one of them must follow a
 * change of the editor font size.
 */
#include "core/FontCache.h"

#include "core/SyntaxLanguage.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <map>

namespace morwick {

namespace {

using Category = AppSettings::FontCategory;

// Fonts at the editor's size are keyed by category alone and go stale when that size changes; the
// others carry their size in the key.
struct Caches {
    QHash<QString, Category> categories;
    std::map<Category, QFont> defaultSizeFonts;
    std::map<std::pair<Category, double>, QFont> sizedFonts;
};

// Never destroyed: fonts must not outlive the application in a static
// destructor.
Caches& caches()
{
    static Caches* instance = new Caches;
    return *instance;
}

double clampedSize(double size)
{
    return std::clamp(size, 8.0, 72.0);
}

} // namespace

bool FontCache::onMainThread()
{
    // Without an application object there is no main thread to compare with, so nothing is cached
    // yet.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void FontCache::invalidateIfMainThread()
{
    if (!onMainThread())
        return;
    caches().defaultSizeFonts.clear();
    caches().sizedFonts.clear();
}

void FontCache::clear()
{
    invalidateIfMainThread();
    if (onMainThread())
        caches().categories.clear();
}

AppSettings::FontCategory FontCache::category(const QString& path)
{
    if (!onMainThread())
        return AppSettings::resolvedCategory(path);
    Caches& c = caches();
    // Paths that share a file name, in whatever letter case, share one entry, so the first one
    // resolved answers for the rest.
    const QString key = SyntaxLanguage::lastPathComponent(path).toLower();
    if (const auto hit = c.categories.constFind(key); hit != c.categories.cend())
        return *hit;
    const Category resolved = AppSettings::resolvedCategory(path);
    // With 512 names held, a new one empties the table first and leaves it holding one.
    if (c.categories.size() >= maximumCategories)
        c.categories.clear();
    c.categories.insert(key, resolved);
    return resolved;
}

QFont FontCache::font(AppSettings::FontCategory category, std::optional<double> size)
{
    if (!onMainThread())
        return AppSettings::resolvedFont(category, clampedSize(size.value_or(AppSettings::fontSize())));
    Caches& c = caches();
    if (!size) {
        if (const auto hit = c.defaultSizeFonts.find(category); hit != c.defaultSizeFonts.end())
            return hit->second;
        const QFont font = AppSettings::resolvedFont(category, clampedSize(AppSettings::fontSize()));
        c.defaultSizeFonts.emplace(category, font);
        return font;
    }
    // Clamping before the key is made lets sizes 4 and 8 share the entry for 8.
    const double pointSize = clampedSize(*size);
    const auto key = std::make_pair(category, pointSize);
    if (const auto hit = c.sizedFonts.find(key); hit != c.sizedFonts.end())
        return hit->second;
    const QFont font = AppSettings::resolvedFont(category, pointSize);
    c.sizedFonts.emplace(key, font);
    return font;
}

int FontCache::cachedCategoryCount()
{
    return int(caches().categories.size());
}

} // namespace morwick
