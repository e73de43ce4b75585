/*
 * Exercises the sidebar together with the rest of its window: rows clicked in the tree, commands
 * performed by name, and the tab's menu. Clicks and commands go in through the window, and the
 * results are read from the pane's tabs, the status bar's message and the sidebar's own state. A
 * folder has to be applied before rows can be found or clicked. Pins, the sidebar's side and the
 * window button gutter are reached through static calls and don't belong to one window, so tests
 * that depend on the last two set them first.
 */
#include "core/AppSettings.h"
#include "platform/NativePath.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "window/FolderSearchPresenter.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace morwick {
namespace {

class SidebarWindowTest : public test::WindowFixture {
protected:
    // The gutter is static and would carry over into the next test's window, so it is set back to
    // 0 before the fixture takes its own things down.
    void TearDown() override
    {
        SidebarPresenter::setWindowButtonGutter(0);
        WindowFixture::TearDown();
    }

    SidebarViewController* sidebar() const { return controller->sidebar(); }
    void openFolder() { controller->documentOpener().applyFolder(folder.path()); }
    QModelIndex row(const QString& name) const
    {
        // The path is cleaned so that it has the form the tree model looks paths up by. A name the
        // tree doesn't list gives an invalid index.
        return sidebar()->treeModel()->indexOfPath(QDir::cleanPath(folder.filePath(name)));
    }
    void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        SidebarOutlineView* outline = sidebar()->outlineView();
        // The event goes to the viewport, which is where an item view receives the mouse, at the
        // centre of the row's rectangle. The row must therefore be listed and laid out.
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, modifiers, outline->visualRect(row(name)).center());
    }
    // A tab without a file adds an empty string, so the list has as many entries as there are
    // tabs.
    QStringList tabPaths() const
    {
        QStringList paths;
        for (const PaneViewController::Tab& tab : pane()->tabs())
            paths << tab.document->filePath().value_or(QString());
        return paths;
    }
    void perform(const char* action) { controller->perform(QString::fromLatin1(action), nullptr); }
    QString message() const { return controller->statusBar()->messageText(); }
    // Compares the whole title, so "Pin File" doesn't match "Unpin File". Returns null when no
    // action has the title, and the menu keeps the action.
    QAction* tabMenuItem(QMenu& menu, const QString& title) const
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

} // namespace

// The tabs go from a to b by replacement, then to b, c with Ctrl. Once c has been edited, a plain
// click on a.txt gives b, c, a.
TEST_F(SidebarWindowTest, AClickReplacesACleanActiveTabAndCtrlClickAddsOne)
{
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    const QString b = write(QStringLiteral("b.txt"), "b\n");
    const QString c = write(QStringLiteral("c.txt"), "c\n");
    openFolder();
    ASSERT_TRUE(sidebar()->outlineView()->isVisible());
    click(QStringLiteral("a.txt"));
    ASSERT_EQ(tabPaths(), QStringList{a});
    click(QStringLiteral("b.txt"));
    EXPECT_EQ(tabPaths(), QStringList{b});
    click(QStringLiteral("c.txt"), Qt::ControlModifier);
    EXPECT_EQ(tabPaths(), (QStringList{b, c}));

    // The title step marks the active file's row.
    EXPECT_EQ(QModelIndex(sidebar()->outlineView()->activeItem()), row(QStringLiteral("c.txt")));

    // An edited active tab is kept: the click adds a tab after it.
    type(*pane()->activeDocument(), QStringLiteral("edit"));
    click(QStringLiteral("a.txt"));
    EXPECT_EQ(tabPaths(), (QStringList{b, c, a}));
}

// Walks through the obstacles in turn: a document without a file, a file with no folder open, and
// at the end a file outside the folder. In between, the reveal succeeds.
TEST_F(SidebarWindowTest, RevealingTheActiveFileShowsItsRowOrSaysWhyNot)
{
    controller->documentOpener().newTab();
    perform("revealInSidebar:");
    EXPECT_EQ(message(), QStringLiteral("Save the file to reveal it"));

    const QString nested = write(QStringLiteral("docs/deep/notes.md"), "# notes\n");
    controller->documentOpener().open(nested, std::nullopt, true, OpenPolicy::insertAfterActive);
    perform("revealInSidebar:");
    EXPECT_EQ(message(), QStringLiteral("Open a folder first"));

    openFolder();
    // Hidden so that the reveal has to show the sidebar as well as select the row.
    controller->sidebarPresenter().setSidebarVisible(false, false);
    perform("revealInSidebar:");
    ASSERT_EVENTUALLY(controller->sidebarPresenter().isSidebarShown());
    ASSERT_NE(sidebar()->selectedNode(), nullptr);
    EXPECT_EQ(sidebar()->selectedNode()->path(), nested);
    // The file lies two folders deep, and its row can be seen only once the folders above it are
    // expanded.
    EXPECT_TRUE(sidebar()->outlineView()->isExpanded(row(QStringLiteral("docs/deep"))));

    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("x.txt"));
    // Creates an empty file. The temporary object closes it again at the end of the statement.
    QFile(outside).open(QIODevice::WriteOnly);
    // Called with a path directly, so the file doesn't have to be opened in a tab first.
    controller->sidebarPresenter().revealInSidebar(outside);
    EXPECT_EQ(message(), QStringLiteral("Can't show this file in the sidebar"));
}

// The command works on the active document. One without a file has no path to store, so it gives a
// message and leaves the pins alone.
TEST_F(SidebarWindowTest, TogglePinPinsTheActiveFileAndTheTabShowsIt)
{
    controller->documentOpener().newTab();
    perform("togglePin:");
    EXPECT_EQ(message(), QStringLiteral("Save the file to pin it"));
    EXPECT_TRUE(PinStore::storedPaths().isEmpty());

    const QString notes = write(QStringLiteral("notes.txt"), "n\n");
    controller->documentOpener().open(notes, std::nullopt, true, OpenPolicy::insertAfterActive);
    perform("togglePin:");
    EXPECT_EQ(PinStore::storedPaths(), QStringList{notes});
    const int index = pane()->activeIndex();
    // Both the store and the tab are checked, since the tab shows a pin through a flag of its own.
    // The same command run again must clear both.
    EXPECT_TRUE(pane()->tabBar()->items().value(index).isPinned);
    perform("togglePin:");
    EXPECT_TRUE(PinStore::storedPaths().isEmpty());
    EXPECT_FALSE(pane()->tabBar()->items().value(index).isPinned);
}

TEST_F(SidebarWindowTest, TheTabMenuRevealsAndPinsASavedFile)
{
    const QString notes = write(QStringLiteral("notes.txt"), "n\n");
    openFolder();
    controller->documentOpener().open(notes, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->sidebarPresenter().setSidebarVisible(false, false);
    TabBarView* bar = pane()->tabBar();
    const int index = pane()->activeIndex();

    // The test owns the menu it is given, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(bar->menuFor(bar->tabRect(index).center()));
    ASSERT_TRUE(menu);
    QAction* pin = tabMenuItem(*menu, QStringLiteral("Pin File"));
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isEnabled());
    pin->trigger();
    EXPECT_TRUE(PinStore::isPinned(notes));

    // The title depends on the pin's state when the menu is made, so a new menu is needed to see
    // "Unpin File". The old one is destroyed here together with its actions, and pin must not be
    // used after this.
    menu.reset(bar->menuFor(bar->tabRect(index).center()));
    EXPECT_NE(tabMenuItem(*menu, QStringLiteral("Unpin File")), nullptr);
    QAction* reveal = tabMenuItem(*menu, QStringLiteral("Reveal in Sidebar"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_TRUE(reveal->isEnabled());
    reveal->trigger();
    ASSERT_EVENTUALLY(controller->sidebarPresenter().isSidebarShown());
    EXPECT_EQ(sidebar()->selectedNode()->path(), notes);
}

// Goes through the modes in order with real clicks, from pinned to search and back to files. The
// window's project search must be shown with the search mode and gone once the files are back.
TEST_F(SidebarWindowTest, TheModeButtonsAskTheWindow)
{
    write(QStringLiteral("a.txt"), "a\n");
    openFolder();
    QTest::mouseClick(sidebar()->modeStrip().pinnedButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::pinned);
    QTest::mouseClick(sidebar()->modeStrip().searchButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::search);
    EXPECT_TRUE(controller->folderSearch().isProjectSearchShown());
    QTest::mouseClick(sidebar()->modeStrip().filesButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::files);
    EXPECT_FALSE(controller->folderSearch().isProjectSearchShown());
    // The command is a toggle: from files it goes to the pinned list, and a second run returns to
    // files.
    perform("togglePinnedList:");
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::pinned);
    perform("togglePinnedList:");
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::files);
    perform("toggleSidebarVisibility:");
    ASSERT_EVENTUALLY(!controller->sidebarPresenter().isSidebarShown());
}

TEST_F(SidebarWindowTest, FocusFileTreeGivesTheTreeTheKeyboard)
{
    // Without a folder there is no tree to focus, so the call reports false.
    EXPECT_FALSE(controller->sidebarPresenter().focusFileTree());
    write(QStringLiteral("a.txt"), "a\n");
    openFolder();
    controller->sidebarPresenter().setSidebarVisible(false, false);
    EXPECT_TRUE(controller->sidebarPresenter().focusFileTree());
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    // Asks the window for its focus widget instead of asking the tree whether it has focus, so the
    // check doesn't depend on the window being active.
    EXPECT_EQ(controller->window()->focusWidget(), sidebar()->outlineView());
}

// A folder opened with no text open leaves the keyboard on the tree (its
// first row), something a reader can name, not on the empty pane; with a
// text open, the editor keeps it.
TEST_F(SidebarWindowTest, AFolderOpenedWithNoTextOpenGivesTheTreeTheKeyboard)
{
    write(QStringLiteral("a.txt"), "a\n");
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // The focus is put on the pane first, so finding it on the tree afterwards proves that it
    // moved.
    pane()->focusEditor();
    openFolder();
    ASSERT_EVENTUALLY(controller->window()->focusWidget() == sidebar()->outlineView());
    EXPECT_TRUE(sidebar()->selectedNode());
}

TEST_F(SidebarWindowTest, AFolderOpenedBesideAnOpenTextLeavesTheEditorTheKeyboard)
{
    write(QStringLiteral("a.txt"), "a\n");
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // An empty new document already counts as an open text. It needs neither a file nor content.
    pane()->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    pane()->focusEditor();
    QWidget* editor = controller->window()->focusWidget();
    ASSERT_NE(editor, nullptr);
    openFolder();
    // That the focus stays put can't be waited for. Two rounds of events give a delayed move the
    // chance to happen before the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->window()->focusWidget(), editor);
}

TEST_F(SidebarWindowTest, TheTitleStepSetsTheHeaderTooltip)
{
    openFolder();
    // Only the beginning is compared. What follows the dash is left open.
    EXPECT_TRUE(sidebar()->vaultButton().headerButton()->toolTip().startsWith(QStringLiteral("Folder, not a vault — ")));
}

// The gutter to set, whether the sidebar is shown, and the inset expected in the sidebar and in
// the tab bar. At most one of the two insets is other than zero.
struct GutterCase {
    double gutter;
    bool sidebarShown;
    double sidebarInset;
    double tabInset;
};

class SidebarGutterTest : public SidebarWindowTest, public ::testing::WithParamInterface<GutterCase> {};

TEST_P(SidebarGutterTest, TheViewAtTheTopLeftMakesRoomForTheWindowButtons)
{
    // The sidebar must be on the left for this table, since on the right it would not be the view
    // at the top left.
    AppSettings::setSidebarSide(AppSettings::SidebarSide::left);
    SidebarPresenter::setWindowButtonGutter(GetParam().gutter);
    controller->sidebarPresenter().setSidebarVisible(GetParam().sidebarShown, false);
    // The static setter isn't given a window, so this window is asked to take the new value over.
    controller->sidebarPresenter().applyWindowButtonGutter();
    EXPECT_EQ(sidebar()->windowButtonInset(), GetParam().sidebarInset);
    EXPECT_EQ(pane()->tabBar()->windowButtonInset(), GetParam().tabInset);
}

// With a gutter of 68, a shown sidebar gets 68 and the tab bar 0. With the sidebar hidden it is
// the other way round. A gutter of 0 moves neither.
INSTANTIATE_TEST_SUITE_P(Table, SidebarGutterTest,
                         ::testing::Values(GutterCase{0, true, 0, 0}, GutterCase{68, true, 68, 0},
                                           GutterCase{68, false, 0, 68}));

} // namespace morwick

namespace morwick {
namespace {

// Rows that lead to folders, or to nothing, in a window with an edited
// document, which a change of folder would ask about.
TEST_F(SidebarWindowTest, ClickingAnyRowNeverChangesTheWindowsFolder)
{
    write(QStringLiteral("b/x.txt"), "x\n");
    write(QStringLiteral("turned.txt"), "t\n");
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    // The targets are relative to the folder: "sub" leads to b, "self" to the folder itself, "up"
    // to its parent and "gone" to nothing. Creating a link doesn't require its target to exist.
    for (const auto& [target, name] : {std::pair{"b", "sub"}, std::pair{".", "self"}, std::pair{"..", "up"},
             std::pair{"missing", "gone"}})
        ASSERT_EQ(::symlink(target, QFile::encodeName(folder.filePath(QString::fromUtf8(name))).constData()), 0);
    openFolder();
    const std::optional<QString> shown = sidebar()->rootFolder();
    controller->documentOpener().open(a, std::nullopt, true, OpenPolicy::insertAfterActive);
    type(*pane()->activeDocument(), QStringLiteral("edit"));
    // Taken after the document is open and edited, so the comparison at the end shows that no
    // click opened or replaced a tab.
    const QStringList tabs = tabPaths();
    // A file that became a folder since it was listed.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("turned.txt"))));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("turned.txt")));

    // "sub" comes twice, so a link to a folder is also clicked when it has been clicked before.
    // "gone" comes last.
    for (const char* name : {"sub", "self", "up", "turned.txt", "sub", "gone"}) {
        ASSERT_TRUE(row(QString::fromUtf8(name)).isValid()) << name;
        click(QString::fromUtf8(name));
        EXPECT_EQ(sidebar()->rootFolder(), shown) << name;
    }
    // The linked folder's file is listed under the link's own path, so the clicks were handled
    // within the tree.
    EXPECT_TRUE(row(QStringLiteral("sub/x.txt")).isValid());
    // Only the broken link said something.
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("“gone” can’t be opened because it is a broken link."));
    alert->answerButton(QStringLiteral("OK"));
    // No prompt may be left after the one for "gone". The other rows, and the edited document,
    // must not have asked anything.
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(tabPaths(), tabs);
    EXPECT_EQ(sidebar()->rootFolder(), shown);
}

// The byte 0xE9 followed by a dot isn't valid UTF-8, so an ordinary conversion would lose the
// name. It has to survive from the listing through the click to the document's path.
TEST_F(SidebarWindowTest, AClickOpensAFileWhoseNameIsNotUtf8)
{
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(folder.path())) + "/caf\xe9.txt";
    // Created with the system call so that the raw bytes reach the disk unchanged. O_EXCL makes
    // the call fail if the file is already there.
    const int file = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "bytes\n", 6), 6);
    ::close(file);
    openFolder();
    // The row is looked up by the decoded name. Decoding the whole path must give the same result
    // for that part, as the check of the document's path below expects.
    const QString name = NativePath::decode(QByteArray("caf\xe9.txt"));
    ASSERT_TRUE(row(name).isValid());
    click(name);
    ASSERT_NE(pane()->activeDocument(), nullptr);
    EXPECT_EQ(pane()->activeDocument()->filePath(), std::optional<QString>(NativePath::decode(bytes)));
    EXPECT_EQ(pane()->activeDocument()->textStorage()->string(), QStringLiteral("bytes\n"));
    EXPECT_TRUE(prompts.empty());
}

} // namespace
} // namespace morwick
