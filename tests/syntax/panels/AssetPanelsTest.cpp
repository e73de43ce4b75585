#include "platform/LoadedLibraries.h"
#include "support/OwnProcess.h"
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

// Set in the process that runs the first-use case below.
constexpr char firstUseVariable[] = "MORWICK_ASSET_PANELS_FIRST_USE";

// The module is opened at most once per process, so its first use is seen in
// a process of its own: this binary again, running only the first-use case,
// whatever order or repetition this process runs its tests in.
TEST(AssetPanels, TheModuleAndThePdfLibraryAreOpenedWhenTheFirstPdfIsShown)
{
    QProcessEnvironment environment = test::childTestEnvironment();
    environment.insert(QLatin1String(firstUseVariable), QStringLiteral("1"));
    // It ran the case, and the case did not skip itself.
    EXPECT_TRUE(test::passedOneTest(test::runInOwnProcess(
        QStringLiteral("AssetPanelsFirstUse.TheModuleAndThePdfLibraryAreOpenedWhenTheFirstPdfIsShown"), environment,
        120'000)));
}

// Runs in the process the case above starts, where nothing before it can
// have opened the module; in every other process it skips itself.
TEST(AssetPanelsFirstUse, TheModuleAndThePdfLibraryAreOpenedWhenTheFirstPdfIsShown)
{
    if (!qEnvironmentVariableIsSet(firstUseVariable))
        GTEST_SKIP() << "runs in a process of its own, started by AssetPanels.TheModuleAndThePdfLibraryAreOpenedWhenTheFirstPdfIsShown";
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
