// The find commands of a window, reached the way the user reaches them:
// keys typed into a real window run the main menu's items through the
// responder walk to the window controller, which drives the focused pane's
// find bar.

#include "app/AppDelegate.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "search/FindBarView.h"
#include "support/Wait.h"
#include "window/MenuLookup.h"
#include "window/FocusCatchingView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace morwick {
namespace {

using test::menuItem;

class FindCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationWillFinishLaunching();
        delegate->openPaths({write(QStringLiteral("notes.txt"), "one x two x three x\n")});
        delegate->applicationDidFinishLaunching();
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().front();
        window = controller->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        pane = controller->focusedPane();
        editor = pane->activeTab()->textView;
        editor->setFocus();
        ASSERT_EVENTUALLY(editor->hasFocus());
    }

    void TearDown() override
    {
        if (window)
            window->close();
        delegate.reset();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString count() const { return pane->findBar()->countLabel()->text(); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QPointer<QWidget> window;
    PaneViewController* pane = nullptr;
    EditorTextView* editor = nullptr;
};

TEST_F(FindCommands, CtrlFOpensTheBarEnterStepsAndEscapeSelectsTheMatch)
{
    editor->setSelectedRange(Range(0, 0));
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pane->isFindBarVisible());
    QLineEdit* field = pane->findBar()->searchField();
    ASSERT_EVENTUALLY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("x"));
    ASSERT_EVENTUALLY(count() == QStringLiteral("1 of 3"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(count(), QStringLiteral("3 of 3"));
    EXPECT_EQ(editor->selectedRange(), Range(0, 0));

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(pane->isFindBarVisible());
    EXPECT_EQ(editor->selectedRange(), Range(18, 1));
    EXPECT_TRUE(pane->findBar()->paintedMatches().isEmpty());
    ASSERT_EVENTUALLY(editor->hasFocus());
}

// A pane makes its find bar the first time a find command asks for it,
// above the editor.
TEST_F(FindCommands, TheBarIsMadeByTheFirstFindAboveTheEditor)
{
    EXPECT_EQ(pane->contentContainer()->findChild<FindBarView*>(), nullptr);
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    auto* bar = pane->contentContainer()->findChild<FindBarView*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, pane->findBar());
    ASSERT_EVENTUALLY(bar->isVisible() && bar->height() > 0 && bar->y() == 0);
    ASSERT_EVENTUALLY(editor->mapTo(pane->contentContainer(), QPoint(0, 0)).y() >= bar->height());
}

TEST_F(FindCommands, NextAndPreviousWorkWithTheBarClosedAndEscapeInTheEditorHidesIt)
{
    editor->setSelectedRange(Range(4, 1));
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier); // use selection for find
    EXPECT_FALSE(pane->isFindBarVisible());
    EXPECT_EQ(pane->findBar()->searchField()->text(), QStringLiteral("x"));
    EXPECT_EQ(editor->selectedRange(), Range(4, 1));
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));

    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pane->isFindBarVisible());
    editor->setFocus();
    ASSERT_EVENTUALLY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(pane->isFindBarVisible());
}

TEST_F(FindCommands, AreDisabledForAnImagePreview)
{
    QMenu* menu = AppDelegate::mainMenu();
    ASSERT_NE(menu, nullptr);
    MenuItem* find = menuItem(menu, QStringLiteral("showFindBar:"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(CommandRouter::validate(find, window));
    const QString image = write(QStringLiteral("dot.png"), QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    controller->documentOpener().open(image, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_TRUE(pane->activeDocument()->assetKind().has_value());
    for (const char* action : {"showFindBar:", "findNextMatch:", "findPreviousMatch:", "useSelectionForFind:"})
        EXPECT_FALSE(CommandRouter::validate(menuItem(menu, QString::fromLatin1(action)), window)) << action;
}

} // namespace
} // namespace morwick
