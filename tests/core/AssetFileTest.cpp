/*
 * Checks how a path becomes an asset kind, how a byte count becomes text, and how metrics and
 * caption work on real files. The two tables call functions that need nothing on disk. The fixture
 * tests write a file into a temporary folder, take its metrics and pass path and metrics on to
 * caption(), so a caption check also rests on the metrics read just before it. Each test gets a
 * fixture object and folder of its own, so no file passes from one test to the next.
 */
#include "core/AssetFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace morwick;

namespace {

struct KindRow {
    const char* name;
    const char* file;
    // Empty when the path names no asset.
    std::optional<AssetFile::Kind> kind;
};

class AssetFileKind : public ::testing::TestWithParam<KindRow> {};

TEST_P(AssetFileKind, ComesFromTheLowerCasedExtension)
{
    EXPECT_EQ(AssetFile::kind(QString::fromUtf8(GetParam().file)), GetParam().kind);
}

// The last two rows fix what counts as an extension: "/a/png" has the word but no dot, and in
// "/a.png/readme" the dot belongs to the folder. A search for the last dot in the whole path would
// get the second one wrong.
INSTANTIATE_TEST_SUITE_P(Table, AssetFileKind,
    ::testing::Values(
        KindRow{"png", "/a/photo.png", AssetFile::Kind::image},
        KindRow{"upper_case_png", "/a/photo.PNG", AssetFile::Kind::image},
        KindRow{"upper_case_jpg", "photo.JPG", AssetFile::Kind::image},
        KindRow{"tif", "scan.tif", AssetFile::Kind::image},
        KindRow{"mov", "clip.mov", AssetFile::Kind::video},
        KindRow{"mkv_is_no_asset", "clip.mkv", std::nullopt},
        KindRow{"flac", "song.flac", AssetFile::Kind::audio},
        KindRow{"pdf", "paper.Pdf", AssetFile::Kind::pdf},
        KindRow{"svg_is_text", "icon.svg", std::nullopt},
        KindRow{"no_extension", "/a/png", std::nullopt},
        KindRow{"dot_in_folder_only", "/a.png/readme", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetFile, TableHoldsNineteenExtensions)
{
    EXPECT_EQ(AssetFile::byExtension().size(), 19);
    // photo.PNG and photo.png must find the same entry, so the keys are kept in lower case only; a
    // key with a capital letter would not match a lower-cased extension.
    for (auto it = AssetFile::byExtension().cbegin(); it != AssetFile::byExtension().cend(); ++it)
        EXPECT_EQ(it.key(), it.key().toLower());
}

struct SizeRow {
    const char* name;
    qint64 bytes;
    const char* text;
};

class AssetFileSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(AssetFileSize, IsWrittenInDecimalUnits)
{
    EXPECT_EQ(AssetFile::fileSizeText(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// Units step by 1000. 12'345 bytes are 12.345 KB and show no fraction, 3'456'789'012 are 3.457 GB
// and show two digits. 999'999 would round to 1000 KB, so the unit is chosen after rounding and
// the text becomes 1 MB; a fraction of zero is dropped, giving "1 MB" and not "1.0 MB".
INSTANTIATE_TEST_SUITE_P(Table, AssetFileSize,
    ::testing::Values(
        SizeRow{"zero", 0, "Zero bytes"},
        SizeRow{"one", 1, "1 byte"},
        SizeRow{"bytes", 532, "532 bytes"},
        SizeRow{"kilobytes_without_fraction", 12'345, "12 KB"},
        SizeRow{"megabytes_one_digit", 1'234'567, "1.2 MB"},
        SizeRow{"whole_megabyte_drops_zero", 1'000'000, "1 MB"},
        SizeRow{"rounds_up_into_next_unit", 999'999, "1 MB"},
        SizeRow{"gigabytes_two_digits", 3'456'789'012, "3.46 GB"}),
    [](const auto& info) { return std::string(info.param.name); });

class AssetFileFiles : public ::testing::Test {
protected:
    // Returns the full path of the new file. The QFile closes as the function returns, so the
    // bytes are on disk before a caller reads the size. The check is an EXPECT because a fatal
    // ASSERT can't be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A GIF of `frames` images of one pixel, each its own image block.
    static QByteArray gif(int width, int height, int frames)
    {
        QByteArray data("GIF89a");
        // GIF stores 16-bit numbers with the low byte first, so a width of 1 becomes the bytes 01
        // 00.
        data.append(char(width & 0xff)).append(char(width >> 8)).append(char(height & 0xff)).append(char(height >> 8));
        data.append(char(0x80)).append(char(0)).append(char(0)); // global table of 2 colours
        data.append(QByteArray::fromHex("000000ffffff"));
        for (int i = 0; i < frames; ++i) {
            data.append(QByteArray::fromHex("21f904000a000000")); // graphic control, 0.1 s
            // The four zero bytes are the left and top offsets: each frame covers the picture from
            // its corner.
            data.append(char(0x2c)).append(QByteArray(4, 0));
            data.append(char(width & 0xff)).append(char(width >> 8)).append(char(height & 0xff)).append(char(height >> 8));
            data.append(char(0));
            // The pixel data is the same whatever width and height are passed, so it fits only the
            // 1 × 1 pictures the tests ask for.
            data.append(QByteArray::fromHex("02024401")); // LZW min 2, one sub-block
            // An empty sub-block ends the image data. Without it a reader would take the first
            // byte of the next block as a length.
            data.append(char(0));
        }
        data.append(char(0x3b));
        return data;
    }

    QTemporaryDir dir;
};

TEST_F(AssetFileFiles, PngCaptionShowsPixelsAndSize)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("photo.PNG"));
    ASSERT_TRUE(image.save(path, "PNG"));
    // A fixed length makes the caption predictable whatever the encoder wrote: 1'234'567 bytes
    // read as 1.2 MB. A plain red picture compresses to far less, so this only lengthens the file.
    QFile::resize(path, 1'234'567); // padding after IEND: readers ignore it
    const auto metrics = AssetFile::metrics(path);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->pixelSize, QSizeF(640, 480));
    EXPECT_EQ(metrics->frameCount, 1);
    EXPECT_EQ(metrics->fileSize, 1'234'567);
    // The extension is shown in capitals, and a single frame adds no frame count.
    EXPECT_EQ(AssetFile::caption(path, metrics), QStringLiteral("PNG · 640 × 480 · 1.2 MB"));
}

TEST_F(AssetFileFiles, AnimatedGifCountsItsFrames)
{
    const QString animated = write(QStringLiteral("spin.gif"), gif(1, 1, 12));
    const auto metrics = AssetFile::metrics(animated);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->frameCount, 12);
    EXPECT_EQ(AssetFile::caption(animated, metrics),
              QStringLiteral("GIF · 1 × 1 · 12 frames · ") + AssetFile::fileSizeText(metrics->fileSize));

    // The same bytes with one image block instead of twelve: the caption then leaves out the
    // frames part.
    const QString still = write(QStringLiteral("still.gif"), gif(1, 1, 1));
    EXPECT_EQ(AssetFile::caption(still, AssetFile::metrics(still)),
              QStringLiteral("GIF · 1 × 1 · ") + AssetFile::fileSizeText(QFileInfo(still).size()));
}

TEST_F(AssetFileFiles, AudioHasNoPixelSize)
{
    // 2048 letters are no real MP3, yet the metrics are complete, since audio needs only its file
    // size. 2.048 KB shows as 2 KB.
    const QString path = write(QStringLiteral("song.mp3"), QByteArray(2048, 'x'));
    const auto metrics = AssetFile::metrics(path);
    ASSERT_TRUE(metrics);
    EXPECT_FALSE(metrics->pixelSize);
    EXPECT_EQ(metrics->frameCount, 1);
    EXPECT_EQ(AssetFile::caption(path, metrics), QStringLiteral("MP3 · 2 KB"));
}

TEST_F(AssetFileFiles, UnreadableImageKeepsItsSizeOnly)
{
    const QString path = write(QStringLiteral("broken.png"), QByteArray("not a png at all"));
    const auto metrics = AssetFile::metrics(path);
    // Failing to decode the picture doesn't fail the call. The size is still known and the frame
    // count falls back to 1; only the pixel size stays empty.
    ASSERT_TRUE(metrics);
    EXPECT_FALSE(metrics->pixelSize);
    EXPECT_EQ(metrics->frameCount, 1);
    EXPECT_EQ(metrics->fileSize, 16);
}

TEST_F(AssetFileFiles, MissingFileHasNoMetricsAndCaptionIsTheExtension)
{
    const QString path = dir.filePath(QStringLiteral("gone.jpeg"));
    // Only a file that can't be found gives no metrics at all, and caption() must accept that and
    // still return a text.
    EXPECT_FALSE(AssetFile::metrics(path));
    EXPECT_EQ(AssetFile::caption(path, std::nullopt), QStringLiteral("JPEG"));
}

} // namespace
