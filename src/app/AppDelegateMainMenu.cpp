// The main menu: the application's one catalogue of commands and their
// default key equivalents, built in one straight pass.
#include "app/AppDelegate.h"

#include "app/HiddenKeyEquivalents.h"
#include "core/KeyBinding.h"
#include "core/RecentDocuments.h"
#include "editor/EditorTextView.h"
#include "platform/NativePath.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"
#include "window/DocumentFormatMenus.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace morwick {

namespace {

constexpr quint64 Shift = KeyBinding::shift;
constexpr quint64 Control = KeyBinding::control;
constexpr quint64 Option = KeyBinding::option;
constexpr quint64 Command = KeyBinding::command;

const QString Up = QString(QChar(0xF700));
const QString Down = QString(QChar(0xF701));
const QString Left = QString(QChar(0xF702));
const QString Right = QString(QChar(0xF703));
const QString F2 = QString(QChar(0xF705));
const QString Return = QString(QChar(0x000D));

QPointer<QMenu> g_windowsMenu;
QPointer<QMenu> g_helpMenu;

// Qt reads "&" in a title as a mnemonic mark.
QString escaped(const QString& title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// An item; an empty key means no shortcut.
MenuItem* addItem(QMenu* menu, const QString& title, const char* action, const QString& key = {},
                  quint64 modifiers = Command, int tag = 0)
{
    auto* item = new MenuItem(escaped(title), QString::fromLatin1(action), menu, tag);
    if (!key.isEmpty())
        item->setShortcut(KeyBinding(key, modifiers).keySequence());
    menu->addAction(item);
    return item;
}

// An item never shown whose key still performs its action.
MenuItem* addHiddenAlias(QMenu* menu, const QString& title, const char* action, const QString& key, quint64 modifiers)
{
    MenuItem* item = addItem(menu, title, action, key, modifiers);
    HiddenKeyEquivalents::mark(item);
    return item;
}

QMenu* addSubmenu(QMenu* menu, const QString& title)
{
    auto* submenu = new QMenu(escaped(title), menu);
    menu->addMenu(submenu);
    return submenu;
}

// The recent files above "Clear Menu", refreshed each time the menu opens
// (the desktop keeps no recent-documents list for us).
void fillOpenRecent(QMenu* menu)
{
    QList<QAction*> stale;
    for (QAction* action : menu->actions()) {
        if (action->property("morwickRecentEntry").toBool())
            stale << action;
    }
    for (QAction* action : stale)
        delete action;
    QAction* clear = menu->actions().value(0);
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        auto* item = new MenuItem(escaped(NativePath::displayed(QFileInfo(path).fileName())), QStringLiteral("_openRecentDocument:"), menu);
        // The item opens the file by its bytes; people read the text.
        item->setRepresentedObject(path);
        item->setToolTip(NativePath::displayed(path));
        item->setProperty("morwickRecentEntry", true);
        menu->insertAction(clear, item);
    }
    if (!paths.isEmpty()) {
        QAction* separator = menu->insertSeparator(clear);
        separator->setProperty("morwickRecentEntry", true);
    }
}

void attachValidationEverywhere(QMenu* menu)
{
    CommandRouter::attachValidation(menu);
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            attachValidationEverywhere(submenu);
    }
}

} // namespace

const QList<AppDelegate::FunctionKeyAlias>& AppDelegate::bookmarkFunctionKeyAliases()
{
    static const QList<FunctionKeyAlias> aliases{
        {"toggleBookmark:", Command},
        {"nextBookmark:", 0},
        {"previousBookmark:", Shift},
        {"selectAllBookmarks:", Option},
        {"clearBookmarks:", Shift | Command},
    };
    return aliases;
}

QString AppDelegate::displayTitle(const QAction* item)
{
    QString title = item->text();
    return title.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

std::unique_ptr<QMenu> AppDelegate::buildMainMenu()
{
    auto main = std::make_unique<QMenu>();
    QMenu* app = addSubmenu(main.get(), QStringLiteral("Morwick"));
    QMenu* file = addSubmenu(main.get(), QStringLiteral("File"));
    QMenu* edit = addSubmenu(main.get(), QStringLiteral("Edit"));
    QMenu* view = addSubmenu(main.get(), QStringLiteral("View"));
    QMenu* window = addSubmenu(main.get(), QStringLiteral("Window"));
    QMenu* help = addSubmenu(main.get(), QStringLiteral("Help"));

    // The application menu.
    addItem(app, QStringLiteral("About Morwick"), "showAbout:");
    addItem(app, QStringLiteral("Check for Updates…"), "checkForUpdates:");
    app->addSeparator();
    addItem(app, QStringLiteral("Settings…"), "showSettings:", QStringLiteral(","));
    addItem(app, QStringLiteral("Shortcuts Settings…"), "showShortcutSettings:");
    addItem(app, QStringLiteral("Install ‘morwick’ Command in PATH…"), "toggleShellCommand:");
    app->addSeparator();
    addItem(app, QStringLiteral("Hide Morwick"), "hide:", QStringLiteral("h"));
    // No responder takes it: the item stays disabled and says why.
    addItem(app, QStringLiteral("Hide Others"), "hideOtherApplications:", QStringLiteral("h"), Option | Command)
        ->setToolTip(QStringLiteral("This desktop doesn’t let a program hide other programs’ windows."));
    app->setToolTipsVisible(true);
    addItem(app, QStringLiteral("Show All"), "unhideAllApplications:");
    app->addSeparator();
    addItem(app, QStringLiteral("Quit Morwick"), "terminate:", QStringLiteral("q"))->setMenuRole(QAction::QuitRole);

    // File.
    addItem(file, QStringLiteral("New Tab"), "newTab:", QStringLiteral("n"));
    addItem(file, QStringLiteral("New Window"), "newWindow:", QStringLiteral("n"), Shift | Command);
    addItem(file, QStringLiteral("Reopen Closed Tab"), "reopenClosedTab:", QStringLiteral("t"), Shift | Command);
    addItem(file, QStringLiteral("Reopen Closed Window"), "reopenClosedWindow:");
    addItem(file, QStringLiteral("Open…"), "openDocument:", QStringLiteral("o"));
    rebuildVaultsMenu(addSubmenu(file, QStringLiteral("Vaults")));
    addItem(file, QStringLiteral("Go to File…"), "showQuickOpen:", QStringLiteral("p"));
    addItem(file, QStringLiteral("Go to Line…"), "showGoToLine:", QStringLiteral("g"), Control);
    addItem(file, QStringLiteral("Go to Symbol…"), "showGoToSymbol:", QStringLiteral("r"));
    QMenu* bookmarks = addSubmenu(file, QStringLiteral("Bookmarks"));
    addItem(bookmarks, QStringLiteral("Toggle Bookmark"), "toggleBookmark:", QStringLiteral("b"), Control | Command);
    addItem(bookmarks, QStringLiteral("Next Bookmark"), "nextBookmark:", QStringLiteral("n"), Control | Command);
    addItem(bookmarks, QStringLiteral("Previous Bookmark"), "previousBookmark:", QStringLiteral("p"), Control | Command);
    addItem(bookmarks, QStringLiteral("Select All Bookmarks"), "selectAllBookmarks:", QStringLiteral("a"), Control | Command);
    addItem(bookmarks, QStringLiteral("Clear All Bookmarks"), "clearBookmarks:", QStringLiteral("b"), Shift | Control | Command);
    addItem(bookmarks, QStringLiteral("Go to Bookmark…"), "showGoToBookmark:", QStringLiteral("b"), Option | Command);
    for (const FunctionKeyAlias& alias : bookmarkFunctionKeyAliases())
        addHiddenAlias(bookmarks, QString(), alias.action, F2, alias.modifiers);
    QMenu* recent = addSubmenu(file, QStringLiteral("Open Recent"));
    addItem(recent, QStringLiteral("Clear Menu"), "clearRecentDocuments:");
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] { fillOpenRecent(recent); });
    DocumentFormatMenus::addReopenEncodingItems(addSubmenu(file, QStringLiteral("Reopen with Encoding")));
    file->addSeparator();
    addItem(file, QStringLiteral("New File"), "newFile:");
    addItem(file, QStringLiteral("New Folder"), "newFolder:");
    addItem(file, QStringLiteral("Rename"), "renameSelectedFile:", QStringLiteral("r"), Control | Command);
    addItem(file, QStringLiteral("Move to Trash"), "moveSelectedFileToTrash:");
    addItem(file, QStringLiteral("Show in File Manager"), "revealInFinder:", QStringLiteral("r"), Option | Command);
    addItem(file, QStringLiteral("Pin File"), "togglePin:", QStringLiteral("p"), Option | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Close Tab"), "closeTab:", QStringLiteral("w"));
    addItem(file, QStringLiteral("Close Window"), "performClose:", QStringLiteral("w"), Shift | Command);
    addItem(file, QStringLiteral("Close Other Tabs"), "closeOtherTabs:", QStringLiteral("w"), Option | Command);
    addItem(file, QStringLiteral("Close All Tabs"), "closeAllTabs:");
    addItem(file, QStringLiteral("Close Pane"), "closePane:", QStringLiteral("w"), Control | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Save"), "saveDocument:", QStringLiteral("s"));
    DocumentFormatMenus::addSaveEncodingItems(addSubmenu(file, QStringLiteral("Save with Encoding")));
    addItem(file, QStringLiteral("Save As…"), "saveDocumentAs:", QStringLiteral("s"), Shift | Command);
    addItem(file, QStringLiteral("Save All"), "saveAllDocuments:", QStringLiteral("s"), Option | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Revert to Saved"), "revertDocumentToSaved:");
    file->addSeparator();
    addItem(file, QStringLiteral("Page Setup…"), "runPageLayout:");
    addItem(file, QStringLiteral("Print…"), "printDocument:");

    // Edit.
    addItem(edit, QStringLiteral("Undo"), "undo:", QStringLiteral("z"));
    addItem(edit, QStringLiteral("Redo"), "redo:", QStringLiteral("z"), Shift | Command);
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cut"), "cut:", QStringLiteral("x"));
    addItem(edit, QStringLiteral("Copy"), "copy:", QStringLiteral("c"));
    addItem(edit, QStringLiteral("Paste"), "paste:", QStringLiteral("v"));
    addItem(edit, QStringLiteral("Delete"), "delete:");
    addItem(edit, QStringLiteral("Select All"), "selectAll:", QStringLiteral("a"));
    addItem(edit, QStringLiteral("Split Selection into Lines"), "splitSelectionIntoLines:", QStringLiteral("l"), Shift | Command);
    addItem(edit, QStringLiteral("Add Next Occurrence"), "addNextOccurrence:", QStringLiteral("d"));
    addItem(edit, QStringLiteral("Select All Occurrences"), "selectAllOccurrences:", QStringLiteral("g"), Control | Command);
    // Shift+Super+Up/Down move the window between monitors on the Linux
    // desktop: the cursors take Shift+Alt+Up/Down, as Linux editors do.
    addItem(edit, QStringLiteral("Add Cursor Above"), "addCursorAbove:", Up, Shift | Option);
    addItem(edit, QStringLiteral("Add Cursor Below"), "addCursorBelow:", Down, Shift | Option);
    addItem(edit, QStringLiteral("Indent"), "indentLines:", QStringLiteral("]"));
    addItem(edit, QStringLiteral("Unindent"), "outdentLines:", QStringLiteral("["));
    addItem(edit, QStringLiteral("Toggle Comment"), "toggleComment:", QStringLiteral("/"));
    addItem(edit, QStringLiteral("Toggle Block Comment"), "toggleBlockComment:", QStringLiteral("/"), Option | Command);
    addItem(edit, QStringLiteral("Move Line Up"), "moveLinesUp:", Up, Option);
    addItem(edit, QStringLiteral("Move Line Down"), "moveLinesDown:", Down, Option);
    addItem(edit, QStringLiteral("Duplicate Line"), "duplicateLines:", QStringLiteral("d"), Shift | Command);
    addItem(edit, QStringLiteral("Insert Line After"), "insertLineAfter:", Return);
    addItem(edit, QStringLiteral("Insert Line Before"), "insertLineBefore:", Return, Shift | Command);
    edit->addSeparator();
    EditorTextView::addLineCommands(edit);
    addItem(edit, QStringLiteral("Trim Trailing Whitespace"), "trimTrailingWhitespace:");
    edit->addSeparator();
    QMenu* convertCase = addSubmenu(edit, QStringLiteral("Convert Case"));
    addItem(convertCase, QStringLiteral("UPPER CASE"), "convertToUpperCase:");
    addItem(convertCase, QStringLiteral("lower case"), "convertToLowerCase:");
    addItem(convertCase, QStringLiteral("Title Case"), "convertToTitleCase:");
    addItem(convertCase, QStringLiteral("sWAP cASE"), "swapCase:");
    convertCase->addSeparator();
    addItem(convertCase, QStringLiteral("lowerCamelCase"), "convertToLowerCamelCase:");
    addItem(convertCase, QStringLiteral("UpperCamelCase"), "convertToUpperCamelCase:");
    addItem(convertCase, QStringLiteral("snake_case"), "convertToSnakeCase:");
    addItem(convertCase, QStringLiteral("kebab-case"), "convertToKebabCase:");
    // Super+M opens the desktop's notification list: Ctrl+Alt+M instead.
    addItem(edit, QStringLiteral("Go to Matching Bracket"), "goToMatchingBracket:", QStringLiteral("m"), Option | Command);
    QMenu* folding = addSubmenu(edit, QStringLiteral("Folding"));
    addItem(folding, QStringLiteral("Fold"), "foldAtCaret:", QStringLiteral("["), Option | Command);
    addItem(folding, QStringLiteral("Unfold"), "unfoldAtCaret:", QStringLiteral("]"), Option | Command);
    addItem(folding, QStringLiteral("Unfold All"), "unfoldAll:");
    edit->addSeparator();
    QMenu* find = addSubmenu(edit, QStringLiteral("Find"));
    addItem(find, QStringLiteral("Find & Replace…"), "showFindBar:", QStringLiteral("f"));
    addItem(find, QStringLiteral("Find Next"), "findNextMatch:", QStringLiteral("g"));
    addItem(find, QStringLiteral("Find Previous"), "findPreviousMatch:", QStringLiteral("g"), Shift | Command);
    addItem(find, QStringLiteral("Use Selection for Find"), "useSelectionForFind:", QStringLiteral("e"));
    find->addSeparator();
    addItem(find, QStringLiteral("Find in Folder…"), "showProjectSearch:", QStringLiteral("f"), Shift | Command);
    addSystemTextServices(edit);

    // View.
    addItem(view, QStringLiteral("Command Palette…"), "showCommandPalette:", QStringLiteral("p"), Shift | Command);
    view->addSeparator();
    addItem(view, QStringLiteral("Split Right"), "splitRight:", QStringLiteral("\\"));
    addItem(view, QStringLiteral("Split Down"), "splitDown:", QStringLiteral("\\"), Shift | Command);
    view->addSeparator();
    addItem(view, QStringLiteral("Focus Pane Left"), "focusPaneLeft:", Left, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Right"), "focusPaneRight:", Right, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Up"), "focusPaneUp:", Up, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Down"), "focusPaneDown:", Down, Control | Command);
    addHiddenAlias(view, QString(), "focusPaneLeft:", QStringLiteral("h"), Control | Command);
    addHiddenAlias(view, QString(), "focusPaneDown:", QStringLiteral("j"), Control | Command);
    addHiddenAlias(view, QString(), "focusPaneUp:", QStringLiteral("k"), Control | Command);
    addHiddenAlias(view, QString(), "focusPaneRight:", QStringLiteral("l"), Control | Command);
    view->addSeparator();
    QMenu* goToTab = addSubmenu(view, QStringLiteral("Go to Tab"));
    addItem(goToTab, QStringLiteral("Next Tab"), "selectNextTab:", QStringLiteral("]"), Shift | Command);
    addItem(goToTab, QStringLiteral("Previous Tab"), "selectPreviousTab:", QStringLiteral("["), Shift | Command);
    goToTab->addSeparator();
    for (int n = 1; n <= 9; ++n)
        addItem(goToTab, QStringLiteral("Tab ") + QString::number(n), "selectTabByNumber:", QString::number(n), Command, n - 1);
    view->addSeparator();
    QMenu* theme = addSubmenu(view, QStringLiteral("Theme"));
    for (auto [title, action] : {std::pair{"Light", "setThemeLight:"}, {"Dark", "setThemeDark:"}, {"System", "setThemeSystem:"}})
        addItem(theme, QString::fromLatin1(title), action)->setCheckable(true);
    view->addSeparator();
    addItem(view, QStringLiteral("Increase Font Size"), "increaseFontSize:", QStringLiteral("+"));
    addHiddenAlias(view, QStringLiteral("Increase Font Size"), "increaseFontSize:", QStringLiteral("="), Command);
    addItem(view, QStringLiteral("Decrease Font Size"), "decreaseFontSize:", QStringLiteral("-"));
    addItem(view, QStringLiteral("Reset Font Size"), "resetFontSize:", QStringLiteral("0"));
    view->addSeparator();
    addItem(view, QStringLiteral("Show Sidebar"), "toggleSidebarVisibility:", QStringLiteral("b"));
    addItem(view, QStringLiteral("Show Files"), "showFiles:", QStringLiteral("e"), Option | Command);
    addItem(view, QStringLiteral("Focus File Tree"), "focusFileTree:", QStringLiteral("e"), Control | Command);
    addItem(view, QStringLiteral("Show Pinned Files"), "togglePinnedList:");
    addItem(view, QStringLiteral("Show Terminal View"), "toggleTerminalSessionsList:", QStringLiteral("u"), Option | Command);
    addItem(view, QStringLiteral("Show Editor View"), "showEditorView:");
    // Super+` cycles an application's windows on the Linux desktop: Ctrl+`.
    addItem(view, QStringLiteral("Show Bottom Terminal Panel"), "toggleTerminal:", QStringLiteral("`"), Command);
    addItem(view, QStringLiteral("New Terminal"), "newTerminal:");
    addItem(view, QStringLiteral("Close Terminal Session"), "closeTerminalSession:");
    addItem(view, QStringLiteral("Clear Terminal"), "clearTerminal:");
    addItem(view, QStringLiteral("Rename Terminal Tab…"), "renameTerminalTab:");
    addItem(view, QStringLiteral("Show Hidden Files"), "toggleShowHiddenFiles:")->setCheckable(true);
    addItem(view, QStringLiteral("Reveal in Sidebar"), "revealInSidebar:", QStringLiteral("e"), Shift | Command);
    addItem(view, QStringLiteral("Word Wrap"), "toggleWordWrap:", QStringLiteral("z"), Option | Command)->setCheckable(true);
    addItem(view, QStringLiteral("Line Numbers"), "toggleLineNumbers:", QStringLiteral("l"), Option | Command)->setCheckable(true);
    DocumentFormatMenus::addIndentationItems(addSubmenu(view, QStringLiteral("Indentation")));
    DocumentFormatMenus::addSyntaxItems(addSubmenu(view, QStringLiteral("Syntax")));
    DocumentFormatMenus::addLineEndingItems(addSubmenu(view, QStringLiteral("Line Endings")));
    addItem(view, QStringLiteral("Markdown Preview"), "toggleMarkdownPreview:", QStringLiteral("m"), Shift | Command);
    addItem(view, QStringLiteral("Enter Full Screen"), "toggleFullScreen:", QStringLiteral("f"), Control | Command);

    // Window.
    addItem(window, QStringLiteral("Minimize"), "performMiniaturize:", QStringLiteral("m"));
    addItem(window, QStringLiteral("Zoom"), "performZoom:");
    window->addSeparator();
    addItem(window, QStringLiteral("Bring All to Front"), "arrangeInFront:");

    // Help.
    addItem(help, QStringLiteral("Keyboard Shortcuts"), "showKeyboardShortcuts:", QStringLiteral("/"), Control | Command);
    help->addSeparator();
    addItem(help, QStringLiteral("Send Feedback…"), "sendFeedback:");
    addItem(help, QStringLiteral("Report a Bug…"), "sendFeedback:");

    g_windowsMenu = window;
    g_helpMenu = help;
    attachValidationEverywhere(main.get());
    return main;
}

std::unique_ptr<QMenu> AppDelegate::defaultMainMenu()
{
    const QPointer<QMenu> windows = g_windowsMenu;
    const QPointer<QMenu> help = g_helpMenu;
    std::unique_ptr<QMenu> menu = buildMainMenu();
    g_windowsMenu = windows;
    g_helpMenu = help;
    return menu;
}

QMenu* AppDelegate::windowsMenu()
{
    return g_windowsMenu;
}

QMenu* AppDelegate::helpMenu()
{
    return g_helpMenu;
}

void AppDelegate::addSystemTextServices(QMenu* menu)
{
    menu->addSeparator();
    QMenu* speech = addSubmenu(menu, QStringLiteral("Speech"));
    addItem(speech, QStringLiteral("Start Speaking"), "startSpeaking:");
    addItem(speech, QStringLiteral("Stop Speaking"), "stopSpeaking:");
    QMenu* spelling = addSubmenu(menu, QStringLiteral("Spelling and Grammar"));
    addItem(spelling, QStringLiteral("Show Spelling and Grammar"), "showGuessPanel:");
    addItem(spelling, QStringLiteral("Check Document Now"), "checkSpelling:");
    spelling->addSeparator();
    addItem(spelling, QStringLiteral("Check Spelling While Typing"), "toggleContinuousSpellChecking:");
    // As Hide Others: disabled, with the reason.
    addItem(spelling, QStringLiteral("Check Grammar With Spelling"), "toggleGrammarChecking:")
        ->setToolTip(QStringLiteral("No grammar checker is available on this system."));
    spelling->setToolTipsVisible(true);
    addItem(spelling, QStringLiteral("Correct Spelling Automatically"), "toggleAutomaticSpellingCorrection:");
}

void AppDelegate::rebuildVaultsMenu(QMenu* menu)
{
    // Deletes the items the menu owns.
    menu->clear();
    const QList<Vault> vaults = VaultStore::vaults();
    QStringList paths;
    for (const Vault& vault : vaults)
        paths << vault.path;
    addItem(menu, QStringLiteral("Switch Vault…"), "switchVault:", QStringLiteral("o"), Shift | Command);
    menu->addSeparator();
    for (const Vault& vault : vaults) {
        MenuItem* item = addItem(menu, menuTitle(vault.path, paths), "openVault:");
        item->setRepresentedObject(vault.path);
        item->setToolTip(VaultLocation::display(vault.path, QDir::homePath()));
    }
    if (vaults.isEmpty()) {
        // No action: the item stays disabled.
        QAction* none = menu->addAction(QStringLiteral("No Vaults"));
        none->setEnabled(false);
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("New Vault…"), "newVault:");
    addItem(menu, QStringLiteral("Add Folder as Vault…"), "addVault:");
    addItem(menu, QStringLiteral("Manage Vaults…"), "showVaultSettings:");
}

QString AppDelegate::menuTitle(const QString& vaultPath, const QStringList& vaultPaths)
{
    const QString name = QFileInfo(vaultPath).fileName();
    bool clash = false;
    for (const QString& other : vaultPaths) {
        if (other == vaultPath)
            continue;
        if (QFileInfo(other).fileName() == name) {
            clash = true;
            break;
        }
    }
    if (!clash)
        return name;
    const QString parent = QFileInfo(QFileInfo(vaultPath).path()).fileName();
    return parent.isEmpty() ? name : name + QStringLiteral(" — ") + parent;
}

QMenu* AppDelegate::liveVaultsMenu()
{
    QMenu* main = mainMenu();
    if (!main)
        return nullptr;
    for (QAction* top : main->actions()) {
        QMenu* submenu = top->menu();
        if (!submenu || displayTitle(submenu->menuAction()) != QLatin1String("File"))
            continue;
        for (QAction* item : submenu->actions()) {
            if (displayTitle(item) == QLatin1String("Vaults"))
                return item->menu();
        }
        return nullptr;
    }
    return nullptr;
}

} // namespace morwick
