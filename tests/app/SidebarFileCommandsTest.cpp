// The main menu's file-tree commands, Rename and Move to Trash, on the key
// window of a launched application.

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "platform/Prompter.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/FileCellView.h"
#include "sidebar/SidebarViewController.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/SidebarPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace morwick {
namespace {

// Each test runs a launched application whose sidebar shows a temporary folder holding one file,
// notes.md. Prompts are queued unanswered, so a test can read them and pick the button itself.
class SidebarFileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(path(QStringLiteral("notes.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
        file.close();
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
        delegate = morwick::test::launch();
        // Exactly one window is expected, since the first one is taken as the window under test.
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().first();
        controller->documentOpener().applyFolder(folder.path());
        controller->window()->activateWindow();
        // Key events go to QApplication::focusWidget(), which is null until a window of the
        // application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    }
    void TearDown() override
    {
        prompts.clear();
        delegate.reset();
        // The script captures this fixture, so it must not outlive it. It goes last so that a
        // prompt raised while the delegate is destroyed is still caught.
        Prompter::setScript({});
    }

    QString path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
    SidebarViewController* sidebar() const { return controller->sidebar(); }
    // Asks the router about a throwaway item carrying the action, so no menu has to be opened.
    bool enabled(const char* action)
    {
        MenuItem item(QString(), QString::fromLatin1(action));
        return CommandRouter::validate(&item, controller->window());
    }
    // The name field of the row being edited, or null when no visible cell is editing, which lets
    // a test poll for the edit to begin.
    QLineEdit* field() const
    {
        for (FileCellView* cell : sidebar()->outlineView()->viewport()->findChildren<FileCellView*>()) {
            if (cell->isVisible() && cell->isEditing())
                return cell->label();
        }
        return nullptr;
    }

    QTemporaryDir folder;
    std::deque<std::shared_ptr<Prompter::Pending>> prompts;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
};

TEST_F(SidebarFileCommands, RenameTakesItsKeyOnTheSelectedRowAndOpensNothing)
{
    EXPECT_FALSE(enabled("renameSelectedFile:"));
    EXPECT_FALSE(enabled("moveSelectedFileToTrash:"));
    ASSERT_TRUE(controller->sidebarPresenter().focusFileTree());
    ASSERT_NE(sidebar()->selectedNode(), nullptr);
    EXPECT_TRUE(enabled("renameSelectedFile:"));
    EXPECT_TRUE(enabled("moveSelectedFileToTrash:"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_EVENTUALLY(field() != nullptr);
    // The extension is left out of the selection, so typing replaces notes by journal and keeps
    // .md: the file becomes journal.md.
    EXPECT_EQ(field()->selectedText(), QStringLiteral("notes"));
    QTest::keyClicks(field(), QStringLiteral("journal"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("journal.md"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("notes.md"))));
    // Renaming must not open the file: either there is no document, or the first has no file path.
    EXPECT_TRUE(controller->allDocuments().isEmpty() || !controller->allDocuments().first()->filePath());
}

TEST_F(SidebarFileCommands, MoveToTrashAsksBeforeTrashingTheSelectedRow)
{
    ASSERT_TRUE(controller->sidebarPresenter().focusFileTree());
    MenuItem item(QString(), QStringLiteral("moveSelectedFileToTrash:"));
    ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, controller->window()));
    ASSERT_EVENTUALLY(!prompts.empty());
    const std::shared_ptr<Prompter::Pending> alert = prompts.front();
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Move \u201cnotes.md\u201d to the Trash?"));
    alert->answerButton(QStringLiteral("Cancel"));
    // Lets work queued by the answer run first; otherwise a late move to the Trash could slip past
    // the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("notes.md"))));
}

} // namespace
} // namespace morwick
