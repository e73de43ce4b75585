#pragma once

#include "app/CLIInstaller.h"
#include "app/LaunchNotices.h"
#include "app/Session.h"
#include "app/SessionRecord.h"
#include "app/WindowSession.h"
#include "platform/commands/Responder.h"
#include "settings/WebAPI.h"
#include "window/ClosedTabStack.h"

#include <QLatin1String>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace morwick {

class AboutWindowController;
class HiddenKeyEquivalents;
class InstanceServer;
class MenuItem;
class DiskChangePoller;
class MorwickWindowController;
class NewVaultPrompt;
class UpdaterService;
struct WindowServices;
class SettingsWindowController;
class ShortcutsWindowController;

// The application delegate: made once by main(), kept for the whole run and
// the last responder of every action walk. It owns the window list (every
// main window's controller, in the order added), the stack of recently
// closed windows, the installed main menu and the server that takes open
// requests from later `morwick` processes. It starts the application in its
// launch steps, routes opened files and folders to windows, answers the
// application's own commands and validates their menu items.
//
// Invariants: a controller is in windowControllers() from its creation until
// its window closes; closedWindows() never holds more than eight records,
// the most recent last. Main thread only.
class AppDelegate final : public QObject, public Responder {
    Q_OBJECT
public:
    // The appearance choice, stored under "MorwickTheme".
    enum class Theme { light, dark, system };

    static constexpr QLatin1String themeKey{"MorwickTheme"};
    static constexpr int closedWindowLimit = 8;
    // A restored session opens this many windows before the launch goes on,
    // then one a turn of the event loop, up to restoredWindowLimit; the
    // others stay in the session unopened (see unopenedWindows()).
    static constexpr int windowsRestoredAtOnce = 8;
    static constexpr int restoredWindowLimit = 50;
    // The tabs a launch restores, all windows together, and the tabs one
    // Reopen Closed Window opens: a window past the bound opens in part, the
    // rest of its tabs kept in the session as one more unopened window.
    static constexpr int restoredTabLimit = 1000;

    AppDelegate();
    ~AppDelegate() override;

    // The process entry: the application, a hand-over of the command line to
    // a running instance (this process then ends at once), else the delegate
    // and the event loop.
    static int main(int argc, char** argv);
    // The delegate of the running application, or null.
    static AppDelegate* shared();

    // The server of open requests that main() started; without one, the
    // delegate starts its own at launch.
    void setInstanceServer(std::unique_ptr<InstanceServer> server);
    // Before the event loop: theme, main menu, observers, the instance
    // server.
    void applicationWillFinishLaunching();
    // On the first turn of the event loop: a window when none was opened.
    void applicationDidFinishLaunching();
    bool isTerminating() const { return m_isTerminating; }

    // ---- Quitting and changes on disk
    // The quit path of every request to quit (the Quit command, SIGTERM, the
    // session manager): writes the session, then reviews the windows that
    // need it; quits unless a review was cancelled.
    void applicationShouldTerminate();
    bool isReviewingQuit() const { return m_isReviewingQuit; }
    DiskChangePoller* diskChangePoller() const { return m_diskChangePoller; }
    // One poll of the files on disk (see DiskChangePoller).
    void checkForExternalChanges();

    // ---- Window list
    const QList<MorwickWindowController*>& windowControllers() const { return m_windowControllers; }
    const QList<SessionRecord::Window>& closedWindows() const { return m_closedWindows; }
    // The windows of the restored session not open (yet), in session order:
    // saved with the open ones, so that their texts stay in the session.
    // Reopen Closed Window opens them once the closed windows are all open.
    const QList<SessionRecord::Window>& unopenedWindows() const { return m_unopenedWindows; }
    // Tabs closed in windows that have closed since, while no other window
    // was open to take them; the next window made takes them over.
    const ClosedTabStack& closedTabsOfClosedWindows() const { return m_closedTabsOfClosedWindows; }
    // What every window made here asks of the application (the routing of
    // picked files, the session's scratch store and close answers, the open
    // documents of all windows, a waiting update, the page setup dialog).
    // Filled once when the delegate is made; a test may replace a service
    // before it makes its windows.
    WindowServices& windowServices() { return *m_windowServices; }
    // A new window, appended to the list and shown; with `openUntitled` it
    // holds one untitled tab, else none.
    MorwickWindowController* makeWindow(bool openUntitled);
    // Called as a window starts closing, before anything in it is torn down.
    void noteWindowWillClose(MorwickWindowController* controller);
    // Called at the end of a window's close: drops it from the list.
    void windowControllerDidClose(MorwickWindowController* controller);
    // Pushes a closed window's record; the oldest falls off past eight.
    void pushClosedWindow(const SessionRecord::Window& record);
    // The stack as a restored session had it (its last eight records).
    void setClosedWindows(const QList<SessionRecord::Window>& records);
    // The key window's controller, else the last of the list, else null.
    MorwickWindowController* keyWindowController() const;
    NewVaultPrompt* newVaultPrompt() const { return m_newVaultPrompt.get(); }
    // A Dock-style reopen request (a later `morwick` with no arguments):
    // a window when there is none. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // ---- Session (AppDelegateSession.cpp)
    // At launch, with no window yet: the saved session's windows and its
    // closed-window stack.
    void restoreSession();
    // Says in the front window where the unsaved texts too large to open
    // again were kept (see SessionStore::takeSetAsideTexts); nothing when
    // none was set aside.
    void tellOfSetAsideTexts();
    // The autosave observers.
    void watchForSessionChanges();

    // ---- Saves a crash interrupted (AppDelegateSaveRecovery.cpp)
    // At launch, once a window is open: the leftovers of saves that a
    // process which died left are removed, and a document whose rewrite did
    // not finish is opened as it is on disk with the complete text that was
    // being saved beside it as an unsaved tab, and an alert saying so.
    void recoverInterruptedSaves();
    // Once the first window is up, an alert tells that the session folder
    // cannot be used: `message` what is wrong, `details` where unsaved
    // texts are kept and what to do.
    void warnAboutSessionFolder(const QString& message, const QString& details);

    // ---- Open routing (absolute paths)
    void openPaths(const QStringList& paths);
    void openPicked(const QStringList& paths, MorwickWindowController* preferred);
    MorwickWindowController* placeFolder(const QString& folder, MorwickWindowController* preferred);
    void openFiles(const QStringList& files, MorwickWindowController* preferred);
    void switchToFolder(const QString& folder, MorwickWindowController* preferred);

    // ---- Theme
    Theme theme() const;
    // Stores the choice, applies it and emits themeChanged(), even when it is
    // unchanged.
    void setTheme(Theme theme);
    void applyTheme();

    // ---- Main menu (one catalogue; every window's menu bar shows it)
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
    // Installs a built menu as the main menu and in every window's menu bar,
    // its menus lettered for the bar's Alt keys.
    void installMainMenu(std::unique_ptr<QMenu> menu);

    // ---- Outside services (AppDelegateServices.cpp)
    // Sends a launch event; by default through the configured web service
    // (failing as unconfigured, silently, when there is none).
    using SubmitAppEvent = std::function<void(const WebAPI::AppEventSubmission& submission, QObject* context,
                                              WebAPI::AppEventHandler done)>;
    SubmitAppEvent submitAppEvent;
    static SubmitAppEvent defaultSubmitAppEvent();
    // Sends this launch's event; once the service accepted it, its version
    // becomes the last-run version.
    void recordLaunchEvent();
    void recordLaunchEvent(const WebAPI::AppEventSubmission& submission);
    // Made at the end of launching; it checks for updates only in a build
    // that carries the feed's public key.
    UpdaterService* updaterService() const { return m_updaterService; }
    void setUpdaterService(UpdaterService* service);
    AboutWindowController* aboutWindowController() const { return m_aboutWindowController.get(); }
    void showAbout();
    void checkForUpdates();
    const CLIInstaller& cliInstaller() const { return m_cliInstaller; }
    void setCLIInstaller(const CLIInstaller& installer) { m_cliInstaller = installer; }
    // The shell-command item: asks to install or to uninstall, then does it.
    void toggleShellCommand();

    // ---- Settings windows (AppDelegateSettings.cpp), made on first use
    // Shows the settings window, re-read, key and in front.
    void showSettings();
    // The same, on the tab with that label.
    void showSettingsPane(const QString& label);
    // Shows the keyboard-shortcuts window, or hides it while it is visible.
    void showKeyboardShortcuts();
    SettingsWindowController* settingsWindowController() const { return m_settingsWindowController.get(); }
    ShortcutsWindowController* shortcutsWindowController() const { return m_shortcutsWindowController.get(); }

    // ---- Commands and validation
    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;
    bool validateMenuItem(MenuItem* item);

Q_SIGNALS:
    // The appearance choice was set (see setTheme).
    void themeChanged();

protected:
    // Watches the main windows for their close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RoutingHost;

    // The delegate's commands, action name -> what it does and whether its
    // item is enabled (no validation: always). Commands that act on the key
    // window are disabled while that window shows a sheet.
    struct Action {
        std::function<void(AppDelegate&, QObject* sender, QWidget* target)> perform;
        std::function<bool(AppDelegate&, MenuItem* item)> validate;
        bool actsOnKeyWindow = false;
    };
    using ActionTable = QHash<QString, Action>;
    static const ActionTable& actions();
    static void addSettingsActions(ActionTable& table);

    void reopenClosedWindow();
    void newWindow();
    void newTab(QObject* sender);
    void openDocument();
    // A font-size command ("increaseFontSize:" …).
    void changeFontSize(const QString& action, QObject* sender);
    void toggleShowHiddenFiles();
    void openVault(QObject* sender);
    void addVault();
    void newVault();
    // The window sheets of the vault commands go on: the key window, else
    // the last window's; null for application-modal.
    QWidget* vaultSheetParent() const;
    // The Add Vault chooser: a folder picked becomes a vault and opens.
    void chooseVault(const QString& prompt, const QString& message);
    void attachMenuBar(MorwickWindowController* controller);
    void watchWindowClose(MorwickWindowController* controller);
    Session::WindowControllerSource sessionWindowSource();
    void captureClosingWindow(MorwickWindowController* controller);
    void restoreRecord(const SessionRecord& record);
    // Opens the next of the session's windows still to restore on a later
    // turn, unless a quit began.
    void restoreNextWindowSoon(std::shared_ptr<WindowSession::RestoredDocuments> documents);
    // Says once that windows of the session were left unopened.
    void tellOfUnopenedWindows();
    // The first of the unopened windows, cut to `tabLimit` tabs: what was
    // cut off stays first among them.
    SessionRecord::Window takeUnopenedWindow(int tabLimit);
    // A closing window's closed tabs go to another open window, else to the
    // delegate until a window is made: their kept texts outlive the window.
    void keepClosedTabs(MorwickWindowController* closing);
    void adoptClosedTabs(MorwickWindowController* controller);
    MorwickWindowController* restoreWindow(const SessionRecord::Window& record,
                                           WindowSession::RestoredDocuments& documents);
    void observeLaunchNotifications();
    void startInstanceServer();
    void startPing();
    void confirmInstallShellCommand(const CLIInstaller::Status& status);
    void confirmUninstallShellCommand();
    void changeShellCommand(bool install);
    void reportShellCommand(const CLIInstaller::Outcome& outcome, const QString& success, const QString& detail,
                            const QString& failure);
    QWidget* alertWindow() const;
    // An alert saying that speech failed and why.
    void tellSpeechFailed(const QString& reason);
    // An alert, once a run, saying that the personal word list was skipped.
    void tellWordListSkipped(const QString& problem);
    // An alert, at launch, saying why the settings file is not used; none
    // when it is.
    void tellOfUnusedSettingsFile();
    void installQuitAndDiskWatchers();
    // The services handed to every window (AppDelegateWindowServices.cpp).
    std::shared_ptr<WindowServices> makeWindowServices();
    // Ends the process once the quit review agreed.
    void quitAgreed();

    QList<MorwickWindowController*> m_windowControllers; // owned
    QList<SessionRecord::Window> m_closedWindows;
    QList<SessionRecord::Window> m_unopenedWindows;
    // How many of m_unopenedWindows the launch still opens by itself.
    int m_windowsStillToRestore = 0;
    // How many more tabs the launch opens by itself.
    int m_tabsStillToRestore = 0;
    std::shared_ptr<WindowServices> m_windowServices;
    ClosedTabStack m_closedTabsOfClosedWindows;
    // Closed tabs' texts go to the session's scratch files and closes ask
    // the session (from installQuitAndDiskWatchers()); a kept text also
    // schedules a session save (from watchForSessionChanges()).
    bool m_keepsSessionTexts = false;
    bool m_watchesSession = false;
    bool m_isTerminating = false;
    bool m_toldWordListProblem = false;
    LaunchNotices m_launchNotices;
    bool m_isReviewingQuit = false;
    DiskChangePoller* m_diskChangePoller = nullptr; // a child of the delegate
    std::unique_ptr<QMenu> m_mainMenu;
    QList<QPointer<QMenuBar>> m_menuBars;
    std::unique_ptr<HiddenKeyEquivalents> m_hiddenKeys;
    std::unique_ptr<InstanceServer> m_instanceServer;
    QPalette m_systemPalette;
    UpdaterService* m_updaterService = nullptr; // a child of the delegate
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
    CLIInstaller m_cliInstaller;
    std::unique_ptr<SettingsWindowController> m_settingsWindowController;
    std::unique_ptr<ShortcutsWindowController> m_shortcutsWindowController;
    // The New Vault prompt showing (or last cancelled), until a vault is made.
    std::unique_ptr<NewVaultPrompt> m_newVaultPrompt;
};

} // namespace morwick
