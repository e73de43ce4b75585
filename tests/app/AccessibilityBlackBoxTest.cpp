// Black-box: the real application with the accessibility bridge on, as a
// desktop with a screen reader running starts it, on a private session bus
// with the accessibility bus and its registry, and a listener of the kind
// screen readers run. Typing and deleting reach the listener as text
// changes with their text, the caret and the selection as they move, and
// the editor lives on.

#include "RealApplication.h"

#include "AccessibilityListener.h"
#include "platform/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

using namespace morwick::test;

constexpr unsigned long backSpaceKey = 0xff08;
constexpr unsigned long leftKey = 0xff51;
constexpr unsigned long typedReturnKey = 0xff0d;
constexpr unsigned long downKey = 0xff54;
constexpr unsigned long graveKey = 0x60;
constexpr unsigned long commaKey = 0x2c;
constexpr unsigned long fKey = 0x66;
constexpr unsigned long homeKey = 0xff50;
constexpr unsigned long endKey = 0xff57;
constexpr unsigned long rightKey = 0xff53;
constexpr unsigned long mKey = 0x6d;

const QString eventInterface = QStringLiteral("org.a11y.atspi.Event.Object");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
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

    // A call on an accessible object of the editor; the reply, or an error.
    QDBusMessage callOn(const QString& sender, const QString& path, const QString& interface, const QString& method,
                        const QList<QVariant>& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(sender, path, interface, method);
        call.setArguments(arguments);
        return a11y->call(call, QDBus::Block, 10000);
    }

    QString roleName(const QString& sender, const QString& path) const
    {
        const QDBusMessage reply = callOn(sender, path, accessibleInterface, QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    QString nameOf(const QString& sender, const QString& path) const
    {
        return property({sender, path, {}}, accessibleInterface, QStringLiteral("Name")).toString();
    }

    // The paths of the children of an object, as a reader walks down.
    QStringList childrenOf(const QString& sender, const QString& path) const
    {
        const QDBusMessage reply = callOn(sender, path, accessibleInterface, QStringLiteral("GetChildren"));
        QStringList paths;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return paths;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            paths << child.path();
        }
        list.endArray();
        return paths;
    }

    // The first object below `path` (itself included), depth first, whose
    // role name and name `wanted` accepts (and that `shown`, where given,
    // accepts).
    std::optional<QString> findBelow(const QString& sender, const QString& path,
                                const std::function<bool(const QString& role, const QString& name)>& wanted,
                                const std::function<bool(const QString& path)>& shown = {}, int depth = 12) const
    {
        if (wanted(roleName(sender, path), nameOf(sender, path)) && (!shown || shown(path)))
            return path;
        if (depth == 0)
            return std::nullopt;
        for (const QString& child : childrenOf(sender, path)) {
            if (std::optional<QString> found = findBelow(sender, child, wanted, shown, depth - 1))
                return found;
        }
        return std::nullopt;
    }

    // The text of the line (as the reader asks: from a line's start) at
    // `offset`, with its bounds.
    std::tuple<QString, int, int> lineAt(const AccessibilityListener::Heard& view, int offset) const
    {
        constexpr uint lineStart = 5;
        const QDBusMessage reply = callOn(view.sender, view.path, QStringLiteral("org.a11y.atspi.Text"),
                                          QStringLiteral("GetTextAtOffset"), {offset, lineStart});
        if (reply.arguments().size() < 3)
            return {QString(), -1, -1};
        return {reply.arguments()[0].toString(), reply.arguments()[1].toInt(), reply.arguments()[2].toInt()};
    }

    // Whether an object has a state of the first word of its states.
    bool hasState(const QString& sender, const QString& path, uint state) const
    {
        const QDBusMessage reply = callOn(sender, path, accessibleInterface, QStringLiteral("GetState"));
        if (reply.arguments().isEmpty())
            return false;
        const QDBusArgument states = reply.arguments().first().value<QDBusArgument>();
        QList<uint> words;
        states >> words;
        return !words.isEmpty() && (words.first() & (1u << state)) != 0;
    }

    // Whether an object has the keyboard focus.
    bool isFocused(const QString& sender, const QString& path) const { return hasState(sender, path, 12); }

    // Whether an object is on screen: the window holds hidden controls of
    // the same names (the folder search's, say) that a reader passes over.
    bool isShowing(const QString& sender, const QString& path) const { return hasState(sender, path, 25); }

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

// A wrapped paragraph reads row by row, Replace All reaches the reader as
// text removed and inserted and leaves the keyboard in the text, the
// terminal drawer is a terminal whose output is heard, and the settings
// window is a frame with its panes as page tabs.
TEST_F(AccessibilityBlackBox, RowsReplaceAllTheTerminalAndTheSettingsWindowReachAReader)
{
    channels = QProcess::SeparateChannels;
    ASSERT_TRUE(startAndType(*input, QStringLiteral("x"), [&] { return listener.applications > 0; })) << fate();
    std::optional<AccessibilityListener::Heard> view;
    ASSERT_TRUE(waitUntil([&] {
        for (const AccessibilityListener::Heard& h : listener.heard) {
            if (h.line == QStringLiteral("text-changed:insert 0 1 x"))
                view = h;
        }
        return view.has_value();
    }, 30000)) << fate();

    // Sixty words in one paragraph wrap into rows; a line is a row.
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("banana");
    const QString paragraph = words.join(QLatin1Char(' '));
    input->type(QStringLiteral(" ") + paragraph);
    const int length = int(paragraph.size()) + 2;
    ASSERT_TRUE(waitUntil([&] {
        return property(*view, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CharacterCount")).toInt() == length;
    }, 30000)) << fate();
    const auto [first, firstStart, firstEnd] = lineAt(*view, 0);
    const auto [later, laterStart, laterEnd] = lineAt(*view, 150);
    EXPECT_EQ(firstStart, 0);
    EXPECT_GT(firstEnd, 0);
    EXPECT_LT(firstEnd, length) << "the whole paragraph came as one line";
    EXPECT_GT(laterStart, 0);
    EXPECT_LE(laterStart, 150);
    EXPECT_GT(laterEnd, 150);
    EXPECT_LT(laterEnd - laterStart, length);
    EXPECT_EQ(first, QStringLiteral("x ") + paragraph.left(firstEnd - 2));

    // Replace All from the find bar: the replace row shown through the
    // box's toggle action, the replacement put in its field, All pressed.
    input->press(fKey, {controlKey});
    const auto inWindow = [&](const QString& role, const QString& name) {
        return findBelow(view->sender, rootPath, [&](const QString& r, const QString& n) { return r == role && n == name; },
                         [&](const QString& path) { return isShowing(view->sender, path); });
    };
    std::optional<QString> search;
    ASSERT_TRUE(waitUntil([&] {
        search = inWindow(QStringLiteral("text"), QStringLiteral("Find"));
        return search && isFocused(view->sender, *search);
    }, 30000)) << fate();
    input->type(QStringLiteral("banana"));
    ASSERT_TRUE(waitUntil([&] {
        return property({view->sender, *search, {}}, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CharacterCount"))
                   .toInt() == 6;
    }, 30000));
    const std::optional<QString> toggle = inWindow(QStringLiteral("check box"), QStringLiteral("Replace"));
    ASSERT_TRUE(toggle.has_value());
    EXPECT_NE(callOn(view->sender, *toggle, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0}).type(),
              QDBusMessage::ErrorMessage);
    std::optional<QString> field;
    ASSERT_TRUE(waitUntil([&] { return bool(field = inWindow(QStringLiteral("text"), QStringLiteral("Replace with"))); }, 30000));
    callOn(view->sender, *field, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("SetTextContents"),
           {QStringLiteral("kiwi")});
    std::optional<QString> all;
    ASSERT_TRUE(waitUntil([&] { return bool(all = inWindow(QStringLiteral("push button"), QStringLiteral("Replace All"))); }, 30000));
    const qsizetype before = listener.lines(view->sender, view->path).size();
    callOn(view->sender, *all, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    const auto heardSince = [&] { return listener.lines(view->sender, view->path).mid(before); };
    EXPECT_TRUE(waitUntil([&] { return heardSince().contains(QStringLiteral("text-changed:insert 2 4 kiwi")); }, 30000))
        << heardSince().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(heardSince().contains(QStringLiteral("text-changed:delete 2 6 banana")))
        << heardSince().join(QStringLiteral(" | ")).toStdString();

    // The terminal drawer: a terminal named as its tab, whose output is
    // heard as text inserted.
    input->press(graveKey, {controlKey});
    std::optional<AccessibilityListener::Heard> terminal;
    ASSERT_TRUE(waitUntil([&] {
        if (auto found = findBelow(view->sender, rootPath, [](const QString& r, const QString&) { return r == QStringLiteral("terminal"); }))
            terminal = AccessibilityListener::Heard{view->sender, *found, {}};
        return terminal && isFocused(terminal->sender, terminal->path);
    }, 30000)) << fate();
    EXPECT_FALSE(nameOf(terminal->sender, terminal->path).isEmpty());
    // The shell's prompt is heard first: it reads the keys from then on.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& line : listener.lines(terminal->sender, terminal->path)) {
            if (line.startsWith(QStringLiteral("text-changed:insert")) && !line.section(QLatin1Char(' '), 3).trimmed().isEmpty())
                return true;
        }
        return false;
    }, 30000)) << listener.lines(terminal->sender, terminal->path).join(QStringLiteral(" | ")).toStdString();
    input->type(QStringLiteral("echo hello"));
    input->press(typedReturnKey);
    EXPECT_TRUE(waitUntil([&] {
        for (const QString& line : listener.lines(terminal->sender, terminal->path)) {
            if (line.startsWith(QStringLiteral("text-changed:insert")) && line.contains(QStringLiteral("hello\n")))
                return true;
        }
        return false;
    }, 30000)) << listener.lines(terminal->sender, terminal->path).join(QStringLiteral(" | ")).toStdString();

    // The settings window: a frame named by its title, its panes page tabs.
    input->press(commaKey, {controlKey});
    std::optional<QString> settings;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& child : childrenOf(view->sender, rootPath)) {
            if (roleName(view->sender, child) == QStringLiteral("frame") && nameOf(view->sender, child) == QStringLiteral("Editor"))
                settings = child;
        }
        return settings.has_value();
    }, 30000)) << fate();
    const std::optional<QString> tabs =
        findBelow(view->sender, *settings, [](const QString& r, const QString&) { return r == QStringLiteral("page tab list"); });
    ASSERT_TRUE(tabs.has_value());
    QStringList names;
    for (const QString& child : childrenOf(view->sender, *tabs)) {
        if (roleName(view->sender, child) == QStringLiteral("page tab"))
            names << nameOf(view->sender, child);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Editor")) && names.contains(QStringLiteral("Shortcuts")))
        << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(application.state(), QProcess::Running) << fate();
}

// The file tree's folders, the shortcut lists and the Markdown preview as
// a reader meets them: a folder opened or closed from the keyboard is
// announced with its new state; each shortcut row is named by its command
// and its chord; the preview is a document whose text is the preview's.
TEST_F(AccessibilityBlackBox, TheTreesFoldersTheShortcutRowsAndThePreviewReachAReader)
{
    channels = QProcess::SeparateChannels;
    // The focus moving, heard from the start.
    QDBusMessage registration = QDBusMessage::createMethodCall(registryService, registryPath, registryService,
                                                               QStringLiteral("RegisterEvent"));
    registration << QStringLiteral("object:state-changed");
    ASSERT_NE(a11y->call(registration, QDBus::Block, 30000).type(), QDBusMessage::ErrorMessage);
    ASSERT_TRUE(a11y->connect(QString(), QString(), eventInterface, QStringLiteral("StateChanged"), &listener,
                              SLOT(stateChanged(QDBusMessage))));

    const QString project = home.path() + QStringLiteral("/fruit");
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/docs")));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(project + QStringLiteral("/docs/guide.md"), "# Guide\n"));
    ASSERT_TRUE(write(project + QStringLiteral("/notes.md"),
                      "# Notes\n\n- first apple\n\n| Fruit | Colour |\n| --- | --- |\n| banana | yellow |\n"));

    // A folder opened with no text open: the tree has the keyboard.
    std::optional<WindowOnScreen> window;
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        if (attempt > 0) {
            application.kill();
            application.waitForFinished(10000);
        }
        start({project});
        waitUntil([&] {
            window = viewableWindowTitled(environment, QStringLiteral("fruit"));
            return window && listener.applications > 0;
        }, 30000);
    }
    ASSERT_TRUE(window.has_value()) << fate();
    // The editor is whoever speaks first: the tree taking the keyboard.
    std::optional<QString> sender;
    ASSERT_TRUE(waitUntil([&] {
        if (!listener.heard.isEmpty())
            sender = listener.heard.first().sender;
        return sender.has_value();
    }, 30000)) << fate();
    std::optional<QString> tree;
    ASSERT_TRUE(waitUntil([&] {
        tree = findBelow(*sender, rootPath, [](const QString& r, const QString& n) {
            return r == QStringLiteral("tree") && n == QStringLiteral("Files");
        });
        return tree && isFocused(*sender, *tree);
    }, 30000)) << fate();
    // The window takes the keys once clicked: a click in the tree below its
    // rows, which leaves the keyboard there and chooses no row.
    const QDBusMessage extents = callOn(*sender, *tree, QStringLiteral("org.a11y.atspi.Component"),
                                        QStringLiteral("GetExtents"), {uint(0)});
    ASSERT_FALSE(extents.arguments().isEmpty());
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    ASSERT_GT(height, 40);
    input->click(x + width / 2, y + height - 10);
    ASSERT_TRUE(waitUntil([&] { return isFocused(*sender, *tree); }, 30000)) << fate();

    // The first row, a folder, as the focus.
    const auto focusedNamed = [&](const QString& name, qsizetype from) -> std::optional<QString> {
        const QList<AccessibilityListener::Heard> heard = listener.heard.mid(from);
        for (const AccessibilityListener::Heard& h : heard) {
            if (h.sender == *sender && h.line == QStringLiteral("state-changed:focused 1") && nameOf(h.sender, h.path) == name)
                return h.path;
        }
        return std::nullopt;
    };
    constexpr uint expandedState = 10;
    // To the last row and back to the first, which the reader is told of.
    qsizetype from = listener.heard.size();
    input->press(endKey);
    ASSERT_TRUE(waitUntil([&] { return bool(focusedNamed(QStringLiteral("notes.md"), from)); }, 30000)) << fate();
    from = listener.heard.size();
    input->press(homeKey);
    std::optional<QString> row;
    const auto heardSince = [&](qsizetype since) {
        QStringList lines;
        for (const AccessibilityListener::Heard& h : listener.heard.mid(since))
            lines << h.line + QStringLiteral(" [") + nameOf(h.sender, h.path) + QStringLiteral("]");
        return lines.join(QStringLiteral(" | ")).toStdString();
    };
    ASSERT_TRUE(waitUntil([&] { return bool(row = focusedNamed(QStringLiteral("docs"), from)); }, 30000))
        << fate() << "; heard: " << heardSince(0);
    EXPECT_FALSE(hasState(*sender, *row, expandedState));

    // Opened, then closed: the window announces the row and its new state
    // (a notification that shows, which readers speak).
    const auto announced = [&](const QString& text, qsizetype since) {
        for (const AccessibilityListener::Heard& h : listener.heard.mid(since)) {
            if (h.sender == *sender && h.line == QStringLiteral("state-changed:showing 1")
                && roleName(h.sender, h.path) == QStringLiteral("notification") && nameOf(h.sender, h.path) == text)
                return true;
        }
        return false;
    };
    from = listener.heard.size();
    input->press(rightKey);
    ASSERT_TRUE(waitUntil([&] { return announced(QStringLiteral("docs expanded"), from); }, 30000))
        << fate() << "; heard: " << heardSince(from);
    EXPECT_TRUE(hasState(*sender, *row, expandedState));
    from = listener.heard.size();
    input->press(leftKey);
    ASSERT_TRUE(waitUntil([&] { return announced(QStringLiteral("docs collapsed"), from); }, 30000))
        << fate() << "; heard: " << heardSince(from);
    EXPECT_FALSE(hasState(*sender, *row, expandedState));

    // notes.md opened from the tree, then its preview: a document whose
    // text is what the preview shows, line by line, a table's cells apart.
    input->press(downKey);
    input->press(typedReturnKey);
    ASSERT_TRUE(waitUntil([&] { return bool(windowTitled(environment, QStringLiteral("notes.md — fruit"))); }, 30000))
        << fate();
    input->press(mKey, {controlKey, shiftKey});
    std::optional<QString> preview;
    ASSERT_TRUE(waitUntil([&] {
        preview = findBelow(*sender, rootPath, [](const QString& r, const QString& n) {
            return r == QStringLiteral("document") && n == QStringLiteral("Preview of notes.md");
        }, [&](const QString& path) { return isShowing(*sender, path); });
        return preview.has_value();
    }, 30000)) << fate();
    // The preview is shown before its text is made from the file.
    QString text;
    ASSERT_TRUE(waitUntil([&] {
        const QDBusMessage read = callOn(*sender, *preview, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        text = read.arguments().isEmpty() ? QString() : read.arguments().first().toString();
        return !text.isEmpty();
    }, 30000)) << fate();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("Notes")) << text.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith(QStringLiteral("first apple")); }))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Fruit\tColour"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("banana\tyellow"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0xfdd0)) || text.contains(QChar(0xfdd1))) << text.toStdString();

    // Settings ▸ Shortcuts: each row its command and its chord.
    input->press(commaKey, {controlKey});
    std::optional<QString> settings;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& child : childrenOf(*sender, rootPath)) {
            if (roleName(*sender, child) == QStringLiteral("frame") && nameOf(*sender, child) == QStringLiteral("Editor"))
                settings = child;
        }
        return settings.has_value();
    }, 30000)) << fate();
    const std::optional<QString> shortcutsTab = findBelow(*sender, *settings, [](const QString& r, const QString& n) {
        return r == QStringLiteral("page tab") && n == QStringLiteral("Shortcuts");
    });
    ASSERT_TRUE(shortcutsTab.has_value());
    callOn(*sender, *shortcutsTab, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    std::optional<QString> newTabRow;
    ASSERT_TRUE(waitUntil([&] {
        newTabRow = findBelow(*sender, *settings, [](const QString&, const QString& n) {
            return n == QStringLiteral("File: New Tab, Ctrl+N");
        }, [&](const QString& path) { return isShowing(*sender, path); }, 16);
        return newTabRow.has_value();
    }, 60000)) << fate();
    EXPECT_EQ(application.state(), QProcess::Running) << fate();
}

} // namespace
