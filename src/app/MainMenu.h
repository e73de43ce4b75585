#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;

namespace morwick {

class HiddenKeyEquivalents;
class MorwickWindowController;
class WindowList;

// The main menu: one catalogue, built from the main menu table, whose rows
// give every command and its default key equivalent, the parts made from
// data held elsewhere filled in here. One menu is installed at a time; every
// window's menu bar shows it, its Window menu lists the windows each time it
// opens, and its key equivalents work while its items are hidden. Owns the
// installed menu and nothing of the windows. Main thread only.
class MainMenu final {
public:
    explicit MainMenu(WindowList& windows);
    ~MainMenu();

    static std::unique_ptr<QMenu> buildMainMenu();
    // A catalogue copy with the default key equivalents; the application's
    // windows and help menus stay those of the installed menu.
    static std::unique_ptr<QMenu> defaultMainMenu();
    static void rebuildVaultsMenu(QMenu* menu);
    static QString menuTitle(const QString& vaultPath, const QStringList& vaultPaths);
    // The installed menu's File ▸ Vaults submenu, or null.
    static QMenu* liveVaultsMenu();
    // The installed main menu, or null.
    static QMenu* mainMenu();
    // The application's windows menu and help menu.
    static QMenu* windowsMenu();
    static QMenu* helpMenu();
    // A menu item's title as the user reads it, without its mnemonic mark
    // ("&&" is Qt's spelling of "&").
    static QString displayTitle(const QAction* item);
    // The vault list changed: the installed menu's Vaults submenu is built
    // again, with the user's key equivalents.
    static void refreshVaults();

    // Builds the menu with the user's key equivalents and installs it as
    // the main menu and in every window's menu bar, its menus lettered for
    // the bar's Alt keys; the first one also starts the hidden items' keys.
    void install();
    // Gives a window a menu bar showing the installed menu.
    void attachMenuBar(MorwickWindowController* controller);

private:
    void installMenu(std::unique_ptr<QMenu> menu);

    WindowList& m_windows;
    std::unique_ptr<QMenu> m_mainMenu;
    QList<QPointer<QMenuBar>> m_menuBars;
    std::unique_ptr<HiddenKeyEquivalents> m_hiddenKeys;
};

} // namespace morwick
