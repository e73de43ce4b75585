/*
 * Creates the settings and shortcuts controllers on demand and brings their windows to the front.
 * The settings controller is wired once, at creation: callbacks carry the theme out and back as a
 * name, and each themeChanged() refreshes its controls. Methods that need a controller either
 * create it first or do nothing without one.
 */
#include "app/SettingsWindows.h"

#include "app/MainMenu.h"
#include "app/SessionStore.h"
#include "app/ThemeSetting.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutsWindowController.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace morwick {

namespace {

void showInFront(QWidget* window)
{
    // On a window that is already visible, show() changes nothing; raise() puts it above the
    // others and activateWindow() asks for the keyboard focus.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SettingsWindows::SettingsWindows(ThemeSetting& theme) : m_theme(theme) {}

// Defined here because the unique_ptr members need the complete controller types, which the header
// only declares.
SettingsWindows::~SettingsWindows() = default;

void SettingsWindows::showSettings()
{
    if (!m_settingsWindowController) {
        m_settingsWindowController = std::make_unique<SettingsWindowController>([] { return MainMenu::defaultMainMenu(); });
        QObject::connect(&m_theme, &ThemeSetting::themeChanged, m_settingsWindowController.get(),
                         &SettingsWindowController::refresh);
        // The callbacks hold a guarded pointer, which becomes null when the theme object is
        // destroyed: the name then reads as "system" and a selection is dropped.
        QPointer<ThemeSetting> theme(&m_theme);
        m_settingsWindowController->currentThemeName = [theme] {
            if (!theme)
                return QStringLiteral("system");
            switch (theme->theme()) {
            case ThemeSetting::Theme::light:
                return QStringLiteral("light");
            case ThemeSetting::Theme::dark:
                return QStringLiteral("dark");
            case ThemeSetting::Theme::system:
                break;
            }
            return QStringLiteral("system");
        };
        m_settingsWindowController->onThemeSelected = [theme](const QString& name) {
            if (!theme)
                return;
            // The match is exact, so every other name, even "Dark", chooses system.
            theme->setTheme(name == QLatin1String("light") ? ThemeSetting::Theme::light
                                : name == QLatin1String("dark") ? ThemeSetting::Theme::dark
                                                               : ThemeSetting::Theme::system);
        };
        m_settingsWindowController->clearSavedSession = [] { SessionStore::clear(); };
    }
    // Showing re-reads every control.
    m_settingsWindowController->showWindow();
    showInFront(m_settingsWindowController->window());
}

void SettingsWindows::showSettingsPane(const QString& label)
{
    // Comes first because it creates the controller that selectPane() is called on.
    showSettings();
    m_settingsWindowController->selectPane(label);
}

void SettingsWindows::showKeyboardShortcuts()
{
    if (showsKeyboardShortcuts()) {
        m_shortcutsWindowController->window()->hide();
        return;
    }
    if (!m_shortcutsWindowController)
        m_shortcutsWindowController = std::make_unique<ShortcutsWindowController>([] { return MainMenu::mainMenu(); });
    showInFront(m_shortcutsWindowController->window());
}

bool SettingsWindows::showsKeyboardShortcuts() const
{
    return m_shortcutsWindowController && m_shortcutsWindowController->window()->isVisible();
}

void SettingsWindows::shortcutsChanged()
{
    // Tests that the window exists, not that it is visible, so a hidden one is rebuilt too.
    if (m_shortcutsWindowController)
        m_shortcutsWindowController->rebuildContent();
}

} // namespace morwick
