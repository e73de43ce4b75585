#pragma once

#include <QLatin1String>
#include <QObject>
#include <QPalette>

namespace morwick {

// The appearance the user chose, stored under "MorwickTheme": light, dark,
// or the palette the system gave the application at start, which it keeps.
// Applying it sets the application's palette. Main thread only.
class ThemeSetting final : public QObject {
    Q_OBJECT
public:
    enum class Theme { light, dark, system };

    static constexpr QLatin1String themeKey{"MorwickTheme"};

    // Keeps the application's palette as it is now as the system's.
    explicit ThemeSetting(QObject* parent = nullptr);

    Theme theme() const;
    // Stores the choice, applies it and emits themeChanged(), even when it is
    // unchanged.
    void setTheme(Theme theme);
    void applyTheme();

Q_SIGNALS:
    // The appearance choice was set (see setTheme).
    void themeChanged();

private:
    QPalette m_systemPalette;
};

} // namespace morwick
