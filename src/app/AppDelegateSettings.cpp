// The settings window and the keyboard-shortcuts window: made on first use,
// kept for the rest of the run (closing them only hides them).
#include "app/AppDelegate.h"

#include "app/SessionStore.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutsWindowController.h"

#include <QMenu>
#include <QWidget>

namespace morwick {

namespace {

// show() alone does not lift a window that is already open behind others, so it is also raised and
// then asked to take the keyboard.
void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void AppDelegate::showSettings()
{
    // All the wiring is done once, together with the controller. Connecting on every call would
    // make one theme change refresh the window several times.
    if (!m_settingsWindowController) {
        m_settingsWindowController = std::make_unique<SettingsWindowController>([] { return defaultMainMenu(); });
        connect(this, &AppDelegate::themeChanged, m_settingsWindowController.get(), &SettingsWindowController::refresh);
        // The functions below are stored in the controller, so they hold a guarded pointer and
        // test it on each use.
        QPointer<AppDelegate> self(this);
        m_settingsWindowController->currentThemeName = [self] {
            if (!self)
                return QStringLiteral("system");
            switch (self->theme()) {
            case Theme::light:
                return QStringLiteral("light");
            case Theme::dark:
                return QStringLiteral("dark");
            case Theme::system:
                break;
            }
            // Reached for the system theme, and the same name is given when the delegate is gone.
            return QStringLiteral("system");
        };
        m_settingsWindowController->onThemeSelected = [self](const QString& name) {
            if (!self)
                return;
            // Any name other than "light" or "dark" selects the system theme.
            self->setTheme(name == QLatin1String("light") ? Theme::light
                               : name == QLatin1String("dark") ? Theme::dark
                                                              : Theme::system);
        };
        m_settingsWindowController->clearSavedSession = [] { SessionStore::clear(); };
    }
    // Showing re-reads every control.
    m_settingsWindowController->showWindow();
    bringToFront(m_settingsWindowController->window());
}

void AppDelegate::showSettingsPane(const QString& label)
{
    showSettings();
    // Relies on showSettings() having made the controller; before that call the pointer may still
    // be null.
    m_settingsWindowController->selectPane(label);
}

void AppDelegate::showKeyboardShortcuts()
{
    // The command is a toggle: a visible window is hidden and the call ends. Otherwise the window
    // is made if need be and brought to the front.
    if (m_shortcutsWindowController && m_shortcutsWindowController->window()->isVisible()) {
        m_shortcutsWindowController->window()->hide();
        return;
    }
    // This window is given mainMenu(), while the settings window is given defaultMainMenu().
    if (!m_shortcutsWindowController)
        m_shortcutsWindowController = std::make_unique<ShortcutsWindowController>([] { return mainMenu(); });
    bringToFront(m_shortcutsWindowController->window());
}

void AppDelegate::addSettingsActions(ActionTable& table)
{
    const auto add = [&table](const char* name, Action action) { table.insert(QString::fromLatin1(name), action); };
    add(ActionName::showSettings, {[](AppDelegate& d, QObject*, QWidget*) { d.showSettings(); }, nullptr});
    add(ActionName::showShortcutSettings,
        {[](AppDelegate& d, QObject*, QWidget*) { d.showSettingsPane(QStringLiteral("Shortcuts")); }, nullptr});
    add(ActionName::showVaultSettings,
        {[](AppDelegate& d, QObject*, QWidget*) { d.showSettingsPane(QStringLiteral("Vaults")); }, nullptr});
    // Feedback has no window of its own; it opens the Help pane of the settings.
    add(ActionName::sendFeedback, {[](AppDelegate& d, QObject*, QWidget*) { d.showSettingsPane(QStringLiteral("Help")); }, nullptr});
    add(ActionName::showKeyboardShortcuts, {[](AppDelegate& d, QObject*, QWidget*) { d.showKeyboardShortcuts(); },
                                   [](AppDelegate& d, MenuItem* item) {
                                       // The title follows the same test that
                                       // showKeyboardShortcuts() uses, so it names what the
                                       // command will do. The pointer is tested first because the
                                       // window is made only on first use.
                                       const bool visible = d.m_shortcutsWindowController
                                           && d.m_shortcutsWindowController->window()->isVisible();
                                       item->setText(visible ? QStringLiteral("Hide Keyboard Shortcuts")
                                                             : QStringLiteral("Keyboard Shortcuts"));
                                       return true;
                                   }});
}

} // namespace morwick
