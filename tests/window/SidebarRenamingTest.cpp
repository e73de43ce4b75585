// Creating and renaming in the file tree of a real window: New File and New
// Folder from the window's commands, Rename from the tree's menu, the name
// field driven by keys, and every window following the new name.

#include "SidebarWindowFixture.h"

#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/FileCellView.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentSaver.h"
#include "window/SidebarPresenter.h"
#include "window/TabBarView.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

namespace morwick::test {
namespace {

// The helpers work on the window inherited from the fixture. Rows and the name field are looked up
// again at each call, because a rename gives the row a new path and ends the editing. A pointer
// kept from field() is good only while that naming lasts.
class SidebarRenaming : public SidebarWindowFixture {
protected:

    // The item is a bare sender with an empty title, and the action name is routed starting at the
    // window. The command thus takes the route of a menu choice instead of a direct call on the
    // controller. The item lives on the stack, so it exists only during the send.
    bool send(const char* action)
    {
        MenuItem item(QString(), QString::fromLatin1(action));
        return CommandRouter::send(item.actionName(), &item, controller->window());
    }
    // Asks the router to validate the action without running it, so a test can check the state
    // before and after a folder is opened without changing anything.
    bool enabled(const char* action)
    {
        MenuItem item(QString(), QString::fromLatin1(action));
        return CommandRouter::validate(&item, controller->window());
    }
    // Chooses Rename in the tree's menu opened on the row.
    void chooseRename(const QString& name)
    {
        // The clicked row has to be set before the menu updates, since the update prepares the
        // Rename item for that row.
        sidebar()->outlineView()->setTestClickedIndex(row(name));
        sidebar()->contextMenu().menuNeedsUpdate();
        QAction* item = sidebar()->contextMenu().contextAction(QStringLiteral("contextRename"));
        // A failed assertion leaves only this helper, not the calling test. That is why the tests
        // check field() themselves before they use it.
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        // Cleared again so that the next menu doesn't still point at this row, whose path may have
        // changed by then.
        sidebar()->outlineView()->setTestClickedIndex({});
    }
    // The name field of the row being named, or null.
    QLineEdit* field() const
    {
        // The cells are children of the viewport, and a cell counts only when it is both visible
        // and editing. A hidden cell is passed over, and with no match the result is null.
        for (FileCellView* cell : sidebar()->outlineView()->viewport()->findChildren<FileCellView*>()) {
            if (cell->isVisible() && cell->isEditing())
                return cell->label();
        }
        return nullptr;
    }
    // Replaces the field's whole text by typing.
    void typeName(const QString& name)
    {
        QLineEdit* edit = field();
        ASSERT_TRUE(edit);
        // A rename starts with only the part before the extension selected. Without selecting all,
        // typing "b.txt" over the selected "a" of "a.txt" would give "b.txt.txt".
        edit->selectAll();
        QTest::keyClicks(edit, name);
    }
    QString activePath() const
    {
        // Both no active document and an active one without a path give an empty string, so a test
        // that expects an empty path doesn't tell the two apart.
        const Document* document = pane()->activeDocument();
        return document ? document->filePath().value_or(QString()) : QString();
    }
    QString readFile(const QString& name) const { return QString::fromUtf8(read(path(name))); }
};

// Follows one new file from the command to its tab: the file is created on disk as "untitled", its
// row is named in place, and Return renames it and opens it.
TEST_F(SidebarRenaming, NewFileNamesItsRowInPlaceAndOpensUnderTheTypedName)
{
    write(QStringLiteral("src/main.c"), "int main;\n");
    // Before a folder is applied there is nowhere to create the file, so validation must refuse
    // the command.
    EXPECT_FALSE(enabled("newFile:"));
    controller->documentOpener().applyFolder(folder.path());
    EXPECT_TRUE(enabled("newFile:"));
    EXPECT_TRUE(enabled("newFolder:"));
    // Hidden on purpose: the command has to bring the sidebar back, since the naming happens in a
    // row of the tree.
    controller->sidebarPresenter().setSidebarVisible(false, false);

    ASSERT_TRUE(send("newFile:"));
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    QLineEdit* edit = field();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("untitled"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("untitled"));
    // Focus may arrive only after events have run, so this waits, while the text and the selection
    // are checked at once.
    ASSERT_EVENTUALLY(edit->hasFocus());
    EXPECT_TRUE(sidebar()->renaming().isNamingARow());
    // The file already exists under the generated name while the user is still typing, so ending
    // the naming is a rename on disk and not a creation.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled"))).isFile());
    // The file opens when the naming ends, not before.
    EXPECT_EQ(activePath(), QString());

    // Typed without selecting first: "untitled" is wholly selected, so the first key replaces it.
    QTest::keyClicks(edit, QStringLiteral("notes.md"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(sidebar()->renaming().isNamingARow());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("untitled"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("notes.md"))).isFile());
    EXPECT_TRUE(row(QStringLiteral("notes.md")).isValid());
    EXPECT_FALSE(row(QStringLiteral("untitled")).isValid());
    EXPECT_EQ(activePath(), path(QStringLiteral("notes.md")));
    EXPECT_TRUE(title().contains(QStringLiteral("notes.md")));
    // The cell may stop editing a little after the rename is done, so the field's end is waited
    // for. The pointer in edit isn't used after Return.
    ASSERT_EVENTUALLY(field() == nullptr);
}

// Escape throws away the typed text but not the item already created. A file then opens under its
// generated name, while a folder leaves the tabs as they were.
TEST_F(SidebarRenaming, EscapeKeepsTheGeneratedNameAndOpensAFileButNeverAFolder)
{
    write(QStringLiteral("untitled"), "taken");
    controller->documentOpener().applyFolder(folder.path());

    ASSERT_TRUE(send("newFile:"));
    ASSERT_TRUE(field());
    // "untitled" is taken by the file written above, so the generated name moves on to "untitled
    // 2". The taken file's content is checked below to show it wasn't overwritten.
    EXPECT_EQ(field()->text(), QStringLiteral("untitled 2"));
    QTest::keyClicks(field(), QStringLiteral("never"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(sidebar()->renaming().isNamingARow());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("never"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled 2"))).isFile());
    EXPECT_EQ(activePath(), path(QStringLiteral("untitled 2")));
    EXPECT_EQ(readFile(QStringLiteral("untitled")), QStringLiteral("taken"));

    // Counted after the new file has opened, so a tab added by the folder would show as a
    // difference.
    const qsizetype tabs = pane()->tabs().size();
    ASSERT_TRUE(send("newFolder:"));
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text(), QStringLiteral("untitled folder"));
    // A name without an extension is selected whole.
    EXPECT_EQ(field()->selectedText(), QStringLiteral("untitled folder"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled folder"))).isDir());
    EXPECT_EQ(pane()->tabs().size(), tabs);
    EXPECT_EQ(activePath(), path(QStringLiteral("untitled 2")));
    EXPECT_TRUE(sidebar()->outlineView()->hasFocus());
}

// Only the last suffix is left out of the selection: "report.draft.md" selects "report.draft", and
// typing "report" over it gives "report.md".
TEST_F(SidebarRenaming, RenameSelectsTheNameWithoutItsExtensionAndReturnRenames)
{
    write(QStringLiteral("report.draft.md"), "report");
    controller->documentOpener().applyFolder(folder.path());

    chooseRename(QStringLiteral("report.draft.md"));
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->selectedText(), QStringLiteral("report.draft"));
    // Typed straight into the field, because typeName() would select the extension too and the
    // result would be "report" without ".md".
    QTest::keyClicks(field(), QStringLiteral("report"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(readFile(QStringLiteral("report.md")), QStringLiteral("report"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("report.draft.md"))));
    // A rename opens nothing.
    EXPECT_EQ(activePath(), QString());
    EXPECT_TRUE(sidebar()->outlineView()->hasFocus());
}

// One refused name: the suffix of the test's name, the text typed into the field and the whole
// message expected. The last two are read as UTF-8, which the curly quotes in the messages need.
struct RefusalRow {
    const char* name;
    const char* typed;
    const char* message;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second test base.
class SidebarRenameRefusals : public SidebarRenaming, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(SidebarRenameRefusals, ShowTheMessageAndChangeNothing)
{
    write(QStringLiteral("draft.txt"), "draft");
    write(QStringLiteral("taken.txt"), "keep");
    controller->documentOpener().applyFolder(folder.path());

    chooseRename(QStringLiteral("draft.txt"));
    typeName(QString::fromUtf8(GetParam().typed));
    QTest::keyClick(field(), Qt::Key_Return);

    // The prompt is handed over as a pending object, so the test can read its text and its window
    // before answering it.
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().messageText, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(alert->window(), controller->window());
    alert->answerButton(QStringLiteral("OK"));
    EXPECT_EQ(readFile(QStringLiteral("draft.txt")), QStringLiteral("draft"));
    EXPECT_EQ(readFile(QStringLiteral("taken.txt")), QStringLiteral("keep"));
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    // QDir sorts by name by default, which gives the expected order.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"draft.txt", "taken.txt"}));
    EXPECT_TRUE(row(QStringLiteral("draft.txt")).isValid());
    EXPECT_FALSE(sidebar()->renaming().isNamingARow());
}

// The "taken" row types " taken.txt " with spaces around it. They are trimmed before the name is
// looked for, so it meets the existing taken.txt and is refused. The names of the rows use only
// letters and underscores, as GoogleTest asks of test names.
INSTANTIATE_TEST_SUITE_P(
    Table, SidebarRenameRefusals,
    ::testing::Values(RefusalRow{"two_dots", "..", "\u201c..\u201d isn\u2019t a valid name."},
                      RefusalRow{"one_dot", ".", "\u201c.\u201d isn\u2019t a valid name."},
                      RefusalRow{"slash", "a/b", "\u201ca/b\u201d isn\u2019t a valid name."},
                      // Quoted as typed, spaces and all.
                      RefusalRow{"spaces_only", "   ", "\u201c   \u201d isn\u2019t a valid name."},
                      // Quoted trimmed.
                      RefusalRow{"taken", " taken.txt ", "\u201ctaken.txt\u201d already exists in this folder."}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed text trims to the name the file already has. That must end the naming quietly, not be
// refused because the file "already exists".
TEST_F(SidebarRenaming, TheSameNameWithSpacesAroundTouchesNothing)
{
    write(QStringLiteral("draft.txt"), "draft");
    controller->documentOpener().applyFolder(folder.path());
    chooseRename(QStringLiteral("draft.txt"));
    typeName(QStringLiteral("  draft.txt "));
    QTest::keyClick(field(), Qt::Key_Return);
    // Lets queued events run first, so a prompt that was posted rather than shown at once would be
    // in the list by now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(readFile(QStringLiteral("draft.txt")), QStringLiteral("draft"));
}

// The document is open and edited only in the second window, while the rename is made in the
// first. The path, the tab title and the other tree must follow, and the unsaved text must
// survive.
TEST_F(SidebarRenaming, ADirtyDocumentInAnotherWindowFollowsTheRenameAndSavesToTheNewName)
{
    const QString notes = write(QStringLiteral("notes.md"), "one\n");
    controller->documentOpener().applyFolder(folder.path());
    MorwickWindowController other(false);
    const auto document = openInSecondWindow(other, notes);
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("two\n"));
    // The second window may have become the active one. The first is made active again before
    // naming starts, because a name field that loses the focus commits what it holds.
    controller->window()->activateWindow();
    ASSERT_EVENTUALLY(controller->window()->isActiveWindow());

    chooseRename(QStringLiteral("notes.md"));
    typeName(QStringLiteral("journal.md"));
    QTest::keyClick(field(), Qt::Key_Return);

    const QString journal = path(QStringLiteral("journal.md"));
    EXPECT_EQ(document->filePath(), journal);
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("one\ntwo\n"));
    ASSERT_EVENTUALLY(other.panes().first()->tabBar()->items().value(0).title == QStringLiteral("journal.md"));
    EXPECT_TRUE(other.sidebar()->treeModel()->indexOfPath(journal).isValid());
    EXPECT_FALSE(other.sidebar()->treeModel()->indexOfPath(notes).isValid());

    // The save must go to the new path. If the document still held the old one, notes.md would
    // come back, which the last check would show.
    other.documentSaver().saveDocument();
    ASSERT_EVENTUALLY(!document->isDirty());
    EXPECT_EQ(read(journal), QByteArray("one\ntwo\n"));
    EXPECT_FALSE(QFileInfo::exists(notes));
}

// Covers two ways a pin can move: solo.md is renamed itself, while docs/plan.md changes only
// because the folder above it becomes papers.
TEST_F(SidebarRenaming, RenamingAFolderCarriesItsPinnedFilesAndOpenDocuments)
{
    const QString pinned = write(QStringLiteral("docs/plan.md"), "plan\n");
    const QString solo = write(QStringLiteral("solo.md"), "solo\n");
    controller->documentOpener().applyFolder(folder.path());
    PinStore::add(pinned);
    PinStore::add(solo);
    const auto document = controller->documentOpener().open(pinned, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);
    // Expanded before the rename, so that the expansion has something to survive.
    sidebar()->outlineView()->expand(row(QStringLiteral("docs")));

    chooseRename(QStringLiteral("solo.md"));
    typeName(QStringLiteral("single.md"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(PinStore::isPinned(path(QStringLiteral("single.md"))));
    EXPECT_FALSE(PinStore::isPinned(solo));

    chooseRename(QStringLiteral("docs"));
    typeName(QStringLiteral("papers"));
    QTest::keyClick(field(), Qt::Key_Return);
    const QString moved = path(QStringLiteral("papers/plan.md"));
    EXPECT_TRUE(PinStore::isPinned(moved));
    EXPECT_FALSE(PinStore::isPinned(pinned));
    // Two files were pinned and two renames made, so a count of two rules out both a stale old
    // path and a doubled new one.
    EXPECT_EQ(PinStore::storedPaths().size(), 2);
    EXPECT_EQ(document->filePath(), moved);
    EXPECT_EQ(activePath(), moved);
    // The folder keeps its expansion; its file's row takes the new path.
    EXPECT_TRUE(sidebar()->outlineView()->isExpanded(row(QStringLiteral("papers"))));
    EXPECT_TRUE(row(QStringLiteral("papers/plan.md")).isValid());
    EXPECT_EQ(sidebar()->tree().activeFilePath(), moved);
}

// No Return is pressed for the first name. Choosing Rename on c.txt while a.txt is still being
// named must commit "b.txt" first and then open the field on c.txt.
TEST_F(SidebarRenaming, ASecondRenameSettlesTheFirstWithWhatWasTyped)
{
    write(QStringLiteral("a.txt"), "a");
    write(QStringLiteral("c.txt"), "c");
    controller->documentOpener().applyFolder(folder.path());

    chooseRename(QStringLiteral("a.txt"));
    typeName(QStringLiteral("b.txt"));
    chooseRename(QStringLiteral("c.txt"));
    EXPECT_EQ(readFile(QStringLiteral("b.txt")), QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.txt"))));
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text(), QStringLiteral("c.txt"));
    // The naming state must have moved to the second row along with the field.
    EXPECT_EQ(sidebar()->renaming().renamingNode()->path(), path(QStringLiteral("c.txt")));
    typeName(QStringLiteral("d.txt"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(readFile(QStringLiteral("d.txt")), QStringLiteral("c"));
    EXPECT_EQ(readFile(QStringLiteral("b.txt")), QStringLiteral("a"));
}

TEST_F(SidebarRenaming, LosingTheFocusCommitsTheName)
{
    write(QStringLiteral("a.txt"), "a");
    controller->documentOpener().applyFolder(folder.path());
    // Gives the pane an editor that can take the focus away from the name field later.
    controller->documentOpener().newTab();

    chooseRename(QStringLiteral("a.txt"));
    // The field must really hold the focus before it can lose it. Moving on too early would leave
    // the commit untested.
    ASSERT_EVENTUALLY(field() && field()->hasFocus());
    typeName(QStringLiteral("z.txt"));
    pane()->focusEditor();
    ASSERT_EVENTUALLY(QFileInfo::exists(path(QStringLiteral("z.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.txt"))));
    EXPECT_FALSE(sidebar()->renaming().isNamingARow());
}

// With MORWICK_RENAME_SCREENSHOT set to a path, the window naming a new file
// is written there for a person to look at.
TEST_F(SidebarRenaming, Picture)
{
    write(QStringLiteral("README.md"), "# Notes\n");
    write(QStringLiteral("src/main.c"), "int main;\n");
    write(QStringLiteral("src/util.c"), "int util;\n");
    write(QStringLiteral("todo.txt"), "tea\n");
    controller->documentOpener().applyFolder(folder.path());
    sidebar()->outlineView()->expand(row(QStringLiteral("src")));
    ASSERT_TRUE(send("newFile:"));
    ASSERT_TRUE(field());
    QTest::keyClicks(field(), QStringLiteral("ideas.md"));
    // Return hasn't been pressed, so the picture shows the field with "ideas.md" still being
    // typed. The grab is checked on each run, even when nothing is saved.
    const QImage picture = controller->window()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // An unset variable reads as an empty string, so an ordinary run writes no picture.
    if (const QString out = qEnvironmentVariable("MORWICK_RENAME_SCREENSHOT"); !out.isEmpty()) {
        EXPECT_TRUE(picture.save(out));
    }
}

} // namespace
} // namespace morwick::test
