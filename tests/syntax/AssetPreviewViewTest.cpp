/*
 * Feeds small generated files to a preview widget and reads back what it shows. The base fixture
 * writes each file into a temporary folder and passes its path to show(); the tests then look at
 * the preview, the vector view, the caption and the failure panel. A raster image, PDF or media
 * player fills preview(), an SVG fills vectorView(), and a failure leaves both null. The same
 * media rows run once with a GStreamer check that refuses nearly everything and once with the
 * system's own plugins. The last two tests work as a pair, one starting the other in a process
 * with its own environment.
 */
#include "core/AppSettings.h"
#include "syntax/AssetPanels.h"
#include "syntax/AssetPreviewView.h"
#include "support/OwnProcess.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtEndian>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <chrono>
#include <sys/stat.h>
#include <utime.h>

namespace morwick {
namespace {

// A GIF of two 1 × 1 frames, written out byte by byte (nothing here writes GIFs).
QByteArray twoFrameGif()
{
    QByteArray bytes("GIF89a");
    bytes.append(QByteArray::fromHex("0100" "0100" "80" "00" "00")); // 1 × 1, two-colour table
    bytes.append(QByteArray::fromHex("000000" "ffffff"));
    // The loop count in this block is zero, which in a GIF means repeat without end.
    bytes.append(QByteArray::fromHex("21ff0b") + QByteArray("NETSCAPE2.0") + QByteArray::fromHex("03010000" "00"));
    for (int frame = 0; frame < 2; ++frame) {
        // The delay is little-endian and in hundredths of a second: 0a00 is 10, so a tenth of a
        // second.
        bytes.append(QByteArray::fromHex("21f904" "000a00" "00" "00")); // 0.1 s
        bytes.append(QByteArray::fromHex("2c" "00000000" "01000100" "00"));
        bytes.append(QByteArray::fromHex(frame == 0 ? "02024401" "00" : "02024c01" "00"));
    }
    bytes.append(char(0x3b));
    return bytes;
}

// A tenth of a second of 8-bit mono sound at 8 kHz, a WAV written out field by field.
QByteArray tinyWav()
{
    // Unsigned 8-bit sound has its midpoint at 0x80, so these samples are silence; 800 of them at
    // 8000 a second last 0.1 s.
    const QByteArray samples(800, char(0x80));
    QByteArray bytes;
    // Grows the array by four bytes first and then writes over them, so end() is taken after any
    // reallocation. The value 8000 (0x1F40) becomes 40 1F 00 00, whatever the byte order of the
    // machine.
    const auto word = [&bytes](quint32 value) {
        bytes.append(QByteArray(4, '\0'));
        qToLittleEndian(value, bytes.end() - 4);
    };
    const auto half = [&bytes](quint16 value) {
        bytes.append(QByteArray(2, '\0'));
        qToLittleEndian(value, bytes.end() - 2);
    };
    bytes.append("RIFF");
    // A RIFF size leaves out its own first eight bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data header make 36, plus 800 samples gives 836.
    word(quint32(36 + samples.size()));
    bytes.append("WAVEfmt ");
    word(16);
    half(1); // PCM
    half(1); // one channel
    word(8000);
    word(8000); // bytes a second
    half(1); // bytes a frame
    half(8); // bits a sample
    bytes.append("data");
    word(quint32(samples.size()));
    return bytes + samples;
}

// Bytes that spell no container at all, the same on every run.
QByteArray noise()
{
    QRandomGenerator random(7);
    QByteArray bytes(4096, '\0');
    // The bound is exclusive, so each byte falls between 0 and 255.
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

class AssetPreview : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a value. The file is closed, and so flushed, when it goes out of
        // scope, before the caller shows the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QString png(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QString pdf(const QString& name, int pages)
    {
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // A writer starts out on its first page, so a new one is begun from the second round
            // on: three rounds call newPage twice.
            if (page)
                writer.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("page %1").arg(page + 1));
        }
        // Ending the painter finishes the document; the path must not be handed out before that,
        // or a reader would find an incomplete PDF.
        painter.end();
        return path;
    }

    // Declared before the view and so destroyed after it: the files are still there while the view
    // is being torn down.
    QTemporaryDir folder;
    AssetPreviewView view;
};

TEST_F(AssetPreview, APngShowsInThePreviewWithItsPixelSizeInTheCaption)
{
    const QString path = png(QStringLiteral("shot.png"), QSize(64, 48));
    view.resize(400, 300);
    view.show(path);
    ASSERT_NE(view.preview(), nullptr);
    EXPECT_EQ(view.vectorView(), nullptr);
    EXPECT_FALSE(view.isFailureShown());
    EXPECT_TRUE(view.caption().startsWith(QStringLiteral("PNG · 64 × 48 · ")));
    EXPECT_EQ(view.shownURL(), std::optional<QString>(path));
}

TEST_F(AssetPreview, AnAnimatedGifIsShownAsAnAnimationWithItsFrameCount)
{
    const QString path = write(QStringLiteral("spin.gif"), twoFrameGif());
    // Checks the handmade bytes first, so that a malformed GIF fails here and is not blamed on the
    // view.
    ASSERT_EQ(QImageReader(path).imageCount(), 2);
    view.show(path);
    ASSERT_NE(view.preview(), nullptr);
    EXPECT_FALSE(view.isFailureShown());
    // Searching below the preview also demands that the movie belongs to it in the object tree,
    // and so is deleted with it.
    EXPECT_NE(view.preview()->findChild<QMovie*>(), nullptr);
    EXPECT_TRUE(view.caption().contains(QStringLiteral("2 frames"))) << view.caption().toStdString();
}

TEST_F(AssetPreview, AnSvgIsDrawnAsAnImageSizedInWholePoints)
{
    const QString path = write(QStringLiteral("logo.svg"),
                               "<svg xmlns='http://www.w3.org/2000/svg' width='120.7' height='30.2'>"
                               "<rect width='120' height='30' fill='blue'/></svg>");
    view.show(path);
    ASSERT_NE(view.vectorView(), nullptr);
    EXPECT_EQ(view.preview(), nullptr);
    // The fractions are cut off, not rounded: a width of 120.7 reads 120, where rounding would
    // give 121.
    EXPECT_TRUE(view.caption().startsWith(QStringLiteral("SVG · 120 × 30 · "))) << view.caption().toStdString();
}

TEST_F(AssetPreview, APdfShowsItsPagesInAPdfView)
{
    const QString path = pdf(QStringLiteral("paper.pdf"), 3);
    view.show(path);
    auto* pdfView = qobject_cast<QPdfView*>(view.preview());
    ASSERT_NE(pdfView, nullptr);
    ASSERT_NE(pdfView->document(), nullptr);
    // No event loop runs between show() and this line, so the document has to be loaded by the
    // time show() returns.
    EXPECT_EQ(pdfView->document()->pageCount(), 3);
    EXPECT_TRUE(view.caption().startsWith(QStringLiteral("PDF · ")));
}

// One file that cannot be shown. With exists false nothing is written and the path leads nowhere;
// caption is the expected beginning, not the whole. Title and hint are read as UTF-8 because they
// hold curly apostrophes.
struct FailureCase {
    const char* name;
    const char* file;
    bool exists;
    const char* title;
    const char* hint;
    const char* caption;
};

class AssetFailure : public AssetPreview, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AssetFailure, ShowsThePanelAndACaptionWithoutPixelSize)
{
    const FailureCase& c = GetParam();
    const QString path = c.exists ? write(QString::fromLatin1(c.file), "not a picture at all")
                                  : folder.filePath(QString::fromLatin1(c.file));
    view.show(path);
    EXPECT_TRUE(view.isFailureShown());
    EXPECT_EQ(view.preview(), nullptr);
    EXPECT_EQ(view.vectorView(), nullptr);
    EXPECT_EQ(view.failureTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(view.failureHint(), QString::fromUtf8(c.hint));
    EXPECT_TRUE(view.caption().startsWith(QString::fromUtf8(c.caption))) << view.caption().toStdString();
    // The multiplication sign appears in a caption along with a pixel size, and a picture that
    // could not be read has none to give.
    EXPECT_FALSE(view.caption().contains(QStringLiteral("×")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetFailure,
    ::testing::Values(FailureCase{"gone", "gone.mp4", false, "This file has gone",
                                  "It was moved or deleted after the tab was opened.", "MP4"},
                      FailureCase{"broken_png", "broken.png", true, "Can’t show this file",
                                  "Its bytes don’t spell a picture anything here can read.", "PNG · "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetPreview, AGoneFilesCaptionIsItsExtensionAlone)
{
    view.show(folder.filePath(QStringLiteral("clip.mov")));
    // Compared whole, unlike the table's prefixes: a file that is not there has no byte size to
    // add either.
    EXPECT_EQ(view.caption(), QStringLiteral("MOV"));
}

TEST_F(AssetPreview, TheSameUnchangedFileKeepsItsViewAndATouchedOneIsRebuilt)
{
    const QString path = png(QStringLiteral("a.png"), QSize(10, 10));
    view.show(path);
    // A QPointer turns null once its widget is deleted, so a new preview that happens to get the
    // old one's address is not mistaken for it below.
    const QPointer<QWidget> first = view.preview();
    ASSERT_TRUE(first);
    view.show(path);
    EXPECT_EQ(view.preview(), first.data());

    // A new modification date is a new stamp.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Ten seconds ahead, since utime counts in whole seconds and a smaller step could be lost.
    struct utimbuf times {info.st_atime, info.st_mtime + 10};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    view.show(path);
    EXPECT_NE(view.preview(), first.data());

    const QPointer<QWidget> second = view.preview();
    // The file has not changed since the last show(), yet refresh() must build anew: it does not
    // take the shortcut that show() takes.
    view.refresh();
    EXPECT_NE(view.preview(), second.data());
    ASSERT_NE(view.preview(), nullptr);
}

TEST_F(AssetPreview, UnloadEmptiesEverythingAndRefreshWithNothingShownDoesNothing)
{
    view.refresh();
    EXPECT_FALSE(view.shownURL());
    view.show(png(QStringLiteral("b.png"), QSize(4, 4)));
    view.unload();
    EXPECT_FALSE(view.shownURL());
    EXPECT_EQ(view.preview(), nullptr);
    EXPECT_FALSE(view.isFailureShown());
    EXPECT_TRUE(view.caption().isEmpty());
    // After unload() there is no path left to rebuild from, so this must not bring the old preview
    // back.
    view.refresh();
    EXPECT_EQ(view.preview(), nullptr);
}

// The contents come from a function, called when a test runs, so the table itself holds plain
// pointers while it is set up.
struct MediaRow {
    const char* name;
    const char* file;
    QByteArray (*bytes)();
};

// Shared by both media suites. A playable, an empty and a meaningless file are expected to end
// alike within each suite: the outcome hangs on the GStreamer elements available, not on the
// bytes.
const auto MediaRows = ::testing::Values(MediaRow{"wav", "tone.wav", tinyWav},
                                         MediaRow{"empty_mp3", "silent.mp3", [] { return QByteArray(); }},
                                         MediaRow{"broken_mp4", "broken.mp4", noise});

bool hasPlayer(const QObject& root)
{
    // Goes through descendants at any depth but not root itself. Matching by class name accepts
    // subclasses and needs no multimedia header.
    const QList<QObject*> objects = root.findChildren<QObject*>();
    return std::any_of(objects.begin(), objects.end(), [](QObject* o) { return o->inherits("QMediaPlayer"); });
}

// A system whose GStreamer has its core elements alone.
bool coreElementOnly(const QString& element)
{
    // Everything else is reported as absent, uridecodebin included, which is why the tests expect
    // the hint to name it.
    return element == QLatin1String("queue") || element == QLatin1String("input-selector");
}

class MediaWithoutPlugins : public AssetPreview, public ::testing::WithParamInterface<MediaRow> {
protected:
    // Must be declared before the view, which is given its address, so that it is built first and
    // destroyed last.
    AssetPanels panels{QCoreApplication::applicationDirPath(), coreElementOnly};
    AssetPreviewView bare{nullptr, &panels};
};

TEST_P(MediaWithoutPlugins, ShowsWhyItCannotPlayAndBuildsNoPlayer)
{
    const MediaRow& row = GetParam();
    const QString path = write(QString::fromLatin1(row.file), row.bytes());
    bare.show(path);
    EXPECT_TRUE(bare.isFailureShown());
    EXPECT_EQ(bare.preview(), nullptr);
    EXPECT_EQ(bare.failureTitle(), QStringLiteral("Can’t play this file"));
    EXPECT_TRUE(bare.failureHint().contains(QStringLiteral("uridecodebin"))) << bare.failureHint().toStdString();
    EXPECT_FALSE(hasPlayer(bare));

    // Asked directly, the module builds none either.
    QWidget parent;
    // The parent starts out empty, so a player left behind by the refused call would be found
    // among its children.
    EXPECT_EQ(panels.mediaPanel(path, false, &parent), nullptr);
    EXPECT_FALSE(hasPlayer(parent));
}

INSTANTIATE_TEST_SUITE_P(Files, MediaWithoutPlugins, MediaRows,
                         [](const auto& info) { return std::string(info.param.name); });

// The failure panel's hint at the widths a preview can have, at the small,
// usual and largest interface sizes: as many whole lines as the hint needs at
// the label's width, never more than three, each line within the label, the
// label tall enough for all of them and nothing of it clipped; a hint cut at
// three lines ends in an ellipsis and keeps its whole text as tooltip and
// accessible name.
struct HintRow {
    // A long hint comes from a WAV without plugins, a short one from a missing file; a scale of
    // 1.0 leaves the interface setting untouched.
    const char* name;
    int width;
    double scale;
    bool longHint;
};

// GoogleTest finds this by argument type. Without it a row would be printed as raw bytes, among
// them a pointer that can differ from run to run.
void PrintTo(const HintRow& row, std::ostream* os)
{
    *os << row.name;
}

class FailureHintFit : public AssetPreview, public ::testing::WithParamInterface<HintRow> {
protected:
    AssetPanels panels{QCoreApplication::applicationDirPath(), coreElementOnly};
    AssetPreviewView bare{nullptr, &panels};
};

// How many lines a text takes broken at word boundaries (or anywhere in a
// word wider than the width).
int linesNeeded(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // Each line starts where the one before it ended, and setLineWidth is what settles that end,
    // so it has to come before the next createLine.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

TEST_P(FailureHintFit, ShowsUpToThreeWholeLinesFullyVisible)
{
    const HintRow& row = GetParam();
    bare.resize(row.width, 300);
    // Qualified because the view's own show(), which takes a path, hides the one from QWidget. The
    // window must be on screen first: a hidden widget has an empty visible region, and the
    // clipping check below would fail.
    bare.QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    bare.show(row.longHint ? write(QStringLiteral("tone.wav"), tinyWav()) : folder.filePath(QStringLiteral("gone.mp4")));
    ASSERT_TRUE(bare.isFailureShown());
    // The scale changes after the panel is up, so the hint has to fit itself again to a new font
    // and not just be right when built.
    if (row.scale != 1.0)
        AppSettings::setInterfaceScale(row.scale);
    // Whatever layout the changes asked for has been done.
    QCoreApplication::sendPostedEvents();

    const QString full = bare.failureHint();
    if (row.longHint) {
        ASSERT_TRUE(full.contains(QStringLiteral("uridecodebin"))) << full.toStdString();
    }
    auto* hint = bare.findChild<QLabel*>(QStringLiteral("failureHint"));
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->isVisibleTo(&bare));
    // The panel may take four fifths of the view at most: 256 of 320 pixels.
    EXPECT_LE(hint->parentWidget()->width(), int(row.width * 0.8));
    // Nothing of the label is clipped by the panel or the preview area.
    EXPECT_EQ(hint->visibleRegion().boundingRect(), hint->rect());

    const QFontMetricsF metrics(hint->font());
    // Counted at the width the label really got, as a reference independent of the label's own
    // line breaking. A hint needing five lines must show three, one needing two must show both.
    const int needed = linesNeeded(full, hint->font(), hint->width());
    const int shown = std::min(3, needed);
    EXPECT_GE(hint->height(), int(shown * metrics.lineSpacing())) << "room for " << shown << " lines at " << hint->width();
    // The label's text carries its own line breaks, one between each two lines shown. The count is
    // asserted fatally because lines.last() below needs a line to exist.
    const QStringList lines = hint->text().split(u'\n');
    ASSERT_EQ(lines.size(), shown) << hint->text().toStdString() << " at " << hint->width();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), hint->width()) << line.toStdString();
    if (needed > 3) {
        EXPECT_TRUE(lines.last().endsWith(u'…')) << lines.last().toStdString();
        EXPECT_EQ(hint->toolTip(), full);
    } else {
        // Breaking a line can swallow the space at its end, so spaces are dropped on both sides
        // before comparing; any other lost character still shows.
        EXPECT_EQ(QString(lines.join(QString())).remove(u' '), QString(full).remove(u' '));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(hint)->text(QAccessible::Name), full);
}

INSTANTIATE_TEST_SUITE_P(Widths, FailureHintFit,
                         ::testing::Values(HintRow{"narrow", 160, 1.0, true}, HintRow{"medium", 320, 1.0, true},
                                           HintRow{"wide", 500, 1.0, true}, HintRow{"very_wide", 1000, 1.0, true},
                                           HintRow{"large_interface", 320, 1.6, true},
                                           HintRow{"small_interface", 200, 0.85, true},
                                           HintRow{"short_hint_narrow", 160, 1.0, false},
                                           HintRow{"short_hint_wide", 600, 1.3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class MediaWithPlugins : public AssetPreview, public ::testing::WithParamInterface<MediaRow> {};

// The system's own GStreamer, with the plugins the set-up installs.
TEST_P(MediaWithPlugins, BuildsAPlayer)
{
    const MediaRow& row = GetParam();
    // This view gets no panels of its own making, so the real GStreamer look-up decides. Even the
    // empty and the broken file must get a player here, as the check comes straight after show().
    view.show(write(QString::fromLatin1(row.file), row.bytes()));
    EXPECT_FALSE(view.isFailureShown()) << view.failureHint().toStdString();
    ASSERT_NE(view.preview(), nullptr);
    EXPECT_TRUE(hasPlayer(*view.preview()));
}

INSTANTIATE_TEST_SUITE_P(Files, MediaWithPlugins, MediaRows,
                         [](const auto& info) { return std::string(info.param.name); });

// The signal between the two tests below: the parent sets it for its child. Being set is what
// counts, not its value.
constexpr const char* HiddenPluginsVariable = "MORWICK_TEST_GSTREAMER_PLUGINS_HIDDEN";

TEST_F(AssetPreview, ChildWithoutGStreamerPluginsShowsWhyAWavCannotPlay)
{
    if (!qEnvironmentVariableIsSet(HiddenPluginsVariable))
        GTEST_SKIP() << "runs only as the child of AGStreamerWithoutPluginsShowsWhyInsteadOfCrashing";
    view.show(write(QStringLiteral("tone.wav"), tinyWav()));
    EXPECT_TRUE(view.isFailureShown());
    EXPECT_EQ(view.preview(), nullptr);
    EXPECT_TRUE(view.failureHint().contains(QStringLiteral("uridecodebin"))) << view.failureHint().toStdString();
}

// GStreamer pointed at an empty plugin folder and a registry of its own: the
// real registry look-up on a machine without the plugins, where building the
// player brought the whole process down.
TEST(MediaPreview, AGStreamerWithoutPluginsShowsWhyInsteadOfCrashing)
{
    // Lives until the child has ended, and holds both the empty plugin folder and the registry
    // file.
    QTemporaryDir scratch;
    ASSERT_TRUE(QDir(scratch.path()).mkdir(QStringLiteral("plugins")));
    QProcessEnvironment environment = morwick::test::childTestEnvironment();
    environment.insert(QLatin1String(HiddenPluginsVariable), QStringLiteral("1"));
    // GStreamer reads the versioned name ahead of the plain one, so both are set; otherwise one
    // inherited from the surroundings could win.
    for (const char* name : {"GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0"})
        environment.insert(QLatin1String(name), scratch.filePath(QStringLiteral("plugins")));
    // These add further plugin folders to the system path, so an inherited value could bring the
    // plugins back.
    for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0"})
        environment.remove(QLatin1String(name));
    // The registry caches the plugins found earlier. A fresh file keeps the child from reading, or
    // overwriting, the user's own.
    for (const char* name : {"GST_REGISTRY", "GST_REGISTRY_1_0"})
        environment.insert(QLatin1String(name), scratch.filePath(QStringLiteral("registry.bin")));
    // The filter names the child test in text, so renaming that test means changing this string
    // too.
    EXPECT_TRUE(morwick::test::passedOneTest(morwick::test::runInOwnProcess(
        QStringLiteral("AssetPreview.ChildWithoutGStreamerPluginsShowsWhyAWavCannotPlay"), environment, 120'000)));
}

} // namespace
} // namespace morwick
