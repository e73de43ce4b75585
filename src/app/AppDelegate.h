#pragma once

#include "app/LaunchNotices.h"
#include "platform/commands/Responder.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace morwick {

class ApplicationAlerts;
class ApplicationCommands;
class ApplicationQuit;
class ClosedWindowStack;
class DiskChangePoller;
class InstanceServer;
class MainMenu;
class MenuItem;
class MorwickWindowController;
class OutsideServices;
class SessionRestore;
class SettingsWindows;
class ShellCommandToggle;
class ThemeSetting;
class VaultCommands;
class WindowList;
class WindowRouter;
struct WindowServices;

// The application delegate: made once by main(), kept for the whole run and
// the last responder of every action walk. It makes the application's parts
// and wires them to each other: the window list and the routing of opened
// files and folders, the main menu, the theme, the session's restore and
// closed-window stack, the quit, the vaults, the settings windows, the
// outside services and the shell command, and the server that takes open
// requests from later `morwick` processes. It starts the application in its
// launch steps; the parts hold the features, the delegate only their
// order and their connections. Main thread only.
class AppDelegate final : public QObject, public Responder {
    Q_OBJECT
public:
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
    // server, the session's keeping of texts and the quit's watchers.
    void applicationWillFinishLaunching();
    // On the first turn of the event loop: the saved session or a window
    // when none was opened, the saves a crash interrupted, what the launch
    // has to tell, the autosave and the outside services.
    void applicationDidFinishLaunching();
    // Once the first window is up, an alert tells that the session folder
    // cannot be used: `message` what is wrong, `details` where unsaved
    // texts are kept and what to do.
    void warnAboutSessionFolder(const QString& message, const QString& details);
    // At launch, with no window yet: the saved session's windows and its
    // closed-window stack.
    void restoreSession();

    // The quit path of every request to quit (see ApplicationQuit).
    void applicationShouldTerminate();
    bool isTerminating() const;

    // The window list's windows, in the order made (see WindowList).
    const QList<MorwickWindowController*>& windowControllers() const;
    MorwickWindowController* makeWindow(bool openUntitled);
    MorwickWindowController* keyWindowController() const;
    // Files and folders to open, by absolute path (see WindowRouter).
    void openPaths(const QStringList& paths);
    // What every window made here asks of the application (the routing of
    // picked files, the session's scratch store and close answers, the open
    // documents of all windows, a waiting update, the page setup dialog).
    // Filled once when the delegate is made; a test may replace a service
    // before it makes its windows.
    WindowServices& windowServices() { return *m_windowServices; }

    // ---- The parts
    WindowList& windows() { return *m_windows; }
    WindowRouter& router() { return *m_router; }
    ThemeSetting& themeSetting() { return *m_theme; }
    SessionRestore& sessionRestore() { return *m_sessionRestore; }
    const SessionRestore& sessionRestore() const { return *m_sessionRestore; }
    ClosedWindowStack& closedWindowStack() { return *m_closedWindows; }
    const ClosedWindowStack& closedWindowStack() const { return *m_closedWindows; }
    ApplicationQuit& applicationQuit() { return *m_quit; }
    VaultCommands& vaults() { return *m_vaults; }
    SettingsWindows& settingsWindows() { return *m_settingsWindows; }
    OutsideServices& outsideServices() { return *m_outsideServices; }
    ShellCommandToggle& shellCommand() { return *m_shellCommand; }

    // ---- Commands and validation (see ApplicationCommands)
    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;
    bool validateMenuItem(MenuItem* item);

private:
    // The services handed to every window (AppDelegateWindowServices.cpp).
    std::shared_ptr<WindowServices> makeWindowServices();
    // What a window joining or leaving the list means to the other parts.
    void wireWindowList();
    // What the speech, the spelling, the vault list and the key equivalents
    // report goes to the parts that show it.
    void observeApplicationNotifications();
    void startInstanceServer();
    // Closed tabs' texts go to the session's scratch files, closes ask the
    // session, a text it cannot keep is said, and files are watched on disk.
    void keepSessionTexts();
    // The autosave observers.
    void watchForSessionChanges();

    std::shared_ptr<WindowServices> m_windowServices;
    std::unique_ptr<ThemeSetting> m_theme;
    std::unique_ptr<WindowList> m_windows;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<SessionRestore> m_sessionRestore;
    std::unique_ptr<ClosedWindowStack> m_closedWindows;
    std::unique_ptr<ApplicationQuit> m_quit;
    std::unique_ptr<VaultCommands> m_vaults;
    std::unique_ptr<SettingsWindows> m_settingsWindows;
    std::unique_ptr<OutsideServices> m_outsideServices;
    std::unique_ptr<ShellCommandToggle> m_shellCommand;
    std::unique_ptr<ApplicationAlerts> m_alerts;
    std::unique_ptr<ApplicationCommands> m_commands;
    std::unique_ptr<InstanceServer> m_instanceServer;
    LaunchNotices m_launchNotices;
    DiskChangePoller* m_diskChangePoller = nullptr; // a child of the delegate
    // Closed tabs' texts go to the session's scratch files and closes ask
    // the session (from keepSessionTexts()); a kept text also schedules a
    // session save (from watchForSessionChanges()).
    bool m_keepsSessionTexts = false;
    bool m_watchesSession = false;
};

} // namespace morwick
