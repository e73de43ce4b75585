// The vault shelf's folder icon: when it is put on, when it is left alone,
// and what is remembered, with the desktop replaced by recording fakes.

#include "sidebar/ShelfIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <ostream>

namespace morwick {
namespace {

// The fakes capture the fixture and read its fields when they are called, so a test changes what
// the next applyIfNeeded finds by assigning a field between calls. marker and iconed carry state
// from one call to the next, as a stored setting and the desktop would. The Documents folder is
// not made here: a test that needs it makes it first.
class Shelf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        icon.documents = documents();
        icon.readMarker = [this] { return marker; };
        icon.writeMarker = [this](const QString& path) { marker = path; };
        icon.artwork = [this] { return artwork; };
        icon.setIcon = [this](const QString& file, const QString& folder) {
            // Counted before the refusal below, so sets is the number of tries, not of icons put
            // on.
            ++sets;
            if (!setterWorks)
                return false;
            iconed = folder;
            EXPECT_EQ(file, QStringLiteral("/icons/shelf.png"));
            return true;
        };
        icon.hasCustomIcon = [this](const QString& folder) { return iconed == folder; };
    }

    QString documents() const { return home.filePath(QStringLiteral("Documents")); }
    QString shelf() const { return home.filePath(QStringLiteral("Documents/Morwick")); }

    QTemporaryDir home;
    ShelfIcon icon;
    std::optional<QString> marker;
    std::optional<QString> artwork = QStringLiteral("/icons/shelf.png");
    std::optional<QString> iconed;
    bool setterWorks = true;
    int sets = 0;
};

TEST_F(Shelf, WithoutADocumentsFolderThereIsNoShelfAndNothingIsMade)
{
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::noShelf);
    EXPECT_FALSE(QFileInfo::exists(documents()));
    EXPECT_EQ(sets, 0);
}

// The first call makes the folder, sets the icon and stores the shelf's path. By the second,
// iconed equals that path, so the outcome is alreadyIconed and sets stays at 1.
TEST_F(Shelf, AFreshShelfIsMadeIconedAndRememberedOnce)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::applied);
    EXPECT_TRUE(QFileInfo(shelf()).isDir());
    EXPECT_EQ(marker, std::optional<QString>(shelf()));
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::alreadyIconed);
    EXPECT_EQ(sets, 1);
}

TEST_F(Shelf, AnIconTheUserRemovedOrAShelfTheUserDeletedIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    ASSERT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::applied);
    // Clears the fake desktop's icon but not marker. With the path still remembered and no icon on
    // the folder, the outcome turns from alreadyIconed to declined.
    iconed.reset();
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::declined);
    ASSERT_TRUE(QDir(shelf()).removeRecursively());
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::declined);
    // The remembered path has to be weighed before the folder is made, or the deleted shelf would
    // come back.
    EXPECT_FALSE(QFileInfo::exists(shelf()));
    EXPECT_EQ(sets, 1);
}

TEST_F(Shelf, SomeOtherIconIsKeptAndNothingRemembered)
{
    ASSERT_TRUE(QDir().mkpath(shelf()));
    // The icon is there before the first call while marker is still empty. The outcome is the same
    // as for an icon set earlier, but no path may be written.
    iconed = shelf();
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::alreadyIconed);
    EXPECT_FALSE(marker);
}

TEST_F(Shelf, MissingArtworkAndARefusedIconAreReportedAndNotRemembered)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    artwork.reset();
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::noArtwork);
    artwork = QStringLiteral("/icons/shelf.png");
    setterWorks = false;
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::failed);
    // Neither try may store the path: a remembered shelf without an icon is declined, and the last
    // call below could not then give applied.
    EXPECT_FALSE(marker);
    setterWorks = true;
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::applied);
}

TEST_F(Shelf, AFileWhereTheShelfShouldBeMeansNoShelf)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    // Opening for writing creates the file, so the shelf's path exists without being a folder.
    QFile file(shelf());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::noShelf);
}

TEST(ShelfIconArtwork, TheLogoSitsCentredAcrossAndAboveTheMiddle)
{
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QImage folder(8, 8, QImage::Format_ARGB32);
    folder.fill(Qt::blue);
    // Both pictures are plain fills, so the colour of a sampled pixel is enough to tell whether it
    // lies on the logo or on the folder.
    const QImage image = ShelfIcon::composed(logo, folder, 1024);
    ASSERT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    // The logo square is about 636 wide, its centre 450.56 above the bottom.
    EXPECT_EQ(QColor(image.pixel(512, 1024 - 450)), QColor(Qt::red));
    // Half of 636 is 318, so the logo's left edge is near x = 512 - 318 = 194: x = 202 is still
    // red and x = 187 is already blue.
    EXPECT_EQ(QColor(image.pixel(512 - 310, 1024 - 450)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(512 - 325, 1024 - 450)), QColor(Qt::blue));
    // The logo's lower edge lies about 450.56 - 318 = 132.56 above the bottom, so 140 above it is
    // logo and 125 above it is folder.
    EXPECT_EQ(QColor(image.pixel(512, 1024 - 140)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(512, 1024 - 125)), QColor(Qt::blue));
}

TEST(ShelfIconArtwork, TheIconFileIsWrittenOffTheMainThreadOnceAndThenKept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    QImage folderIcon(64, 64, QImage::Format_ARGB32);
    folderIcon.fill(Qt::blue);
    // result() blocks until the pool thread is done, so path and folderIcon, captured by
    // reference, outlive their use there.
    EXPECT_TRUE(QtConcurrent::run([&] { return ShelfIcon::writeComposedIcon(path, folderIcon); }).result());
    const QImage written(path);
    ASSERT_EQ(written.size(), QSize(ShelfIcon::iconSize, ShelfIcon::iconSize));
    EXPECT_EQ(QColor(written.pixel(5, 5)), QColor(Qt::blue));
    // The logo's dark square, left of its letter.
    EXPECT_EQ(QColor(written.pixel(130, 512 - 225)), QColor(0x1f, 0x24, 0x30));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // A file composed from the same pictures is the icon: it is not drawn
    // again.
    QImage same(4, 4, QImage::Format_ARGB32);
    same.fill(Qt::green);
    // The green 4×4 picture takes over the record of the file just composed and then replaces that
    // file. Drawing again would bring the size back to iconSize, so 4×4 at the end shows that the
    // matching record was enough to keep it.
    same.setText(ShelfIcon::inputsTextKey, QImageReader(path).text(ShelfIcon::inputsTextKey));
    ASSERT_FALSE(same.text(ShelfIcon::inputsTextKey).isEmpty());
    ASSERT_TRUE(same.save(path, "PNG"));
    EXPECT_TRUE(ShelfIcon::writeComposedIcon(path, folderIcon));
    EXPECT_EQ(QImage(path).size(), QSize(4, 4));
}

// What a composed file was made from decides whether it is kept: a file
// with no record of its pictures (as an older composition left it), or made
// from another folder picture, is made again.
struct StaleIcon {
    const char* name;
    bool keyed;
    QColor folder;
};

// googletest prints a parameter through this operator, so a failing row shows its name and not the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StaleIcon& row)
{
    return out << row.name;
}

class ShelfIconCache : public ::testing::TestWithParam<StaleIcon> {};

TEST_P(ShelfIconCache, AFileMadeFromOtherPicturesIsRemade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    QImage stale(4, 4, QImage::Format_ARGB32);
    stale.fill(Qt::green);
    if (GetParam().keyed) {
        QImage otherFolder(64, 64, QImage::Format_ARGB32);
        otherFolder.fill(GetParam().folder);
        // A real composition over the other folder picture supplies the record. It is read before
        // the save below replaces that file with the 4×4 picture.
        ASSERT_TRUE(ShelfIcon::writeComposedIcon(path, otherFolder));
        stale.setText(ShelfIcon::inputsTextKey, QImageReader(path).text(ShelfIcon::inputsTextKey));
    }
    ASSERT_TRUE(stale.save(path, "PNG"));

    QImage folderIcon(64, 64, QImage::Format_ARGB32);
    folderIcon.fill(Qt::blue);
    EXPECT_TRUE(ShelfIcon::writeComposedIcon(path, folderIcon));
    const QImage written(path);
    ASSERT_EQ(written.size(), QSize(ShelfIcon::iconSize, ShelfIcon::iconSize));
    EXPECT_EQ(QColor(written.pixel(5, 5)), QColor(Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Table, ShelfIconCache,
                         ::testing::Values(StaleIcon{"unkeyed", false, {}},
                                           StaleIcon{"no_folder", true, QColor(Qt::transparent)},
                                           StaleIcon{"other_folder", true, QColor(Qt::red)}),
                         [](const ::testing::TestParamInfo<StaleIcon>& info) { return std::string(info.param.name); });

// With an icon theme that has no folder icon, the logo still sits on a
// folder: the application's own picture.
TEST(ShelfIconArtwork, WithoutAThemeFolderTheOwnFolderPictureIsDrawn)
{
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    // The theme settings belong to the whole process. They are saved here and put back before the
    // result is checked, so later tests find them as they were.
    const QString themeName = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString fallbackName = QIcon::fallbackThemeName();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("none"));
    QIcon::setFallbackThemeName(QStringLiteral("none"));
    const QImage themed = ShelfIcon::themeFolderIcon();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    QIcon::setThemeName(themeName);
    QIcon::setFallbackThemeName(fallbackName);
    EXPECT_TRUE(themed.isNull());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(ShelfIcon::writeComposedIcon(path, themed));
    const QImage written(path);
    ASSERT_EQ(written.size(), QSize(ShelfIcon::iconSize, ShelfIcon::iconSize));
    // Above the folder's tab: nothing; either side of the logo, low down:
    // the folder, opaque.
    EXPECT_EQ(qAlpha(written.pixel(5, 5)), 0);
    // x = 40 and x = 472 lie 216 either side of 256, so the comparison after the loop sets
    // matching places left and right of the logo against each other.
    for (const QPoint at : {QPoint(40, 300), QPoint(472, 300), QPoint(40, 400)})
        EXPECT_EQ(qAlpha(written.pixel(at)), 255) << at.x() << "," << at.y();
    EXPECT_EQ(QColor(written.pixel(40, 300)), QColor(written.pixel(472, 300)));
}

} // namespace
} // namespace morwick
