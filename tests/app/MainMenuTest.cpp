// The main menu checked against what must hold of any main menu, not
// against a copy of it: the table is well formed, no key does two things,
// the built menu holds exactly the table's rows, and the shortcut catalogue
// lists exactly the menu's commands. That every item reaches a responder is
// MainMenuRespondersTest's.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/Defaults.h"
#include "core/MainMenuTable.h"
#include "core/MenuTableBuilder.h"
#include "core/ShortcutCatalog.h"
#include "editor/KeyChords.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/VaultStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>

using namespace morwick;

namespace {

using Row = MainMenuTable::Row;
using Kind = Row::Kind;
using Section = MainMenuTable::Section;

// Looks only at the menu's direct children and returns the first submenu whose displayed title
// matches. Titles go through displayTitle, so callers give the title as shown rather than the
// action's raw text. Null means no such submenu.
QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && MainMenu::displayTitle(action) == title)
            return action->menu();
    }
    return nullptr;
}

// The menu at a path of titles ("File/Bookmarks").
QMenu* menuAt(QMenu* main, const QString& path)
{
    QMenu* menu = main;
    for (const QString& title : path.split(QLatin1Char('/'))) {
        // Once a title isn't found the menu stays null for the rest of the path, so a wrong title
        // anywhere gives null instead of a menu from another level. An empty path splits into one
        // empty title, so it doesn't stand for the main menu itself.
        menu = menu ? submenu(menu, title) : nullptr;
    }
    return menu;
}

// A menu of the table: its path and its own rows (a submenu row stands for
// its submenu; the rows of sections the table holds are spliced in).
struct TableMenu {
    QString path;
    QList<Row> rows;
};

// Turns the table's flat rows into one entry per menu. `open` is a stack of indices into `menus`,
// and `path` holds the titles of the open submenus, one fewer than `open` because the top level
// has no title. Entering File and then Bookmarks takes `open` from {0} to {0, 1} to {0, 1, 2}, the
// last being "File/Bookmarks". Indices are kept rather than references because appending to
// `menus` may move its elements.
void collectMenus(const QList<Row>& rows, QStringList& path, QList<TableMenu>& menus, QList<qsizetype>& open)
{
    for (const Row& row : rows) {
        // An end row closes the innermost menu and is recorded in none. Both stacks are popped
        // without a check, so each end must have a submenu row before it.
        if (row.kind == Kind::end) {
            open.removeLast();
            path.removeLast();
            continue;
        }
        // A section with rows of its own is walked with the same stacks, so its rows land in the
        // menu that is open now. A section without rows falls through and is recorded as a row,
        // which lets the tests see where it stands.
        if (row.kind == Kind::section && !MainMenuTable::sectionRows(row.section).isEmpty()) {
            collectMenus(MainMenuTable::sectionRows(row.section), path, menus, open);
            continue;
        }
        // The submenu row goes to its parent before the new menu is opened. The index pushed is
        // the size of `menus` before the append, which is where the new entry then lies.
        menus[open.back()].rows.append(row);
        if (row.kind == Kind::submenu) {
            path.append(row.title);
            open.append(menus.size());
            menus.append({path.join(QLatin1Char('/')), {}});
        }
    }
}

// Every menu of the table, the top level first (path "").
QList<TableMenu> tableMenus()
{
    QList<TableMenu> menus{{QString(), {}}};
    QStringList path;
    // Entry 0 is the top level and is never closed in a balanced table, so `open.back()` has a
    // menu for every row.
    QList<qsizetype> open{0};
    collectMenus(MainMenuTable::rows(), path, menus, open);
    return menus;
}

// Keeps shown items and hidden aliases, and drops separators, submenu rows and end rows. Order is
// all that remains of the nesting. A section without rows adds nothing.
void collectItemRows(const QList<Row>& rows, QList<Row>& into)
{
    for (const Row& row : rows) {
        if (row.kind == Kind::section)
            collectItemRows(MainMenuTable::sectionRows(row.section), into);
        else if (row.kind == Kind::item || row.kind == Kind::hiddenAlias)
            into.append(row);
    }
}

// Every item row of the table in menu order (depth first), sections with
// rows of their own walked into.
QList<Row> itemRows()
{
    QList<Row> items;
    collectItemRows(MainMenuTable::rows(), items);
    return items;
}

// A row or a built item, as one line: what the user sees and what it does.
std::string describeRow(const Row& row)
{
    if (row.kind == Kind::separator)
        return "---";
    if (row.kind == Kind::submenu)
        return "[" + row.title.toStdString() + "]";
    // The fields and their order must stay the same as in describeItem, since the two strings are
    // compared directly. The ninth tab item, for example, has "selectTabByNumber:#8|Ctrl+9" after
    // its title. PortableText keeps the key's spelling independent of the language and platform.
    return QString(row.title + QLatin1Char('|') + row.action + QLatin1Char('#') + QString::number(row.tag)
                   + QLatin1Char('|') + row.binding().keySequence().toString(QKeySequence::PortableText)
                   + (row.kind == Kind::hiddenAlias ? QStringLiteral("|hidden") : QString())
                   + (row.checkable ? QStringLiteral("|checkable") : QString()))
        .toStdString();
}

// The counterpart of describeRow for a built action. Separators and submenus are recognised first,
// because the cast to MenuItem is meant only for what is left. A plain QAction gets a text of its
// own, so it shows up in a failure message as no command.
std::string describeItem(QAction* action)
{
    if (action->isSeparator())
        return "---";
    if (action->menu())
        return "[" + MainMenu::displayTitle(action).toStdString() + "]";
    auto* item = qobject_cast<MenuItem*>(action);
    if (!item)
        return "(not a command) " + action->text().toStdString();
    return QString(MainMenu::displayTitle(item) + QLatin1Char('|') + item->actionName() + QLatin1Char('#')
                   + QString::number(item->tag()) + QLatin1Char('|') + item->shortcut().toString(QKeySequence::PortableText)
                   + (MenuTableBuilder::isHiddenAlias(item) ? QStringLiteral("|hidden") : QString())
                   + (item->isCheckable() ? QStringLiteral("|checkable") : QString()))
        .toStdString();
}

// The sections filled from data held elsewhere: their items are not rows.
bool isFilledFromData(const Row& row)
{
    // The windows and help sections have no rows either, but they only mark their menu, so they
    // don't count as places where other items may appear.
    return row.kind == Kind::section && MainMenuTable::sectionRows(row.section).isEmpty()
        && row.section != Section::windowsMenu && row.section != Section::helpMenu;
}

TEST(MainMenuTable, EverySubmenuIsClosedAndHoldsACommand)
{
    int depth = 0;
    for (const Row& row : MainMenuTable::rows()) {
        if (row.kind == Kind::submenu)
            ++depth;
        if (row.kind == Kind::end)
            --depth;
        // Checked at every row, not just at the end: an end row followed by a submenu row would
        // sum to 0 but passes through -1. Stopping here also keeps tableMenus below from popping
        // an empty stack.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    for (const TableMenu& menu : tableMenus()) {
        // A separator or a hidden alias alone doesn't count, as the user would open an empty menu.
        // A nested submenu counts because it has its own entry in this loop.
        const bool holdsSomething = std::any_of(menu.rows.cbegin(), menu.rows.cend(), [](const Row& row) {
            return row.kind == Kind::item || row.kind == Kind::submenu || isFilledFromData(row);
        });
        EXPECT_TRUE(holdsSomething) << menu.path.toStdString();
    }
}

TEST(MainMenuTable, SeparatorsOnlyStandBetweenItems)
{
    for (const TableMenu& menu : tableMenus()) {
        // Neighbours are judged by what the user sees, so hidden aliases and the marker sections
        // are left out first. A section filled from data stays in as content, so separators on
        // both sides of it are not two in a row.
        QList<Row> shown;
        for (const Row& row : menu.rows) {
            if (row.kind != Kind::hiddenAlias && row.kind != Kind::end
                && !(row.kind == Kind::section && !isFilledFromData(row)))
                shown.append(row);
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i).kind != Kind::separator)
                continue;
            EXPECT_NE(i, 0) << menu.path.toStdString() << " starts with a separator";
            EXPECT_NE(i, shown.size() - 1) << menu.path.toStdString() << " ends with a separator";
            // EXPECT_NE doesn't stop the test, so a separator at index 0 still gets here and must
            // not look at index -1.
            if (i > 0) {
                EXPECT_NE(shown.at(i - 1).kind, Kind::separator) << menu.path.toStdString() << " has two in a row";
            }
        }
    }
}

TEST(MainMenuTable, EveryItemHasAnActionAndEveryShownOneATitle)
{
    for (const Row& row : itemRows()) {
        // Holds for hidden aliases too, and an empty action fails as well. Only the title is left
        // to shown items.
        EXPECT_TRUE(row.action.endsWith(QLatin1Char(':'))) << describeRow(row);
        if (row.kind == Kind::item) {
            EXPECT_FALSE(row.title.isEmpty()) << describeRow(row);
        }
    }
}

TEST(MainMenuTable, EveryHiddenAliasBacksAShownItem)
{
    // Collected in a pass of its own, since an alias may stand in the table before the item it
    // backs.
    QSet<QString> shown;
    for (const Row& row : itemRows()) {
        if (row.kind == Kind::item)
            shown.insert(row.action);
    }
    for (const Row& row : itemRows()) {
        if (row.kind == Kind::hiddenAlias) {
            EXPECT_TRUE(shown.contains(row.action)) << describeRow(row);
            EXPECT_FALSE(row.key.isEmpty()) << describeRow(row);
        }
    }
}

// Qt fires neither of two actions that share a shortcut, and the chords'
// leader key is never a command's own.
TEST(MainMenuTable, NoKeyDoesTwoThings)
{
    // Keyed by modifiers and then by key, with the owner's description as the value so that a
    // clash can name both rows. Hidden aliases take part, because itemRows returns them and their
    // shortcuts are as real as a shown item's.
    QHash<KeyBinding::Modifiers, QHash<QString, std::string>> owners;
    for (const Row& row : itemRows()) {
        if (row.key.isEmpty())
            continue;
        const KeyBinding binding = row.binding();
        const std::string description = describeRow(row);
        // Looked up before the insert below, or each row would clash with itself.
        EXPECT_FALSE(owners[binding.modifiers()].contains(binding.key()))
            << description << " and " << owners[binding.modifiers()].value(binding.key());
        owners[binding.modifiers()].insert(binding.key(), description);
    }
    // The leader's modifier is Qt's Ctrl, a binding's Command.
    const KeyBinding leader(QString(QChar(KeyChords::leaderKey)), KeyBinding::command);
    EXPECT_FALSE(owners[leader.modifiers()].contains(leader.key()));
}

TEST(MainMenuTable, TheTopLevelHoldsOnlySubmenusAndMarksTheWindowsAndHelpMenus)
{
    const QList<TableMenu> menus = tableMenus();
    // The first entry is the top level, the one with the empty path.
    for (const Row& row : menus.front().rows)
        EXPECT_EQ(row.kind, Kind::submenu) << describeRow(row);
    QStringList marked;
    for (const TableMenu& menu : menus) {
        for (const Row& row : menu.rows) {
            if (row.kind == Kind::section && (row.section == Section::windowsMenu || row.section == Section::helpMenu))
                marked << menu.path;
        }
    }
    // Comparing the whole list also catches a marker that is missing, doubled or in another menu.
    EXPECT_EQ(marked, (QStringList{QStringLiteral("Window"), QStringLiteral("Help")}));
}

// The built menu holds each menu's rows in order, with their titles, keys,
// tags and visibility; where the table leaves a section to be filled from
// data, the built menu may hold anything.
TEST(MainMenu, HoldsExactlyTheRowsOfTheTable)
{
    std::unique_ptr<QMenu> main = MainMenu::defaultMainMenu();
    for (const TableMenu& menu : tableMenus()) {
        // The top level is taken directly, because menuAt would look for a submenu with an empty
        // title.
        QMenu* built = menu.path.isEmpty() ? main.get() : menuAt(main.get(), menu.path);
        ASSERT_NE(built, nullptr) << menu.path.toStdString();
        const QList<QAction*> actions = built->actions();
        // `next` is the first built action not yet matched. With rows A, data section, B and
        // actions A, x, y, B: A matches at 0, the section allows skipping, x and y are passed
        // over, B matches at 3, and `next` ends at 4, the number of actions.
        qsizetype next = 0;
        bool anythingMayFollow = false;
        for (const Row& row : menu.rows) {
            if (row.kind == Kind::section) {
                // A section has no action of its own, so `next` stays put. A marker section leaves
                // the permission to skip as it was.
                anythingMayFollow = anythingMayFollow || isFilledFromData(row);
                continue;
            }
            const std::string expected = describeRow(row);
            while (anythingMayFollow && next < actions.size() && describeItem(actions.at(next)) != expected)
                ++next;
            // The search for a row may run to the end of the menu, so this must stop the test
            // before the action at `next` is read.
            ASSERT_LT(next, actions.size()) << menu.path.toStdString() << ": " << expected;
            EXPECT_EQ(describeItem(actions.at(next)), expected) << menu.path.toStdString();
            // Permission to skip ends with the first row matched after the section, so a stray
            // item further down is still caught.
            anythingMayFollow = false;
            ++next;
        }
        // If the flag is still set, the menu ends in a section filled from data, and whatever
        // follows the last matched row is allowed.
        if (!anythingMayFollow) {
            EXPECT_EQ(next, actions.size()) << menu.path.toStdString() << " holds more than its rows";
        }
    }
}

// The catalogue of the default menu: every shown item of the table whose
// command may be re-bound, each command once, with the table's shortcut.
TEST(MainMenu, TheCatalogueListsExactlyTheTablesRebindableCommands)
{
    std::unique_ptr<QMenu> main = MainMenu::defaultMainMenu();
    QStringList expected;
    for (const Row& row : itemRows()) {
        // A command that stands in several places is expected once, at its first place in the
        // menu. The lists are compared in order, so the catalogue must follow menu order too.
        if (row.kind == Kind::item && !ShortcutCatalog::isKeptAsIs(row.action) && !expected.contains(row.identifier()))
            expected << row.identifier();
    }
    QStringList listed;
    for (const ShortcutCatalog::Command& command : ShortcutCatalog::commands(main->actions())) {
        listed << command.id;
        EXPECT_EQ(command.defaultBinding, ShortcutCatalog::defaultBinding(command.id)) << command.path.toStdString();
    }
    EXPECT_EQ(listed, expected);
    // Two empty lists would be equal, so a minimum size guards the comparison above.
    EXPECT_GT(listed.size(), 100);
    for (const Row& row : itemRows()) {
        if (row.kind == Kind::item) {
            // This loop doesn't leave out the commands kept as they are: the default binding must
            // be found for those as well.
            EXPECT_EQ(ShortcutCatalog::defaultBinding(row.identifier()), row.binding()) << describeRow(row);
        }
    }
}

TEST(MainMenu, TopLevelHoldsSixSubmenusInOrder)
{
    std::unique_ptr<QMenu> main = MainMenu::buildMainMenu();
    QStringList titles;
    for (QAction* action : main->actions()) {
        ASSERT_NE(action->menu(), nullptr);
        titles << MainMenu::displayTitle(action);
    }
    EXPECT_EQ(titles, (QStringList{"Morwick", "File", "Edit", "View", "Window", "Help"}));
    // buildMainMenu also sets the windows and help menus, and both must be the submenus of the
    // menu just built.
    EXPECT_EQ(MainMenu::windowsMenu(), menuAt(main.get(), QStringLiteral("Window")));
    EXPECT_EQ(MainMenu::helpMenu(), menuAt(main.get(), QStringLiteral("Help")));
}

TEST(MainMenu, TabItemsCarryTheTabIndexAsTag)
{
    std::unique_ptr<QMenu> main = MainMenu::buildMainMenu();
    QList<MenuItem*> tabs;
    for (QAction* action : menuAt(main.get(), QStringLiteral("View/Go to Tab"))->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == QLatin1String("selectTabByNumber:"))
            tabs << item;
    }
    ASSERT_EQ(tabs.size(), 9);
    // Tags count from 0 while the keys count from 1, so the ninth tab has tag 8 and Ctrl+9. The
    // identifier is the bare action name for tag 0 and gets "#8" for tag 8.
    EXPECT_EQ(tabs.front()->tag(), 0);
    EXPECT_EQ(tabs.front()->identifier(), QStringLiteral("selectTabByNumber:"));
    EXPECT_EQ(tabs.back()->tag(), 8);
    EXPECT_EQ(tabs.back()->identifier(), QStringLiteral("selectTabByNumber:#8"));
    EXPECT_EQ(tabs.back()->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
}

TEST(MainMenu, FormatSubmenusComeFromTheFormatTables)
{
    std::unique_ptr<QMenu> main = MainMenu::buildMainMenu();
    QMenu* indentation = menuAt(main.get(), QStringLiteral("View/Indentation"));
    ASSERT_NE(indentation, nullptr);
    QStringList widths;
    for (QAction* action : indentation->actions()) {
        // Filtered by action, so other items of the submenu don't affect the count. The tag is the
        // width itself: "Tab Width: 1" carries 1.
        if (auto* item = qobject_cast<MenuItem*>(action); item && item->actionName() == QLatin1String("setTabWidth:"))
            widths << MainMenu::displayTitle(item) + QLatin1Char('#') + QString::number(item->tag());
    }
    EXPECT_EQ(widths.size(), 8);
    EXPECT_EQ(widths.front(), QStringLiteral("Tab Width: 1#1"));
    QMenu* syntax = menuAt(main.get(), QStringLiteral("View/Syntax"));
    ASSERT_NE(syntax, nullptr);
    EXPECT_EQ(MainMenu::displayTitle(syntax->actions().front()), QStringLiteral("Plain Text"));
    for (const char* path : {"File/Reopen with Encoding", "File/Save with Encoding"}) {
        QMenu* encodings = menuAt(main.get(), QString::fromLatin1(path));
        ASSERT_NE(encodings, nullptr) << path;
        EXPECT_GT(encodings->actions().size(), 30) << path;
    }
}

TEST(MainMenu, DefaultCopyLeavesTheWindowsAndHelpMenus)
{
    std::unique_ptr<QMenu> installed = MainMenu::buildMainMenu();
    // Read before the copy is built, so that a change made by defaultMainMenu would show.
    // `installed` stays alive for the whole test, which keeps the pointers valid.
    QMenu* windows = MainMenu::windowsMenu();
    QMenu* help = MainMenu::helpMenu();
    std::unique_ptr<QMenu> copy = MainMenu::defaultMainMenu();
    EXPECT_EQ(MainMenu::windowsMenu(), windows);
    EXPECT_EQ(MainMenu::helpMenu(), help);
    EXPECT_NE(menuAt(copy.get(), QStringLiteral("Window")), windows);
}

// One case for VaultMenuTitle: the name shown for the test, the vault to title, the whole vault
// list, and the title expected.
struct TitleRow {
    const char* name;
    const char* vault;
    std::vector<const char*> all;
    const char* title;
};

class VaultMenuTitle : public ::testing::TestWithParam<TitleRow> {};

// The parent's name is added only if a different folder in the list has the same last component.
// The rows also fix the edges: the same path twice is no clash, case counts, and a vault directly
// under the root has no parent name to add.
TEST_P(VaultMenuTitle, NamesTheParentOnlyOnAClash)
{
    QStringList all;
    for (const char* path : GetParam().all)
        all << QString::fromUtf8(path);
    EXPECT_EQ(MainMenu::menuTitle(QString::fromUtf8(GetParam().vault), all).toStdString(), GetParam().title);
}

// The last argument names each case after its row. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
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
    // Made inside the home folder so that the tooltip can be checked in its shortened form, with
    // "~/" in front.
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/vaults-XXXXXX"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a/notes"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("b/notes"))));
    // Three kinds of entry: one plain, one whose folder doesn't exist and must be left out, and
    // one with a "." in its path that must come out cleaned as b/notes.
    Defaults::store().setStringList(VaultStore::key,
        {dir.filePath(QStringLiteral("a/notes")), dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("b/./notes"))});
    QMenu menu;
    MainMenu::rebuildVaultsMenu(&menu);
    QStringList rows;
    for (QAction* action : menu.actions()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && item->actionName() == QLatin1String("openVault:"))
            rows << MainMenu::displayTitle(item) + QLatin1Char('|') + item->toolTip() + QLatin1Char('|')
                    + item->representedObject().toString();
    }
    const QString shown = QStringLiteral("~/") + QFileInfo(dir.path()).fileName();
    // Each row is title, tooltip and represented path. The tooltip has the short path, but the
    // represented object keeps the full one. Both vaults are called notes, so both titles name the
    // parent.
    EXPECT_EQ(rows, (QStringList{
        QStringLiteral("notes — a|") + shown + QStringLiteral("/a/notes|") + dir.filePath(QStringLiteral("a/notes")),
        QStringLiteral("notes — b|") + shown + QStringLiteral("/b/notes|") + dir.filePath(QStringLiteral("b/notes"))}));
    for (QAction* action : menu.actions())
        EXPECT_NE(action->text(), QStringLiteral("No Vaults"));
}

// Relies on a store that holds no vaults when the test starts.
TEST(MainMenu, EmptyVaultListShowsOneDisabledItemWithoutAction)
{
    QMenu menu;
    MainMenu::rebuildVaultsMenu(&menu);
    QAction* none = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QLatin1String("No Vaults"))
            none = action;
    }
    ASSERT_NE(none, nullptr);
    // The placeholder is a plain action, not a MenuItem, so it carries no command name.
    EXPECT_EQ(qobject_cast<MenuItem*>(none), nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_TRUE(menu.actions().at(menu.actions().indexOf(none) - 1)->isSeparator());
    EXPECT_TRUE(menu.actions().at(menu.actions().indexOf(none) + 1)->isSeparator());
}

TEST(MainMenu, InstalledVaultsSubmenuFollowsTheVaultList)
{
    const auto delegate = morwick::test::launchBegun();
    // Taken before the vault is added and read again afterwards, so the submenu has to be refilled
    // in place, not replaced by another.
    QMenu* vaults = MainMenu::liveVaultsMenu();
    ASSERT_NE(vaults, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("journal"))));
    // The test never calls rebuildVaultsMenu and runs no event loop before reading the titles, so
    // the change must reach the menu within this call.
    VaultStore::add(dir.filePath(QStringLiteral("journal")));
    QStringList titles;
    for (QAction* action : vaults->actions())
        titles << MainMenu::displayTitle(action);
    EXPECT_TRUE(titles.contains(QStringLiteral("journal")));
    EXPECT_FALSE(titles.contains(QStringLiteral("No Vaults")));
}

TEST(MainMenu, VaultChangeWithoutInstalledMenuChangesNothing)
{
    // Nothing is launched here, so there is no installed menu. Adding a vault must cope with that
    // and must not create one, which the same check after the call confirms.
    EXPECT_EQ(MainMenu::liveVaultsMenu(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    VaultStore::add(folder.path());
    EXPECT_EQ(MainMenu::liveVaultsMenu(), nullptr);
}

} // namespace
