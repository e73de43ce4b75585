// A file opened the way `morwick FILE` opens it, through the application
// delegate into a real window, names the window, and Ctrl+S typed into that
// window writes the edit back in the file's own encoding and line endings.

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

struct EncodingCase {
    const char* name;
    QByteArray before;   // the file as written by someone else
    QByteArray after;    // the same file after typing "X" at its start and saving
};

class OpenAndSaveThroughTheApplication : public ::testing::TestWithParam<EncodingCase> {};

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

TEST_P(OpenAndSaveThroughTheApplication, TitleNamesTheFileAndCtrlSWritesItBackByteForByte)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("letter.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().before);
    }

    const auto delegate = morwick::test::launchOpening({path});
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    MorwickWindowController* controller = delegate->windowControllers().front();
    QWidget* window = controller->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(controller->shownTitle(), QStringLiteral("letter.txt"));

    EditorTextView* editor = controller->focusedPane()->activeTab()->textView;
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setSelectedRange(Range(0, 0));
    QTest::keyClicks(editor, QStringLiteral("X"));
    ASSERT_TRUE(controller->focusedPane()->activeDocument()->isDirty());
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EVENTUALLY(!controller->focusedPane()->activeDocument()->isDirty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenAndSaveThroughTheApplication,
    ::testing::Values(
        EncodingCase{"Utf8WithCrlf", "one\r\ntwo\r\n", "Xone\r\ntwo\r\n"},
        EncodingCase{"Utf16LittleEndianWithBom", utf16le(QStringLiteral("caf\u00e9\r\nna\u00efve\r\n")),
                     utf16le(QStringLiteral("Xcaf\u00e9\r\nna\u00efve\r\n"))},
        EncodingCase{"Utf8WithBomAndOldMacEndings", "\xef\xbb\xbfr\xc3\xa9sum\xc3\xa9\rend\r",
                     "\xef\xbb\xbfXr\xc3\xa9sum\xc3\xa9\rend\r"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
