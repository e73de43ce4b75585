#include "platform/LoadedLibraries.h"
#include "syntax/AssetPanels.h"
#include "syntax/AssetPreviewView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

namespace morwick {
namespace {

QString writePdf(const QString& path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("page 1"));
    painter.end();
    return path;
}

// No other test of this binary opens the module: nothing before this one can have.
TEST(AssetPanels, TheModuleAndThePdfLibraryAreOpenedWhenTheFirstPdfIsShown)
{
    const QByteArray module = AssetPanels::fileName().toUtf8();
    ASSERT_EQ(LoadedLibraries::count(module.constData()), 0);
    ASSERT_EQ(LoadedLibraries::count("libQt6Pdf"), 0);
    ASSERT_EQ(LoadedLibraries::count("libQt6Multimedia"), 0);

    QTemporaryDir folder;
    AssetPreviewView view;
    view.show(writePdf(folder.filePath(QStringLiteral("paper.pdf"))));
    ASSERT_NE(view.preview(), nullptr);
    EXPECT_TRUE(view.preview()->inherits("QPdfView"));
    EXPECT_FALSE(view.isFailureShown());
    EXPECT_TRUE(AssetPanels::shared().isOpen());
    EXPECT_EQ(AssetPanels::shared().filePath(),
              QDir(QCoreApplication::applicationDirPath()).filePath(AssetPanels::fileName()));
    EXPECT_EQ(LoadedLibraries::count(module.constData()), 1);
    EXPECT_GE(LoadedLibraries::count("libQt6Pdf"), 1);
}

TEST(AssetPanels, AFolderWithoutTheModuleGivesNoPanelAndSaysWhy)
{
    QTemporaryDir empty;
    AssetPanels panels(empty.path());
    QWidget parent;
    EXPECT_EQ(panels.pdfPanel(empty.filePath(QStringLiteral("x.pdf")), &parent), nullptr);
    EXPECT_EQ(panels.mediaPanel(empty.filePath(QStringLiteral("x.mp4")), true, &parent), nullptr);
    EXPECT_FALSE(panels.isOpen());
    EXPECT_TRUE(panels.errorString().contains(AssetPanels::fileName())) << panels.errorString().toStdString();
    EXPECT_TRUE(parent.children().isEmpty());
}

} // namespace
} // namespace morwick
