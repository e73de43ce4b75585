#pragma once

// The real application on a private X server, typed into through the XTest
// extension: what black-box tests of the whole process share.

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

#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace morwick::test {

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

    void moveTo(int x, int y)
    {
        m_motion(m_display, 0, x, y, 0);
        m_sync(m_display, 0);
    }

    // One key by its keysym, with modifier keysyms held down around it.
    void press(unsigned long keysym, std::initializer_list<unsigned long> modifiers = {})
    {
        for (unsigned long modifier : modifiers)
            m_key(m_display, m_keycode(m_display, modifier), 1, 0);
        const unsigned char code = m_keycode(m_display, keysym);
        m_key(m_display, code, 1, 0);
        m_key(m_display, code, 0, 0);
        for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
            m_key(m_display, m_keycode(m_display, *modifier), 0, 0);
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
    QString id; // the X window id, as xwininfo writes it
};

inline constexpr unsigned long controlKey = 0xffe3;
inline constexpr unsigned long shiftKey = 0xffe1;

// The titled top-level windows of the display, as xwininfo lists them.
inline QList<WindowOnScreen> windowsOf(const QProcessEnvironment& environment)
{
    QProcess info;
    info.setProcessEnvironment(environment);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!info.waitForFinished(10000))
        return {};
    static const QRegularExpression line(QStringLiteral(R"re((0x[0-9a-f]+) "([^"]*)": \("morwick" "Morwick"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
    QList<WindowOnScreen> windows;
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    for (auto match = line.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        windows.append({found.captured(2),
                        QRect(found.captured(5).toInt(), found.captured(6).toInt(), found.captured(3).toInt(),
                              found.captured(4).toInt()),
                        found.captured(1)});
    }
    return windows;
}

inline std::optional<WindowOnScreen> windowTitled(const QProcessEnvironment& environment, const QString& title)
{
    for (const WindowOnScreen& window : windowsOf(environment)) {
        if (window.title == title)
            return window;
    }
    return std::nullopt;
}

// Whether the window titled `title` is mapped and viewable.
inline bool isViewable(const QProcessEnvironment& environment, const WindowOnScreen& window)
{
    QProcess info;
    info.setProcessEnvironment(environment);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id});
    if (!info.waitForFinished(10000))
        return false;
    return info.readAllStandardOutput().contains("Map State: IsViewable");
}

// A window of the application titled `title` that is mapped and viewable
// (the toolkit keeps hidden helper windows of the same name).
inline std::optional<WindowOnScreen> viewableWindowTitled(const QProcessEnvironment& environment, const QString& title)
{
    for (const WindowOnScreen& window : windowsOf(environment)) {
        if (window.title == title && isViewable(environment, window))
            return window;
    }
    return std::nullopt;
}

inline bool isViewable(const QProcessEnvironment& environment, const QString& title)
{
    return viewableWindowTitled(environment, title).has_value();
}

// Whether the saved session names a scratch file that holds `text`; the
// store writes the scratch files before "session.json", so the file alone
// proves nothing.
inline bool savedSessionHolds(const QString& sessionFolder, const QString& text)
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

class RealApplication : public testing::Test {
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
        // A number no server holds, nor one that died without cleaning up:
        // a server cannot start where a lock file is left.
        int number = 0;
        do {
            number = 300 + int(QRandomGenerator::global()->bounded(600));
        } while (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                 || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
        display = ":" + QByteArray::number(number);
        server.start(QStringLiteral("Xvfb"), {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_EVENTUALLY(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::number(number)));

        environment = QProcessEnvironment::systemEnvironment();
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
        if (application.state() != QProcess::NotRunning) {
            application.kill();
            application.waitForFinished(10000);
        }
        // Asked to end, the server removes its lock file and socket.
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(10000)) {
                server.kill();
                server.waitForFinished(10000);
            }
        }
    }

    void start(const QStringList& arguments = {}) { start(application, arguments); }
    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(channels);
        process.start(binary, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Starts the application and types `line` into its untitled window; true
    // once the window is titled by the line with the edited mark. Keys reach
    // the editor only once its window is on screen and has taken the click;
    // on a loaded machine the first window can still be settling. A run
    // whose keys went astray starts over with a fresh session rather than
    // failing on a race the application does not own. `ready`, when given,
    // must hold too before the click.
    bool startAndType(FakeInput& input, const QString& line, const std::function<bool()>& ready = {})
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                application.kill();
                application.waitForFinished(10000);
                QDir(sessionFolder).removeRecursively();
            }
            start();
            std::optional<WindowOnScreen> window;
            if (!waitUntil([&] {
                    window = windowTitled(environment, QStringLiteral("untitled"));
                    return window && isViewable(environment, *window) && (!ready || ready());
                }, 30000))
                continue;
            input.click(window->geometry.center().x(), window->geometry.center().y());
            input.type(line);
            if (waitUntil([&] { return bool(windowTitled(environment, edited(line))); }, 15000))
                return true;
        }
        return false;
    }

    // A window title with the edited mark.
    static QString edited(const QString& title) { return title + QLatin1Char('*'); }

    // The line is in the saved session: the autosave writes it three seconds
    // after the last key.
    bool sessionHolds(const QString& line) const
    {
        return waitUntil([&] { return savedSessionHolds(sessionFolder, line); }, 30000);
    }

    // Where the application's output goes: its errors to the test's own by
    // default; SeparateChannels keeps them to read.
    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel;
    QString binary;
    QTemporaryDir home;
    QByteArray display;
    QProcessEnvironment environment;
    QString sessionFolder;
    QProcess server;
    QProcess application;
};

// The real application with clicks and keys sent through XTest; skipped
// without the libraries.
class RealApplicationWithInput : public RealApplication {
protected:
    void SetUp() override
    {
        RealApplication::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The server may take a moment to accept its first client.
        waitUntil([&] {
            input = std::make_unique<FakeInput>(display);
            return input->isReady();
        }, 10000);
        if (!input->isReady())
            GTEST_SKIP() << "needs libX11 and libXtst";
    }

    void TearDown() override
    {
        input.reset(); // before its display goes away
        RealApplication::TearDown();
    }

    std::unique_ptr<FakeInput> input;
};

} // namespace morwick::test
