/*
 * Checks how a file name becomes an icon and how that icon is drawn. A name is looked up in a
 * table of whole names or one of extensions, which gives a glyph and a colour; IconFont then turns
 * the glyph into an outline at a given size and paints it. The tests go from lookup through the
 * tables to the font, its cache and its failure path. The font's path and cache are shared by the
 * whole process, so a reset step puts them back after a test that changes them.
 */
#include "widgets/FileIcon.h"
#include "widgets/IconFont.h"
#include "widgets/IconGlyphs.h"

#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/Theme.h"
#include "support/TestReset.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace morwick;

namespace {

// Read during static initialisation, before a test can point the path elsewhere.
const QString bundledFont = IconFont::resourcePath();

// A test that points the font elsewhere leaves the next one the real font.
const bool registered = test::addResetStep([] {
    // The comparison keeps the loaded fonts when the path was left alone.
    if (IconFont::resourcePath() != bundledFont)
        IconFont::resetForTesting();
});

// An absent key gives a default mark instead of failing, so callers check the glyph first.
IconGlyphs::Mark extensionMark(const char* key) { return IconGlyphs::byExtension().value(QString::fromUtf8(key)); }
IconGlyphs::Mark filenameMark(const char* key) { return IconGlyphs::byFilename().value(QString::fromUtf8(key)); }

FileIcon::Style styleOf(const IconGlyphs::Mark& mark) { return {mark.glyph, mark.color}; }

// `key` is the table row that `file` should end up at, and `byName` says which table holds it.
struct LookupCase {
    const char* file;
    const char* key;
    bool byName;
};

class FileIconLookupTest : public ::testing::TestWithParam<LookupCase> {};

} // namespace

TEST_P(FileIconLookupTest, FindsTheRowItShould)
{
    const LookupCase& c = GetParam();
    const IconGlyphs::Mark mark = c.byName ? filenameMark(c.key) : extensionMark(c.key);
    ASSERT_NE(mark.glyph, 0u) << c.key;
    EXPECT_EQ(FileIcon::style(QStringLiteral("/project/") + QString::fromUtf8(c.file)), styleOf(mark)) << c.file;
}

// The cases cover the order of the lookup. A two-part extension beats its last part (d.ts,
// test.tsx), while tar.gz falls back to gz. Dockerfile.dev still finds the row of the whole name,
// capitals are ignored, and some files borrow another kind's row, as Info.plist does with xml.
INSTANTIATE_TEST_SUITE_P(FileIcon, FileIconLookupTest,
    ::testing::Values(LookupCase{"README.md", "readme.md", true}, LookupCase{"index.d.ts", "d.ts", false},
        LookupCase{"Button.test.tsx", "test.tsx", false}, LookupCase{"archive.tar.gz", "gz", false},
        LookupCase{"Dockerfile.dev", "dockerfile", true}, LookupCase{"Makefile", "makefile", true},
        LookupCase{"Info.plist", "xml", false}, LookupCase{"notes.mdown", "markdown", false},
        LookupCase{"Podfile.orig", "rb", false}, LookupCase{"main.CPP", "cpp", false},
        LookupCase{"Cargo.lock", "lock", false}, LookupCase{"app.\xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5", false}));

TEST(FileIcon, NamesNothingRecognisesGetTheGenericFileGlyph)
{
    for (const char* name : {"notes", "data.xyz123", "a..b"})
        EXPECT_EQ(FileIcon::style(QString::fromUtf8(name)), FileIcon::unknown()) << name;
    // The mark is a variant: a code point for this glyph, a named symbol for the folder. get_if
    // gives null if it holds the other kind.
    const auto* glyph = std::get_if<char32_t>(&FileIcon::unknown().mark);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(*glyph, 0xF15Bu);
    EXPECT_EQ(FileIcon::unknown().color, Theme::systemTertiaryLabel());
    EXPECT_EQ(std::get<FileIcon::Symbol>(FileIcon::folder().mark).name, QStringLiteral("folder.fill"));
}

TEST(IconGlyphs, TablesHaveEveryKeyLowerCaseAndInksResolvePerAppearance)
{
    // The sizes are exact, so adding or removing a row means changing them here too.
    EXPECT_EQ(IconGlyphs::byFilename().size(), 217);
    EXPECT_EQ(IconGlyphs::byExtension().size(), 492);
    // The list holds pointers, so neither table is copied.
    for (const auto* table : {&IconGlyphs::byFilename(), &IconGlyphs::byExtension()}) {
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_EQ(it.key(), it.key().toLower());
    }
    EXPECT_FALSE(IconGlyphs::byFilename().contains(QStringLiteral("Makefile")));
    const DynamicColor blue = IconGlyphs::color(IconGlyphs::Ink::blue);
    EXPECT_EQ(blue.resolved(ColorScheme::light), QColor(0x00, 0x93, 0xD6));
    EXPECT_EQ(blue.resolved(ColorScheme::dark), QColor(0x00, 0xAF, 0xFF));
    const IconGlyphs::Mark gitignore = filenameMark(".gitignore");
    EXPECT_EQ(gitignore.glyph, 0xE702u);
    // This colour is the same in both appearances, unlike the blue above.
    EXPECT_EQ(gitignore.color.resolved(ColorScheme::light), QColor(0xF5, 0x4D, 0x27));
    EXPECT_EQ(gitignore.color.resolved(ColorScheme::dark), QColor(0xF5, 0x4D, 0x27));
    EXPECT_EQ(extensionMark("md").color, Theme::systemTertiaryLabel());
}

TEST(IconFont, EveryTableGlyphIsInTheBundledFont)
{
    ASSERT_EQ(IconFont::family(), QStringLiteral("Pure Nerd Font"));
    const QRawFont* font = IconFont::font(12);
    ASSERT_TRUE(font);
    for (const auto* table : {&IconGlyphs::byFilename(), &IconGlyphs::byExtension()}) {
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_TRUE(IconFont::glyph(it->glyph, *font)) << it.key().toStdString() << " U+" << std::hex << unsigned(it->glyph);
    }
    // The fallback glyph is checked apart, since the loop covers only what the tables list.
    EXPECT_TRUE(IconFont::glyph(IconGlyphs::unknown().glyph, *font));
    // A code point the font lacks must give nothing; otherwise the loop above would prove little.
    EXPECT_FALSE(IconFont::glyph(U'\U0010FFFD', *font));
}

TEST(IconFont, CachesOneFontPerExactSize)
{
    const QRawFont* twelve = IconFont::font(12);
    // The same pointer shows that the font was kept. 12.25 gets a font of its own instead of being
    // rounded to 12.
    EXPECT_EQ(IconFont::font(12), twelve);
    EXPECT_NE(IconFont::font(12.25), twelve);
    EXPECT_DOUBLE_EQ(IconFont::font(12.25)->pixelSize(), 12.25);
}

TEST(IconFont, GlyphsAreCentredOnTheirInkAndTakeTheCallersColour)
{
    const std::optional<IconFont::Image> image = IconFont::image(0xE702, 12, QStringLiteral(".gitignore"));
    ASSERT_TRUE(image);
    // 12 × 1.05 × 1.0007 is about 12.61, so the side is 13 and the outline's centre lies at 6.5.
    EXPECT_EQ(image->side, std::ceil(12 * 1.05 * 1.0007));
    EXPECT_EQ(image->description, QStringLiteral(".gitignore"));
    const QRectF box = image->outline.boundingRect();
    EXPECT_NEAR(box.center().x(), image->side / 2, 0.01);
    EXPECT_NEAR(box.center().y(), image->side / 2, 0.01);

    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    IconFont::draw(painter, *image, QRectF(8, 8, 16, 16), QColor(0xF5, 0x4D, 0x27));
    // The painter has to finish before the canvas is read.
    painter.end();
    int tinted = 0;
    for (int y = 0; y < 32; ++y) {
        // Each exact match adds 1. Pixels blended with white at the glyph's edge don't count, so
        // the limit below is a low one.
        for (int x = 0; x < 32; ++x)
            tinted += canvas.pixelColor(x, y) == QColor(0xF5, 0x4D, 0x27);
    }
    EXPECT_GT(tinted, 10);
}

TEST(IconFont, ASmallInterfaceScaleStopsAtTheFloor)
{
    Defaults::store().setDouble(QStringLiteral("MorwickInterfaceScale"), 0.85);
    const std::optional<IconFont::Image> image = IconFont::image(0xE702, 9);
    ASSERT_TRUE(image);
    // Scaled by 0.85 first, 9 would become 7.65 and the side 9, so 10 shows that the size was not
    // reduced.
    EXPECT_EQ(image->side, 10); // ceil(9 × 1.05 × 1.0007)
}

TEST(IconFont, AMissingResourceLogsOnceAndGivesNoImages)
{
    QTemporaryDir dir;
    // The reset comes first because it also puts the real path back, which would undo the next
    // line.
    IconFont::resetForTesting();
    IconFont::setResourcePathForTesting(dir.filePath(QStringLiteral("SymbolsNerdFontMono-Regular.woff2")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(IconFont::image(0xE702, 12));
    EXPECT_FALSE(IconFont::image(0xE702, 13));
    EXPECT_FALSE(IconFont::font(12));
    const std::string log = testing::internal::GetCapturedStderr();
    // Comparing the whole output shows that three failed calls, at two sizes, wrote a single line.
    EXPECT_EQ(log,
        "Morwick: SymbolsNerdFontMono-Regular.woff2 is not in the bundle \u2014 file icons will be blank\n");
}
