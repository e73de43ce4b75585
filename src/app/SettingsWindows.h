#pragma once

#include <QString>

#include <memory>

namespace morwick {

class SettingsWindowController;
class ShortcutsWindowController;
class ThemeSetting;

// The settings window and the keyboard-shortcuts window: made on first use,
// kept for the rest of the run (closing them only hides them). The settings
// window reads and sets the theme through `theme`. Main thread only.
class SettingsWindows final {
public:
    explicit SettingsWindows(ThemeSetting& theme);
    ~SettingsWindows();

    // Shows the settings window, re-read, key and in front.
    void showSettings();
    // The same, on the tab with that label.
    void showSettingsPane(const QString& label);
    // Shows the keyboard-shortcuts window, or hides it while it is visible.
    void showKeyboardShortcuts();
    // Whether the keyboard-shortcuts window is showing.
    bool showsKeyboardShortcuts() const;
    // The installed menu's key equivalents changed.
    void shortcutsChanged();
    SettingsWindowController* settingsWindowController() const { return m_settingsWindowController.get(); }
    ShortcutsWindowController* shortcutsWindowController() const { return m_shortcutsWindowController.get(); }

private:
    ThemeSetting& m_theme;
    std::unique_ptr<SettingsWindowController> m_settingsWindowController;
    std::unique_ptr<ShortcutsWindowController> m_shortcutsWindowController;
};

} // namespace morwick
