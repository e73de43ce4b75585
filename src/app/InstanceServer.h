#pragma once

#include "app/UnixSocket.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;
class QSocketNotifier;

namespace morwick {

// One running Morwick per user takes the open requests of later `morwick`
// processes over a local socket in the user's private runtime folder (a
// folder of the user's alone, checked before use; a user without one runs
// each launch by itself). The socket itself is the user's alone; a
// connection from another user is closed unread, and a listener of another
// user is told nothing. A later process hands its absolute paths over (none:
// a reopen request) and ends.
//
// A request is one line of JSON: {"open": [paths]}; the answer is "ok".
// {"query": "windows"} is answered with "ok" and one line per window (its
// folder and the paths of its documents), so that the user's own tools and
// tests can look at a running application from outside; the socket takes
// only the user's own connections, who can open any of those files anyway.
class InstanceServer final : public QObject {
    Q_OBJECT
public:
    InstanceServer();
    ~InstanceServer() override;

    // The socket's path; empty, with the reason in `problem`, when the user
    // has no private folder to keep it in.
    static QString serverName(QString* problem = nullptr);
    // Hands `paths` to a running instance; false when none answers.
    static bool forward(const QStringList& paths);
    enum class StartUp {
        forwarded, // a running instance took the paths: this process ends
        listening, // this process is the running instance
        refused,   // an instance runs but does not answer: this process ends
    };
    // At start-up, in two halves, so that of two processes starting
    // together exactly one listens. The claim, which needs no application
    // object, takes the start-up lock, looks for a running instance and,
    // when none runs, takes the socket. Settling it hands `paths` to the
    // instance found, or listens on the socket taken. The lock is held
    // until the claim is settled. An instance that holds the socket without
    // answering (stopped, hung) is never joined by a second one.
    struct Claim {
        // The socket's path; empty when the user has no private folder for
        // it (logged): this process then runs by itself, as when the socket
        // cannot be made.
        QString path;
        std::unique_ptr<QLockFile> lock;
        bool locked = false;
        // Some process accepts connections on the socket.
        bool instanceRuns = false;
        // The socket this process took; none when it could not be made
        // (logged: the session lock still keeps a second instance away).
        std::optional<UnixSocket> socket;
        // Whether this process is to listen, as far as the claim can tell.
        bool takesOver() const { return path.isEmpty() || (locked && !instanceRuns); }
    };
    static Claim claim();
    StartUp settle(Claim claim, const QStringList& paths);
    bool isListening() const;
    // Asks a running instance what its windows show (tests); empty when
    // none answers.
    static QStringList query();

    // Starts listening; false when the socket cannot be made.
    bool listen();

    std::function<void(const QStringList&)> onOpen;
    std::function<QStringList()> onQuery;

private:
    struct Connection;
    void acceptConnections();
    void read(Connection* connection);
    void drop(Connection* connection);
    bool listenLocked(const QString& path);
    void listenOn(UnixSocket socket, const QString& path);
    // The socket's path; empty (logged) when the user has no private folder.
    static QString socketPath();
    // The lock, beside the socket at `path`, held while a process looks for
    // an instance and takes the socket.
    static std::unique_ptr<QLockFile> startUpLock(const QString& path);
    // Listens at `path`; none (logged) when the socket cannot be made.
    static std::optional<UnixSocket> takeSocket(const QString& path);
    // Whether some process of this user accepts connections at `path`.
    static bool isTaken(const QString& path);

    UnixSocket m_socket;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace morwick
