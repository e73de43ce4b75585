#include "app/InstanceServer.h"

#include "platform/NativePath.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace morwick {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 10000;
constexpr qint64 RequestLimit = 4 * 1024 * 1024;

void logListenFailure(const QString& why)
{
    std::fprintf(stderr, "Morwick: could not listen for open requests — %s\n", qUtf8Printable(why));
}

// Sends one request line and returns the answer's lines; none when no
// instance answers.
std::optional<QStringList> ask(const QJsonObject& request)
{
    const QString path = InstanceServer::serverName();
    if (path.isEmpty())
        return std::nullopt;
    QString refused;
    std::optional<UnixSocket> socket = UnixSocket::connectTo(path, ConnectTimeoutMs, &refused);
    if (!socket) {
        if (!refused.isEmpty())
            std::fprintf(stderr, "Morwick: nothing is sent to the running instance — %s\n", qUtf8Printable(refused));
        return std::nullopt;
    }
    if (!socket->writeAll(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n', AnswerTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    while (!answer.endsWith("\n\n")) {
        if (!socket->waitForReadable(AnswerTimeoutMs) || !socket->readAvailable(answer))
            break;
    }
    if (!answer.startsWith("ok\n"))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(answer.mid(3)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

} // namespace

// A connection being read: its socket, what came so far, and the notifier
// that says more can be read.
struct InstanceServer::Connection {
    UnixSocket socket;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
};

InstanceServer::InstanceServer() = default;

InstanceServer::~InstanceServer()
{
    m_connections.clear();
    m_notifier.reset();
    if (m_socket.isValid())
        ::unlink(NativePath::encode(m_path).constData());
}

QString InstanceServer::serverName(QString* problem)
{
    const std::optional<QString> folder = PrivateFolder::runtime(problem);
    return folder ? *folder + QStringLiteral("/morwick-instance") : QString();
}

QString InstanceServer::socketPath()
{
    QString problem;
    const QString path = serverName(&problem);
    if (path.isEmpty())
        logListenFailure(problem);
    return path;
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
    return m_socket.isValid();
}

InstanceServer::Claim InstanceServer::claim()
{
    Claim claim;
    claim.path = socketPath();
    if (claim.path.isEmpty())
        return claim;
    claim.lock = startUpLock(claim.path);
    claim.locked = claim.lock->tryLock(15000);
    claim.instanceRuns = isTaken(claim.path);
    if (claim.takesOver())
        claim.socket = takeSocket(claim.path);
    return claim;
}

InstanceServer::StartUp InstanceServer::settle(Claim claim, const QStringList& paths)
{
    if (claim.takesOver()) {
        if (claim.socket)
            listenOn(std::move(*claim.socket), claim.path);
        return StartUp::listening;
    }
    if (forward(paths))
        return StartUp::forwarded;
    // Another process is starting and holds the lock far longer than a
    // start takes, or an instance holds the socket without answering.
    if (!claim.locked || isTaken(claim.path))
        return StartUp::refused;
    // The instance found has ended since.
    listenLocked(claim.path);
    return StartUp::listening;
}

bool InstanceServer::isTaken(const QString& path)
{
    // A listener of another user is no instance of this one's: its socket
    // is then left alone, and this process runs without one.
    return UnixSocket::connectTo(path, 200).has_value();
}

std::unique_ptr<QLockFile> InstanceServer::startUpLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(30000);
    return lock;
}

std::optional<UnixSocket> InstanceServer::takeSocket(const QString& path)
{
    QString error;
    std::optional<UnixSocket> socket = UnixSocket::listenAt(path, &error);
    if (!socket)
        logListenFailure(error);
    return socket;
}

bool InstanceServer::listen()
{
    // Two processes starting at once must not both take the socket: the
    // check for a running instance and the listen happen under one lock.
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    const std::unique_ptr<QLockFile> lock = startUpLock(path);
    if (!lock->tryLock(5000))
        return false;
    return listenLocked(path);
}

bool InstanceServer::listenLocked(const QString& path)
{
    if (isTaken(path))
        return false;
    std::optional<UnixSocket> socket = takeSocket(path);
    if (!socket)
        return false;
    listenOn(std::move(*socket), path);
    return true;
}

void InstanceServer::listenOn(UnixSocket socket, const QString& path)
{
    m_socket = std::move(socket);
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.descriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { acceptConnections(); });
}

void InstanceServer::acceptConnections()
{
    while (std::optional<UnixSocket> socket = m_socket.accept()) {
        // Only this user's processes may ask; anyone else is hung up on
        // before a byte is read.
        if (!socket->peerIsThisUser())
            continue;
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(*socket);
        connection->notifier = std::make_unique<QSocketNotifier>(connection->socket.descriptor(), QSocketNotifier::Read);
        Connection* raw = connection.get();
        connect(raw->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { read(raw); });
        m_connections.push_back(std::move(connection));
    }
}

void InstanceServer::drop(Connection* connection)
{
    // The notifier may be the one whose signal is being delivered.
    connection->notifier->setEnabled(false);
    connection->notifier.release()->deleteLater();
    std::erase_if(m_connections, [connection](const auto& c) { return c.get() == connection; });
}

void InstanceServer::read(Connection* connection)
{
    const bool open = connection->socket.readAvailable(connection->received);
    const qsizetype end = connection->received.indexOf('\n');
    if (end < 0) {
        if (!open || connection->received.size() > RequestLimit)
            drop(connection);
        return;
    }
    const QJsonObject request = QJsonDocument::fromJson(connection->received.left(end)).object();
    if (request.contains(QStringLiteral("open"))) {
        QStringList paths;
        for (const QJsonValue& value : request.value(QStringLiteral("open")).toArray()) {
            const QString path = value.toString();
            // Only absolute paths; anything else is not ours to guess.
            if (!path.isEmpty() && QDir::isAbsolutePath(path))
                paths << QDir::cleanPath(path);
        }
        connection->socket.writeAll("ok\n\n", ConnectTimeoutMs);
        drop(connection);
        if (onOpen)
            onOpen(paths);
        return;
    }
    if (request.value(QStringLiteral("query")).toString() == QLatin1String("windows") && onQuery) {
        const QStringList answer = onQuery();
        connection->socket.writeAll("ok\n" + answer.join(QLatin1Char('\n')).toUtf8() + "\n\n", ConnectTimeoutMs);
    }
    drop(connection);
}

} // namespace morwick
