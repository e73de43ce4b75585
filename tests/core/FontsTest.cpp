/*
 * Checks how AppSettings sorts files into prose and code, builds a font from the stored family and
 * size, and caches the results. Values go in through setters, which empty the font caches, or
 * straight into Defaults, which does not; several tests rely on that difference. The tests need
 * unset font keys and empty caches at their start, since they expect the default size 13 and exact
 * cache counts.
 */
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/FontCache.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QThread>

#include <ostream>

using namespace morwick;
using Category = AppSettings::FontCategory;

namespace {

// An installed family other than the system font's, or nothing.
std::optional<QString> otherFamily()
{
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const QString& family : QFontDatabase::families()) {
        // The system family is left out because a fallback to it would look the same as the
        // requested font being used.
        if (family != system && QFontDatabase::hasFamily(family))
            return family;
    }
    // Callers skip their test in this case, as a machine with one family cannot show the
    // difference.
    return std::nullopt;
}

} // namespace

struct CategoryRow {
    const char* name;
    const char* path;
    Category expected;
    // Google Test finds this by argument lookup and prints the row's name in place of its raw
    // bytes.
    friend void PrintTo(const CategoryRow& row, std::ostream* os) { *os << row.name; }
};

class FontCategories : public ::testing::TestWithParam<CategoryRow> {};

TEST_P(FontCategories, FollowTheExtensionAndTheKnownLanguages)
{
    EXPECT_EQ(AppSettings::category(QString::fromLatin1(GetParam().path)), GetParam().expected);
}

// The extension is matched without regard to case. A name without one is code only if the whole
// name is known, as Makefile is; whatever is unknown falls to prose.
INSTANTIATE_TEST_SUITE_P(AppSettings, FontCategories,
    ::testing::Values(CategoryRow{"capital_txt_is_prose", "/notes/README.TXT", Category::prose},
        CategoryRow{"markdown_is_prose", "/notes/plan.md", Category::prose},
        CategoryRow{"log_is_prose", "/var/app.log", Category::prose},
        CategoryRow{"known_name_without_extension_is_code", "/src/Makefile", Category::code},
        CategoryRow{"unknown_name_without_extension_is_prose", "/src/LICENSE", Category::prose},
        CategoryRow{"language_extension_is_code", "/src/main.rs", Category::code},
        CategoryRow{"unknown_extension_is_prose", "/src/data.xyz", Category::prose}),
    [](const ::testing::TestParamInfo<CategoryRow>& info) { return std::string(info.param.name); });

TEST(AppSettings, NoFileIsProse)
{
    EXPECT_EQ(AppSettings::category(std::nullopt), Category::prose);
}

TEST(AppSettings, TheCategoryCacheIsKeyedByFileNameAndDroppedWhenFull)
{
    EXPECT_EQ(AppSettings::category(QStringLiteral("/a/tool.py")), Category::code);
    // Holds only if the cache was empty before this test.
    EXPECT_EQ(FontCache::cachedCategoryCount(), 1);
    EXPECT_EQ(AppSettings::category(QStringLiteral("/elsewhere/TOOL.PY")), Category::code);
    EXPECT_EQ(FontCache::cachedCategoryCount(), 1); // same name, one entry
    // Starts at 1 because tool.py already has an entry: 1 + 511 new names fill the cache to
    // exactly 512.
    for (int i = 1; i < FontCache::maximumCategories; ++i)
        AppSettings::category(QStringLiteral("/f/name%1.txt").arg(i));
    EXPECT_EQ(FontCache::cachedCategoryCount(), 512);
    AppSettings::category(QStringLiteral("/f/one-more.txt"));
    // A new name in a full cache drops all entries and then adds its own, which leaves 1.
    EXPECT_EQ(FontCache::cachedCategoryCount(), 1);
    // Off the main thread nothing is cached.
    QThread* worker = QThread::create([] { AppSettings::category(QStringLiteral("/f/worker.rs")); });
    worker->start();
    // The thread must have ended before it is deleted and before the count is read.
    worker->wait();
    delete worker;
    EXPECT_EQ(FontCache::cachedCategoryCount(), 1);
}

TEST(AppSettings, AFamilyThatIsNotInstalledFallsBackToTheSystemFont)
{
    // Written past the setter, so no code font of size 12 may be cached yet, or the old family
    // would come back.
    Defaults::store().setString(AppSettings::codeFontNameKey, QStringLiteral("No Such Font Family 12345"));
    const QFont code = AppSettings::font(Category::code, 12);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Code falls back to the fixed-width system font, while prose falls back to the general one.
    EXPECT_EQ(code.family(), fixed.family());
    EXPECT_EQ(code.pointSizeF(), 12);
    EXPECT_EQ(code.weight(), QFont::Normal);
    // The stored name stays.
    EXPECT_EQ(AppSettings::fontName(Category::code), QStringLiteral("No Such Font Family 12345"));
    EXPECT_EQ(AppSettings::font(Category::prose, 12).family(),
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

TEST(AppSettings, AnInstalledFamilyIsUsed)
{
    const std::optional<QString> family = otherFamily();
    if (!family)
        GTEST_SKIP() << "no second font family installed";
    AppSettings::setFontName(*family, Category::prose);
    EXPECT_EQ(AppSettings::font(Category::prose, 14).family(), *family);
}

TEST(AppSettings, FontSizesAreClampedAndCachedUnderTheClampedSize)
{
    // Sizes are held to 8 to 72, so 4 gives 8 and 200 gives 72.
    EXPECT_EQ(AppSettings::font(Category::code, 4).pointSizeF(), 8);
    EXPECT_EQ(AppSettings::font(Category::code, 200).pointSizeF(), 72);
    EXPECT_EQ(AppSettings::font(Category::code, 72).pointSizeF(), 72);
    // Without a size argument the stored size is used, here the default.
    EXPECT_EQ(AppSettings::font(Category::code).pointSizeF(), 13);
}

TEST(AppSettings, SettingChangesEmptyTheFontCaches)
{
    // Puts the size 13 font in the cache, so the check after the setter would fail on a stale
    // entry.
    EXPECT_EQ(AppSettings::font(Category::prose).pointSizeF(), 13);
    AppSettings::setFontSize(20);
    EXPECT_EQ(AppSettings::font(Category::prose).pointSizeF(), 20);

    // A family stored behind the setters' back shows after an interface-scale
    // change, which empties the caches as well.
    const std::optional<QString> family = otherFamily();
    if (!family)
        GTEST_SKIP() << "no second font family installed";
    const QFont before = AppSettings::font(Category::prose, 11);
    Defaults::store().setString(AppSettings::proseFontNameKey, *family);
    // Still the old family, which proves that the font comes from the cache; without this check
    // the last one would prove nothing.
    EXPECT_EQ(AppSettings::font(Category::prose, 11).family(), before.family());
    AppSettings::setInterfaceScale(1.2);
    EXPECT_EQ(AppSettings::font(Category::prose, 11).family(), *family);
}

struct SpacingRow {
    const char* name;
    // Empty leaves the key unset, so the default multiple applies.
    std::optional<double> stored;
    double expected;
    friend void PrintTo(const SpacingRow& row, std::ostream* os) { *os << row.name; }
};

class LineSpacing : public ::testing::TestWithParam<SpacingRow> {};

TEST_P(LineSpacing, IsTheExtraHeightInWholePoints)
{
    if (GetParam().stored)
        Defaults::store().setDouble(AppSettings::lineHeightKey, *GetParam().stored);
    QFont font;
    font.setPointSizeF(13);
    EXPECT_EQ(AppSettings::lineSpacing(font), GetParam().expected);
}

// The values fit (multiple - 1) × 13, rounded: 1.5 gives 6.5 and so 7, and 3.0 is cut to 2.5,
// which gives 19.5 and so 20. A multiple below one would give a negative height and is held at 0.
INSTANTIATE_TEST_SUITE_P(AppSettings, LineSpacing,
    ::testing::Values(SpacingRow{"default_multiple", std::nullopt, 4},
        SpacingRow{"one", 1.0, 0},
        SpacingRow{"below_one", 0.5, 0},
        SpacingRow{"one_and_a_half_rounds_away_from_zero", 1.5, 7},
        SpacingRow{"three_is_clamped_to_two_and_a_half", 3.0, 20}),
    [](const ::testing::TestParamInfo<SpacingRow>& info) { return std::string(info.param.name); });
