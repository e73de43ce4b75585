// The vault shelf's folder icon: when it is put on, when it is left alone,
// and what is remembered, with the desktop replaced by recording fakes.

#include "sidebar/ShelfIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

namespace morwick {
namespace {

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
    iconed.reset();
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::declined);
    ASSERT_TRUE(QDir(shelf()).removeRecursively());
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::declined);
    EXPECT_FALSE(QFileInfo::exists(shelf()));
    EXPECT_EQ(sets, 1);
}

TEST_F(Shelf, SomeOtherIconIsKeptAndNothingRemembered)
{
    ASSERT_TRUE(QDir().mkpath(shelf()));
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
    EXPECT_FALSE(marker);
    setterWorks = true;
    EXPECT_EQ(icon.applyIfNeeded(), ShelfIcon::Outcome::applied);
}

TEST_F(Shelf, AFileWhereTheShelfShouldBeMeansNoShelf)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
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
    const QImage image = ShelfIcon::composed(logo, folder, 1024);
    ASSERT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::blue));
    // The logo square is about 636 wide, its centre 450.56 above the bottom.
    EXPECT_EQ(QColor(image.pixel(512, 1024 - 450)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(512 - 310, 1024 - 450)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(512 - 325, 1024 - 450)), QColor(Qt::blue));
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
    EXPECT_TRUE(QtConcurrent::run([&] { return ShelfIcon::writeComposedIcon(path, folderIcon); }).result());
    const QImage written(path);
    ASSERT_EQ(written.size(), QSize(ShelfIcon::iconSize, ShelfIcon::iconSize));
    EXPECT_EQ(QColor(written.pixel(5, 5)), QColor(Qt::blue));
    // The logo's dark square, left of its letter.
    EXPECT_EQ(QColor(written.pixel(130, 512 - 225)), QColor(0x1f, 0x24, 0x30));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // A file already there is the icon: it is not drawn again.
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(path, "PNG"));
    EXPECT_TRUE(ShelfIcon::writeComposedIcon(path, folderIcon));
    EXPECT_EQ(QImage(path).size(), QSize(4, 4));
}

} // namespace
} // namespace morwick
