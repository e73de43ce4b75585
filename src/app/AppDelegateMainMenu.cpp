// The main menu: the application's one catalogue of commands and their
// default key equivalents, built in one straight pass.
#include "app/AppDelegate.h"

#include "app/HiddenKeyEquivalents.h"
#include "core/KeyBinding.h"
#include "core/RecentDocuments.h"
#include "editor/EditorTextView.h"
#include "platform/NativePath.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuMnemonics.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"
#include "window/DocumentFormatMenus.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace morwick {

namespace {

// Builds a tree of QMenus whose items carry an action name, and for some a key, a tag or a
// represented object, instead of a handler of their own. buildMainMenu makes the top-level menus
// first, fills them through addItem and addSubmenu, and walks the finished tree last to attach
// validation and mnemonics. Two submenus change afterwards: Open Recent refills itself when it
// opens, and Vaults is refilled in place by rebuildVaultsMenu. The Window and Help menus of the
// latest build are remembered in two file-level pointers, which defaultMainMenu saves and puts
// back around a build of its own.
constexpr quint64 Shift = KeyBinding::shift;
constexpr quint64 Control = KeyBinding::control;
constexpr quint64 Option = KeyBinding::option;
// The default modifier of addItem. Option | Command is what gives Ctrl+Alt+M further down, and
// Command alone gives Ctrl+`: on this desktop Command stands for the Ctrl key and Option for Alt.
constexpr quint64 Command = KeyBinding::command;

// Keys that print nothing are written as a one-character string too, so they pass through the same
// key parameter as letters do. The values from 0xF700 up lie in Unicode's private use area and
// cannot be mistaken for typed text; KeyBinding has to know them to make a key sequence.
const QString Up = QString(QChar(0xF700));
const QString Down = QString(QChar(0xF701));
const QString Left = QString(QChar(0xF702));
const QString Right = QString(QChar(0xF703));
const QString F2 = QString(QChar(0xF705));
const QString PageUp = QString(QChar(0xF72C));
const QString PageDown = QString(QChar(0xF72D));
const QString Tab = QString(QChar(0x0009));
const QString Return = QString(QChar(0x000D));

// Neither pointer owns its menu. QPointer turns null when the menu is destroyed, so windowsMenu
// and helpMenu return null then instead of a dangling pointer.
QPointer<QMenu> g_windowsMenu;
QPointer<QMenu> g_helpMenu;

// Qt reads "&" in a title as a mnemonic mark.
QString escaped(const QString& title)
{
    // Works on a copy because replace edits in place. "Find & Replace…" becomes "Find &&
    // Replace…", which Qt shows with one "&". Titles must arrive here raw: one that is already
    // escaped would be doubled again and show two.
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// An item; an empty key means no shortcut.
MenuItem* addItem(QMenu* menu, const QString& title, const char* action, const QString& key = {},
                  quint64 modifiers = Command, int tag = 0)
{
    // The menu goes to the constructor as well as to addAction below, because QWidget::addAction
    // lists an action without taking ownership of it.
    auto* item = new MenuItem(escaped(title), QString::fromLatin1(action), menu, tag);
    // The modifiers count only together with a key, so the default Command does nothing for an
    // item without one. With a key, leaving them out means Command plus that key; a bare key has
    // to pass 0, as the F2 alias for Next Bookmark does.
    if (!key.isEmpty())
        item->setShortcut(KeyBinding(key, modifiers).keySequence());
    menu->addAction(item);
    return item;
}

// An item never shown whose key still performs its action.
MenuItem* addHiddenAlias(QMenu* menu, const QString& title, const char* action, const QString& key, quint64 modifiers)
{
    // An alias is an ordinary item with the same action as its visible twin, so one command can
    // answer to several keys. It must really be in the menu, since the menu is where its key is
    // found; the mark is what sets it apart.
    MenuItem* item = addItem(menu, title, action, key, modifiers);
    HiddenKeyEquivalents::mark(item);
    return item;
}

// Adds a nested menu and returns it for the caller to fill. The parent passed to the constructor
// is what ties its lifetime to the outer menu, as addMenu does not take ownership.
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
    // Entries are recognised by their property and not by position or title, so "Clear Menu"
    // survives the sweep whatever the files are called.
    QList<QAction*> stale;
    for (QAction* action : menu->actions()) {
        if (action->property("morwickRecentEntry").toBool())
            stale << action;
    }
    for (QAction* action : stale)
        delete action;
    // Deleting an action also takes it out of the menu, so the first one left is "Clear Menu". If
    // the menu were empty this would be null, and insertAction with null appends.
    QAction* clear = menu->actions().value(0);
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        auto* item = new MenuItem(escaped(NativePath::displayed(QFileInfo(path).fileName())), ActionName::openRecentDocument, menu);
        // The item opens the file by its bytes; people read the text.
        item->setRepresentedObject(path);
        item->setToolTip(NativePath::displayed(path));
        item->setProperty("morwickRecentEntry", true);
        // Inserting before the same anchor each time keeps the order of the list: paths a and b
        // give a, b, "Clear Menu".
        menu->insertAction(clear, item);
    }
    if (!paths.isEmpty()) {
        QAction* separator = menu->insertSeparator(clear);
        // The separator carries the same property as the entries, so the next opening removes it
        // with them. Without it, one more line would pile up above "Clear Menu" at each opening.
        // With no recent files there is nothing to set apart and no separator is made.
        separator->setProperty("morwickRecentEntry", true);
    }
}

// Validated, then lettered: validation may retitle an item.
void attachValidationEverywhere(QMenu* menu)
{
    CommandRouter::attachValidation(menu);
    // Qt calls slots in the order they were connected, so this connection has to stay below
    // attachValidation. With the menu as context object, the connection ends when the menu is
    // destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MenuMnemonics::assign(menu); });
    // The walk reaches the submenus that exist at this moment. A submenu added to the tree later
    // needs its own call, while items added later to a menu already visited are covered, because
    // the connection belongs to the menu.
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            attachValidationEverywhere(submenu);
    }
}

} // namespace

// Holds only the action and the modifiers; buildMainMenu supplies the F2 key itself. Plain F2 goes
// to the next bookmark, Shift+F2 to the previous one, and Command+F2 toggles the bookmark.
const QList<AppDelegate::FunctionKeyAlias>& AppDelegate::bookmarkFunctionKeyAliases()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<FunctionKeyAlias> aliases{
        {ActionName::toggleBookmark, Command},
        {ActionName::nextBookmark, 0},
        {ActionName::previousBookmark, Shift},
        {ActionName::selectAllBookmarks, Option},
        {ActionName::clearBookmarks, Shift | Command},
    };
    return aliases;
}

// An item's text holds doubled "&" and mnemonic marks, so comparing it directly with a title such
// as "File" can fail. Code that looks for an item by title compares this form. The item must not
// be null.
QString AppDelegate::displayTitle(const QAction* item)
{
    return MenuMnemonics::plainTitle(item->text());
}

std::unique_ptr<QMenu> AppDelegate::buildMainMenu()
{
    // The root has no parent widget, so the unique_ptr is its one owner; the submenus are its
    // children and go with it.
    auto main = std::make_unique<QMenu>();
    QMenu* app = addSubmenu(main.get(), QStringLiteral("Morwick"));
    QMenu* file = addSubmenu(main.get(), QStringLiteral("File"));
    QMenu* edit = addSubmenu(main.get(), QStringLiteral("Edit"));
    QMenu* view = addSubmenu(main.get(), QStringLiteral("View"));
    QMenu* window = addSubmenu(main.get(), QStringLiteral("Window"));
    QMenu* help = addSubmenu(main.get(), QStringLiteral("Help"));

    // The application menu.
    addItem(app, QStringLiteral("About Morwick"), ActionName::showAbout);
    addItem(app, QStringLiteral("Check for Updates…"), ActionName::checkForUpdates);
    app->addSeparator();
    addItem(app, QStringLiteral("Settings…"), ActionName::showSettings, QStringLiteral(","));
    addItem(app, QStringLiteral("Shortcuts Settings…"), ActionName::showShortcutSettings);
    addItem(app, QStringLiteral("Install ‘morwick’ Command in PATH…"), ActionName::toggleShellCommand);
    app->addSeparator();
    addItem(app, QStringLiteral("Hide Morwick"), ActionName::hide, QStringLiteral("h"));
    // No responder takes it: the item stays disabled and says why.
    addItem(app, QStringLiteral("Hide Others"), ActionName::hideOtherApplications, QStringLiteral("h"), Option | Command)
        ->setToolTip(QStringLiteral("This desktop doesn’t let a program hide other programs’ windows."));
    // QMenu hides the tooltips of its actions by default; without this the reason given on Hide
    // Others would not be seen.
    app->setToolTipsVisible(true);
    addItem(app, QStringLiteral("Show All"), ActionName::unhideAllApplications);
    app->addSeparator();
    addItem(app, QStringLiteral("Quit Morwick"), ActionName::terminate, QStringLiteral("q"))->setMenuRole(QAction::QuitRole);

    // File.
    addItem(file, QStringLiteral("New Tab"), ActionName::newTab, QStringLiteral("n"));
    addItem(file, QStringLiteral("New Window"), ActionName::newWindow, QStringLiteral("n"), Shift | Command);
    addItem(file, QStringLiteral("Reopen Closed Tab"), ActionName::reopenClosedTab, QStringLiteral("t"), Shift | Command);
    addItem(file, QStringLiteral("Reopen Closed Window"), ActionName::reopenClosedWindow);
    addItem(file, QStringLiteral("Open…"), ActionName::openDocument, QStringLiteral("o"));
    // The first filling takes the same route as later refreshes, so both give the same layout.
    rebuildVaultsMenu(addSubmenu(file, QStringLiteral("Vaults")));
    // One letter often serves several commands, told apart by modifiers alone: p is Go to File
    // with Command, Pin File with Option, Previous Bookmark with Control and Command Palette with
    // Shift, the last three together with Command. Check a new key against the whole menu, hidden
    // aliases included.
    addItem(file, QStringLiteral("Go to File…"), ActionName::showQuickOpen, QStringLiteral("p"));
    addItem(file, QStringLiteral("Go to Line…"), ActionName::showGoToLine, QStringLiteral("g"), Control);
    addItem(file, QStringLiteral("Go to Symbol…"), ActionName::showGoToSymbol, QStringLiteral("r"));
    QMenu* bookmarks = addSubmenu(file, QStringLiteral("Bookmarks"));
    addItem(bookmarks, QStringLiteral("Toggle Bookmark"), ActionName::toggleBookmark, QStringLiteral("b"), Control | Command);
    addItem(bookmarks, QStringLiteral("Next Bookmark"), ActionName::nextBookmark, QStringLiteral("n"), Control | Command);
    addItem(bookmarks, QStringLiteral("Previous Bookmark"), ActionName::previousBookmark, QStringLiteral("p"), Control | Command);
    addItem(bookmarks, QStringLiteral("Select All Bookmarks"), ActionName::selectAllBookmarks, QStringLiteral("a"), Control | Command);
    addItem(bookmarks, QStringLiteral("Clear All Bookmarks"), ActionName::clearBookmarks, QStringLiteral("b"), Shift | Control | Command);
    addItem(bookmarks, QStringLiteral("Go to Bookmark…"), ActionName::showGoToBookmark, QStringLiteral("b"), Option | Command);
    // These come on top of the letter keys above: Next Bookmark answers to Control+Command+N and
    // to plain F2. The empty title does no harm, as the alias is not shown.
    for (const FunctionKeyAlias& alias : bookmarkFunctionKeyAliases())
        addHiddenAlias(bookmarks, QString(), alias.action, F2, alias.modifiers);
    QMenu* recent = addSubmenu(file, QStringLiteral("Open Recent"));
    addItem(recent, QStringLiteral("Clear Menu"), ActionName::clearRecentDocuments);
    // Connected during the build, so before attachValidationEverywhere adds its own slots to the
    // same signal. The entries are therefore in place when the mnemonics are given out.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] { fillOpenRecent(recent); });
    DocumentFormatMenus::addReopenEncodingItems(addSubmenu(file, QStringLiteral("Reopen with Encoding")));
    file->addSeparator();
    addItem(file, QStringLiteral("New File"), ActionName::newFile);
    addItem(file, QStringLiteral("New Folder"), ActionName::newFolder);
    addItem(file, QStringLiteral("Rename"), ActionName::renameSelectedFile, QStringLiteral("r"), Control | Command);
    addItem(file, QStringLiteral("Move to Trash"), ActionName::moveSelectedFileToTrash);
    addItem(file, QStringLiteral("Show in File Manager"), ActionName::revealInFileManager, QStringLiteral("r"), Option | Command);
    addItem(file, QStringLiteral("Pin File"), ActionName::togglePin, QStringLiteral("p"), Option | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Close Tab"), ActionName::closeTab, QStringLiteral("w"));
    addItem(file, QStringLiteral("Close Window"), ActionName::performClose, QStringLiteral("w"), Shift | Command);
    addItem(file, QStringLiteral("Close Other Tabs"), ActionName::closeOtherTabs, QStringLiteral("w"), Option | Command);
    addItem(file, QStringLiteral("Close All Tabs"), ActionName::closeAllTabs);
    addItem(file, QStringLiteral("Close Pane"), ActionName::closePane, QStringLiteral("w"), Control | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Save"), ActionName::saveDocument, QStringLiteral("s"));
    DocumentFormatMenus::addSaveEncodingItems(addSubmenu(file, QStringLiteral("Save with Encoding")));
    addItem(file, QStringLiteral("Save As…"), ActionName::saveDocumentAs, QStringLiteral("s"), Shift | Command);
    addItem(file, QStringLiteral("Save All"), ActionName::saveAllDocuments, QStringLiteral("s"), Option | Command);
    file->addSeparator();
    addItem(file, QStringLiteral("Revert to Saved"), ActionName::revertDocumentToSaved);
    file->addSeparator();
    addItem(file, QStringLiteral("Page Setup…"), ActionName::runPageLayout);
    addItem(file, QStringLiteral("Print…"), ActionName::printDocument);

    // Edit.
    addItem(edit, QStringLiteral("Undo"), ActionName::undo, QStringLiteral("z"));
    addItem(edit, QStringLiteral("Redo"), ActionName::redo, QStringLiteral("z"), Shift | Command);
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cut"), ActionName::cut, QStringLiteral("x"));
    addItem(edit, QStringLiteral("Copy"), ActionName::copy, QStringLiteral("c"));
    addItem(edit, QStringLiteral("Paste"), ActionName::paste, QStringLiteral("v"));
    addItem(edit, QStringLiteral("Delete"), ActionName::delete_);
    addItem(edit, QStringLiteral("Select All"), ActionName::selectAll, QStringLiteral("a"));
    addItem(edit, QStringLiteral("Split Selection into Lines"), ActionName::splitSelectionIntoLines, QStringLiteral("l"), Shift | Command);
    addItem(edit, QStringLiteral("Add Next Occurrence"), ActionName::addNextOccurrence, QStringLiteral("d"));
    addItem(edit, QStringLiteral("Select All Occurrences"), ActionName::selectAllOccurrences, QStringLiteral("g"), Control | Command);
    // Shift+Super+Up/Down move the window between monitors on the Linux
    // desktop: the cursors take Shift+Alt+Up/Down, as Linux editors do.
    addItem(edit, QStringLiteral("Add Cursor Above"), ActionName::addCursorAbove, Up, Shift | Option);
    addItem(edit, QStringLiteral("Add Cursor Below"), ActionName::addCursorBelow, Down, Shift | Option);
    addItem(edit, QStringLiteral("Indent"), ActionName::indentLines, QStringLiteral("]"));
    addItem(edit, QStringLiteral("Unindent"), ActionName::outdentLines, QStringLiteral("["));
    addItem(edit, QStringLiteral("Toggle Comment"), ActionName::toggleComment, QStringLiteral("/"));
    addItem(edit, QStringLiteral("Toggle Block Comment"), ActionName::toggleBlockComment, QStringLiteral("/"), Option | Command);
    addItem(edit, QStringLiteral("Move Line Up"), ActionName::moveLinesUp, Up, Option);
    addItem(edit, QStringLiteral("Move Line Down"), ActionName::moveLinesDown, Down, Option);
    addItem(edit, QStringLiteral("Duplicate Line"), ActionName::duplicateLines, QStringLiteral("d"), Shift | Command);
    addItem(edit, QStringLiteral("Insert Line After"), ActionName::insertLineAfter, Return);
    addItem(edit, QStringLiteral("Insert Line Before"), ActionName::insertLineBefore, Return, Shift | Command);
    edit->addSeparator();
    // The editor view appends its own commands at this point, so the place of this call between
    // the neighbours decides where they appear.
    EditorTextView::addLineCommands(edit);
    addItem(edit, QStringLiteral("Trim Trailing Whitespace"), ActionName::trimTrailingWhitespace);
    edit->addSeparator();
    QMenu* convertCase = addSubmenu(edit, QStringLiteral("Convert Case"));
    addItem(convertCase, QStringLiteral("UPPER CASE"), ActionName::convertToUpperCase);
    addItem(convertCase, QStringLiteral("lower case"), ActionName::convertToLowerCase);
    addItem(convertCase, QStringLiteral("Title Case"), ActionName::convertToTitleCase);
    addItem(convertCase, QStringLiteral("sWAP cASE"), ActionName::swapCase);
    convertCase->addSeparator();
    addItem(convertCase, QStringLiteral("lowerCamelCase"), ActionName::convertToLowerCamelCase);
    addItem(convertCase, QStringLiteral("UpperCamelCase"), ActionName::convertToUpperCamelCase);
    addItem(convertCase, QStringLiteral("snake_case"), ActionName::convertToSnakeCase);
    addItem(convertCase, QStringLiteral("kebab-case"), ActionName::convertToKebabCase);
    // Super+M opens the desktop's notification list: Ctrl+Alt+M instead.
    addItem(edit, QStringLiteral("Go to Matching Bracket"), ActionName::goToMatchingBracket, QStringLiteral("m"), Option | Command);
    QMenu* folding = addSubmenu(edit, QStringLiteral("Folding"));
    addItem(folding, QStringLiteral("Fold"), ActionName::foldAtCaret, QStringLiteral("["), Option | Command);
    addItem(folding, QStringLiteral("Unfold"), ActionName::unfoldAtCaret, QStringLiteral("]"), Option | Command);
    addItem(folding, QStringLiteral("Unfold All"), ActionName::unfoldAll);
    edit->addSeparator();
    QMenu* find = addSubmenu(edit, QStringLiteral("Find"));
    addItem(find, QStringLiteral("Find & Replace…"), ActionName::showFindBar, QStringLiteral("f"));
    addItem(find, QStringLiteral("Find Next"), ActionName::findNextMatch, QStringLiteral("g"));
    addItem(find, QStringLiteral("Find Previous"), ActionName::findPreviousMatch, QStringLiteral("g"), Shift | Command);
    addItem(find, QStringLiteral("Use Selection for Find"), ActionName::useSelectionForFind, QStringLiteral("e"));
    find->addSeparator();
    addItem(find, QStringLiteral("Find in Folder…"), ActionName::showProjectSearch, QStringLiteral("f"), Shift | Command);
    // No separator is added before this call, because the method starts with one.
    addSystemTextServices(edit);

    // View.
    addItem(view, QStringLiteral("Command Palette…"), ActionName::showCommandPalette, QStringLiteral("p"), Shift | Command);
    view->addSeparator();
    addItem(view, QStringLiteral("Split Right"), ActionName::splitRight, QStringLiteral("\\"));
    addItem(view, QStringLiteral("Split Down"), ActionName::splitDown, QStringLiteral("\\"), Shift | Command);
    view->addSeparator();
    addItem(view, QStringLiteral("Focus Pane Left"), ActionName::focusPaneLeft, Left, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Right"), ActionName::focusPaneRight, Right, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Up"), ActionName::focusPaneUp, Up, Control | Command);
    addItem(view, QStringLiteral("Focus Pane Down"), ActionName::focusPaneDown, Down, Control | Command);
    // The letters h, j, k and l repeat Left, Down, Up and Right with the same modifiers as the
    // arrow items above. A change to those modifiers has to be made in both groups.
    addHiddenAlias(view, QString(), ActionName::focusPaneLeft, QStringLiteral("h"), Control | Command);
    addHiddenAlias(view, QString(), ActionName::focusPaneDown, QStringLiteral("j"), Control | Command);
    addHiddenAlias(view, QString(), ActionName::focusPaneUp, QStringLiteral("k"), Control | Command);
    addHiddenAlias(view, QString(), ActionName::focusPaneRight, QStringLiteral("l"), Control | Command);
    view->addSeparator();
    QMenu* goToTab = addSubmenu(view, QStringLiteral("Go to Tab"));
    addItem(goToTab, QStringLiteral("Next Tab"), ActionName::selectNextTab, QStringLiteral("]"), Shift | Command);
    addItem(goToTab, QStringLiteral("Previous Tab"), ActionName::selectPreviousTab, QStringLiteral("["), Shift | Command);
    // The keys every Linux editor and browser cycles its tabs with, as well.
    addHiddenAlias(goToTab, QString(), ActionName::selectNextTab, Tab, Command);
    addHiddenAlias(goToTab, QString(), ActionName::selectNextTab, PageDown, Command);
    addHiddenAlias(goToTab, QString(), ActionName::selectPreviousTab, Tab, Shift | Command);
    addHiddenAlias(goToTab, QString(), ActionName::selectPreviousTab, PageUp, Command);
    goToTab->addSeparator();
    // The key is the digit in the title, while the tag counts from zero: "Tab 1" has key 1 and tag
    // 0, "Tab 9" has key 9 and tag 8. All nine share one action name, so the tag tells them apart.
    // Command is spelled out only because the tag comes after it.
    for (int n = 1; n <= 9; ++n)
        addItem(goToTab, QStringLiteral("Tab ") + QString::number(n), ActionName::selectTabByNumber, QString::number(n), Command, n - 1);
    view->addSeparator();
    QMenu* theme = addSubmenu(view, QStringLiteral("Theme"));
    // The element type is deduced from the first entry, which is why that one alone names
    // std::pair; a new entry placed in front has to do the same. The items can take a tick but
    // start without one.
    for (auto [title, action] : {std::pair{"Light", ActionName::setThemeLight}, {"Dark", ActionName::setThemeDark}, {"System", ActionName::setThemeSystem}})
        addItem(theme, QString::fromLatin1(title), action)->setCheckable(true);
    view->addSeparator();
    addItem(view, QStringLiteral("Increase Font Size"), ActionName::increaseFontSize, QStringLiteral("+"));
    // On a US keyboard "+" is typed as Shift with "=", so the alias lets the same key work without
    // Shift.
    addHiddenAlias(view, QStringLiteral("Increase Font Size"), ActionName::increaseFontSize, QStringLiteral("="), Command);
    addItem(view, QStringLiteral("Decrease Font Size"), ActionName::decreaseFontSize, QStringLiteral("-"));
    addItem(view, QStringLiteral("Reset Font Size"), ActionName::resetFontSize, QStringLiteral("0"));
    view->addSeparator();
    addItem(view, QStringLiteral("Show Sidebar"), ActionName::toggleSidebarVisibility, QStringLiteral("b"));
    addItem(view, QStringLiteral("Show Files"), ActionName::showFiles, QStringLiteral("e"), Option | Command);
    addItem(view, QStringLiteral("Focus File Tree"), ActionName::focusFileTree, QStringLiteral("e"), Control | Command);
    addItem(view, QStringLiteral("Show Pinned Files"), ActionName::togglePinnedList);
    addItem(view, QStringLiteral("Show Terminal View"), ActionName::toggleTerminalSessionsList, QStringLiteral("u"), Option | Command);
    addItem(view, QStringLiteral("Show Editor View"), ActionName::showEditorView);
    // Super+` cycles an application's windows on the Linux desktop: Ctrl+`.
    addItem(view, QStringLiteral("Show Bottom Terminal Panel"), ActionName::toggleTerminal, QStringLiteral("`"), Command);
    addItem(view, QStringLiteral("New Terminal"), ActionName::newTerminal);
    addItem(view, QStringLiteral("Close Terminal Session"), ActionName::closeTerminalSession);
    addItem(view, QStringLiteral("Clear Terminal"), ActionName::clearTerminal);
    addItem(view, QStringLiteral("Rename Terminal Tab…"), ActionName::renameTerminalTab);
    addItem(view, QStringLiteral("Show Hidden Files"), ActionName::toggleShowHiddenFiles)->setCheckable(true);
    addItem(view, QStringLiteral("Reveal in Sidebar"), ActionName::revealInSidebar, QStringLiteral("e"), Shift | Command);
    addItem(view, QStringLiteral("Word Wrap"), ActionName::toggleWordWrap, QStringLiteral("z"), Option | Command)->setCheckable(true);
    addItem(view, QStringLiteral("Line Numbers"), ActionName::toggleLineNumbers, QStringLiteral("l"), Option | Command)->setCheckable(true);
    DocumentFormatMenus::addIndentationItems(addSubmenu(view, QStringLiteral("Indentation")));
    DocumentFormatMenus::addSyntaxItems(addSubmenu(view, QStringLiteral("Syntax")));
    DocumentFormatMenus::addLineEndingItems(addSubmenu(view, QStringLiteral("Line Endings")));
    addItem(view, QStringLiteral("Markdown Preview"), ActionName::toggleMarkdownPreview, QStringLiteral("m"), Shift | Command);
    addItem(view, QStringLiteral("Enter Full Screen"), ActionName::toggleFullScreen, QStringLiteral("f"), Control | Command);

    // Window.
    addItem(window, QStringLiteral("Minimize"), ActionName::performMiniaturize, QStringLiteral("m"));
    addItem(window, QStringLiteral("Zoom"), ActionName::performZoom);
    window->addSeparator();
    addItem(window, QStringLiteral("Bring All to Front"), ActionName::arrangeInFront);

    // Help.
    addItem(help, QStringLiteral("Keyboard Shortcuts"), ActionName::showKeyboardShortcuts, QStringLiteral("/"), Control | Command);
    help->addSeparator();
    addItem(help, QStringLiteral("Send Feedback…"), ActionName::sendFeedback);
    // Shares its action with the item above and has no tag or represented object, so the two
    // differ in title alone.
    addItem(help, QStringLiteral("Report a Bug…"), ActionName::sendFeedback);

    // Replaces what an earlier build stored. Callers who want to keep the earlier pair go through
    // defaultMainMenu.
    g_windowsMenu = window;
    g_helpMenu = help;
    // Has to come after the last submenu is added, since the walk sees only what is already in the
    // tree.
    attachValidationEverywhere(main.get());
    return main;
}

// Gives the caller a separate, freshly built menu to own, without making it the one that
// windowsMenu and helpMenu report. Without the save and restore, both would point into this copy
// and turn null once the caller drops it. If nothing was built before, both go back to null.
std::unique_ptr<QMenu> AppDelegate::defaultMainMenu()
{
    const QPointer<QMenu> windows = g_windowsMenu;
    const QPointer<QMenu> help = g_helpMenu;
    std::unique_ptr<QMenu> menu = buildMainMenu();
    g_windowsMenu = windows;
    g_helpMenu = help;
    return menu;
}

// Null until a menu has been built, and again once that menu is destroyed.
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
    addItem(speech, QStringLiteral("Start Speaking"), ActionName::startSpeaking);
    addItem(speech, QStringLiteral("Stop Speaking"), ActionName::stopSpeaking);
    QMenu* spelling = addSubmenu(menu, QStringLiteral("Spelling and Grammar"));
    addItem(spelling, QStringLiteral("Show Spelling and Grammar"), ActionName::showGuessPanel);
    addItem(spelling, QStringLiteral("Check Document Now"), ActionName::checkSpelling);
    spelling->addSeparator();
    addItem(spelling, QStringLiteral("Check Spelling While Typing"), ActionName::toggleContinuousSpellChecking);
    // As Hide Others: disabled, with the reason.
    addItem(spelling, QStringLiteral("Check Grammar With Spelling"), ActionName::toggleGrammarChecking)
        ->setToolTip(QStringLiteral("No grammar checker is available on this system."));
    // Needed here as well as in the application menu, because the setting belongs to a single
    // QMenu and is not inherited.
    spelling->setToolTipsVisible(true);
    addItem(spelling, QStringLiteral("Correct Spelling Automatically"), ActionName::toggleAutomaticSpellingCorrection);
}

// Refills the menu without replacing it, so its place in File and the slots connected to it
// survive. It can be called any number of times. Between the two separators there is at least one
// line: the vaults, or "No Vaults".
void AppDelegate::rebuildVaultsMenu(QMenu* menu)
{
    // Deletes the items the menu owns.
    menu->clear();
    const QList<Vault> vaults = VaultStore::vaults();
    // The paths are gathered before the first item is made, because menuTitle must see the whole
    // list to know whether a name occurs twice.
    QStringList paths;
    for (const Vault& vault : vaults)
        paths << vault.path;
    addItem(menu, QStringLiteral("Switch Vault…"), ActionName::switchVault, QStringLiteral("o"), Shift | Command);
    menu->addSeparator();
    for (const Vault& vault : vaults) {
        MenuItem* item = addItem(menu, menuTitle(vault.path, paths), ActionName::openVault);
        // Vault items share one action name; the path stored here says which vault was chosen. The
        // title could not, since it may be shortened or carry a parent folder.
        item->setRepresentedObject(vault.path);
        item->setToolTip(VaultLocation::display(vault.path, QDir::homePath()));
    }
    if (vaults.isEmpty()) {
        // No action: the item stays disabled.
        QAction* none = menu->addAction(QStringLiteral("No Vaults"));
        none->setEnabled(false);
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("New Vault…"), ActionName::newVault);
    addItem(menu, QStringLiteral("Add Folder as Vault…"), ActionName::addVault);
    addItem(menu, QStringLiteral("Manage Vaults…"), ActionName::showVaultSettings);
}

// Names a vault by its folder, adding the parent folder when another vault has the same name. For
// /work/notes and /home/notes the titles are "notes — work" and "notes — home"; a lone /work/notes
// is just "notes". The result is raw text, and addItem escapes it. Paths should not end in a
// slash, as QFileInfo then gives an empty name.
QString AppDelegate::menuTitle(const QString& vaultPath, const QStringList& vaultPaths)
{
    const QString name = QFileInfo(vaultPath).fileName();
    bool clash = false;
    for (const QString& other : vaultPaths) {
        // The list contains the vault itself, which must not count as its own namesake.
        if (other == vaultPath)
            continue;
        if (QFileInfo(other).fileName() == name) {
            clash = true;
            break;
        }
    }
    if (!clash)
        return name;
    // path() drops the last component, and fileName() then takes the folder above. For /notes the
    // parent is the root, whose name is empty, so the plain name is returned without a dangling
    // dash.
    const QString parent = QFileInfo(QFileInfo(vaultPath).path()).fileName();
    return parent.isEmpty() ? name : name + QStringLiteral(" — ") + parent;
}

// Finds the Vaults submenu in the menu now in use by walking its titles, so "File" and "Vaults"
// here must match the titles given in buildMainMenu. The caller has to expect null: there may be
// no main menu, or none with these entries.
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
        // File was found but holds no Vaults entry; the remaining top-level menus are not
        // searched.
        return nullptr;
    }
    return nullptr;
}

} // namespace morwick
