#pragma once

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <utility>

// A session bus of this test process alone: a dbus-daemon that knows no
// service files, so nothing real is ever started through it. Its address
// becomes DBUS_SESSION_BUS_ADDRESS, so it must be made before anything uses
// the session bus. Fake desktop services register on `serviceConnection()`.
// Qt keeps the first session-bus connection of a process for good, so only
// the first test of a process that uses the session bus gets the bus it
// wants: a later private bus does not run (isRunning() is false), and tests
// that point the session bus nowhere skip once another one has claimed it
// (ctest runs each of them in a process of its own).
class PrivateSessionBus {
public:
    static constexpr const char* SkipReason
        = "needs the session bus of its own process: dbus-daemon is missing, or another test of this process already used it "
          "(ctest runs each such test in a process of its own)";

    // Claims the process's session bus for the calling test; true only for
    // the first claim of the process.
    static bool claimSessionBus()
    {
        static bool claimed = false;
        return !std::exchange(claimed, true);
    }

    PrivateSessionBus()
    {
        if (!claimSessionBus())
            return;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_folder.isValid())
            return;
        const QString config = m_folder.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=");
        file.write(QDir::tempPath().toUtf8());
        file.write("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("morwick-test-services"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(10000);
        }
    }

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A second connection to the bus, on which fake services live.
    QDBusConnection serviceConnection() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("morwick-test-services"));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};
