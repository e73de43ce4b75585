// Image, media and PDF files in a pane: the preview takes the tab's place,
// the tab never gets dirty, never saves and never prints.

#include "WindowFixture.h"

#include "platform/commands/MenuItem.h"
#include "support/Wait.h"
#include "syntax/AssetPreviewView.h"
#include "window/DocumentSaver.h"
#include "window/FocusCatchingView.h"

#include <QImage>

namespace morwick::test {
namespace {

class AssetTab : public WindowFixture {
protected:
    // Writes a real PNG of 32 by 16 pixels into the fixture's folder and returns its path. The
    // caption test relies on that size.
    QString png(const QString& name)
    {
        QImage image(QSize(32, 16), QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Asks the controller to validate a print item, as a menu would, without printing anything.
    bool printEnabled()
    {
        MenuItem item(QStringLiteral("Print…"), QStringLiteral("printDocument:"));
        return controller->validate(&item);
    }
};

TEST_F(AssetTab, AnImageTabShowsThePreviewAndATextTabTheEditor)
{
    const QString text = write(QStringLiteral("notes.txt"), "words");
    const QString image = png(QStringLiteral("shot.png"));
    controller->documentOpener().open(text, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    AssetPreviewView* preview = pane()->loadedAssetPreview();
    ASSERT_NE(preview, nullptr);
    // The pane and the preview each keep track of the shown file, so both are checked, here and
    // after the switch away.
    EXPECT_EQ(pane()->drawnAssetURL(), std::optional<QString>(image));
    EXPECT_EQ(preview->shownURL(), std::optional<QString>(image));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->parentWidget(), pane()->contentContainer());
    EXPECT_TRUE(preview->caption().startsWith(QStringLiteral("PNG · 32 × 16")));
    // The image tab has an editor too; it is hidden while the preview takes its place.
    EXPECT_FALSE(pane()->activeTab()->scrollView->isVisible());
    EXPECT_FALSE(printEnabled());

    // The image was inserted after the text file, so the text is tab 0 and the image tab 1.
    pane()->selectTab(0);
    EXPECT_FALSE(pane()->drawnAssetURL());
    // The view lets go of its file but is kept, ready for the next asset.
    EXPECT_FALSE(preview->shownURL());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(pane()->activeTab()->scrollView->isVisible());
    EXPECT_TRUE(printEnabled());

    // The same preview view serves the next asset tab.
    pane()->selectTab(1);
    EXPECT_EQ(pane()->loadedAssetPreview(), preview);
    EXPECT_EQ(preview->shownURL(), std::optional<QString>(image));
}

TEST_F(AssetTab, AnAssetTabIsNeverDirtyAndNeverSaved)
{
    const QString image = png(QStringLiteral("shot.png"));
    // Taken before the tab opens, to compare with the file after every save command has run.
    const QByteArray bytes = read(image);
    controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    Document* document = pane()->activeDocument();
    ASSERT_TRUE(document && document->assetKind());
    EditorTextView* editor = pane()->activeTab()->textView;
    // Typing goes straight to the tab's hidden editor, past anything the interface would hold
    // back.
    editor->insertText(QStringLiteral("typed"));
    EXPECT_FALSE(document->isDirty());
    controller->documentSaver().saveDocument();
    controller->documentSaver().saveAllDocuments();
    controller->documentSaver().printDocument();
    // Gives queued work a chance to run, so a late prompt or write would show up in the checks
    // below.
    test::runQueuedEvents(3);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(read(image), bytes);
    EXPECT_FALSE(document->isDirty());
}

TEST_F(AssetTab, AFileThatWentAwayShowsTheFailurePanel)
{
    const QString image = png(QStringLiteral("gone.png"));
    controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Opening a second tab puts the image in the background, so that selecting it again after the
    // removal has to present a missing file.
    const QString text = write(QStringLiteral("notes.txt"), "words");
    controller->documentOpener().open(text, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_TRUE(QFile::remove(image));
    pane()->selectTab(0);
    AssetPreviewView* preview = pane()->loadedAssetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isFailureShown());
    EXPECT_EQ(preview->failureTitle(), QStringLiteral("This file has gone"));
    // With no image to measure, the caption names just the kind, without the size seen for a
    // readable file.
    EXPECT_EQ(preview->caption(), QStringLiteral("PNG"));
}

} // namespace
} // namespace morwick::test
