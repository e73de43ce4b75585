// The command line's arguments as the launch reads them, and a file whose
// name is no UTF-8 taken from them through the real application: opened,
// typed into, saved and brought back by the session under its exact bytes.
#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "app/OpenRouting.h"
#include "app/Session.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "window/DocumentSaver.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"
#include "support/ByteNamedFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace morwick;

namespace {

using test::namesIn;
using test::readNamed;

TEST(CommandLineArguments, EveryNameIsTakenByItsBytesRelativeToTheFolder)
{
    // Four arguments give three paths, as the empty one is dropped. The lone byte E9 is no UTF-8
    // and becomes U+DCE9, that is 0xDC00 + 0xE9, which encode turns back into the byte. The
    // absolute path ignores the folder, and its ".." is resolved, so /abs/../b becomes /b.
    const QStringList paths = OpenRouting::fromCommandLine(
        {QByteArray("notes.txt"), QByteArray(), QByteArray("caf\xe9.txt"), QByteArray("/abs/../b/\xc3\xa9t\xc3\xa9.md")},
        QStringLiteral("/work/here"));
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/work/here/notes.txt"),
                                  QStringLiteral("/work/here/caf") + QChar(0xDCE9) + QStringLiteral(".txt"),
                                  QString::fromUtf8("/b/été.md")}));
    EXPECT_EQ(NativePath::encode(paths.value(1)), QByteArray("/work/here/caf\xe9.txt"));
}

// Puts a file whose name holds the lone byte E9 into a temporary folder and launches the
// application on it. The file is made and removed with system calls, which take the name as bytes.
class NameOfBytes : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // O_EXCL makes this fail if the name is already there, so the test starts from its own 8
        // bytes.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "bonjour\n", 8), 8);
        ::close(fd);
        // Any alert (a read or write failure) is noted and dismissed.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) {
            alerts << pending->alert().messageText;
            pending->answer(0);
        });
    }
    void TearDown() override
    {
        // The script captures the fixture, so it must not outlive it.
        Prompter::setScript({});
        // QTemporaryDir removes by Qt's file names, which cannot spell it.
        ::unlink(file.constData());
    }

    // The launch with "caf\xe9.txt" on the command line, run in the folder.
    std::unique_ptr<AppDelegate> launchWithTheFile()
    {
        return morwick::test::launchOpening(OpenRouting::fromCommandLine({QByteArray("caf\xe9.txt")}, dir.path()));
    }

    // The order of these members matters: folder is initialised from dir, and file from folder.
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray file = folder + "/caf\xe9.txt";
    QStringList alerts;
};

TEST_F(NameOfBytes, OpensShowsAReadableTitleAndSavesUnderTheSameBytes)
{
    std::unique_ptr<AppDelegate> delegate = launchWithTheFile();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    MorwickWindowController* controller = delegate->windowControllers().front();
    PaneViewController* pane = controller->panes().front();
    ASSERT_EQ(pane->tabs().size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
    Document& document = *pane->tabs().front().document;
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("bonjour\n"));
    // The document keeps the decoded path, from which the bytes can be had again. The title and
    // tooltip show U+FFFD in place of the byte, which is for reading only and couldn't be turned
    // back into the name.
    EXPECT_EQ(document.filePath(), NativePath::decode(file));
    const QString readable = QStringLiteral("caf\uFFFD.txt");
    ASSERT_EQ(pane->tabBar()->items().size(), 1);
    EXPECT_EQ(pane->tabBar()->items().front().title, readable);
    EXPECT_EQ(pane->tabBar()->items().front().toolTip, QString(QString::fromUtf8(folder) + QLatin1Char('/') + readable));
    EXPECT_TRUE(controller->shownTitle().startsWith(readable)) << controller->shownTitle().toStdString();

    EditorTextView* view = pane->tabs().front().textView;
    ASSERT_TRUE(view);
    // Puts the caret before the text, so that the typed letters come first.
    view->setSelectedRange(Range(0, 0));
    QTest::keyClicks(view, QStringLiteral("ah "));
    ASSERT_EQ(document.textStorage()->string(), QStringLiteral("ah bonjour\n"));
    ASSERT_TRUE(document.isDirty());
    controller->documentSaver().saveDocument();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(readNamed(file), QByteArray("ah bonjour\n"));
    // A single entry shows that the save wrote to the same name: no second file under a readable
    // spelling, and no temporary file left over.
    EXPECT_EQ(namesIn(folder), QList<QByteArray>{QByteArray("caf\xe9.txt")});
}

TEST_F(NameOfBytes, TheSessionBringsTheFileBackByItsBytes)
{
    {
        // The first application is destroyed at the end of this block, after its session is
        // captured. The second launch is given no file, so the tab it shows can come only from the
        // session.
        std::unique_ptr<AppDelegate> delegate = launchWithTheFile();
        ASSERT_EQ(delegate->windowControllers().front()->panes().front()->tabs().size(), 1);
        Session::capture(delegate->windowControllers());
    }
    const auto delegate = morwick::test::launch([](AppDelegate& launching) { launching.restoreSession(); });
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    const QList<PaneViewController::Tab>& tabs = delegate->windowControllers().front()->panes().front()->tabs();
    // The alerts noted so far are printed on failure, as a file that couldn't be read would show
    // up there.
    ASSERT_EQ(tabs.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tabs.front().document->filePath(), NativePath::decode(file));
    EXPECT_EQ(tabs.front().document->textStorage()->string(), QStringLiteral("bonjour\n"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
