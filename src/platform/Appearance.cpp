/*
 * Keeps the desktop's accessibility options in one process-wide state and tells the application
 * when they change. The first query starts an asynchronous read of the settings portal; its reply,
 * and later its change signals, are merged into the stored settings, from which the flags are
 * worked out afresh. Until the reply comes, callers get the flags as they stand, so code that
 * depends on them must also follow displayOptionsChanged. Dark mode is judged separately, from the
 * theme choice or the palette.
 */
#include "platform/Appearance.h"

#include "platform/AnnouncementView.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QWidget>

namespace morwick {

namespace {

const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString GnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
// A portal that does not answer within this time is taken as absent.
constexpr int PortalTimeoutMs = 3000;

struct AppearanceState {
    AccessibilityFlags flags;
    QMap<QString, QVariantMap> settings; // what the portal has told so far
    // Set before the read and not reset here, so the portal is asked once even if it fails to
    // answer.
    bool readStarted = false;
    bool animationsAllowed = true;
    Appearance::DisplayOptionsSource source = Appearance::DisplayOptionsSource::desktop;
    std::optional<bool> assistiveTechnology; // a test's answer
};

AppearanceState& state()
{
    static AppearanceState s;
    return s;
}

// A portal value is a variant that may itself hold a D-Bus variant.
QVariant plain(QVariant value)
{
    // Unwraps every level: a 1 inside two D-Bus variants takes two rounds and comes out as the
    // plain 1.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// A missing namespace or key, or a value that doesn't convert to a number, gives none, which
// callers can tell from a real 0.
std::optional<uint> unsignedSetting(const QMap<QString, QVariantMap>& settings, const QString& ns, const QString& key)
{
    const QVariant value = plain(settings.value(ns).value(key));
    bool ok = false;
    const uint n = value.toUInt(&ok);
    return value.isValid() && ok ? std::optional<uint>(n) : std::nullopt;
}

} // namespace

// Receives the portal's answer and its later change signals.
class PortalListener final : public QObject {
    Q_OBJECT
public:
    static PortalListener& shared()
    {
        // The application object is the parent and so owns the listener.
        static auto* listener = new PortalListener(qApp);
        return *listener;
    }

    void read()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Appearance::PortalService),
            QLatin1String(Appearance::PortalPath), QLatin1String(Appearance::PortalInterface), QStringLiteral("ReadAll"));
        call << QStringList{AppearanceNamespace, GnomeInterfaceNamespace};
        // Asynchronous, so the first query for the flags doesn't hold up the interface while the
        // portal starts or times out.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, PortalTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            // An error, a timeout or an empty reply leaves the flags as they were and skips the
            // subscription too.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            QMap<QString, QVariantMap> settings;
            reply.arguments().constFirst().value<QDBusArgument>() >> settings;
            // Merged key by key, so namespaces that the reply lacks keep what they had.
            for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                state().settings[it.key()].insert(it.value());
            Appearance::setAccessibilityFlags(Appearance::flagsFromPortal(state().settings));
            // Only now that the portal answered: subscribing resolves its
            // owner, a call that waits.
            QDBusConnection::sessionBus().connect(QLatin1String(Appearance::PortalService),
                QLatin1String(Appearance::PortalPath), QLatin1String(Appearance::PortalInterface),
                QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
        });
    }

public Q_SLOTS:
    void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
    {
        // The subscription covers the whole signal, so changes in other namespaces arrive here as
        // well and are dropped.
        if (ns != AppearanceNamespace && ns != GnomeInterfaceNamespace)
            return;
        // Stored first, then all flags are derived again, because reduced motion depends on
        // settings from both namespaces.
        state().settings[ns].insert(key, value.variant());
        Appearance::setAccessibilityFlags(Appearance::flagsFromPortal(state().settings));
    }

private:
    using QObject::QObject;
};

bool Appearance::isDark(const QPalette& palette, ThemeChoice choice)
{
    switch (choice) {
    case ThemeChoice::Light:
        return false;
    case ThemeChoice::Dark:
        return true;
    case ThemeChoice::System:
        break;
    }
    // The window background decides: a grey of 32 out of 255 has lightness 0.13 and counts as
    // dark, one of 239 has 0.94 and counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

bool Appearance::isDark(const QWidget* widget, ThemeChoice choice)
{
    return isDark(widget ? widget->palette() : QApplication::palette(), choice);
}

AccessibilityFlags Appearance::accessibilityFlags()
{
    // Any other source leaves the portal alone and returns what setAccessibilityFlags() last
    // stored.
    if (state().source == DisplayOptionsSource::desktop)
        readAccessibilityFlags();
    return state().flags;
}

bool Appearance::increaseContrast() { return accessibilityFlags().increaseContrast; }

bool Appearance::reduceMotion() { return accessibilityFlags().reduceMotion; }

bool Appearance::differentiateWithoutColor() { return accessibilityFlags().differentiateWithoutColor; }

// Both conditions must hold: allowing animations doesn't override a user who asked for reduced
// motion.
bool Appearance::animationsEnabled() { return state().animationsAllowed && !reduceMotion(); }

void Appearance::setAnimationsAllowed(bool allowed) { state().animationsAllowed = allowed; }

void Appearance::setDisplayOptionsSource(DisplayOptionsSource source) { state().source = source; }

void Appearance::readAccessibilityFlags()
{
    if (state().readStarted)
        return;
    state().readStarted = true;
    PortalListener::shared().read();
}

Appearance& Appearance::shared()
{
    // Never destroyed: connections may outlive the application object.
    static Appearance* appearance = [] {
        auto* a = new Appearance;
        // The first call may come from another thread; the object is moved so that it belongs to
        // the application's thread either way.
        if (QCoreApplication::instance())
            a->moveToThread(QCoreApplication::instance()->thread());
        return a;
    }();
    return *appearance;
}

AccessibilityFlags Appearance::flagsFromPortal(const QMap<QString, QVariantMap>& settings)
{
    AccessibilityFlags flags;
    // A missing value compares unequal to 1, so contrast stays normal.
    flags.increaseContrast = unsignedSetting(settings, AppearanceNamespace, QStringLiteral("contrast")) == 1u;
    // The reduced-motion key wins when present: 0 means full motion even if GNOME's
    // enable-animations is false. Without the key, enable-animations false gives reduced motion.
    if (const auto reduced = unsignedSetting(settings, AppearanceNamespace, QStringLiteral("reduced-motion"))) {
        flags.reduceMotion = *reduced == 1u;
    } else {
        const QVariant animations = plain(settings.value(GnomeInterfaceNamespace).value(QStringLiteral("enable-animations")));
        // Only a real boolean false counts, so a missing setting doesn't switch animations off.
        flags.reduceMotion = animations.typeId() == QMetaType::Bool && !animations.toBool();
    }
    return flags;
}

void Appearance::setAccessibilityFlags(const AccessibilityFlags& flags)
{
    // Equal flags send no signal, which keeps unrelated changes in the two namespaces from causing
    // updates.
    if (state().flags == flags)
        return;
    // Stored before the signal, so that slots asking for the flags see the new ones.
    state().flags = flags;
    Q_EMIT shared().displayOptionsChanged();
}

bool Appearance::assistiveTechnologyActive()
{
    // A value that was set wins, even false; with none, Qt's own state answers.
    return state().assistiveTechnology.value_or(QAccessible::isActive());
}

void Appearance::setAssistiveTechnologyActive(std::optional<bool> active) { state().assistiveTechnology = active; }

void Appearance::announce(QWidget* widget, const QString& text)
{
    // Checked before AnnouncementView::of(), so no announcer is added to a window while no reader
    // is active.
    if (!widget || text.isEmpty() || !assistiveTechnologyActive())
        return;
    if (AnnouncementView* announcer = AnnouncementView::of(widget))
        announcer->say(text);
}

} // namespace morwick

#include "Appearance.moc"
