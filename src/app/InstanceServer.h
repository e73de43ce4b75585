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
// processes over a local socket in the user's runtime folder (mode 0700 on
// Linux, and the socket itself is the user's alone; a connection from
// another user is closed unread). A later process hands its absolute paths
// over (none: a reopen request) and ends.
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

    // The socket's path.
    static QString serverName();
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
        std::unique_ptr<QLockFile> lock;
        bool locked = false;
        // Some process accepts connections on the socket.
        bool instanceRuns = false;
        // The socket this process took; none when it could not be made
        // (logged: the session lock still keeps a second instance away).
        std::optional<UnixSocket> socket;
        // Whether this process is to listen, as far as the claim can tell.
        bool takesOver() const { return locked && !instanceRuns; }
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
    bool listenLocked();
    void listenOn(UnixSocket socket);
    // The lock held while a process looks for an instance and takes the
    // socket.
    static std::unique_ptr<QLockFile> startUpLock();
    // Listens at the socket's path; none (logged) when it cannot be made.
    static std::optional<UnixSocket> takeSocket();
    // Whether some process accepts connections on the socket.
    static bool isTaken();

    UnixSocket m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace morwick
