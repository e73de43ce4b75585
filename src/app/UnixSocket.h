#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace morwick {

// One end of a stream socket in the file system (AF_UNIX), owned: the
// descriptor closes with the object. Made by connecting to a path, by
// listening on one, or by accepting a connection; the calls that wait take
// a bound in milliseconds and never wait longer.
class UnixSocket final {
public:
    UnixSocket() = default;
    ~UnixSocket();
    UnixSocket(UnixSocket&& other) noexcept;
    UnixSocket& operator=(UnixSocket&& other) noexcept;
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

    // Connects to the socket at `path`; none when nothing accepts there
    // within the bound. A listener that runs as another user is hung up on
    // before anything is sent: none, and why in `refused`.
    static std::optional<UnixSocket> connectTo(const QString& path, int timeoutMs, QString* refused = nullptr);
    // Listens at `path`, on a socket only this user may connect to; none
    // with the reason in `error`. A socket of this user's left at the path
    // is replaced; anything else there (another user's socket, a file, a
    // link) is left as it is, and nothing listens.
    static std::optional<UnixSocket> listenAt(const QString& path, QString* error);

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    // A waiting connection of a listening socket, made non-blocking; none
    // when no connection waits.
    std::optional<UnixSocket> accept();
    // Whether the process at the other end runs as this user.
    bool peerIsThisUser() const;

    // Writes all of `data`; false when the peer left or the bound passed.
    bool writeAll(const QByteArray& data, int timeoutMs);
    // Appends what can be read now (up to 64 KiB) to `buffer` without
    // waiting; false once the peer has closed its end (or on an error).
    bool readAvailable(QByteArray& buffer);
    // Waits up to the bound for something to read; false when nothing came.
    bool waitForReadable(int timeoutMs) const;

private:
    explicit UnixSocket(int fd)
        : m_fd(fd)
    {
    }
    void close();

    int m_fd = -1;
};

} // namespace morwick
