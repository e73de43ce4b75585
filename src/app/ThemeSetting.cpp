/*
 * Keeps the chosen theme as a name in the defaults store and turns it into the application's
 * palette. No member caches the choice: theme() reads the store at each call. setTheme() therefore
 * has to store the name before applyTheme(), which reads it back.
 */
#include "app/ThemeSetting.h"

#include "core/Defaults.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace morwick {

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x20, 0x20, 0x20);
    const QColor text(0xec, 0xef, 0xf4);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8f, 0x98));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa0, 0xff));
    p.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group sets a role for the disabled state as well, so these greys have
    // to come after the plain colours or be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

} // namespace

// Has to run before a theme is applied: a dark palette set earlier would be kept as the system's.
ThemeSetting::ThemeSetting(QObject* parent) : QObject(parent), m_systemPalette(QApplication::palette()) {}

ThemeSetting::Theme ThemeSetting::theme() const
{
    const QString stored = Defaults::store().stringValue(themeKey);
    if (stored == QLatin1String("light"))
        return Theme::light;
    if (stored == QLatin1String("dark"))
        return Theme::dark;
    // Any other stored text, such as "Dark", counts as system.
    return Theme::system;
}

void ThemeSetting::setTheme(Theme theme)
{
    const char* name = theme == Theme::light ? "light" : theme == Theme::dark ? "dark" : "system";
    Defaults::store().setString(themeKey, QString::fromLatin1(name));
    applyTheme();
    // Comes last, so directly connected listeners find the new choice stored and its palette set.
    Q_EMIT themeChanged();
}

void ThemeSetting::applyTheme()
{
    switch (theme()) {
    case Theme::light:
        // Light is the current style's standard palette, which may differ from the one kept at
        // construction.
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case Theme::dark:
        QApplication::setPalette(darkPalette());
        break;
    case Theme::system:
        QApplication::setPalette(m_systemPalette);
        break;
    }
}

} // namespace morwick
