/*
 * Checks how the application's look follows the system: dark or light from a palette,
 * accessibility flags from the desktop portal over D-Bus, and announcements to assistive
 * technology. The portal tests put a fake portal on a private bus, and replies and signals arrive
 * through the event loop, so they wait for a state instead of reading it at once. Flags, animation
 * setting, options source and application palette are shared by the process; a test that changes
 * them can affect the next one, and several put them back themselves.
 */
#include "platform/AnnouncementView.h"
#include "platform/Appearance.h"

#include "platform/DefaultsStore.h"
#include "platform/PrivateSessionBus.h"
#include "support/AccessibleEventRecorder.h"
#include "support/ManualClock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QLabel>
#include <QTest>

#include <ostream>

using namespace morwick;

namespace {

// Waits for `condition`, with a generous bound. (Qt Test's QTRY_* macros
// report to Qt Test, not to GoogleTest: a failure there would pass silently.)
using PortalSettings = QMap<QString, QVariantMap>;

const QString AppearanceNs = QStringLiteral("org.freedesktop.appearance");
const QString Gnome = QStringLiteral("org.gnome.desktop.interface");

// Sets the Window role for all colour groups, so the answer is the same for an active and an
// inactive widget.
QPalette paletteWithWindow(const QColor& color)
{
    QPalette palette;
    palette.setColor(QPalette::Window, color);
    return palette;
}

// ---------------------------------------------------------------- isDark

struct DarkRow {
    const char* name;
    QColor window;
    ThemeChoice choice;
    bool dark;
};

// Gives GoogleTest the row's name to print in place of its raw bytes.
void PrintTo(const DarkRow& row, std::ostream* os) { *os << row.name; }

class AppearanceIsDark : public ::testing::TestWithParam<DarkRow> {};

// Each row goes through both overloads, the palette one and the widget one, which must agree.
TEST_P(AppearanceIsDark, FollowsTheWindowColourUnlessTheChoiceForcesIt)
{
    const DarkRow& row = GetParam();
    EXPECT_EQ(Appearance::isDark(paletteWithWindow(row.window), row.choice), row.dark);
    QWidget widget;
    widget.setPalette(paletteWithWindow(row.window));
    EXPECT_EQ(Appearance::isDark(&widget, row.choice), row.dark);
}

// Under ThemeChoice::System a window is dark when its HSL lightness is below one half, and exactly
// one half is still light. Pure blue has a largest channel of 255 and a smallest of 0, so its
// lightness is one half and it counts as light, though it looks dark to the eye; a rule based on
// luminance would fail this row.
INSTANTIATE_TEST_SUITE_P(Rows, AppearanceIsDark,
    ::testing::Values(DarkRow{"light_window", QColor(236, 236, 236), ThemeChoice::System, false},
        DarkRow{"dark_window", QColor(30, 30, 30), ThemeChoice::System, true},
        DarkRow{"half_lightness_is_light", QColor::fromHslF(0.6f, 0.5f, 0.5f), ThemeChoice::System, false},
        DarkRow{"just_below_half_is_dark", QColor::fromHslF(0.6f, 0.5f, 0.49f), ThemeChoice::System, true},
        DarkRow{"pure_blue_has_half_lightness_so_is_light", QColor(0, 0, 255), ThemeChoice::System, false},
        DarkRow{"forced_dark_on_light", QColor(236, 236, 236), ThemeChoice::Dark, true},
        DarkRow{"forced_light_on_dark", QColor(30, 30, 30), ThemeChoice::Light, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Appearance, ANullWidgetMeansTheApplicationPalette)
{
    // The application palette is shared by all widgets of the process, so it is kept here and set
    // again at the end.
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(paletteWithWindow(QColor(20, 20, 20)));
    // The cast makes the null a widget pointer, so the widget overload is the one called.
    EXPECT_TRUE(Appearance::isDark(static_cast<const QWidget*>(nullptr)));
    QApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    EXPECT_FALSE(Appearance::isDark(static_cast<const QWidget*>(nullptr)));
    QApplication::setPalette(saved);
}

// ------------------------------------------------------ portal answers

struct PortalRow {
    const char* name;
    // The outer key is the namespace, the inner one the setting's name, as in the portal's ReadAll
    // answer.
    PortalSettings settings;
    AccessibilityFlags flags;
};

void PrintTo(const PortalRow& row, std::ostream* os) { *os << row.name; }

class AppearancePortalAnswer : public ::testing::TestWithParam<PortalRow> {};

TEST_P(AppearancePortalAnswer, MeansTheseFlags)
{
    EXPECT_EQ(Appearance::flagsFromPortal(GetParam().settings), GetParam().flags);
}

// Differentiate-without-colour stays at its default, so comparing whole structs also checks that
// no portal answer turns it on.
AccessibilityFlags flags(bool contrast, bool motion)
{
    AccessibilityFlags f;
    f.increaseContrast = contrast;
    f.reduceMotion = motion;
    return f;
}

// The portal's numbers are unsigned, hence 1u. A value may be wrapped in one more variant, which
// has to be unwrapped before it is read. "enable-animations" has the opposite sense: false there
// means reduced motion. When both namespaces speak, "reduced-motion" 0 wins over
// "enable-animations" false, so motion is not reduced.
INSTANTIATE_TEST_SUITE_P(Rows, AppearancePortalAnswer,
    ::testing::Values(PortalRow{"nothing_is_off", {}, flags(false, false)},
        PortalRow{"contrast_one_is_on", {{AppearanceNs, {{"contrast", 1u}}}}, flags(true, false)},
        PortalRow{"contrast_zero_is_off", {{AppearanceNs, {{"contrast", 0u}}}}, flags(false, false)},
        PortalRow{"contrast_in_a_nested_variant",
            {{AppearanceNs, {{"contrast", QVariant::fromValue(QDBusVariant(1u))}}}}, flags(true, false)},
        PortalRow{"reduced_motion_one_is_on", {{AppearanceNs, {{"reduced-motion", 1u}}}}, flags(false, true)},
        PortalRow{"animations_off_reduce_motion", {{Gnome, {{"enable-animations", false}}}}, flags(false, true)},
        PortalRow{"animations_on_do_not", {{Gnome, {{"enable-animations", true}}}}, flags(false, false)},
        // The portal's own key wins over the desktop's.
        PortalRow{"portal_key_wins", {{AppearanceNs, {{"reduced-motion", 0u}}}, {Gnome, {{"enable-animations", false}}}},
            flags(false, false)},
        PortalRow{"keys_of_other_namespaces_are_ignored", {{Gnome, {{"contrast", 1u}}}}, flags(false, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ flags and motion

TEST(Appearance, ChangedFlagsAreAnnouncedOnceAndUnchangedOnesNot)
{
    // The connection ends with this object, so the shared Appearance cannot write to the local
    // counter after the test.
    QObject context;
    int posts = 0;
    QObject::connect(&Appearance::shared(), &Appearance::displayOptionsChanged, &context, [&posts] { ++posts; });
    // A precondition: the flags are shared, and the counts below are right only if they start at
    // their defaults.
    EXPECT_EQ(Appearance::accessibilityFlags(), AccessibilityFlags{});
    Appearance::setAccessibilityFlags(AccessibilityFlags{});
    // Gives a queued signal the chance to arrive; without this a wrong announcement could come
    // after the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(posts, 0);

    AccessibilityFlags on;
    on.increaseContrast = true;
    on.differentiateWithoutColor = true;
    Appearance::setAccessibilityFlags(on);
    // Two flags change in one call and give one signal, not one for each flag.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return posts == 1; }));
    EXPECT_TRUE(Appearance::increaseContrast());
    EXPECT_TRUE(Appearance::differentiateWithoutColor());
    EXPECT_FALSE(Appearance::reduceMotion());
    Appearance::setAccessibilityFlags(on);
    QCoreApplication::processEvents();
    EXPECT_EQ(posts, 1);
}

// Animations need both conditions: they are allowed, and motion is not reduced.
TEST(Appearance, AnimationsAreOffWhileNotAllowedAndWhenMotionIsReduced)
{
    EXPECT_FALSE(Appearance::animationsEnabled()); // the test main keeps chrome still
    Appearance::setAnimationsAllowed(true);
    EXPECT_TRUE(Appearance::animationsEnabled());
    AccessibilityFlags reduced;
    reduced.reduceMotion = true;
    Appearance::setAccessibilityFlags(reduced);
    EXPECT_FALSE(Appearance::animationsEnabled());
    // Both shared settings go back, and the last check shows that clearing the flag alone would
    // not keep animations off.
    Appearance::setAccessibilityFlags({});
    Appearance::setAnimationsAllowed(false);
    EXPECT_FALSE(Appearance::animationsEnabled());
}

TEST(Appearance, WithoutASessionBusEveryFlagStaysOff)
{
    // Qt opens its session bus connection once and keeps it for the process, so an address set
    // later would have no effect. The test is skipped when the bus cannot be claimed.
    if (!PrivateSessionBus::claimSessionBus())
        GTEST_SKIP() << PrivateSessionBus::SkipReason;
    // No socket exists at this path, so connecting fails and the flags have no source to come
    // from.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morwick-no-bus");
    Appearance::readAccessibilityFlags();
    // A few rounds, so that a late answer would show up before the check.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Appearance::accessibilityFlags(), AccessibilityFlags{});
}

// ------------------------------------------------------ the portal itself

// org.freedesktop.portal.Settings as the desktop portal offers it.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    PortalSettings settings;
    // The namespaces of the latest call only; each read overwrites them.
    QStringList askedNamespaces;
    int reads = 0;

public Q_SLOTS:
    // The slot's name and argument types form the D-Bus method that callers look for, so renaming
    // it breaks the call. Namespaces are matched by their exact names; unknown ones are left out
    // of the answer, and an empty list gives an empty answer.
    QMap<QString, QVariantMap> ReadAll(const QStringList& namespaces)
    {
        ++reads;
        askedNamespaces = namespaces;
        PortalSettings answer;
        for (const QString& ns : namespaces) {
            if (settings.contains(ns))
                answer.insert(ns, settings.value(ns));
        }
        return answer;
    }

Q_SIGNALS:
    // Exported with the object, so emitting it sends a real D-Bus signal over the private bus.
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
};

class AppearancePortal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running.
        if (!bus.isRunning())
            GTEST_SKIP() << PrivateSessionBus::SkipReason;
        // QtDBus can marshal this nested map only once its type is registered, so this comes
        // before any ReadAll answer.
        qDBusRegisterMetaType<PortalSettings>();
    }

    // Call it after filling in the portal's settings. The object is registered before the service
    // name, so a client that sees the name appear also finds the object behind it.
    void publish()
    {
        QDBusConnection connection = bus.serviceConnection();
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.registerObject(QLatin1String(Appearance::PortalPath), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(connection.registerService(QLatin1String(Appearance::PortalService)));
    }

    // Declared before the portal and so destroyed after it: the exported object goes while its bus
    // still exists.
    PrivateSessionBus bus;
    FakePortal portal;
};

TEST_F(AppearancePortal, FlagsComeFromThePortalOnceAskedAndFollowItsChanges)
{
    // "color-scheme" has no flag of its own here; it stands for the other keys that come in the
    // same namespace.
    portal.settings = {{AppearanceNs, {{"contrast", 1u}, {"reduced-motion", 1u}, {"color-scheme", 1u}}}};
    publish();
    QObject context;
    int posts = 0;
    QObject::connect(&Appearance::shared(), &Appearance::displayOptionsChanged, &context, [&posts] { ++posts; });

    // With the options fixed (as the test main has them), the readers alone
    // never ask the portal.
    EXPECT_FALSE(Appearance::increaseContrast());
    // Turns the event loop so that a request started by the reader above would reach the fake
    // portal and be counted.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(portal.reads, 0);

    Appearance::readAccessibilityFlags();
    // The read is asynchronous: readAccessibilityFlags() returns before the answer is in, so the
    // flag is polled while events are processed.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return Appearance::increaseContrast(); }));
    EXPECT_TRUE(Appearance::reduceMotion());
    EXPECT_FALSE(Appearance::differentiateWithoutColor());
    EXPECT_EQ(portal.reads, 1);
    EXPECT_TRUE(portal.askedNamespaces.contains(AppearanceNs));
    // One answer sets contrast and reduced motion together, and that makes a single signal.
    EXPECT_EQ(posts, 1);

    // Read once.
    Appearance::readAccessibilityFlags();
    // A second request would need these rounds to reach the portal, so the unchanged count means
    // something.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(portal.reads, 1);

    // A change the portal signals is followed.
    Q_EMIT portal.SettingChanged(AppearanceNs, QStringLiteral("contrast"), QDBusVariant(0u));
    ASSERT_TRUE(morwick::test::waitUntil([&] { return !Appearance::increaseContrast(); }));
    // The signal carries one key only. The other flags must keep what the first read gave them
    // instead of falling back to their defaults.
    EXPECT_TRUE(Appearance::reduceMotion());
    EXPECT_EQ(posts, 2);
}

TEST_F(AppearancePortal, WithTheDesktopAsTheSourceTheReadersAskThePortalThemselves)
{
    portal.settings = {{AppearanceNs, {{"contrast", 1u}}}};
    publish();
    Appearance::setDisplayOptionsSource(Appearance::DisplayOptionsSource::desktop);
    Appearance::increaseContrast(); // starts the read
    // Kept in a variable, not asserted here: a fatal failure would leave the test before the
    // source is set back to fixed, and later tests would then ask the portal.
    const bool read = morwick::test::waitUntil([&] { return Appearance::increaseContrast(); });
    Appearance::setDisplayOptionsSource(Appearance::DisplayOptionsSource::fixed);
    EXPECT_TRUE(read);
    // The wait calls the reader again and again, yet the portal is asked only once.
    EXPECT_EQ(portal.reads, 1);
}

// Differs from the test without a session bus: the connection works here, and the call comes back
// as an error.
TEST_F(AppearancePortal, WithoutAPortalOnTheBusEveryFlagStaysOff)
{
    // The bus answers, but no one owns the portal's name.
    Appearance::readAccessibilityFlags();
    // The bus answers a connection's calls in order: once a later call has
    // come back, the portal's error has arrived and only needs delivering.
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    morwick::test::runQueuedEvents(3);
    EXPECT_EQ(Appearance::accessibilityFlags(), AccessibilityFlags{});
}

// ------------------------------------------------------ announcements

// Qt delivers accessibility events only to a live accessibility bridge,
// which the offscreen platform lacks: what a test can see is the status
// widget's accessible name, which carries the announcement.
class AppearanceAnnounce : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 100);
        // The label belongs to the window, so an announcement made for it has to find its way up
        // to the window's announcer.
        status = new QLabel(QStringLiteral("Ready"), &window);
        window.show();
    }
    // Drops a forced answer, so the next test finds the state worked out by itself again.
    void TearDown() override { Appearance::setAssistiveTechnologyActive(std::nullopt); }
    // Outlives the window, whose announcer's timer runs on it.
    morwick::test::ManualClock clock;
    QWidget window;
    QLabel* status = nullptr;
};

// What the window's announcer says now.
QString announcedIn(QWidget& window)
{
    // Make::never only looks for an announcer. Creating one here would spoil the checks that none
    // exists.
    const AnnouncementView* announcer = AnnouncementView::of(&window, AnnouncementView::Make::never);
    return announcer ? announcer->text() : QString();
}

TEST_F(AppearanceAnnounce, NothingHappensWithoutAssistiveTechnology)
{
    ASSERT_FALSE(QAccessible::isActive());
    // Nothing is forced yet, so this is the answer found from Qt's own state.
    EXPECT_FALSE(Appearance::assistiveTechnologyActive());
    Appearance::announce(status, QStringLiteral("Bookmarked line 3"));
    EXPECT_EQ(AnnouncementView::of(&window, AnnouncementView::Make::never), nullptr);

    // Forcing the answer to false must have the same result as finding no assistive technology: no
    // announcer is created.
    Appearance::setAssistiveTechnologyActive(false);
    Appearance::announce(status, QStringLiteral("Bookmarked line 3"));
    EXPECT_EQ(AnnouncementView::of(&window, AnnouncementView::Make::never), nullptr);
}

// An announcement is a notification of the window that becomes showing with
// the text as its name (what Orca speaks), reachable from the window; the
// same text again shows it again; it hides with its name cleared later.
TEST_F(AppearanceAnnounce, TheWindowsNotificationShowsWithEachAnnouncement)
{
    morwick::test::AccessibleEventRecorder recorder;
    // The recorder is enough to make assistive technology count as active. Without that,
    // announce() would do nothing and the checks below would have no announcer to look at.
    ASSERT_TRUE(Appearance::assistiveTechnologyActive());
    // Here the announcer is created on purpose, before the first announcement, so that the timer
    // that hides it already runs on the manual clock.
    AnnouncementView::of(&window)->useTimers(clock.timers());
    Appearance::announce(status, QStringLiteral("Bookmarked line 3"));
    AnnouncementView* announcer = AnnouncementView::of(&window, AnnouncementView::Make::never);
    ASSERT_NE(announcer, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(announcer);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Notification);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Bookmarked line 3"));
    EXPECT_FALSE(element->state().invisible);
    QAccessibleInterface* windowElement = QAccessible::queryAccessibleInterface(&window);
    // indexOfChild() gives -1 for an element that is not a child, so any index from 0 up shows
    // that a screen reader can reach it from the window.
    EXPECT_GE(windowElement->indexOfChild(element), 0);
    // Counts the show events of the announcer alone; other widgets can send ObjectShow too.
    const auto shows = [&] {
        int count = 0;
        for (const morwick::test::AccessibleEventRecorder::Event& e : recorder.of(QAccessible::ObjectShow))
            count += e.object == announcer ? 1 : 0;
        return count;
    };
    EXPECT_EQ(shows(), 1);

    Appearance::announce(status, QStringLiteral("Bookmarked line 3"));
    // The text has not changed, so a name change could not tell a screen reader about the repeat;
    // the second show event does.
    EXPECT_EQ(shows(), 2);
    // The window itself serves as well as a widget inside it, and the same announcer takes the new
    // text.
    Appearance::announce(&window, QStringLiteral("Bookmark removed from line 3"));
    EXPECT_EQ(announcedIn(window), QStringLiteral("Bookmark removed from line 3"));
    EXPECT_EQ(shows(), 3);
    // Empty text and no widget change nothing.
    Appearance::announce(status, QString());
    Appearance::announce(nullptr, QStringLiteral("x"));
    EXPECT_EQ(announcedIn(window), QStringLiteral("Bookmark removed from line 3"));

    // It hides, its name cleared, a while after the last announcement.
    clock.advance(AnnouncementView::shownMilliseconds - 1);
    // The clock has stood still since the announcements, so this is one millisecond before the end
    // of the time shown. The next step of 1 reaches it exactly.
    EXPECT_FALSE(announcer->isHidden());
    clock.advance(1);
    EXPECT_TRUE(announcer->isHidden());
    EXPECT_TRUE(announcer->text().isEmpty());
}

} // namespace

#include "AppearanceTest.moc"
