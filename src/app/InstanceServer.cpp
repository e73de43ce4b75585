#include "app/InstanceServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

#include <cstdio>

namespace morwick {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 10000;
constexpr qint64 RequestLimit = 4 * 1024 * 1024;

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

// Sends one request line and returns the answer's lines; none when no
// instance answers.
std::optional<QStringList> ask(const QJsonObject& request)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceServer::serverName());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return std::nullopt;
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(AnswerTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    while (!answer.endsWith("\n\n")) {
        if (!socket.waitForReadyRead(AnswerTimeoutMs))
            break;
        answer += socket.readAll();
    }
    if (!answer.startsWith("ok\n"))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(answer.mid(3)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

} // namespace

InstanceServer::InstanceServer() = default;

InstanceServer::~InstanceServer()
{
    if (m_server)
        m_server->close();
}

QString InstanceServer::serverName()
{
    return runtimeFolder() + QStringLiteral("/morwick-instance");
}

bool InstanceServer::forward(const QStringList& paths)
{
    QJsonArray list;
    for (const QString& path : paths)
        list.append(path);
    return ask(QJsonObject{{QStringLiteral("open"), list}}).has_value();
}

QStringList InstanceServer::query()
{
    return ask(QJsonObject{{QStringLiteral("query"), QStringLiteral("windows")}}).value_or(QStringList());
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

InstanceServer::StartUp InstanceServer::forwardOrListen(const QStringList& paths)
{
    QLockFile lock(serverName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    const bool locked = lock.tryLock(15000);
    if (forward(paths))
        return StartUp::forwarded;
    // Another process is starting and holds the lock far longer than a
    // start takes, or an instance holds the socket without answering.
    if (!locked || isTaken())
        return StartUp::refused;
    // A socket that cannot be made is logged; the session lock still keeps
    // a second instance away from the session.
    listenLocked();
    return StartUp::listening;
}

bool InstanceServer::isTaken()
{
    QLocalSocket probe;
    probe.connectToServer(serverName());
    if (!probe.waitForConnected(200))
        return false;
    probe.disconnectFromServer();
    return true;
}

bool InstanceServer::listen()
{
    // Two processes starting at once must not both take the socket: the
    // check for a running instance and the listen happen under one lock.
    QLockFile lock(serverName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(5000))
        return false;
    return listenLocked();
}

bool InstanceServer::listenLocked()
{
    if (isTaken())
        return false;
    // A socket file left by a process that died.
    QLocalServer::removeServer(serverName());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        std::fprintf(stderr, "Morwick: could not listen for open requests — %s\n",
                     m_server->errorString().toLocal8Bit().constData());
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void InstanceServer::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
        if (!guard)
            return;
        QLocalSocket* socket = guard;
        if (socket->bytesAvailable() > RequestLimit) {
            socket->abort();
            return;
        }
        if (!socket->canReadLine())
            return;
        const QByteArray line = socket->readLine(RequestLimit);
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        QStringList answer;
        if (request.contains(QStringLiteral("open"))) {
            QStringList paths;
            for (const QJsonValue& value : request.value(QStringLiteral("open")).toArray()) {
                const QString path = value.toString();
                // Only absolute paths; anything else is not ours to guess.
                if (!path.isEmpty() && QDir::isAbsolutePath(path))
                    paths << QDir::cleanPath(path);
            }
            socket->write("ok\n\n");
            socket->flush();
            if (onOpen)
                onOpen(paths);
            return;
        }
        if (request.value(QStringLiteral("query")).toString() == QLatin1String("windows") && onQuery)
            answer = onQuery();
        else {
            socket->abort();
            return;
        }
        socket->write("ok\n" + answer.join(QLatin1Char('\n')).toUtf8() + "\n\n");
        socket->flush();
    });
}

} // namespace morwick
