// Black-box hot exit: the real application on a private X server, typed into
// through the XTest extension, killed without warning and started again.

#include "app/SessionRecord.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

// The few Xlib and XTest calls the test makes, loaded at run time: the
// machine has the libraries but not their headers.
class FakeInput {
public:
    explicit FakeInput(const QByteArray& display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtest = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtest)
            return;
        m_open = reinterpret_cast<Open>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<Close>(dlsym(m_x11, "XCloseDisplay"));
        m_keycode = reinterpret_cast<Keycode>(dlsym(m_x11, "XKeysymToKeycode"));
        m_sync = reinterpret_cast<Sync>(dlsym(m_x11, "XSync"));
        m_key = reinterpret_cast<Key>(dlsym(m_xtest, "XTestFakeKeyEvent"));
        m_motion = reinterpret_cast<Motion>(dlsym(m_xtest, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<Button>(dlsym(m_xtest, "XTestFakeButtonEvent"));
        if (m_open && m_close && m_keycode && m_sync && m_key && m_motion && m_button)
            m_display = m_open(display.constData());
    }
    ~FakeInput()
    {
        if (m_display)
            m_close(m_display);
        if (m_xtest)
            dlclose(m_xtest);
        if (m_x11)
            dlclose(m_x11);
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool isReady() const { return m_display != nullptr; }

    void click(int x, int y)
    {
        m_motion(m_display, 0, x, y, 0);
        m_button(m_display, 1, 1, 0);
        m_button(m_display, 1, 0, 0);
        m_sync(m_display, 0);
    }

    // Lower-case letters and blanks, whose keysyms are their characters.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            const unsigned char code = m_keycode(m_display, c.unicode());
            m_key(m_display, code, 1, 0);
            m_key(m_display, code, 0, 0);
            m_sync(m_display, 0);
        }
    }

private:
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Keycode = unsigned char (*)(void*, unsigned long);
    using Sync = int (*)(void*, int);
    using Key = int (*)(void*, unsigned int, int, unsigned long);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned int, int, unsigned long);

    void* m_x11 = nullptr;
    void* m_xtest = nullptr;
    void* m_display = nullptr;
    Open m_open = nullptr;
    Close m_close = nullptr;
    Keycode m_keycode = nullptr;
    Sync m_sync = nullptr;
    Key m_key = nullptr;
    Motion m_motion = nullptr;
    Button m_button = nullptr;
};

struct WindowOnScreen {
    QString title;
    QRect geometry;
};

// The titled top-level windows of the display, as xwininfo lists them.
QList<WindowOnScreen> windowsOf(const QProcessEnvironment& environment)
{
    QProcess info;
    info.setProcessEnvironment(environment);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!info.waitForFinished(10000))
        return {};
    static const QRegularExpression line(QStringLiteral(R"re("([^"]*)": \("morwick" "Morwick"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
    QList<WindowOnScreen> windows;
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    for (auto match = line.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        windows.append({found.captured(1), QRect(found.captured(4).toInt(), found.captured(5).toInt(),
                                                 found.captured(2).toInt(), found.captured(3).toInt())});
    }
    return windows;
}

std::optional<WindowOnScreen> windowTitled(const QProcessEnvironment& environment, const QString& title)
{
    for (const WindowOnScreen& window : windowsOf(environment)) {
        if (window.title == title)
            return window;
    }
    return std::nullopt;
}

// Whether the window titled `title` is mapped and viewable.
bool isViewable(const QProcessEnvironment& environment, const QString& title)
{
    QProcess info;
    info.setProcessEnvironment(environment);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    if (!info.waitForFinished(10000))
        return false;
    return info.readAllStandardOutput().contains("Map State: IsViewable");
}

// Whether the saved session names a scratch file that holds `text`; the
// store writes the scratch files before "session.json", so the file alone
// proves nothing.
bool savedSessionHolds(const QString& sessionFolder, const QString& text)
{
    QFile session(sessionFolder + QStringLiteral("/session.json"));
    if (!session.open(QIODevice::ReadOnly))
        return false;
    const std::optional<morwick::SessionRecord> record = morwick::SessionRecord::decode(session.readAll());
    if (!record)
        return false;
    for (const QString& id : record->referencedScratchIDs()) {
        QFile file(sessionFolder + QStringLiteral("/scratch/") + id + QStringLiteral(".txt"));
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == text)
            return true;
    }
    return false;
}

class HotExit : public testing::Test {
protected:
    void SetUp() override
    {
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morwick");
        if (!QFileInfo(binary).isExecutable())
            GTEST_SKIP() << "the application is not built: " << binary.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            GTEST_SKIP() << "needs Xvfb and xwininfo";

        ASSERT_TRUE(home.isValid());
        const int number = 300 + int(QRandomGenerator::global()->bounded(600));
        display = ":" + QByteArray::number(number);
        server.start(QStringLiteral("Xvfb"), {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_EVENTUALLY(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::number(number)));

        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XCTestConfigurationFilePath")); // a real run, with autosave
        const QString root = home.path();
        environment.insert(QStringLiteral("HOME"), root);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        QDir().mkpath(root + QStringLiteral("/run"));
        QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        sessionFolder = root + QStringLiteral("/.local/share/Morwick");
    }

    void TearDown() override
    {
        for (QProcess* process : {&application, &server}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    void start()
    {
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start(binary, {});
        ASSERT_TRUE(application.waitForStarted(10000));
    }

    QString binary;
    QTemporaryDir home;
    QByteArray display;
    QProcessEnvironment environment;
    QString sessionFolder;
    QProcess server;
    QProcess application;
};

TEST_F(HotExit, UnsavedTextComesBackAfterTheProcessIsKilled)
{
    FakeInput input(display);
    if (!input.isReady())
        GTEST_SKIP() << "needs libX11 and libXtst";
    const QString line = QStringLiteral("hello from before the crash");

    // Keys reach the editor only once its window is on screen and has taken
    // the click; on a loaded machine the first window can still be settling.
    // The untitled window takes its title from the first line, so the title
    // shows when the whole line has arrived. A run whose keys went astray
    // starts over with a fresh session rather than failing on a race the
    // application does not own.
    bool typed = false;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        if (attempt > 0) {
            application.kill();
            application.waitForFinished(10000);
            QDir(sessionFolder).removeRecursively();
        }
        start();
        std::optional<WindowOnScreen> window;
        ASSERT_TRUE(morwick::test::waitUntil([&] {
            window = windowTitled(environment, QStringLiteral("untitled"));
            return window && isViewable(environment, window->title);
        }, 30000));
        input.click(window->geometry.center().x(), window->geometry.center().y());
        input.type(line);
        typed = morwick::test::waitUntil([&] { return bool(windowTitled(environment, line)); }, 15000);
    }
    ASSERT_TRUE(typed) << "the typed keys never reached the editor";
    // The autosave writes the text three seconds after the last key.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return savedSessionHolds(sessionFolder, line); }, 30000))
        << "the typed text was never saved";

    application.kill(); // SIGKILL: no quit path runs
    ASSERT_TRUE(application.waitForFinished(10000));
    EXPECT_EQ(application.exitStatus(), QProcess::CrashExit);

    start();
    // The untitled tab is back with the line, unsaved, and titles the window.
    EXPECT_TRUE(morwick::test::waitUntil([&] { return bool(windowTitled(environment, line)); }, 30000))
        << "no window titled with the line";
}

} // namespace
