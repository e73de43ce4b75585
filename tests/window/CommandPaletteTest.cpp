// The command palette over the real main menu: the menu paths, never its
// own command, commands the responder walk disables left out until they are
// enabled, ranking and running a command as its menu item would.

#include <QAction>

#include "app/AppDelegate.h"
#include "platform/commands/MenuItem.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "quickopen/OverlayListPanel.h"
#include "support/Wait.h"
#include "window/CommandPaletteController.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

class CommandPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello world\n");
        file.close();
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationWillFinishLaunching();
        delegate->openPaths({file.fileName()});
        delegate->applicationDidFinishLaunching();
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().front();
        window = controller->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        editor = controller->focusedPane()->activeTab()->textView;
        editor->setFocus();
        ASSERT_EVENTUALLY(editor->hasFocus());
    }

    void TearDown() override
    {
        if (window)
            window->close();
        delegate.reset();
    }

    CommandPaletteController& palette() const { return *controller->commandPalette(); }

    QStringList titles() const
    {
        QStringList result;
        for (const CommandPaletteController::CommandEntry& entry : palette().filtered())
            result << entry.title;
        return result;
    }

    void open()
    {
        if (palette().isShown())
            palette().dismiss();
        controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
        ASSERT_TRUE(palette().isShown());
    }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    QPointer<EditorTextView> editor;
};

TEST_F(CommandPalette, listsMenuPathsButNeverItself)
{
    editor->setSelectedRange(Range(0, 5));
    open();
    const QStringList all = titles();
    EXPECT_TRUE(all.contains(QStringLiteral("Edit: Convert Case: UPPER CASE")));
    EXPECT_FALSE(all.contains(QStringLiteral("View: Command Palette…")));
    for (const CommandPaletteController::CommandEntry& entry : palette().entries())
        EXPECT_NE(entry.menuItem->actionName(), QStringLiteral("showCommandPalette:"));
    EXPECT_FALSE(all.contains(QStringLiteral("Edit: Convert Case"))) << "a submenu is not a row";
    EXPECT_EQ(palette().panel().field()->placeholderText(), QStringLiteral("Run command…"));
    EXPECT_EQ(palette().panel().selectedRow(), 0);
    EXPECT_EQ(palette().panel().listHeight(), 12 * 34);
}

TEST_F(CommandPalette, hidesWhatTheResponderWalkDisables)
{
    // Find in Folder needs a folder.
    open();
    EXPECT_TRUE(titles().filter(QStringLiteral("Find in Folder…")).isEmpty());
    palette().dismiss();
    controller->documentOpener().applyFolder(folder.path());
    editor->setFocus();
    open();
    EXPECT_EQ(titles().filter(QStringLiteral("Find in Folder…")).size(), 1);
}

TEST_F(CommandPalette, typingRanksAndReturnRunsTheCommandOnTheEditor)
{
    editor->setSelectedRange(Range(0, 5));
    open();
    QTest::keyClicks(palette().panel().field(), "upper case");
    ASSERT_FALSE(palette().filtered().isEmpty());
    EXPECT_EQ(palette().filtered().first().title, QStringLiteral("Edit: Convert Case: UPPER CASE"));
    const OverlayRow row = palette().panel().model()->row(0);
    EXPECT_FALSE(row.primaryMatches.isEmpty());
    QTest::keyClick(palette().panel().field(), Qt::Key_Return);
    EXPECT_FALSE(palette().isShown());
    ASSERT_EVENTUALLY(editor->string().startsWith(QStringLiteral("HELLO world")));
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(CommandPalette, arrowsStopAtTheEnds)
{
    open();
    QTest::keyClick(palette().panel().field(), Qt::Key_Up);
    EXPECT_EQ(palette().panel().selectedRow(), 0);
    const int last = int(palette().filtered().size()) - 1;
    for (int i = 0; i < last + 3; ++i)
        QTest::keyClick(palette().panel().field(), Qt::Key_Down);
    EXPECT_EQ(palette().panel().selectedRow(), last);
}

} // namespace
} // namespace morwick
