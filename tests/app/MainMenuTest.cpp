#include "app/AppDelegate.h"
#include "app/HiddenKeyEquivalents.h"
#include "core/Defaults.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/VaultStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <vector>

using namespace morwick;

namespace {

QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && AppDelegate::displayTitle(action) == title)
            return action->menu();
    }
    return nullptr;
}

// The menu at a path of titles ("File/Bookmarks").
QMenu* menuAt(QMenu* main, const QString& path)
{
    QMenu* menu = main;
    for (const QString& title : path.split(QLatin1Char('/'))) {
        menu = menu ? submenu(menu, title) : nullptr;
    }
    return menu;
}

struct ItemRow {
    const char* menu;   // path of submenu titles
    const char* title;  // as the user reads it; empty for a hidden alias
    const char* action;
    const char* keys;   // portable text; empty: no shortcut
    bool hidden = false;
};

// Every item of a menu as "title|action|keys|hidden", in menu order.
std::vector<std::string> describe(QMenu* menu, bool onlyHidden)
{
    std::vector<std::string> lines;
    for (QAction* action : menu->actions()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (!item || (onlyHidden && item->isVisible()))
            continue;
        lines.push_back(QString(AppDelegate::displayTitle(item) + QLatin1Char('|') + item->actionName() + QLatin1Char('|')
                         + item->shortcut().toString(QKeySequence::PortableText) + QLatin1Char('|')
                         + (item->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")))
                            .toStdString());
    }
    return lines;
}

std::string line(const ItemRow& row)
{
    const QString keys = QKeySequence::fromString(QString::fromUtf8(row.keys), QKeySequence::PortableText)
                             .toString(QKeySequence::PortableText);
    return QString(QString::fromUtf8(row.title) + QLatin1Char('|') + QString::fromLatin1(row.action) + QLatin1Char('|') + keys
            + QLatin1Char('|') + (row.hidden ? QStringLiteral("hidden") : QStringLiteral("shown")))
        .toStdString();
}

// One table per menu: the menu's own items (not its submenus' items), in
// order. Key equivalents follow the platform: Command is Ctrl, Option Alt,
// Control Meta.
struct MenuRow {
    const char* name;
    const char* path;
    std::vector<ItemRow> items;
};

class MainMenuItems : public ::testing::TestWithParam<MenuRow> {};

TEST_P(MainMenuItems, HaveTheirTitlesActionsAndKeys)
{
    std::unique_ptr<QMenu> main = AppDelegate::defaultMainMenu();
    QMenu* menu = menuAt(main.get(), QString::fromUtf8(GetParam().path));
    ASSERT_NE(menu, nullptr) << GetParam().path;
    std::vector<std::string> expected;
    for (const ItemRow& row : GetParam().items)
        expected.push_back(line(row));
    EXPECT_EQ(describe(menu, false), expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MainMenuItems,
    ::testing::Values(
        MenuRow{"application", "Morwick", {
            {"", "About Morwick", "showAbout:", ""},
            {"", "Check for Updates…", "checkForUpdates:", ""},
            {"", "Settings…", "showSettings:", "Ctrl+,"},
            {"", "Shortcuts Settings…", "showShortcutSettings:", ""},
            {"", "Install ‘morwick’ Command in PATH…", "toggleShellCommand:", ""},
            {"", "Hide Morwick", "hide:", "Ctrl+H"},
            {"", "Hide Others", "hideOtherApplications:", "Ctrl+Alt+H"},
            {"", "Show All", "unhideAllApplications:", ""},
            {"", "Quit Morwick", "terminate:", "Ctrl+Q"}}},
        MenuRow{"file", "File", {
            {"", "New Tab", "newTab:", "Ctrl+N"},
            {"", "New Window", "newWindow:", "Ctrl+Shift+N"},
            {"", "Reopen Closed Tab", "reopenClosedTab:", "Ctrl+Shift+T"},
            {"", "Reopen Closed Window", "reopenClosedWindow:", ""},
            {"", "Open…", "openDocument:", "Ctrl+O"},
            {"", "Go to File…", "showQuickOpen:", "Ctrl+P"},
            {"", "Go to Line…", "showGoToLine:", "Meta+G"},
            {"", "Go to Symbol…", "showGoToSymbol:", "Ctrl+R"},
            {"", "New File", "newFile:", ""},
            {"", "New Folder", "newFolder:", ""},
            {"", "Rename", "renameSelectedFile:", "Ctrl+Meta+R"},
            {"", "Move to Trash", "moveSelectedFileToTrash:", ""},
            {"", "Show in File Manager", "revealInFileManager:", "Ctrl+Alt+R"},
            {"", "Pin File", "togglePin:", "Ctrl+Alt+P"},
            {"", "Close Tab", "closeTab:", "Ctrl+W"},
            {"", "Close Window", "performClose:", "Ctrl+Shift+W"},
            {"", "Close Other Tabs", "closeOtherTabs:", "Ctrl+Alt+W"},
            {"", "Close All Tabs", "closeAllTabs:", ""},
            {"", "Close Pane", "closePane:", "Ctrl+Meta+W"},
            {"", "Save", "saveDocument:", "Ctrl+S"},
            {"", "Save As…", "saveDocumentAs:", "Ctrl+Shift+S"},
            {"", "Save All", "saveAllDocuments:", "Ctrl+Alt+S"},
            {"", "Revert to Saved", "revertDocumentToSaved:", ""},
            {"", "Page Setup…", "runPageLayout:", ""},
            {"", "Print…", "printDocument:", ""}}},
        MenuRow{"bookmarks", "File/Bookmarks", {
            {"", "Toggle Bookmark", "toggleBookmark:", "Ctrl+Meta+B"},
            {"", "Next Bookmark", "nextBookmark:", "Ctrl+Meta+N"},
            {"", "Previous Bookmark", "previousBookmark:", "Ctrl+Meta+P"},
            {"", "Select All Bookmarks", "selectAllBookmarks:", "Ctrl+Meta+A"},
            {"", "Clear All Bookmarks", "clearBookmarks:", "Ctrl+Shift+Meta+B"},
            {"", "Go to Bookmark…", "showGoToBookmark:", "Ctrl+Alt+B"},
            {"", "", "toggleBookmark:", "Ctrl+F2", true},
            {"", "", "nextBookmark:", "F2", true},
            {"", "", "previousBookmark:", "Shift+F2", true},
            {"", "", "selectAllBookmarks:", "Alt+F2", true},
            {"", "", "clearBookmarks:", "Ctrl+Shift+F2", true}}},
        MenuRow{"open_recent", "File/Open Recent", {
            {"", "Clear Menu", "clearRecentDocuments:", ""}}},
        MenuRow{"edit", "Edit", {
            {"", "Undo", "undo:", "Ctrl+Z"},
            {"", "Redo", "redo:", "Ctrl+Shift+Z"},
            {"", "Cut", "cut:", "Ctrl+X"},
            {"", "Copy", "copy:", "Ctrl+C"},
            {"", "Paste", "paste:", "Ctrl+V"},
            {"", "Delete", "delete:", ""},
            {"", "Select All", "selectAll:", "Ctrl+A"},
            {"", "Split Selection into Lines", "splitSelectionIntoLines:", "Ctrl+Shift+L"},
            {"", "Add Next Occurrence", "addNextOccurrence:", "Ctrl+D"},
            {"", "Select All Occurrences", "selectAllOccurrences:", "Ctrl+Meta+G"},
            {"", "Add Cursor Above", "addCursorAbove:", "Shift+Alt+Up"},   // Linux default
            {"", "Add Cursor Below", "addCursorBelow:", "Shift+Alt+Down"}, // Linux default
            {"", "Indent", "indentLines:", "Ctrl+]"},
            {"", "Unindent", "outdentLines:", "Ctrl+["},
            {"", "Toggle Comment", "toggleComment:", "Ctrl+/"},
            {"", "Toggle Block Comment", "toggleBlockComment:", "Ctrl+Alt+/"},
            {"", "Move Line Up", "moveLinesUp:", "Alt+Up"},
            {"", "Move Line Down", "moveLinesDown:", "Alt+Down"},
            {"", "Duplicate Line", "duplicateLines:", "Ctrl+Shift+D"},
            {"", "Insert Line After", "insertLineAfter:", "Ctrl+Return"},
            {"", "Insert Line Before", "insertLineBefore:", "Ctrl+Shift+Return"},
            {"", "Sort Lines", "sortLines:", ""},
            {"", "Sort Lines (Case Sensitive)", "sortLinesCaseSensitive:", ""},
            {"", "Trim Trailing Whitespace", "trimTrailingWhitespace:", ""},
            {"", "Go to Matching Bracket", "goToMatchingBracket:", "Ctrl+Alt+M"}}}, // Linux default
        MenuRow{"permute_lines", "Edit/Permute Lines", {
            {"", "Reverse", "reverseLines:", ""},
            {"", "Unique", "uniqueLines:", ""},
            {"", "Shuffle", "shuffleLines:", ""}}},
        MenuRow{"convert_case", "Edit/Convert Case", {
            {"", "UPPER CASE", "convertToUpperCase:", ""},
            {"", "lower case", "convertToLowerCase:", ""},
            {"", "Title Case", "convertToTitleCase:", ""},
            {"", "sWAP cASE", "swapCase:", ""},
            {"", "lowerCamelCase", "convertToLowerCamelCase:", ""},
            {"", "UpperCamelCase", "convertToUpperCamelCase:", ""},
            {"", "snake_case", "convertToSnakeCase:", ""},
            {"", "kebab-case", "convertToKebabCase:", ""}}},
        MenuRow{"folding", "Edit/Folding", {
            {"", "Fold", "foldAtCaret:", "Ctrl+Alt+["},
            {"", "Unfold", "unfoldAtCaret:", "Ctrl+Alt+]"},
            {"", "Unfold All", "unfoldAll:", ""}}},
        MenuRow{"find", "Edit/Find", {
            {"", "Find & Replace…", "showFindBar:", "Ctrl+F"},
            {"", "Find Next", "findNextMatch:", "Ctrl+G"},
            {"", "Find Previous", "findPreviousMatch:", "Ctrl+Shift+G"},
            {"", "Use Selection for Find", "useSelectionForFind:", "Ctrl+E"},
            {"", "Find in Folder…", "showProjectSearch:", "Ctrl+Shift+F"}}},
        MenuRow{"speech", "Edit/Speech", {
            {"", "Start Speaking", "startSpeaking:", ""},
            {"", "Stop Speaking", "stopSpeaking:", ""}}},
        MenuRow{"spelling", "Edit/Spelling and Grammar", {
            {"", "Show Spelling and Grammar", "showGuessPanel:", ""},
            {"", "Check Document Now", "checkSpelling:", ""},
            {"", "Check Spelling While Typing", "toggleContinuousSpellChecking:", ""},
            {"", "Check Grammar With Spelling", "toggleGrammarChecking:", ""},
            {"", "Correct Spelling Automatically", "toggleAutomaticSpellingCorrection:", ""}}},
        MenuRow{"view", "View", {
            {"", "Command Palette…", "showCommandPalette:", "Ctrl+Shift+P"},
            {"", "Split Right", "splitRight:", "Ctrl+\\"},
            {"", "Split Down", "splitDown:", "Ctrl+Shift+\\"},
            {"", "Focus Pane Left", "focusPaneLeft:", "Ctrl+Meta+Left"},
            {"", "Focus Pane Right", "focusPaneRight:", "Ctrl+Meta+Right"},
            {"", "Focus Pane Up", "focusPaneUp:", "Ctrl+Meta+Up"},
            {"", "Focus Pane Down", "focusPaneDown:", "Ctrl+Meta+Down"},
            {"", "", "focusPaneLeft:", "Ctrl+Meta+H", true},
            {"", "", "focusPaneDown:", "Ctrl+Meta+J", true},
            {"", "", "focusPaneUp:", "Ctrl+Meta+K", true},
            {"", "", "focusPaneRight:", "Ctrl+Meta+L", true},
            {"", "Increase Font Size", "increaseFontSize:", "Ctrl+Shift+="}, // "+" is Shift and "="
            {"", "Increase Font Size", "increaseFontSize:", "Ctrl+=", true},
            {"", "Decrease Font Size", "decreaseFontSize:", "Ctrl+-"},
            {"", "Reset Font Size", "resetFontSize:", "Ctrl+0"},
            {"", "Show Sidebar", "toggleSidebarVisibility:", "Ctrl+B"},
            {"", "Show Files", "showFiles:", "Ctrl+Alt+E"},
            {"", "Focus File Tree", "focusFileTree:", "Ctrl+Meta+E"},
            {"", "Show Pinned Files", "togglePinnedList:", ""},
            {"", "Show Terminal View", "toggleTerminalSessionsList:", "Ctrl+Alt+U"},
            {"", "Show Editor View", "showEditorView:", ""},
            {"", "Show Bottom Terminal Panel", "toggleTerminal:", "Ctrl+`"}, // Linux default
            {"", "New Terminal", "newTerminal:", ""},
            {"", "Close Terminal Session", "closeTerminalSession:", ""},
            {"", "Clear Terminal", "clearTerminal:", ""},
            {"", "Rename Terminal Tab…", "renameTerminalTab:", ""},
            {"", "Show Hidden Files", "toggleShowHiddenFiles:", ""},
            {"", "Reveal in Sidebar", "revealInSidebar:", "Ctrl+Shift+E"},
            {"", "Word Wrap", "toggleWordWrap:", "Ctrl+Alt+Z"},
            {"", "Line Numbers", "toggleLineNumbers:", "Ctrl+Alt+L"},
            {"", "Markdown Preview", "toggleMarkdownPreview:", "Ctrl+Shift+M"},
            {"", "Enter Full Screen", "toggleFullScreen:", "Ctrl+Meta+F"}}},
        MenuRow{"go_to_tab", "View/Go to Tab", {
            {"", "Next Tab", "selectNextTab:", "Ctrl+Shift+]"},
            {"", "Previous Tab", "selectPreviousTab:", "Ctrl+Shift+["},
            {"", "", "selectNextTab:", "Ctrl+Tab", true},
            {"", "", "selectNextTab:", "Ctrl+PgDown", true},
            {"", "", "selectPreviousTab:", "Ctrl+Shift+Tab", true},
            {"", "", "selectPreviousTab:", "Ctrl+PgUp", true},
            {"", "Tab 1", "selectTabByNumber:", "Ctrl+1"},
            {"", "Tab 2", "selectTabByNumber:", "Ctrl+2"},
            {"", "Tab 3", "selectTabByNumber:", "Ctrl+3"},
            {"", "Tab 4", "selectTabByNumber:", "Ctrl+4"},
            {"", "Tab 5", "selectTabByNumber:", "Ctrl+5"},
            {"", "Tab 6", "selectTabByNumber:", "Ctrl+6"},
            {"", "Tab 7", "selectTabByNumber:", "Ctrl+7"},
            {"", "Tab 8", "selectTabByNumber:", "Ctrl+8"},
            {"", "Tab 9", "selectTabByNumber:", "Ctrl+9"}}},
        MenuRow{"theme", "View/Theme", {
            {"", "Light", "setThemeLight:", ""},
            {"", "Dark", "setThemeDark:", ""},
            {"", "System", "setThemeSystem:", ""}}},
        MenuRow{"line_endings", "View/Line Endings", {
            {"", "Windows", "setLineEnding:", ""},
            {"", "Unix", "setLineEnding:", ""},
            {"", "Mac OS 9", "setLineEnding:", ""}}},
        MenuRow{"window", "Window", {
            {"", "Minimize", "performMiniaturize:", "Ctrl+M"},
            {"", "Zoom", "performZoom:", ""},
            {"", "Bring All to Front", "arrangeInFront:", ""}}},
        MenuRow{"help", "Help", {
            {"", "Keyboard Shortcuts", "showKeyboardShortcuts:", "Ctrl+Meta+/"},
            {"", "Send Feedback…", "sendFeedback:", ""},
            {"", "Report a Bug…", "sendFeedback:", ""}}},
        MenuRow{"vaults_without_vaults", "File/Vaults", {
            {"", "Switch Vault…", "switchVault:", "Ctrl+Shift+O"},
            {"", "New Vault…", "newVault:", ""},
            {"", "Add Folder as Vault…", "addVault:", ""},
            {"", "Manage Vaults…", "showVaultSettings:", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, TopLevelHoldsSixSubmenusInOrder)
{
    std::unique_ptr<QMenu> main = AppDelegate::buildMainMenu();
    QStringList titles;
    for (QAction* action : main->actions()) {
        ASSERT_NE(action->menu(), nullptr);
        titles << AppDelegate::displayTitle(action);
    }
    EXPECT_EQ(titles, (QStringList{"Morwick", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(AppDelegate::windowsMenu(), menuAt(main.get(), QStringLiteral("Window")));
    EXPECT_EQ(AppDelegate::helpMenu(), menuAt(main.get(), QStringLiteral("Help")));
}

TEST(MainMenu, TabItemsCarryTheTabIndexAsTag)
{
    std::unique_ptr<QMenu> main = AppDelegate::buildMainMenu();
    QList<MenuItem*> tabs;
    for (QAction* action : menuAt(main.get(), QStringLiteral("View/Go to Tab"))->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == QLatin1String("selectTabByNumber:"))
            tabs << item;
    }
    ASSERT_EQ(tabs.size(), 9);
    EXPECT_EQ(tabs.front()->tag(), 0);
    EXPECT_EQ(tabs.front()->identifier(), QStringLiteral("selectTabByNumber:"));
    EXPECT_EQ(tabs.back()->tag(), 8);
    EXPECT_EQ(tabs.back()->identifier(), QStringLiteral("selectTabByNumber:#8"));
    EXPECT_EQ(tabs.back()->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
}

TEST(MainMenu, FormatSubmenusComeFromTheFormatTables)
{
    std::unique_ptr<QMenu> main = AppDelegate::buildMainMenu();
    QMenu* indentation = menuAt(main.get(), QStringLiteral("View/Indentation"));
    ASSERT_NE(indentation, nullptr);
    QStringList widths;
    for (QAction* action : indentation->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == QLatin1String("setTabWidth:"))
            widths << AppDelegate::displayTitle(item) + QLatin1Char('#') + QString::number(item->tag());
    }
    EXPECT_EQ(widths.size(), 8);
    EXPECT_EQ(widths.front(), QStringLiteral("Tab Width: 1#1"));
    QMenu* syntax = menuAt(main.get(), QStringLiteral("View/Syntax"));
    ASSERT_NE(syntax, nullptr);
    EXPECT_EQ(AppDelegate::displayTitle(syntax->actions().front()), QStringLiteral("Plain Text"));
    for (const char* path : {"File/Reopen with Encoding", "File/Save with Encoding"}) {
        QMenu* encodings = menuAt(main.get(), QString::fromLatin1(path));
        ASSERT_NE(encodings, nullptr) << path;
        EXPECT_GT(encodings->actions().size(), 30) << path;
    }
}

TEST(MainMenu, DefaultCopyLeavesTheWindowsAndHelpMenus)
{
    std::unique_ptr<QMenu> installed = AppDelegate::buildMainMenu();
    QMenu* windows = AppDelegate::windowsMenu();
    QMenu* help = AppDelegate::helpMenu();
    std::unique_ptr<QMenu> copy = AppDelegate::defaultMainMenu();
    EXPECT_EQ(AppDelegate::windowsMenu(), windows);
    EXPECT_EQ(AppDelegate::helpMenu(), help);
    EXPECT_NE(menuAt(copy.get(), QStringLiteral("Window")), windows);
}

TEST(MainMenu, RebuiltMenuHasTheSameStructureAndDefaults)
{
    std::unique_ptr<QMenu> first = AppDelegate::defaultMainMenu();
    std::unique_ptr<QMenu> second = AppDelegate::defaultMainMenu();
    for (const char* path : {"Morwick", "File", "File/Bookmarks", "Edit", "View", "View/Go to Tab", "Help"})
        EXPECT_EQ(describe(menuAt(first.get(), QString::fromLatin1(path)), false),
                  describe(menuAt(second.get(), QString::fromLatin1(path)), false)) << path;
}

struct TitleRow {
    const char* name;
    const char* vault;
    std::vector<const char*> all;
    const char* title;
};

class VaultMenuTitle : public ::testing::TestWithParam<TitleRow> {};

TEST_P(VaultMenuTitle, NamesTheParentOnlyOnAClash)
{
    QStringList all;
    for (const char* path : GetParam().all)
        all << QString::fromUtf8(path);
    EXPECT_EQ(AppDelegate::menuTitle(QString::fromUtf8(GetParam().vault), all).toStdString(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, VaultMenuTitle,
    ::testing::Values(
        TitleRow{"clash_in_a", "/x/a/notes", {"/x/a/notes", "/x/b/notes", "/x/work"}, "notes — a"},
        TitleRow{"clash_in_b", "/x/b/notes", {"/x/a/notes", "/x/b/notes", "/x/work"}, "notes — b"},
        TitleRow{"own_name_stays_bare", "/x/work", {"/x/a/notes", "/x/b/notes", "/x/work"}, "work"},
        TitleRow{"same_folder_twice_is_no_clash", "/x/a/notes", {"/x/a/notes", "/x/a/notes"}, "notes"},
        TitleRow{"case_differs_is_no_clash", "/x/a/Notes", {"/x/a/Notes", "/x/b/notes"}, "Notes"},
        TitleRow{"parent_without_name_stays_bare", "/notes", {"/notes", "/x/notes"}, "notes"},
        TitleRow{"empty_list", "/x/a/notes", {}, "notes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, VaultsSubmenuListsExistingVaultsWithTheirPlace)
{
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/vaults-XXXXXX"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a/notes"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("b/notes"))));
    Defaults::store().setStringList(VaultStore::key,
        {dir.filePath(QStringLiteral("a/notes")), dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("b/./notes"))});
    QMenu menu;
    AppDelegate::rebuildVaultsMenu(&menu);
    QStringList rows;
    for (QAction* action : menu.actions()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && item->actionName() == QLatin1String("openVault:"))
            rows << AppDelegate::displayTitle(item) + QLatin1Char('|') + item->toolTip() + QLatin1Char('|')
                    + item->representedObject().toString();
    }
    const QString shown = QStringLiteral("~/") + QFileInfo(dir.path()).fileName();
    EXPECT_EQ(rows, (QStringList{
        QStringLiteral("notes — a|") + shown + QStringLiteral("/a/notes|") + dir.filePath(QStringLiteral("a/notes")),
        QStringLiteral("notes — b|") + shown + QStringLiteral("/b/notes|") + dir.filePath(QStringLiteral("b/notes"))}));
    for (QAction* action : menu.actions())
        EXPECT_NE(action->text(), QStringLiteral("No Vaults"));
}

TEST(MainMenu, EmptyVaultListShowsOneDisabledItemWithoutAction)
{
    QMenu menu;
    AppDelegate::rebuildVaultsMenu(&menu);
    QAction* none = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QLatin1String("No Vaults"))
            none = action;
    }
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(qobject_cast<MenuItem*>(none), nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_TRUE(menu.actions().at(menu.actions().indexOf(none) - 1)->isSeparator());
    EXPECT_TRUE(menu.actions().at(menu.actions().indexOf(none) + 1)->isSeparator());
}

TEST(MainMenu, InstalledVaultsSubmenuFollowsTheVaultList)
{
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    QMenu* vaults = AppDelegate::liveVaultsMenu();
    ASSERT_NE(vaults, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("journal"))));
    VaultStore::add(dir.filePath(QStringLiteral("journal")));
    QStringList titles;
    for (QAction* action : vaults->actions())
        titles << AppDelegate::displayTitle(action);
    EXPECT_TRUE(titles.contains(QStringLiteral("journal")));
    EXPECT_FALSE(titles.contains(QStringLiteral("No Vaults")));
}

TEST(MainMenu, VaultChangeWithoutInstalledMenuChangesNothing)
{
    EXPECT_EQ(AppDelegate::liveVaultsMenu(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    VaultStore::add(folder.path());
    EXPECT_EQ(AppDelegate::liveVaultsMenu(), nullptr);
}

} // namespace

namespace {

void collectShortcuts(QMenu* menu, const QString& path, QHash<QString, QStringList>& owners)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            collectShortcuts(sub, path + QLatin1Char('/') + AppDelegate::displayTitle(action), owners);
            continue;
        }
        if (!action->shortcut().isEmpty())
            owners[action->shortcut().toString(QKeySequence::PortableText)]
                << path + QLatin1Char('/') + AppDelegate::displayTitle(action);
    }
}

// Qt fires neither of two actions that share a shortcut.
TEST(MainMenu, NoTwoItemsShareAShortcut)
{
    std::unique_ptr<QMenu> main = AppDelegate::defaultMainMenu();
    QHash<QString, QStringList> owners;
    collectShortcuts(main.get(), QString(), owners);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(owners.size(), 90);
}

} // namespace
