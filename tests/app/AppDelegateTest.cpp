/*
 * Runs the application delegate from launch to quit: it feeds it paths, menu actions and key
 * presses, then checks the windows, tabs, settings and menu items that result. Tests on the
 * Launched fixture begin after a real launch, with one window; the validation table and the
 * windowless commands construct an AppDelegate directly and have no window unless they make one.
 * Settings, recent documents, the main menu and the prompt script are reached through static
 * calls, so they are shared state: expected defaults such as font size 13 need a store without
 * earlier values, and a test that installs a prompt script ends by setting an empty one.
 */
#include "app/AppDelegate.h"
#include "app/ClosedWindowStack.h"
#include "app/Launching.h"
#include "app/MainMenu.h"
#include "app/ThemeSetting.h"
#include "app/VaultCommands.h"
#include "app/WindowList.h"
#include "app/WindowRouter.h"

#include "app/HiddenKeyEquivalents.h"
#include "app/WindowCascade.h"
#include "core/AppSettings.h"
#include "core/AssetFile.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/MenuTableBuilder.h"
#include "core/RecentDocuments.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/NewVaultPrompt.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultStore.h"
#include "support/ByteNamedFiles.h"
#include "support/RereadSettings.h"
#include "support/Wait.h"
#include "textmodel/TextStorage.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace morwick;

namespace {

// Flattens the tabs pane by pane, in tab order. For the launched window index 0 is therefore the
// untitled tab, and files opened later follow it. The pointers are borrowed from the tabs, so the
// list must not be used after a tab closes.
QList<Document*> documentsOf(const MorwickWindowController* controller)
{
    QList<Document*> documents;
    for (const PaneViewController* pane : controller->panes()) {
        for (const PaneViewController::Tab& tab : pane->tabs())
            documents << tab.document.get();
    }
    return documents;
}

// The main menu's Open Recent submenu; null when there is none.
QMenu* openRecentMenu()
{
    // findChildren searches the whole object tree, so the submenu is found at whatever depth it
    // hangs. The title must match exactly.
    for (QMenu* menu : MainMenu::mainMenu()->findChildren<QMenu*>()) {
        if (menu->title() == QLatin1String("Open Recent"))
            return menu;
    }
    return nullptr;
}

// Searches depth first by action name and returns the first match in menu order, or null. An
// action that has a submenu is only descended into and is not matched itself; separators and plain
// actions fail the cast and are passed over.
MenuItem* findItem(QMenu* menu, const QString& action)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* submenu = a->menu()) {
            if (MenuItem* found = findItem(submenu, action))
                return found;
        } else if (auto* item = qobject_cast<MenuItem*>(a); item && item->actionName() == action) {
            return item;
        }
    }
    return nullptr;
}

// Launches a new delegate for each test, so a test may close windows or quit without affecting the
// next test's delegate.
class Launched : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate = morwick::test::launch();
    }

    // Looks the window up anew on each call and gives the first in the list, even after more have
    // been made. value(0) yields null for an empty list, where front() would be undefined.
    MorwickWindowController* only() const { return delegate->windowControllers().value(0); }

    // Outlives the locals of a test body, such as temporary folders and loose menu items, because
    // the fixture object is destroyed after the body returns.
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(Launched, OpensExactlyOneWindowWithOneUntitledTab)
{
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    MorwickWindowController* controller = only();
    EXPECT_TRUE(controller->window()->isVisible());
    const QList<Document*> documents = documentsOf(controller);
    ASSERT_EQ(documents.size(), 1);
    // filePath() is optional: an untitled document has no path at all, rather than an empty one.
    EXPECT_FALSE(documents.front()->filePath());
    EXPECT_FALSE(documents.front()->isDirty());
}

// Makes three windows in a chain: each is placed from the one before it, which is first made the
// key window.
TEST_F(Launched, NewWindowsCascadeFromTheKeyWindow)
{
    QWidget* previous = only()->window();
    const QRect area = previous->screen()->availableGeometry();
    for (int i = 0; i < 3; ++i) {
        // Activation passes through the window system and may take effect later. Without the wait
        // the new window could be placed from whichever window was active before.
        previous->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(previous));
        delegate->perform(QStringLiteral("newWindow:"), nullptr);
        QWidget* made = delegate->windowControllers().back()->window();
        // The expected position comes from the old window's corner combined with the new window's
        // size, kept within the screen area the first window sits on.
        EXPECT_EQ(made->pos(), WindowCascade::nextFrame(QRect(previous->pos(), made->size()), area).topLeft());
        EXPECT_NE(made->pos(), previous->pos()) << "a new window on top of the key window";
        previous = made;
    }
}

// A sheet is a dialog that is modal to its window. While it is up the window remains the target
// for commands, but its own commands are disabled, whereas newWindow: belongs to the application
// and stays enabled.
TEST_F(Launched, WhileASheetIsUpCommandsGoToItsWindowAndOnlyTheApplicationsStayEnabled)
{
    QWidget* window = only()->window();
    auto* sheet = new QDialog(window);
    sheet->open(); // window-modal, as every sheet of a window
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    EXPECT_EQ(CommandRouter::targetWindow(), window);

    // These items sit in no menu and have empty titles, because routing goes by the action name
    // alone.
    MenuItem close(QString(), QStringLiteral("closeWindow:"));
    MenuItem closeTab(QString(), QStringLiteral("closeTab:"));
    MenuItem newWindow(QString(), QStringLiteral("newWindow:"));
    EXPECT_FALSE(CommandRouter::validate(&close));
    EXPECT_FALSE(CommandRouter::validate(&closeTab)); // the window's own commands wait
    EXPECT_TRUE(CommandRouter::validate(&newWindow));
    // A disabled item refuses to perform and reports false. The next three checks show that the
    // refusal had no side effect: sheet, window and single tab are all still there.
    EXPECT_FALSE(close.perform());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(only()->panes().front()->tabs().size(), 1);

    sheet->reject();
    // Deleting a child widget by hand is fine here: its destructor takes it out of the parent's
    // child list, so the window does not delete it again.
    delete sheet;
    // Ending the sheet does not promise that the window is active at once, and validation depends
    // on the active window, hence the second wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(CommandRouter::validate(&close));
    EXPECT_TRUE(CommandRouter::validate(&closeTab));
}

TEST_F(Launched, EveryWindowShowsTheOneMainMenu)
{
    MorwickWindowController* second = delegate->makeWindow(true);
    QStringList first;
    QStringList other;
    for (QAction* action : only()->window()->findChild<QMenuBar*>()->actions())
        first << MainMenu::displayTitle(action);
    for (QAction* action : second->window()->findChild<QMenuBar*>()->actions())
        other << MainMenu::displayTitle(action);
    EXPECT_EQ(first, (QStringList{"Morwick", "File", "Edit", "View", "Window", "Help"}));
    // Each window has its own menu bar, but the File menu, at index 1 after Morwick, must be the
    // very same QMenu object in both. This compares pointers, not contents.
    EXPECT_EQ(only()->window()->findChild<QMenuBar*>()->actions().value(1)->menu(),
              second->window()->findChild<QMenuBar*>()->actions().value(1)->menu());
    EXPECT_EQ(first, other);
}

// Does not use the fixture, since the paths have to be handed over as part of the launch. One
// window with one document means that no untitled tab was left beside the file.
TEST(AppDelegateLaunch, FilesOpenedBeforeLaunchFinishesReplaceTheUntitledWindow)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello\n");
    file.close();
    const auto delegate = morwick::test::launchOpening({file.fileName()});
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    const QList<Document*> documents = documentsOf(delegate->windowControllers().front());
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.front()->filePath(), file.fileName());
}

// Checks the path clean-up, the image detection, the tab order and the recent list in one pass,
// then that a repeated path adds no tab.
TEST_F(Launched, RoutedFilesOpenAsTabsAndJoinOpenRecent)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("a.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alpha\n");
    file.close();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString photo = dir.filePath(QStringLiteral("photo.PNG"));
    ASSERT_TRUE(image.save(photo, "PNG"));

    // The folder "sub" does not exist, so the path must be tidied as text: "/./sub/../a.txt"
    // becomes "/a.txt". The same clean path is what the tab and the recent list are expected to
    // hold.
    delegate->openPaths({dir.path() + QStringLiteral("/./sub/../a.txt"), photo});
    // The untitled window has no folder: it takes both loose files.
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    const QList<Document*> documents = documentsOf(only());
    // One untitled tab plus two files makes three, with the files at indexes 1 and 2 in the order
    // they were passed.
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(documents[1]->filePath(), text);
    EXPECT_EQ(documents[2]->filePath(), photo);
    // The extension is written as .PNG, so the file must count as an image whatever the case of
    // its suffix.
    EXPECT_EQ(documents[2]->assetKind(), AssetFile::Kind::image);
    // The newest entry comes first: the photo was opened last and so stands before the text file.
    EXPECT_EQ(RecentDocuments::paths().mid(0, 2), (QStringList{photo, text}));

    // The same file again selects its tab instead of reading it twice.
    delegate->openPaths({text});
    EXPECT_EQ(documentsOf(only()).size(), 3);
}

// A window with no folder takes the requested one instead of a second window being made. After
// that, a file goes to the preferred window if one is given, otherwise to a window whose folder
// contains it.
TEST_F(Launched, FolderRequestGoesToTheEmptyWindowThenFilesFollowIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("proj"))));
    const QString readme = dir.filePath(QStringLiteral("proj/README.md"));
    QFile file(readme);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Read me\n");
    file.close();
    delegate->openPaths({dir.filePath(QStringLiteral("proj"))});
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(only()->sidebar()->rootFolder(), dir.filePath(QStringLiteral("proj")));

    // This window starts with one untitled tab, so opening the readme there gives two.
    MorwickWindowController* other = delegate->makeWindow(true);
    delegate->router().openPicked({readme}, other);
    EXPECT_EQ(documentsOf(other).size(), 2); // the preferred window has no folder
    // The readme is already open in the other window, yet it opens again here. A file is matched
    // to an existing tab within the chosen window, not across all windows.
    delegate->router().openPicked({readme}, nullptr);
    EXPECT_EQ(documentsOf(only()).size(), 2); // the first window whose folder holds it
}

TEST_F(Launched, ReadErrorShowsAnAlertAndOpensNoTab)
{
    std::vector<QString> alerts;
    // The script receives each prompt in place of a user and answers at once, so the failed read
    // cannot leave a dialog waiting.
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) {
        alerts.push_back(pending->alert().messageText);
        pending->answer(0);
    });
    delegate->openPaths({QDir::homePath() + QStringLiteral("/missing.txt")});
    // The script holds a reference to the local vector, so it must be removed before the test
    // returns.
    Prompter::setScript({});
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(documentsOf(only()).size(), 1);
}

TEST_F(Launched, ClosingTheWindowLeavesTheListAndTheApplicationRunning)
{
    QPointer<QWidget> window = only()->window();
    window->close();
    // The controller may leave the list only after close() has returned, so the check polls
    // instead of reading once.
    ASSERT_EVENTUALLY(delegate->windowControllers().isEmpty());
    // Reopening with no window left makes a new one: the list goes from zero to one, again with a
    // single document.
    EXPECT_TRUE(delegate->windows().handleReopen(false));
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(documentsOf(only()).size(), 1);
}

// The editor and the terminal keep separate font sizes. Both are set to 20, and the reset must
// bring the editor back to 13 while the terminal stays at 20.
TEST_F(Launched, ResetFontSizeWithTheTerminalShownButUnfocusedResetsTheEditorFont)
{
    only()->editorColumn()->setTerminalVisible(true, false);
    // Without this check the test would also pass with the terminal hidden, which is not the case
    // it is about.
    ASSERT_NE(only()->editorColumn()->terminalPresentation(), TerminalPresentation::hidden);
    AppSettings::setFontSize(20);
    AppSettings::setTerminalFontSize(20);
    MenuItem item(QString(), QStringLiteral("resetFontSize:"));
    ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, only()->window()));
    EXPECT_EQ(AppSettings::fontSize(), 13);
    EXPECT_EQ(AppSettings::terminalFontSize(), 20);
}

// Follows the command from the folder panel to the stored vault list, the sidebar root and the
// Vaults menu. The window count stays at one because the vault opens in the window that sent the
// command.
TEST_F(Launched, AddingAFolderAsVaultSwitchesTheKeyWindowToIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Prompter::setScript([&folder](const std::shared_ptr<Prompter::Pending>& pending) {
        EXPECT_EQ(pending->openPanel().selection, PanelSelection::Folders);
        pending->choose({folder});
    });
    MenuItem add(QString(), QStringLiteral("addVault:"));
    ASSERT_TRUE(CommandRouter::send(add.actionName(), &add, only()->window()));
    // The switch can finish after send() returns. The script stays installed until then, as it
    // refers to the local folder name.
    ASSERT_EVENTUALLY(only()->sidebar()->rootFolder() == folder);
    Prompter::setScript({});
    EXPECT_EQ(Defaults::store().stringListValue(VaultStore::key), QStringList{folder});
    EXPECT_EQ(delegate->windowControllers().size(), 1);

    // The Vaults menu now lists it, checked for the window that shows it.
    MenuItem* vault = nullptr;
    for (QAction* action : MainMenu::liveVaultsMenu()->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == QLatin1String("openVault:"))
            vault = item;
    }
    ASSERT_NE(vault, nullptr);
    // Validation also writes the item's check mark, so it has to run before isChecked() is read.
    EXPECT_TRUE(delegate->validateMenuItem(vault));
    EXPECT_TRUE(vault->isChecked());
}

// Walks through two prompts in turn: the question for the name, then the folder panel opened from
// it. The first stays open while the second is answered.
TEST_F(Launched, NewVaultAsksOnTheKeyWindowMakesTheFolderAndOpensIt)
{
    QTemporaryDir dir;
    const QString shelf = dir.filePath(QStringLiteral("shelf"));
    std::shared_ptr<Prompter::Pending> alert;
    // Stores the prompt instead of answering it, so that the test can act on it step by step. Each
    // new prompt overwrites the variable.
    Prompter::setScript([&alert](const std::shared_ptr<Prompter::Pending>& pending) { alert = pending; });
    only()->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(only()->window()));
    MenuItem item(QString(), QStringLiteral("newVault:"));
    ASSERT_TRUE(delegate->validateMenuItem(&item));
    ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, only()->window()));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->window(), only()->window());
    ASSERT_NE(delegate->vaults().newVaultPrompt(), nullptr);
    // The place is chosen with Browse…, then the vault is made there.
    std::shared_ptr<Prompter::Pending> prompt = alert;
    ASSERT_TRUE(QDir().mkpath(shelf));
    ASSERT_TRUE(prompt->pressChoiceButton());
    ASSERT_EVENTUALLY(alert != prompt);
    alert->choose({shelf});
    // Presses the button by its text and supplies the name, so the new folder is the chosen place
    // plus "/Garden". Only the shelf folder exists before this.
    ASSERT_TRUE(prompt->answerButtonWithText(QStringLiteral("Create"), QStringLiteral("Garden")));
    const QString made = shelf + QStringLiteral("/Garden");
    ASSERT_EVENTUALLY(only()->sidebar()->rootFolder() == made);
    Prompter::setScript({});
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(Defaults::store().stringListValue(VaultStore::key), QStringList{made});
    // The prompt object exists while the question is open and is dropped once the vault has been
    // made.
    EXPECT_EQ(delegate->vaults().newVaultPrompt(), nullptr);
    EXPECT_EQ(delegate->windowControllers().size(), 1);
}

TEST_F(Launched, WindowAndOpenRecentMenusListWhatIsOpenAndRecent)
{
    delegate->makeWindow(true)->window()->setWindowTitle(QStringLiteral("Second"));
    QMenu* windows = MainMenu::windowsMenu();
    ASSERT_NE(windows, nullptr);
    // These menus are filled when they are about to show, so emitting the signal stands for
    // opening them.
    Q_EMIT windows->aboutToShow();
    Q_EMIT windows->aboutToShow(); // entries are replaced, never doubled
    QStringList titles;
    for (QAction* action : windows->actions()) {
        // The property marks the entries that belong to windows, which separates them from the
        // menu's fixed items. A separator may carry it too and is left out.
        if (action->property("morwickWindowEntry").toBool() && !action->isSeparator())
            titles << MainMenu::displayTitle(action);
    }
    EXPECT_EQ(titles, (QStringList{only()->shownTitle(), QStringLiteral("Second")}));

    RecentDocuments::note(QStringLiteral("/work/one.txt"));
    QMenu* recent = openRecentMenu();
    ASSERT_NE(recent, nullptr);
    Q_EMIT recent->aboutToShow();
    Q_EMIT recent->aboutToShow();
    QStringList entries;
    for (QAction* action : recent->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : MainMenu::displayTitle(action));
    // An entry shows the last part of the path. Separators are written as "-" so that one
    // comparison covers number, order and position, and any entry left from before would fail it.
    EXPECT_EQ(entries, (QStringList{"one.txt", "-", "Clear Menu"}));
    MenuItem* clear = findItem(recent, QStringLiteral("clearRecentDocuments:"));
    ASSERT_TRUE(CommandRouter::send(clear->actionName(), clear, only()->window()));
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
}

// The byte E9 alone is not valid UTF-8, so as text the name shows the replacement character, whose
// own UTF-8 bytes are EF BF BD. A path that lost its original byte while stored would open the
// look-alike file, and the contents tell the two apart.
TEST_F(Launched, OpenRecentOpensTheFileOfANameThatIsNotUtf8AfterARelaunch)
{
    QTemporaryDir dir;
    const QByteArray folder = NativePath::encode(QDir::cleanPath(dir.path()));
    // Declared after the temporary folder and so destroyed before it, while the folder still
    // exists.
    const test::EmptiedAtEnd emptied{folder};
    ASSERT_TRUE(test::writeNamed(QByteArray(folder + "/caf\xe9.txt"), "the file\n"));
    // The file that the name's text names instead.
    ASSERT_TRUE(test::writeNamed(QByteArray(folder + "/caf\xef\xbf\xbd.txt"), "a look-alike\n"));
    RecentDocuments::note(NativePath::decode(QByteArray(folder + "/caf\xe9.txt")));
    // Reads the settings back from storage, as a relaunch would, so that the entry is not served
    // from memory.
    ASSERT_TRUE(test::rereadSettings());

    QMenu* recent = openRecentMenu();
    ASSERT_NE(recent, nullptr);
    Q_EMIT recent->aboutToShow();
    QList<MenuItem*> entries;
    for (QAction* action : recent->actions()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && item->actionName() == QLatin1String("openRecentDocument:"))
            entries << item;
    }
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(MainMenu::displayTitle(entries[0]), QStringLiteral("caf\uFFFD.txt"));
    ASSERT_TRUE(CommandRouter::send(entries[0]->actionName(), entries[0], only()->window()));
    const QList<Document*> documents = documentsOf(only());
    ASSERT_EQ(documents.size(), 2);
    ASSERT_TRUE(documents[1]->filePath());
    // The title may show the replacement character, but the path behind it must encode back to the
    // original bytes.
    EXPECT_EQ(NativePath::encode(*documents[1]->filePath()), QByteArray(folder + "/caf\xe9.txt"));
    EXPECT_EQ(documents[1]->textStorage()->string(), QStringLiteral("the file\n"));
    // Opened again, it stays one entry.
    ASSERT_TRUE(test::rereadSettings());
    EXPECT_EQ(RecentDocuments::paths(), QStringList{NativePath::decode(QByteArray(folder + "/caf\xe9.txt"))});
}

// With nine pushes and the first dropped, "/work/2" to "/work/9" remain, which is eight records.
// The oldest is at the front and the newest at the back.
TEST(AppDelegateClosedWindows, NinthClosedWindowEvictsTheFirst)
{
    AppDelegate delegate;
    for (int i = 1; i <= 9; ++i) {
        SessionRecord::Window record;
        record.folderPath = QStringLiteral("/work/") + QString::number(i);
        delegate.closedWindowStack().pushClosedWindow(record);
    }
    ASSERT_EQ(delegate.closedWindowStack().closedWindows().size(), ClosedWindowStack::closedWindowLimit);
    EXPECT_EQ(delegate.closedWindowStack().closedWindows().front().folderPath, QStringLiteral("/work/2"));
    EXPECT_EQ(delegate.closedWindowStack().closedWindows().back().folderPath, QStringLiteral("/work/9"));

    // Setting a whole list is trimmed as well: of ten records the last must survive, so the excess
    // goes from the front.
    QList<SessionRecord::Window> restored(10);
    restored.back().folderPath = QStringLiteral("/work/last");
    delegate.closedWindowStack().setClosedWindows(restored);
    EXPECT_EQ(delegate.closedWindowStack().closedWindows().size(), ClosedWindowStack::closedWindowLimit);
    EXPECT_EQ(delegate.closedWindowStack().closedWindows().back().folderPath, QStringLiteral("/work/last"));
}

// ---- Validation

enum class Setup { none, closedWindow, themeDark, themeCapitalDark, wrapOff, lineNumbersOff, hiddenFilesOn, folderOpen };

// One line of the validation table: the state to set up, the action to validate and what the item
// must look like afterwards.
struct ValidationRow {
    // Becomes part of the test's name, so it must be unique and use just letters, digits and
    // underscores.
    const char* name;
    Setup setup;
    const char* action;
    bool enabled;
    // Empty means the check mark is not looked at. A value of true or false also requires the item
    // to be checkable.
    std::optional<bool> checked;
    const char* title; // null: unchanged
    // Has a default, so that rows without a represented object can leave it out.
    const char* represented = nullptr;
};

class MenuValidation : public ::testing::TestWithParam<ValidationRow> {};

// Sets up one state, validates one item and compares whether it is enabled, checked and retitled.
TEST_P(MenuValidation, FollowsTheRule)
{
    const ValidationRow& row = GetParam();
    AppDelegate delegate;
    // The state changes after the delegate has been constructed, so validation must read current
    // values and not ones taken at construction.
    switch (row.setup) {
    case Setup::none: break;
    case Setup::closedWindow: delegate.closedWindowStack().pushClosedWindow({}); break;
    case Setup::themeDark: Defaults::store().setString(ThemeSetting::themeKey, QStringLiteral("dark")); break;
    // The stored theme is matched by case: "Dark" is not "dark" and counts as the system theme.
    case Setup::themeCapitalDark: Defaults::store().setString(ThemeSetting::themeKey, QStringLiteral("Dark")); break;
    case Setup::wrapOff: AppSettings::setWordWrap(false); break;
    case Setup::lineNumbersOff: AppSettings::setLineNumbers(false); break;
    case Setup::hiddenFilesOn: Defaults::store().setBool(AppSettings::showHiddenFilesKey, true); break;
    case Setup::folderOpen: delegate.makeWindow(false)->sidebar()->setRoot(QStringLiteral("/work/notes")); break;
    }
    // The title "Item" is a marker. If it is still there after validation, the title was left
    // alone, which is what a null title in the row asks for.
    MenuItem item(QStringLiteral("Item"), QString::fromLatin1(row.action));
    if (row.represented)
        item.setRepresentedObject(QString::fromUtf8(row.represented));
    // This call also sets the check mark and the title, so the checks below depend on it coming
    // first.
    EXPECT_EQ(delegate.validateMenuItem(&item), row.enabled);
    if (row.checked) {
        EXPECT_TRUE(item.isCheckable());
        EXPECT_EQ(item.isChecked(), *row.checked);
    }
    EXPECT_EQ(MainMenu::displayTitle(&item).toStdString(), row.title ? row.title : "Item");
}

// Rows come in pairs where a rule has two sides, such as wrap on and off. A vault item counts as
// checked when its folder equals the key window's; with neither a folder nor a window both are
// absent, which also counts as equal. The function at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(Table, MenuValidation,
    ::testing::Values(
        ValidationRow{"reopen_window_without_closed_windows", Setup::none, "reopenClosedWindow:", false, {}, nullptr},
        ValidationRow{"reopen_window_with_a_closed_window", Setup::closedWindow, "reopenClosedWindow:", true, {}, nullptr},
        ValidationRow{"theme_system_by_default", Setup::none, "setThemeSystem:", true, true, nullptr},
        ValidationRow{"theme_light_unchecked_by_default", Setup::none, "setThemeLight:", true, false, nullptr},
        ValidationRow{"theme_dark_checked", Setup::themeDark, "setThemeDark:", true, true, nullptr},
        ValidationRow{"capital_dark_reads_as_system", Setup::themeCapitalDark, "setThemeSystem:", true, true, nullptr},
        ValidationRow{"capital_dark_is_not_dark", Setup::themeCapitalDark, "setThemeDark:", true, false, nullptr},
        ValidationRow{"shell_command_install_title_while_not_installed", Setup::none, "toggleShellCommand:", true, {}, "Install ‘morwick’ Command in PATH…"},
        ValidationRow{"keyboard_shortcuts_title_while_hidden", Setup::none, "showKeyboardShortcuts:", true, {}, "Keyboard Shortcuts"},
        ValidationRow{"word_wrap_on_by_default", Setup::none, "toggleWordWrap:", true, true, nullptr},
        ValidationRow{"word_wrap_off", Setup::wrapOff, "toggleWordWrap:", true, false, nullptr},
        ValidationRow{"line_numbers_on_by_default", Setup::none, "toggleLineNumbers:", true, true, nullptr},
        ValidationRow{"line_numbers_off", Setup::lineNumbersOff, "toggleLineNumbers:", true, false, nullptr},
        ValidationRow{"hidden_files_off_when_absent", Setup::none, "toggleShowHiddenFiles:", true, false, nullptr},
        ValidationRow{"hidden_files_on", Setup::hiddenFilesOn, "toggleShowHiddenFiles:", true, true, nullptr},
        ValidationRow{"rename_without_window", Setup::none, "renameSelectedFile:", false, {}, nullptr},
        ValidationRow{"trash_without_selected_row", Setup::folderOpen, "moveSelectedFileToTrash:", false, {}, nullptr},
        ValidationRow{"focus_file_tree_without_window", Setup::none, "focusFileTree:", false, {}, nullptr},
        ValidationRow{"open_vault_of_the_key_folder", Setup::folderOpen, "openVault:", true, true, nullptr, "/work/notes"},
        ValidationRow{"open_vault_of_another_folder", Setup::folderOpen, "openVault:", true, false, nullptr, "/work/other"},
        ValidationRow{"open_vault_both_absent", Setup::none, "openVault:", true, true, nullptr},
        ValidationRow{"updates_without_update_service", Setup::none, "checkForUpdates:", false, {}, "Check for Updates…"},
        ValidationRow{"settings_window_always", Setup::none, "showSettings:", true, {}, nullptr},
        ValidationRow{"feedback_always", Setup::none, "sendFeedback:", true, {}, nullptr},
        ValidationRow{"about_window_always", Setup::none, "showAbout:", true, {}, nullptr},
        ValidationRow{"any_other_action", Setup::none, "newWindow:", true, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Commands without a window

class WindowlessCommands : public ::testing::Test {
protected:
    // The context object ends the connection when the fixture is destroyed. The shared settings
    // object is not owned by the test, so without it a later change could call into a dead
    // fixture.
    void SetUp() override
    {
        QObject::connect(&AppSettings::shared(), &AppSettings::editorStyleChanged, &context, [this] { ++posts; });
    }
    // Sends with no window, so the command has to be found by the application's side. A failed
    // assertion here leaves this helper only, and the calling test goes on.
    void send(const char* action)
    {
        MenuItem item(QString(), QString::fromLatin1(action));
        ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, nullptr));
    }

    // Constructing the delegate is enough for commands to reach it; no launch is needed.
    AppDelegate delegate;
    QObject context;
    // Counts editor style announcements, which tells a real change from a step that was refused.
    int posts = 0;
};

// The size goes from 13 to 14, back to 13 and then to 12, with one announcement for each step.
TEST_F(WindowlessCommands, FontSizeStepsFromTheDefault)
{
    send("increaseFontSize:");
    EXPECT_EQ(AppSettings::fontSize(), 14);
    send("decreaseFontSize:");
    send("decreaseFontSize:");
    EXPECT_EQ(AppSettings::fontSize(), 12);
    EXPECT_EQ(posts, 3);
}

TEST_F(WindowlessCommands, FontSizeStopsAtItsBounds)
{
    // Writing straight to the store makes no announcement, so the count stays at zero until a
    // command changes something.
    Defaults::store().setDouble(AppSettings::fontSizeKey, 72);
    send("increaseFontSize:");
    EXPECT_EQ(AppSettings::fontSize(), 72);
    EXPECT_EQ(posts, 0);
    Defaults::store().setDouble(AppSettings::fontSizeKey, 5);
    send("decreaseFontSize:");
    EXPECT_EQ(posts, 0);
    // Reads the stored number past AppSettings, to show that the refused step did not rewrite it.
    // The next increase gives 9 and not 6, so a value below the range is brought into it by an
    // upward step.
    EXPECT_EQ(Defaults::store().doubleValue(AppSettings::fontSizeKey), 5);
    send("increaseFontSize:");
    EXPECT_EQ(AppSettings::fontSize(), 9);
}

// Each toggle starts from its default, which is on for wrap and line numbers and off for hidden
// files, so one send gives the opposite.
TEST_F(WindowlessCommands, ResetAndToggles)
{
    Defaults::store().setDouble(AppSettings::fontSizeKey, 20);
    send("resetFontSize:");
    EXPECT_EQ(AppSettings::fontSize(), 13);
    send("toggleWordWrap:");
    EXPECT_FALSE(AppSettings::wordWrap());
    send("toggleLineNumbers:");
    EXPECT_FALSE(AppSettings::lineNumbers());
    send("toggleShowHiddenFiles:");
    EXPECT_TRUE(Defaults::store().boolValue(AppSettings::showHiddenFilesKey));
}

TEST_F(WindowlessCommands, ThemeIsStoredAppliedAndAnnouncedEvenWhenUnchanged)
{
    int themePosts = 0;
    QObject::connect(&delegate.themeSetting(), &ThemeSetting::themeChanged, &context, [&themePosts] { ++themePosts; });
    send("setThemeDark:");
    EXPECT_EQ(Defaults::store().stringValue(ThemeSetting::themeKey), QStringLiteral("dark"));
    // Only the side of the middle matters, so the exact palette colours can change without
    // breaking the test.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.5);
    send("setThemeDark:");
    EXPECT_EQ(themePosts, 2);
    send("setThemeLight:");
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.5);
    send("setThemeSystem:");
    EXPECT_EQ(delegate.themeSetting().theme(), ThemeSetting::Theme::system);
    // Two sends of dark, one of light and one of system make four announcements; the repeated dark
    // counts too.
    EXPECT_EQ(themePosts, 4);
}

// ---- Hidden aliases

// A focus widget that answers the bookmark commands, as an editor does.
class BookmarkResponder final : public QWidget, public Responder {
public:
    // The colon is part of the suffix, so "Bookmark:" does not match "clearBookmarks:" and the
    // plural needs its own test. Other actions are declined and pass on to the next responder.
    bool respondsTo(const QString& action) const override { return action.endsWith(QLatin1String("Bookmark:")) || action.endsWith(QLatin1String("Bookmarks:")); }
    void perform(const QString& action, QObject*) override { performed << action; }
    QStringList performed;
};

// Presses five F2 combinations and expects five different commands, recorded in the order they
// were pressed.
TEST_F(Launched, HiddenAliasesFireThoughNotShown)
{
    QWidget* window = only()->window();
    auto* responder = new BookmarkResponder;
    responder->setFocusPolicy(Qt::StrongFocus);
    // Adding the widget to the layout makes it a child of the window, which then owns it, so the
    // test does not delete it.
    window->layout()->addWidget(responder);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Focus is requested once the window is active, and the wait confirms it, because commands go
    // first to the widget that has focus.
    responder->setFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == responder);

    QTest::keyClick(responder, Qt::Key_F2);
    QTest::keyClick(responder, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(responder, Qt::Key_F2, Qt::AltModifier);
    QTest::keyClick(responder, Qt::Key_F2, Qt::ControlModifier);
    QTest::keyClick(responder, Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(responder->performed, (QStringList{"nextBookmark:", "previousBookmark:", "selectAllBookmarks:",
                                                 "toggleBookmark:", "clearBookmarks:"}));

    MenuItem* next = nullptr;
    // Several items can carry the same action name, so the alias is told apart by its mark and not
    // by the name alone.
    for (QAction* action : MainMenu::mainMenu()->findChildren<QAction*>()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && item->actionName() == QLatin1String("nextBookmark:") && MenuTableBuilder::isHiddenAlias(item))
            next = item;
    }
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isVisible());

    // Ctrl+= enlarges the font like Ctrl++, through the delegate.
    QTest::keyClick(responder, Qt::Key_Equal, Qt::ControlModifier);
    // The focused widget does not answer this action, so it travels on to the delegate: 13 becomes
    // 14.
    EXPECT_EQ(AppSettings::fontSize(), 14);
}

TEST_F(Launched, MenuShortcutTypedInAWindowPerformsItsCommand)
{
    QWidget* window = only()->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // There is no wait here: the shortcut must have made the window by the time keyClick()
    // returns.
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(documentsOf(delegate->windowControllers().back()).size(), 1);
}

TEST_F(Launched, QuitItemEndsTheEventLoop)
{
    MenuItem* quit = findItem(MainMenu::mainMenu(), QStringLiteral("quit:"));
    ASSERT_NE(quit, nullptr);
    // exec() blocks, so the trigger is queued beforehand and runs once the loop has started.
    QTimer::singleShot(0, quit, [quit] { quit->trigger(); });
    bool timedOut = false;
    // As the timer's context it cancels the callback when the test returns. Otherwise the callback
    // would later write to a dead local and could end another test's event loop.
    QObject run; // the time limit dies with the test
    // After ten seconds the loop is ended with code 1, so a quit item that does nothing fails the
    // test instead of hanging it.
    QTimer::singleShot(10000, &run, [&timedOut] { timedOut = true; QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(delegate->isTerminating());
}

} // namespace
