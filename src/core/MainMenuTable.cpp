/*
 * Describes the whole main menu as data: a flat list of rows in which a submenu row opens a level
 * and an end row closes it, so nesting is carried by order alone. Small builders make the rows,
 * one function per part of the menu bar appends them, and rows() joins the parts once and hands
 * out the same list from then on. Section rows mark places whose contents are looked up apart from
 * the table; sectionRows() holds the fixed ones and answers with an empty list for the rest.
 * Nothing here creates a menu or runs a command: a row only names its action, key and flags.
 */
#include "core/MainMenuTable.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"

namespace morwick::MainMenuTable {

namespace {

using Kind = Row::Kind;

// Short names for the flags, so that the chords below read as combinations. With KeyBinding's
// mapping, Command is Ctrl and Option is Alt on Linux, so Option | Command with "m" is Ctrl+Alt+M,
// held as 524288 + 1048576 = 1572864.
constexpr KeyBinding::Modifiers Shift = KeyBinding::shift;
constexpr KeyBinding::Modifiers Control = KeyBinding::control;
constexpr KeyBinding::Modifiers Option = KeyBinding::option;
constexpr KeyBinding::Modifiers Command = KeyBinding::command;

// Special keys in KeyBinding's key form.
const QString Up = QString(QChar(0xF700));
// These strings are built during program start, unlike the constexpr flags above. A static
// initialiser in another source file must therefore not call rows(), as it could copy the keys
// before they hold their characters.
const QString Down = QString(QChar(0xF701));
const QString Left = QString(QChar(0xF702));
const QString Right = QString(QChar(0xF703));
const QString F2 = QString(QChar(0xF705));
const QString PageUp = QString(QChar(0xF72C));
const QString PageDown = QString(QChar(0xF72D));
// Tab and Return have ordinary control characters, so they are written as those and not as
// private-use characters. They match the "\t" and "\r" of KeyBinding's stored form.
const QString Tab = QString(QChar(0x0009));
const QString Return = QString(QChar(0x000D));

// An item; an empty key means no shortcut.
Row itemRow(const char* title, const char* action, const QString& key = {}, KeyBinding::Modifiers modifiers = Command)
{
    // The kind is not set here: a plain item relies on Row's default, and aliasRow replaces it
    // afterwards.
    Row row;
    // Titles are read as UTF-8 because many hold characters outside ASCII, such as the ellipsis in
    // "Open…". Action names are read as Latin-1, so they have to stay within that range.
    row.title = QString::fromUtf8(title);
    row.action = QString::fromLatin1(action);
    row.key = key;
    // Command is the default even for a row without a key: "New Folder" has an empty key and still
    // carries the Command flag. Whether a row has a shortcut is told by its key, not by its
    // modifiers.
    row.modifiers = modifiers;
    return row;
}

// An item never shown whose key still performs its action.
Row aliasRow(const char* action, const QString& key, KeyBinding::Modifiers modifiers, const char* title = "")
{
    // An alias passes the same action as the visible item and leaves the tag alone, so
    // identifier() gets the same two inputs for both. The modifiers have no default here: a bare
    // key such as F2 for the next bookmark has to say 0, or it would be easy to bind it with
    // Command by accident.
    Row row = itemRow(title, action, key, modifiers);
    row.kind = Kind::hiddenAlias;
    return row;
}

// Carries nothing but its kind; the other fields keep Row's defaults.
Row separatorRow()
{
    Row row;
    row.kind = Kind::separator;
    return row;
}

// Opens a level: the rows that follow belong to it until its matching endRow(). Levels nest, so in
// the Edit menu the end row after "Find in Folder…" closes only Find, and Edit stays open until
// its own.
Row submenuRow(const char* title)
{
    Row row;
    row.kind = Kind::submenu;
    row.title = QString::fromUtf8(title);
    return row;
}

// Closes the innermost open submenu. The row does not say which one it closes, so a missing or
// extra end row moves every later row to another level; add and remove submenuRow() and endRow()
// in pairs.
Row endRow()
{
    Row row;
    row.kind = Kind::end;
    return row;
}

// Marks the place where a section's rows belong. The contents are not copied in: they are found
// through sectionRows(), whose list may itself hold a section row, as the vaults section does with
// vaultList.
Row sectionRow(Section which)
{
    Row row;
    row.kind = Kind::section;
    row.section = which;
    return row;
}

// Takes the row by value and returns the changed copy, so it can be wrapped around an itemRow()
// call within a chain. It says only that the item can show a check mark, not whether it is checked
// now.
Row checkableRow(Row row)
{
    row.checkable = true;
    return row;
}

// Adds the reason shown for an item that stays disabled. The tool tip does not disable anything by
// itself; that follows from no responder taking the action.
Row explainedRow(Row row, const char* toolTip)
{
    row.toolTip = QString::fromUtf8(toolTip);
    return row;
}

// The Quit row is made ahead of the chain because its quits flag has no builder of its own; it is
// then appended as the last item before the end row.
void addApplicationMenu(QList<Row>& rows)
{
    Row quit = itemRow("Quit Morwick", ActionName::quit, QStringLiteral("q"));
    quit.quits = true;
    rows << submenuRow("Morwick")
         << itemRow("About Morwick", ActionName::showAbout)
         << itemRow("Check for Updates…", ActionName::checkForUpdates)
         << separatorRow()
         << itemRow("Settings…", ActionName::showSettings, QStringLiteral(","))
         << itemRow("Shortcuts Settings…", ActionName::showShortcutSettings)
         << itemRow("Install ‘morwick’ Command in PATH…", ActionName::toggleShellCommand)
         << separatorRow()
         << itemRow("Hide Morwick", ActionName::hide, QStringLiteral("h"))
         // No responder takes it: the item stays disabled and says why.
         << explainedRow(itemRow("Hide Others", ActionName::hideOtherApplications, QStringLiteral("h"), Option | Command),
                      "This desktop doesn’t let a program hide other programs’ windows.")
         << itemRow("Show All", ActionName::unhideAllApplications)
         << separatorRow()
         << quit
         << endRow();
}

// One letter often serves several related commands, told apart by the modifiers: "w" with Command
// closes the tab, with Shift added the window, with Option the other tabs, and with Control the
// pane. Letters are shared between menus as well ("b" with Command alone is the sidebar, in the
// View menu), so look for a new chord in all the menus and in sectionRows(). The F2 aliases give
// five of the bookmark commands a second set of keys.
void addFileMenu(QList<Row>& rows)
{
    rows << submenuRow("File")
         << itemRow("New Tab", ActionName::newTab, QStringLiteral("n"))
         << itemRow("New Window", ActionName::newWindow, QStringLiteral("n"), Shift | Command)
         << itemRow("Reopen Closed Tab", ActionName::reopenClosedTab, QStringLiteral("t"), Shift | Command)
         << itemRow("Reopen Closed Window", ActionName::reopenClosedWindow)
         << itemRow("Open…", ActionName::openDocument, QStringLiteral("o"))
         << submenuRow("Vaults") << sectionRow(Section::vaults) << endRow()
         << itemRow("Go to File…", ActionName::showQuickOpen, QStringLiteral("p"))
         << itemRow("Go to Line…", ActionName::showGoToLine, QStringLiteral("g"), Control)
         << itemRow("Go to Symbol…", ActionName::showGoToSymbol, QStringLiteral("r"))
         << submenuRow("Bookmarks")
         << itemRow("Toggle Bookmark", ActionName::toggleBookmark, QStringLiteral("b"), Control | Command)
         << itemRow("Next Bookmark", ActionName::nextBookmark, QStringLiteral("n"), Control | Command)
         << itemRow("Previous Bookmark", ActionName::previousBookmark, QStringLiteral("p"), Control | Command)
         << itemRow("Select All Bookmarks", ActionName::selectAllBookmarks, QStringLiteral("a"), Control | Command)
         << itemRow("Clear All Bookmarks", ActionName::clearBookmarks, QStringLiteral("b"), Shift | Control | Command)
         << itemRow("Go to Bookmark…", ActionName::showGoToBookmark, QStringLiteral("b"), Option | Command)
         << aliasRow(ActionName::toggleBookmark, F2, Command)
         << aliasRow(ActionName::nextBookmark, F2, 0)
         << aliasRow(ActionName::previousBookmark, F2, Shift)
         << aliasRow(ActionName::selectAllBookmarks, F2, Option)
         << aliasRow(ActionName::clearBookmarks, F2, Shift | Command)
         << endRow()
         << submenuRow("Open Recent")
         << itemRow("Clear Menu", ActionName::clearRecentDocuments)
         << sectionRow(Section::recentDocuments)
         << endRow()
         << submenuRow("Reopen with Encoding") << sectionRow(Section::reopenEncodings) << endRow()
         << separatorRow()
         << itemRow("New File", ActionName::newFile)
         << itemRow("New Folder", ActionName::newFolder)
         << itemRow("Rename", ActionName::renameSelectedFile, QStringLiteral("r"), Control | Command)
         << itemRow("Move to Trash", ActionName::moveSelectedFileToTrash)
         << itemRow("Show in File Manager", ActionName::revealInFileManager, QStringLiteral("r"), Option | Command)
         << itemRow("Pin File", ActionName::togglePin, QStringLiteral("p"), Option | Command)
         << separatorRow()
         << itemRow("Close Tab", ActionName::closeTab, QStringLiteral("w"))
         << itemRow("Close Window", ActionName::closeWindow, QStringLiteral("w"), Shift | Command)
         << itemRow("Close Other Tabs", ActionName::closeOtherTabs, QStringLiteral("w"), Option | Command)
         << itemRow("Close All Tabs", ActionName::closeAllTabs)
         << itemRow("Close Pane", ActionName::closePane, QStringLiteral("w"), Control | Command)
         << separatorRow()
         << itemRow("Save", ActionName::saveDocument, QStringLiteral("s"))
         << submenuRow("Save with Encoding") << sectionRow(Section::saveEncodings) << endRow()
         << itemRow("Save As…", ActionName::saveDocumentAs, QStringLiteral("s"), Shift | Command)
         << itemRow("Save All", ActionName::saveAllDocuments, QStringLiteral("s"), Option | Command)
         << separatorRow()
         << itemRow("Revert to Saved", ActionName::revertDocumentToSaved)
         << separatorRow()
         << itemRow("Page Setup…", ActionName::showPageSetup)
         << itemRow("Print…", ActionName::printDocument)
         << endRow();
}

// The lineCommands section brings the sorting and permuting rows but no separators at its ends, so
// the ones around it come from here, and Trim Trailing Whitespace joins the same group. Alt+Up and
// Alt+Down move lines, and adding Shift turns the same arrows into cursor commands, so the two
// pairs have to change together. The action delete_ has its underscore because delete is a C++
// keyword.
void addEditMenu(QList<Row>& rows)
{
    rows << submenuRow("Edit")
         << itemRow("Undo", ActionName::undo, QStringLiteral("z"))
         << itemRow("Redo", ActionName::redo, QStringLiteral("z"), Shift | Command)
         << separatorRow()
         << itemRow("Cut", ActionName::cut, QStringLiteral("x"))
         << itemRow("Copy", ActionName::copy, QStringLiteral("c"))
         << itemRow("Paste", ActionName::paste, QStringLiteral("v"))
         << itemRow("Delete", ActionName::delete_)
         << itemRow("Select All", ActionName::selectAll, QStringLiteral("a"))
         << itemRow("Split Selection into Lines", ActionName::splitSelectionIntoLines, QStringLiteral("l"), Shift | Command)
         << itemRow("Add Next Occurrence", ActionName::addNextOccurrence, QStringLiteral("d"))
         << itemRow("Select All Occurrences", ActionName::selectAllOccurrences, QStringLiteral("g"), Control | Command)
         // Shift+Super+Up/Down move the window between monitors on the Linux
         // desktop: the cursors take Shift+Alt+Up/Down, as Linux editors do.
         << itemRow("Add Cursor Above", ActionName::addCursorAbove, Up, Shift | Option)
         << itemRow("Add Cursor Below", ActionName::addCursorBelow, Down, Shift | Option)
         << itemRow("Indent", ActionName::indentLines, QStringLiteral("]"))
         << itemRow("Unindent", ActionName::outdentLines, QStringLiteral("["))
         << itemRow("Toggle Comment", ActionName::toggleComment, QStringLiteral("/"))
         << itemRow("Toggle Block Comment", ActionName::toggleBlockComment, QStringLiteral("/"), Option | Command)
         << itemRow("Move Line Up", ActionName::moveLinesUp, Up, Option)
         << itemRow("Move Line Down", ActionName::moveLinesDown, Down, Option)
         << itemRow("Duplicate Line", ActionName::duplicateLines, QStringLiteral("d"), Shift | Command)
         << itemRow("Insert Line After", ActionName::insertLineAfter, Return)
         << itemRow("Insert Line Before", ActionName::insertLineBefore, Return, Shift | Command)
         << separatorRow()
         << sectionRow(Section::lineCommands)
         << itemRow("Trim Trailing Whitespace", ActionName::trimTrailingWhitespace)
         << separatorRow()
         << submenuRow("Convert Case")
         << itemRow("UPPER CASE", ActionName::convertToUpperCase)
         << itemRow("lower case", ActionName::convertToLowerCase)
         << itemRow("Title Case", ActionName::convertToTitleCase)
         << itemRow("sWAP cASE", ActionName::swapCase)
         << separatorRow()
         << itemRow("lowerCamelCase", ActionName::convertToLowerCamelCase)
         << itemRow("UpperCamelCase", ActionName::convertToUpperCamelCase)
         << itemRow("snake_case", ActionName::convertToSnakeCase)
         << itemRow("kebab-case", ActionName::convertToKebabCase)
         << endRow()
         // Super+M opens the desktop's notification list: Ctrl+Alt+M instead.
         << itemRow("Go to Matching Bracket", ActionName::goToMatchingBracket, QStringLiteral("m"), Option | Command)
         << submenuRow("Folding")
         << itemRow("Fold", ActionName::foldAtCaret, QStringLiteral("["), Option | Command)
         << itemRow("Unfold", ActionName::unfoldAtCaret, QStringLiteral("]"), Option | Command)
         << itemRow("Unfold All", ActionName::unfoldAll)
         << endRow()
         << separatorRow()
         << submenuRow("Find")
         << itemRow("Find & Replace…", ActionName::showFindBar, QStringLiteral("f"))
         << itemRow("Find Next", ActionName::findNextMatch, QStringLiteral("g"))
         << itemRow("Find Previous", ActionName::findPreviousMatch, QStringLiteral("g"), Shift | Command)
         << itemRow("Use Selection for Find", ActionName::useSelectionForFind, QStringLiteral("e"))
         << separatorRow()
         << itemRow("Find in Folder…", ActionName::showProjectSearch, QStringLiteral("f"), Shift | Command)
         << endRow()
         // The system's text services.
         << separatorRow()
         << submenuRow("Speech")
         << itemRow("Start Speaking", ActionName::startSpeaking)
         << itemRow("Stop Speaking", ActionName::stopSpeaking)
         << endRow()
         << submenuRow("Spelling and Grammar")
         << itemRow("Show Spelling and Grammar", ActionName::showSpellingPanel)
         << itemRow("Check Document Now", ActionName::checkSpelling)
         << separatorRow()
         << itemRow("Check Spelling While Typing", ActionName::toggleContinuousSpellChecking)
         // As Hide Others: disabled, with the reason.
         << explainedRow(itemRow("Check Grammar With Spelling", ActionName::toggleGrammarChecking),
                      "No grammar checker is available on this system.")
         << itemRow("Correct Spelling Automatically", ActionName::toggleAutomaticSpellingCorrection)
         << endRow()
         << endRow();
}

// The table is appended in two chains with a loop between them. The first chain ends with the "Go
// to Tab" submenu still open, so that the numbered tabs land inside it. The aliases for h, j, k
// and l repeat the four pane commands in the order left, down, up, right.
void addViewMenu(QList<Row>& rows)
{
    rows << submenuRow("View")
         << itemRow("Command Palette…", ActionName::showCommandPalette, QStringLiteral("p"), Shift | Command)
         << separatorRow()
         << itemRow("Split Right", ActionName::splitRight, QStringLiteral("\\"))
         << itemRow("Split Down", ActionName::splitDown, QStringLiteral("\\"), Shift | Command)
         << separatorRow()
         << itemRow("Focus Pane Left", ActionName::focusPaneLeft, Left, Control | Command)
         << itemRow("Focus Pane Right", ActionName::focusPaneRight, Right, Control | Command)
         << itemRow("Focus Pane Up", ActionName::focusPaneUp, Up, Control | Command)
         << itemRow("Focus Pane Down", ActionName::focusPaneDown, Down, Control | Command)
         << aliasRow(ActionName::focusPaneLeft, QStringLiteral("h"), Control | Command)
         << aliasRow(ActionName::focusPaneDown, QStringLiteral("j"), Control | Command)
         << aliasRow(ActionName::focusPaneUp, QStringLiteral("k"), Control | Command)
         << aliasRow(ActionName::focusPaneRight, QStringLiteral("l"), Control | Command)
         << separatorRow()
         << submenuRow("Go to Tab")
         << itemRow("Next Tab", ActionName::selectNextTab, QStringLiteral("]"), Shift | Command)
         << itemRow("Previous Tab", ActionName::selectPreviousTab, QStringLiteral("["), Shift | Command)
         // The keys every Linux editor and browser cycles its tabs with, as well.
         << aliasRow(ActionName::selectNextTab, Tab, Command)
         << aliasRow(ActionName::selectNextTab, PageDown, Command)
         << aliasRow(ActionName::selectPreviousTab, Tab, Shift | Command)
         << aliasRow(ActionName::selectPreviousTab, PageUp, Command)
         << separatorRow();
    // Nine rows share one action and differ by title, key and tag. The bound is 9 because each key
    // is a single character, and "0" with Command already resets the font size.
    for (int n = 1; n <= 9; ++n) {
        // The title is left empty because itemRow() takes a fixed C string, while this one is put
        // together from the number.
        Row tab = itemRow("", ActionName::selectTabByNumber, QString::number(n));
        tab.title = QStringLiteral("Tab ") + QString::number(n);
        // The tag counts from 0 while the title and key count from 1: "Tab 3" has the key "3" and
        // the tag 2. Without the tag the nine rows would give identifier() the same inputs.
        tab.tag = n - 1;
        rows << tab;
    }
    // This first end row closes "Go to Tab"; a row put before it would join the numbered tabs.
    // Further down, the font size has two keys because "+" needs Shift on a US keyboard: as a
    // KeyBinding it becomes "=" with Shift and Command, so the alias for "=" with Command alone
    // lets the chord work without Shift.
    rows << endRow()
         << separatorRow()
         << submenuRow("Theme")
         << checkableRow(itemRow("Light", ActionName::setThemeLight))
         << checkableRow(itemRow("Dark", ActionName::setThemeDark))
         << checkableRow(itemRow("System", ActionName::setThemeSystem))
         << endRow()
         << separatorRow()
         << itemRow("Increase Font Size", ActionName::increaseFontSize, QStringLiteral("+"))
         << aliasRow(ActionName::increaseFontSize, QStringLiteral("="), Command, "Increase Font Size")
         << itemRow("Decrease Font Size", ActionName::decreaseFontSize, QStringLiteral("-"))
         << itemRow("Reset Font Size", ActionName::resetFontSize, QStringLiteral("0"))
         << separatorRow()
         << itemRow("Show Sidebar", ActionName::toggleSidebarVisibility, QStringLiteral("b"))
         << itemRow("Show Files", ActionName::showFiles, QStringLiteral("e"), Option | Command)
         << itemRow("Focus File Tree", ActionName::focusFileTree, QStringLiteral("e"), Control | Command)
         << itemRow("Show Pinned Files", ActionName::togglePinnedList)
         << itemRow("Show Terminal View", ActionName::toggleTerminalSessionsList, QStringLiteral("u"), Option | Command)
         << itemRow("Show Editor View", ActionName::showEditorView)
         // Super+` cycles an application's windows on the Linux desktop: Ctrl+`.
         << itemRow("Show Bottom Terminal Panel", ActionName::toggleTerminal, QStringLiteral("`"))
         << itemRow("New Terminal", ActionName::newTerminal)
         << itemRow("Close Terminal Session", ActionName::closeTerminalSession)
         << itemRow("Clear Terminal", ActionName::clearTerminal)
         << itemRow("Rename Terminal Tab…", ActionName::renameTerminalTab)
         << checkableRow(itemRow("Show Hidden Files", ActionName::toggleShowHiddenFiles))
         << itemRow("Reveal in Sidebar", ActionName::revealInSidebar, QStringLiteral("e"), Shift | Command)
         << checkableRow(itemRow("Word Wrap", ActionName::toggleWordWrap, QStringLiteral("z"), Option | Command))
         << checkableRow(itemRow("Line Numbers", ActionName::toggleLineNumbers, QStringLiteral("l"), Option | Command))
         << submenuRow("Indentation") << sectionRow(Section::indentation) << endRow()
         << submenuRow("Syntax") << sectionRow(Section::syntax) << endRow()
         << submenuRow("Line Endings") << sectionRow(Section::lineEndings) << endRow()
         << itemRow("Markdown Preview", ActionName::toggleMarkdownPreview, QStringLiteral("m"), Shift | Command)
         << itemRow("Enter Full Screen", ActionName::toggleFullScreen, QStringLiteral("f"), Control | Command)
         << endRow();
}

// Adds two top-level menus, each with its own end row. Each starts with a section for which
// sectionRows() has no fixed rows. The two feedback titles lead to the same action.
void addWindowAndHelpMenus(QList<Row>& rows)
{
    rows << submenuRow("Window")
         << sectionRow(Section::windowsMenu)
         << itemRow("Minimize", ActionName::minimizeWindow, QStringLiteral("m"))
         << itemRow("Zoom", ActionName::zoomWindow)
         << separatorRow()
         << itemRow("Bring All to Front", ActionName::raiseAllWindows)
         << endRow()
         << submenuRow("Help")
         << sectionRow(Section::helpMenu)
         << itemRow("Keyboard Shortcuts", ActionName::showKeyboardShortcuts, QStringLiteral("/"), Control | Command)
         << separatorRow()
         << itemRow("Send Feedback…", ActionName::sendFeedback)
         << itemRow("Report a Bug…", ActionName::sendFeedback)
         << endRow();
}

} // namespace

// Built from the action and the tag, never from the title, so an item can be reworded without
// changing its identifier. Rows that share an action need different tags to be told apart, as "Tab
// 1" (tag 0) and "Tab 2" (tag 1) are.
QString Row::identifier() const
{
    return MenuItem::identifier(action, tag);
}

const QList<Row>& rows()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The language runs this initialiser once even when several threads arrive
    // together.
    static const QList<Row> table = [] {
        // Inside the lambda this list hides the function of the same name. Calling the function
        // from here, or from one of the add functions, would enter the initialisation of the table
        // again while it is still running, which C++ does not allow.
        QList<Row> rows;
        // The order of these calls is the order of the top-level menus in the table. Each function
        // closes all the submenus it opens, so the calls can be moved without disturbing the
        // nesting.
        addApplicationMenu(rows);
        addFileMenu(rows);
        addEditMenu(rows);
        addViewMenu(rows);
        addWindowAndHelpMenus(rows);
        return rows;
    }();
    return table;
}

// Gives the fixed rows of a section. All the lists are built on the first call, whichever section
// is asked for, and the returned reference stays valid as long as the program runs.
const QList<Row>& sectionRows(Section which)
{
    // The vaultList row in the middle is a section within a section: asking for it here falls to
    // the default and gives the empty list, so only the rows around the vaults are fixed.
    static const QList<Row> vaults{
        itemRow("Switch Vault…", ActionName::switchVault, QStringLiteral("o"), Shift | Command),
        separatorRow(),
        sectionRow(Section::vaultList),
        separatorRow(),
        itemRow("New Vault…", ActionName::newVault),
        itemRow("Add Folder as Vault…", ActionName::addVault),
        itemRow("Manage Vaults…", ActionName::showVaultSettings),
    };
    // "Permute Lines" is opened and closed within the list. A section has to balance its own
    // submenus, or the rows after its place in the menu would end up at the wrong level.
    static const QList<Row> lineCommands{
        itemRow("Sort Lines", ActionName::sortLines),
        itemRow("Sort Lines (Case Sensitive)", ActionName::sortLinesCaseSensitive),
        submenuRow("Permute Lines"),
        itemRow("Reverse", ActionName::reverseLines),
        itemRow("Unique", ActionName::uniqueLines),
        itemRow("Shuffle", ActionName::shuffleLines),
        endRow(),
    };
    // A lambda, because the width rows come from a loop and the finished list is to be const.
    static const QList<Row> indentation = [] {
        QList<Row> rows{itemRow("Indent Using Spaces", ActionName::toggleIndentUsingSpaces), separatorRow()};
        // Here the tag is the width itself, not a position counted from 0 as for the numbered
        // tabs: "Tab Width: 4" has the tag 4. It is also what tells the eight rows apart, since
        // all of them carry the same action.
        for (int width = 1; width <= 8; ++width) {
            Row tabWidth = itemRow("", ActionName::setTabWidth);
            tabWidth.title = QStringLiteral("Tab Width: ") + QString::number(width);
            tabWidth.tag = width;
            rows << tabWidth;
        }
        rows << separatorRow() << itemRow("Guess Settings From Buffer", ActionName::guessIndentationFromBuffer)
             << itemRow("Convert Indentation to Spaces", ActionName::convertIndentationToSpaces)
             << itemRow("Convert Indentation to Tabs", ActionName::convertIndentationToTabs);
        return rows;
    }();
    // A named static, so that the default case has something lasting to refer to; returning a
    // temporary list would leave the caller with a dangling reference.
    static const QList<Row> none;
    switch (which) {
    case Section::vaults:
        return vaults;
    case Section::lineCommands:
        return lineCommands;
    case Section::indentation:
        return indentation;
    // Takes in the sections without fixed rows, among them recentDocuments, syntax and
    // windowsMenu. Because of this default the compiler does not warn when a new section has no
    // case of its own: it simply gives no rows, so one with fixed contents needs both a list and a
    // case here.
    default:
        return none;
    }
}

} // namespace morwick::MainMenuTable
