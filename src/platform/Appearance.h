#pragma once

#include <QMap>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace morwick {

// The user's theme choice: follow the system, or force light or dark.
enum class ThemeChoice { System, Light, Dark };

// The desktop's accessibility display options.
struct AccessibilityFlags {
    bool increaseContrast = false;
    bool reduceMotion = false;
    bool differentiateWithoutColor = false;
    bool operator==(const AccessibilityFlags&) const = default;
};

// Light or dark, the desktop's accessibility display options, and spoken
// announcements.
//
// Qt 6.4 has no colour-scheme API: a palette is dark when its window colour's
// lightness is below one half, unless the theme choice forces one side.
//
// The display options come from the desktop portal's settings
// (org.freedesktop.portal.Settings over the session bus): "contrast" and
// "reduced-motion" of "org.freedesktop.appearance" (1 means on) and, on
// desktops whose portal passes it on, "enable-animations" of
// "org.gnome.desktop.interface" (false means reduce motion). The portal has
// no option to differentiate without colour, so that flag stays off. The
// portal is read once, asynchronously, so start-up never waits for it;
// until it answers, or where there is no portal, every option is off. Later
// changes the portal signals are followed. Every change of the options emits
// displayOptionsChanged() of shared(). Main thread only.
class Appearance final : public QObject {
    Q_OBJECT
public:
    // The one object that signals the changes.
    static Appearance& shared();

    static constexpr const char* PortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* PortalInterface = "org.freedesktop.portal.Settings";

    static bool isDark(const QPalette& palette, ThemeChoice choice = ThemeChoice::System);
    // The widget's palette; a null widget means the application's palette.
    static bool isDark(const QWidget* widget, ThemeChoice choice = ThemeChoice::System);

    static bool increaseContrast();
    static bool reduceMotion();
    static bool differentiateWithoutColor();
    static AccessibilityFlags accessibilityFlags();

    // Whether chrome animates: while animations are allowed and the desktop
    // does not ask to reduce motion.
    static bool animationsEnabled();
    // Whether chrome may animate at all; allowed unless a caller (a test
    // process that needs still chrome) says otherwise.
    static void setAnimationsAllowed(bool allowed);

    // Where the display options come from: the desktop's portal, or only
    // what setAccessibilityFlags() says (a test process, which sets the
    // options each test needs). The portal by default.
    enum class DisplayOptionsSource { desktop, fixed };
    static void setDisplayOptionsSource(DisplayOptionsSource source);

    // Starts the one read of the portal (later calls do nothing). The flag
    // readers start it themselves while the options come from the desktop.
    static void readAccessibilityFlags();
    // The options a portal answer means: namespace -> (key -> value).
    static AccessibilityFlags flagsFromPortal(const QMap<QString, QVariantMap>& settings);
    // Replaces the options (the portal's answer; tests). Emits
    // displayOptionsChanged() when they change.
    static void setAccessibilityFlags(const AccessibilityFlags& flags);

    // Whether assistive technology (a screen reader) is listening:
    // QAccessible::isActive(), unless a test has said otherwise.
    static bool assistiveTechnologyActive();
    // Tests: pretends a screen reader is (or is not) listening; nothing
    // restores QAccessible's own answer.
    static void setAssistiveTechnologyActive(std::optional<bool> active);

    // Speaks `text` through the screen reader for the window that holds
    // `widget`, only while assistive technology is active; otherwise does
    // nothing. The window's AnnouncementView shows with the text (Qt 6.4 has
    // no announcement event; Orca speaks a notification that becomes
    // showing, and ignores a name change on a label).
    static void announce(QWidget* widget, const QString& text);

Q_SIGNALS:
    void displayOptionsChanged();

private:
    Appearance() = default;
};

} // namespace morwick
