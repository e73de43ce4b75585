// The main menu: built from the main menu table, whose rows give every
// command and its default key equivalent; the parts made from data held
// elsewhere are filled here.
#include "app/MainMenu.h"

#include "app/HiddenKeyEquivalents.h"
#include "app/WindowList.h"
#include "core/ShortcutOverrides.h"
#include "window/MorwickWindowController.h"

#include "core/MainMenuTable.h"
#include "core/MenuTableBuilder.h"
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
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace morwick {

namespace {

using Section = MainMenuTable::Section;

// These become null by themselves when their menu is deleted, so the accessors return null and not
// a dangling pointer. The Windows and Help pointers are set as a side effect of building a menu,
// the main one only on installation.
QPointer<QMenu> g_mainMenu;
QPointer<QMenu> g_windowsMenu;
QPointer<QMenu> g_helpMenu;

// The recent files above "Clear Menu", refreshed each time the menu opens
// (the desktop keeps no recent-documents list for us).
void fillOpenRecent(QMenu* menu)
{
    // Entries are recognised by the property set on them below, so "Clear Menu" survives each
    // refresh.
    QList<QAction*> stale;
    for (QAction* action : menu->actions()) {
        if (action->property("morwickRecentEntry").toBool())
            stale << action;
    }
    for (QAction* action : stale)
        delete action;
    // With the old entries gone, the first action left is the place to insert before. In an empty
    // menu it is null, and inserting before null appends.
    QAction* clear = menu->actions().value(0);
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        const QString title = NativePath::displayed(QFileInfo(path).fileName());
        auto* item = new MenuItem(MenuMnemonics::titleWithMnemonic(title, {}), ActionName::openRecentDocument, menu);
        // The item opens the file by its bytes; people read the text.
        item->setRepresentedObject(path);
        item->setToolTip(NativePath::displayed(path));
        item->setProperty("morwickRecentEntry", true);
        menu->insertAction(clear, item);
    }
    if (!paths.isEmpty()) {
        QAction* separator = menu->insertSeparator(clear);
        // The separator carries the mark too; otherwise one more would be left behind each time
        // the menu opens.
        separator->setProperty("morwickRecentEntry", true);
    }
}

// One item per vault, or one disabled item saying there is none.
void fillVaultList(QMenu* menu)
{
    const QList<Vault> vaults = VaultStore::vaults();
    // All paths are gathered before the first item is made, because a vault's title depends on the
    // names of the others.
    QStringList paths;
    for (const Vault& vault : vaults)
        paths << vault.path;
    for (const Vault& vault : vaults) {
        const QString title = MainMenu::menuTitle(vault.path, paths);
        auto* item = new MenuItem(MenuMnemonics::titleWithMnemonic(title, {}), ActionName::openVault, menu);
        item->setRepresentedObject(vault.path);
        item->setToolTip(VaultLocation::display(vault.path, QDir::homePath()));
        menu->addAction(item);
    }
    if (vaults.isEmpty()) {
        // No action: the item stays disabled.
        QAction* none = menu->addAction(QStringLiteral("No Vaults"));
        none->setEnabled(false);
    }
}

// The parts of the menu made from data held elsewhere.
void fillSection(Section section, QMenu* menu)
{
    switch (section) {
    case Section::vaults:
        // Builds the rows of that section with fillSection as the filler again, which is how a
        // vault list row inside it gets filled.
        MainMenu::rebuildVaultsMenu(menu);
        break;
    case Section::vaultList:
        fillVaultList(menu);
        break;
    case Section::recentDocuments:
        // Filled on opening and not at build time, so the list is current. The menu is also the
        // connection's context, which ends the connection with it.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { fillOpenRecent(menu); });
        break;
    case Section::reopenEncodings:
        DocumentFormatMenus::addReopenEncodingItems(menu);
        break;
    case Section::saveEncodings:
        DocumentFormatMenus::addSaveEncodingItems(menu);
        break;
    case Section::lineCommands:
        EditorTextView::addLineCommands(menu);
        break;
    case Section::indentation:
        DocumentFormatMenus::addIndentationItems(menu);
        break;
    case Section::syntax:
        DocumentFormatMenus::addSyntaxItems(menu);
        break;
    case Section::lineEndings:
        DocumentFormatMenus::addLineEndingItems(menu);
        break;
    case Section::windowsMenu:
        // Every build overwrites this, including one whose menu is never installed;
        // defaultMainMenu puts the earlier value back.
        g_windowsMenu = menu;
        break;
    case Section::helpMenu:
        g_helpMenu = menu;
        break;
    }
}

// Validated, then lettered: validation may retitle an item.
void attachValidationEverywhere(QMenu* menu)
{
    CommandRouter::attachValidation(menu);
    // Qt runs slots in the order they were connected. The recent files are connected while the
    // menu is built, so their items are already there when this one hands out letters.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MenuMnemonics::assign(menu); });
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            attachValidationEverywhere(submenu);
    }
}

} // namespace

QString MainMenu::displayTitle(const QAction* item)
{
    return MenuMnemonics::plainTitle(item->text());
}

std::unique_ptr<QMenu> MainMenu::buildMainMenu()
{
    auto main = std::make_unique<QMenu>();
    MenuTableBuilder::add(main.get(), MainMenuTable::rows(), fillSection);
    // Runs after the table has been filled in, because the walk reaches only the submenus that
    // exist by then.
    attachValidationEverywhere(main.get());
    return main;
}

std::unique_ptr<QMenu> MainMenu::defaultMainMenu()
{
    // Building the copy redirects both pointers to its own submenus, so they are saved first and
    // restored afterwards. Without that, windowsMenu and helpMenu would return menus of the copy,
    // and null once it is deleted.
    const QPointer<QMenu> windows = g_windowsMenu;
    const QPointer<QMenu> help = g_helpMenu;
    std::unique_ptr<QMenu> menu = buildMainMenu();
    g_windowsMenu = windows;
    g_helpMenu = help;
    return menu;
}

QMenu* MainMenu::windowsMenu()
{
    return g_windowsMenu;
}

QMenu* MainMenu::helpMenu()
{
    return g_helpMenu;
}

// Can be run repeatedly on the same menu. Only the items are replaced: slots connected to the menu
// itself, such as the lettering, stay connected.
void MainMenu::rebuildVaultsMenu(QMenu* menu)
{
    // Deletes the items the menu owns.
    menu->clear();
    MenuTableBuilder::add(menu, MainMenuTable::sectionRows(Section::vaults), fillSection);
}

QString MainMenu::menuTitle(const QString& vaultPath, const QStringList& vaultPaths)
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

// Finds the submenu by its visible titles, so "File" and "Vaults" must match the titles in the
// menu table; if either is renamed there, this returns null and refreshVaults does nothing.
QMenu* MainMenu::liveVaultsMenu()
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

QMenu* MainMenu::mainMenu()
{
    return g_mainMenu;
}

void MainMenu::refreshVaults()
{
    QMenu* vaults = liveVaultsMenu();
    if (!vaults)
        return;
    rebuildVaultsMenu(vaults);
    // The rebuilt items come with the default keys of the table, so the user's own have to be
    // applied again.
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    if (!overrides.isEmpty())
        ShortcutOverrides::apply(overrides, vaults->actions());
}

MainMenu::MainMenu(WindowList& windows) : m_windows(windows) {}

MainMenu::~MainMenu()
{
    if (m_hiddenKeys)
        qApp->removeEventFilter(m_hiddenKeys.get());
    // Cleared only if it still refers to this object's menu, so a menu installed by another
    // instance stays reachable.
    if (g_mainMenu == m_mainMenu.get())
        g_mainMenu = nullptr;
}

void MainMenu::install()
{
    std::unique_ptr<QMenu> menu = buildMainMenu();
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    if (!overrides.isEmpty())
        ShortcutOverrides::apply(overrides, menu->actions());
    installMenu(std::move(menu));
    if (!m_hiddenKeys) {
        // Created once and kept over later installs: it asks for the main menu through the
        // function, so it holds no pointer to a menu that has been replaced.
        m_hiddenKeys = std::make_unique<HiddenKeyEquivalents>([] { return MainMenu::mainMenu(); });
        qApp->installEventFilter(m_hiddenKeys.get());
    }
}

void MainMenu::attachMenuBar(MorwickWindowController* controller)
{
    QWidget* window = controller->window();
    if (!window || !window->layout())
        return;
    // The window owns the bar, and the bar only borrows the top-level actions, which stay with
    // m_mainMenu. A bar attached before install starts empty and is filled by installMenu, which
    // is why it is remembered even then.
    auto* bar = new QMenuBar(window);
    if (m_mainMenu) {
        for (QAction* top : m_mainMenu->actions())
            bar->addAction(top);
    }
    window->layout()->setMenuBar(bar);
    m_menuBars << bar;
}

void MainMenu::installMenu(std::unique_ptr<QMenu> menu)
{
    QMenu* windows = windowsMenu();
    // The remembered Windows menu may belong to a menu other than the one being installed; only
    // one found inside it gets the window list.
    if (windows && menu && menu->findChildren<QMenu*>().contains(windows)) {
        // The desktop lists no windows in an application's menu: the Window
        // menu does, each time it opens.
        WindowList* list = &m_windows;
        // The list is captured as a plain pointer, so the WindowList has to outlive the menu.
        QObject::connect(windows, &QMenu::aboutToShow, windows, [list, windows] {
            for (QAction* action : windows->actions()) {
                if (action->property("morwickWindowEntry").toBool())
                    delete action;
            }
            bool separated = false;
            for (MorwickWindowController* controller : list->controllers()) {
                QWidget* window = controller->window();
                if (!window)
                    continue;
                // The separator waits for the first controller that has a window, so the menu
                // never ends in a bare line.
                if (!separated) {
                    windows->addSeparator()->setProperty("morwickWindowEntry", true);
                    separated = true;
                }
                QAction* entry = windows->addAction(MenuMnemonics::titleWithMnemonic(controller->shownTitle(), {}));
                entry->setProperty("morwickWindowEntry", true);
                entry->setCheckable(true);
                entry->setChecked(window == QApplication::activeWindow());
                // The window may be closed while the menu is open; the guarded pointer is then
                // null and the click does nothing.
                QPointer<MorwickWindowController> target(controller);
                QObject::connect(entry, &QAction::triggered, entry, [target] {
                    if (target)
                        WindowList::bringToFront(target);
                });
            }
            // The entries come after the menu's own letters were given.
            MenuMnemonics::assign(windows);
        });
    }
    MenuMnemonics::assignMenuBar(menu.get());
    for (const QPointer<QMenuBar>& bar : std::as_const(m_menuBars)) {
        // Bars of closed windows have become null.
        if (!bar)
            continue;
        bar->clear();
        if (menu) {
            for (QAction* top : menu->actions())
                bar->addAction(top);
        }
    }
    // The assignment deletes the previous menu and its actions, so it comes after every bar has
    // been given the new ones.
    m_mainMenu = std::move(menu);
    g_mainMenu = m_mainMenu.get();
}

} // namespace morwick
