// Black-box: the real application with the accessibility bridge on, as a
// desktop with a screen reader running starts it, on a private session bus
// with the accessibility bus and its registry, and a listener of the kind
// screen readers run. Typing and deleting reach the listener as text
// changes with their text, the caret and the selection as they move, and
// the editor lives on.

#include "RealApplication.h"

#include "AccessibilityListener.h"
#include "platform/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace {

using namespace morwick::test;

constexpr unsigned long backSpaceKey = 0xff08;
constexpr unsigned long leftKey = 0xff51;

const QString eventInterface = QStringLiteral("org.a11y.atspi.Event.Object");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");

class AccessibilityBlackBox : public RealApplicationWithInput {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << PrivateSessionBus::SkipReason;
        const QString launcher = QStandardPaths::findExecutable(
            QStringLiteral("at-spi-bus-launcher"), {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
        const QString registry = QStandardPaths::findExecutable(
            QStringLiteral("at-spi2-registryd"), {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
        if (launcher.isEmpty() || registry.isEmpty())
            GTEST_SKIP() << "needs the accessibility bus launcher and registry (at-spi2-core)";
        RealApplicationWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

        // The accessibility bus, as the desktop's session starts it.
        busLauncher.setProcessEnvironment(environment);
        busLauncher.setStandardOutputFile(QProcess::nullDevice());
        busLauncher.setStandardErrorFile(QProcess::nullDevice());
        busLauncher.start(launcher, {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(busLauncher.waitForStarted(10000));
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!waitUntil([&] { return session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); },
                       30000))
            GTEST_SKIP() << "the accessibility bus launcher did not come up on the private session bus";
        const QDBusReply<QString> address = session.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")), QDBus::Block, 30000);
        if (!address.isValid() || address.value().isEmpty())
            GTEST_SKIP() << "the accessibility bus did not start: " << address.error().message().toStdString();

        // The registry, started here rather than by the bus, so that it ends
        // with the test.
        registryDaemon.setProcessEnvironment(environment);
        registryDaemon.setStandardOutputFile(QProcess::nullDevice());
        registryDaemon.setStandardErrorFile(QProcess::nullDevice());
        registryDaemon.start(registry, {});
        ASSERT_TRUE(registryDaemon.waitForStarted(10000));

        a11y = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), listenerName));
        if (!a11y->isConnected())
            GTEST_SKIP() << "cannot connect to the accessibility bus: " << a11y->lastError().message().toStdString();
        if (!waitUntil([&] { return a11y->interface()->isServiceRegistered(registryService).value(); }, 30000))
            GTEST_SKIP() << "the accessibility registry did not come up";

        // Registered before the editor starts, so that its bridge knows from
        // the start that these events are listened to.
        for (const QString& event : {QStringLiteral("object:text-changed"), QStringLiteral("object:text-caret-moved"),
                                     QStringLiteral("object:text-selection-changed")}) {
            QDBusMessage call = QDBusMessage::createMethodCall(registryService, registryPath, registryService,
                                                               QStringLiteral("RegisterEvent"));
            call << event;
            const QDBusMessage reply = a11y->call(call, QDBus::Block, 30000);
            ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        }
        ASSERT_TRUE(a11y->connect(QString(), QString(), eventInterface, QStringLiteral("TextChanged"), &listener,
                                  SLOT(textChanged(QDBusMessage))));
        ASSERT_TRUE(a11y->connect(QString(), QString(), eventInterface, QStringLiteral("TextCaretMoved"), &listener,
                                  SLOT(caretMoved(QDBusMessage))));
        ASSERT_TRUE(a11y->connect(QString(), QString(), eventInterface, QStringLiteral("TextSelectionChanged"),
                                  &listener, SLOT(selectionChanged(QDBusMessage))));
        ASSERT_TRUE(a11y->connect(registryService, QStringLiteral("/org/a11y/atspi/accessible/root"), eventInterface,
                                  QStringLiteral("ChildrenChanged"), &listener, SLOT(childrenChanged(QDBusMessage))));

        // The bridge on, as a desktop with a screen reader running has it.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    void TearDown() override
    {
        if (application.state() != QProcess::NotRunning) {
            application.kill();
            application.waitForFinished(10000);
        }
        a11y.reset();
        QDBusConnection::disconnectFromBus(listenerName);
        for (QProcess* process : {&registryDaemon, &busLauncher}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        RealApplicationWithInput::TearDown();
    }

    // The accessible property `name` of `interface` at the object `heard`
    // came from.
    QVariant property(const AccessibilityListener::Heard& heard, const QString& interface, const QString& name) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(heard.sender, heard.path,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << interface << name;
        const QDBusMessage reply = a11y->call(call, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // Whether the editor died, said for a failure.
    std::string fate() const
    {
        if (application.state() != QProcess::NotRunning)
            return "the editor is running";
        return application.exitStatus() == QProcess::CrashExit ? "the editor crashed" : "the editor exited";
    }

    // Made before anything in the process uses the session bus; the last of
    // the test's own to go.
    PrivateSessionBus bus;
    const QString listenerName = QStringLiteral("morwick-accessibility-listener");
    QProcess busLauncher;
    QProcess registryDaemon;
    std::unique_ptr<QDBusConnection> a11y;
    AccessibilityListener listener;
};

TEST_F(AccessibilityBlackBox, AListenerHearsWhatIsTypedDeletedAndSelected)
{
    channels = QProcess::SeparateChannels; // the editor's complaints are read on failure, not shown
    // Keys go to the editor once its bridge has joined the registry, and so
    // knows what is listened to.
    ASSERT_TRUE(startAndType(*input, QStringLiteral("ab"), [&] { return listener.applications > 0; })) << fate();

    // The text view is where the first letter was heard inserted (by the
    // last editor started, should a start have been tried again).
    std::optional<AccessibilityListener::Heard> view;
    const bool heardTyping = waitUntil([&] {
        for (const AccessibilityListener::Heard& h : listener.heard) {
            if (h.line == QStringLiteral("text-changed:insert 0 1 a"))
                view = h;
        }
        return view.has_value();
    }, 30000);
    ASSERT_TRUE(heardTyping) << fate();
    qsizetype from = 0;
    // What the view said from `from` on, once it said `count` things; the
    // next step hears from where this one ends, so that nothing heard late
    // goes unseen.
    const auto heard = [&](qsizetype count) {
        waitUntil([&] { return listener.lines(view->sender, view->path).size() >= from + count; }, 30000);
        const QStringList lines = listener.lines(view->sender, view->path).mid(from, count);
        from += count;
        return lines.join(QStringLiteral(" | ")).toStdString();
    };
    ASSERT_EQ(heard(4), "text-changed:insert 0 1 a | text-caret-moved 1 | text-changed:insert 1 1 b | text-caret-moved 2")
        << fate();

    input->press(backSpaceKey);
    EXPECT_EQ(heard(2), "text-changed:delete 1 1 b | text-caret-moved 1") << fate();

    // "ac", then the caret walks back over both letters selecting them: the
    // caret is where it walked to, the moving end of the selection.
    input->type(QStringLiteral("c"));
    EXPECT_EQ(heard(2), "text-changed:insert 1 1 c | text-caret-moved 2") << fate();
    input->press(leftKey, {shiftKey});
    input->press(leftKey, {shiftKey});
    EXPECT_EQ(heard(4), "text-caret-moved 1 | text-selection-changed | text-caret-moved 0 | text-selection-changed")
        << fate();
    EXPECT_EQ(property(*view, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CaretOffset")).toInt(), 0);

    // The editor is named as its tab: an untitled text by its first line.
    const auto name = [&] {
        return property(*view, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")).toString();
    };
    EXPECT_TRUE(waitUntil([&] { return name() == QStringLiteral("ac"); }, 30000)) << name().toStdString();

    // Typing over the selection: what it replaced goes, then what was typed
    // comes, then where the caret ended up.
    input->type(QStringLiteral("x"));
    EXPECT_EQ(heard(4), "text-changed:delete 0 2 ac | text-changed:insert 0 1 x | text-caret-moved 1 | text-selection-changed")
        << fate();

    EXPECT_EQ(application.state(), QProcess::Running) << fate();
    RecordProperty("heard", listener.lines(view->sender, view->path).join(QStringLiteral(" | ")).toStdString());
}

} // namespace
