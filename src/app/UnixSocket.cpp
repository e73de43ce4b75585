#include "app/UnixSocket.h"

#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace morwick {

namespace {

// The address of a path, or none when the path is too long for one.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray bytes = NativePath::encode(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The user the process at the other end of a connection ran as when it
// connected or, for a listening peer, when it began to listen.
std::optional<uid_t> peerUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    if (credentials.uid == uid_t(-1))
        return std::nullopt;
    return credentials.uid;
}

// No socket, the reason in `error`.
std::optional<UnixSocket> failure(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

UnixSocket::~UnixSocket() { close(); }

UnixSocket::UnixSocket(UnixSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void UnixSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<UnixSocket> UnixSocket::connectTo(const QString& path, int timeoutMs, QString* refused)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return std::nullopt;
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid())
        return std::nullopt;
    if (::connect(socket.m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        // A listener whose queue is full answers later, or not at all.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return std::nullopt;
        if (!waitFor(socket.m_fd, POLLOUT, timeoutMs))
            return std::nullopt;
        int pending = 0;
        socklen_t length = sizeof(pending);
        if (::getsockopt(socket.m_fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0)
            return std::nullopt;
    }
    // Whoever listens learns nothing until it is known to be this user: a
    // listener of another user is hung up on before a byte is sent.
    // An end that is not connected has no user to tell.
    const std::optional<uid_t> listener = peerUser(socket.m_fd);
    if (!listener)
        return std::nullopt;
    if (*listener != ::geteuid())
        return failure(refused, QStringLiteral("the process listening at %1 runs as another user (uid %2)")
                                    .arg(NativePath::displayed(path))
                                    .arg(*listener));
    return socket;
}

std::optional<UnixSocket> UnixSocket::listenAt(const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) { return failure(error, why); };
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return fail(QStringLiteral("the socket's path is too long"));
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid())
        return fail(systemErrorText(errno));
    // Only a socket of this user's (one left by a run that ended) gives way;
    // anything else at the path is not ours to remove.
    struct stat status {};
    if (::lstat(address->sun_path, &status) == 0) {
        if (!S_ISSOCK(status.st_mode))
            return fail(QStringLiteral("%1 is not a socket; it is left as it is").arg(NativePath::displayed(path)));
        if (status.st_uid != ::geteuid())
            return fail(QStringLiteral("%1 is another user's socket; it is left as it is").arg(NativePath::displayed(path)));
        if (::unlink(address->sun_path) != 0 && errno != ENOENT)
            return fail(systemErrorText(errno));
    } else if (errno != ENOENT) {
        return fail(systemErrorText(errno));
    }
    // The socket file is made with the user's permissions alone: connecting
    // needs write permission on it, so nobody else can reach it, not even
    // for the moment between binding and any later change of its mode.
    const mode_t previous = ::umask(0077);
    const int bound = ::bind(socket.m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0)
        return fail(systemErrorText(bindError));
    if (::listen(socket.m_fd, 16) != 0)
        return fail(systemErrorText(errno));
    return socket;
}

std::optional<UnixSocket> UnixSocket::accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            return UnixSocket(fd);
        if (errno != EINTR)
            return std::nullopt;
    }
}

bool UnixSocket::peerIsThisUser() const
{
    const std::optional<uid_t> peer = peerUser(m_fd);
    return peer && *peer == ::geteuid();
}

bool UnixSocket::writeAll(const QByteArray& data, int timeoutMs)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::send(m_fd, data.constData() + written, size_t(data.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitFor(m_fd, POLLOUT, timeoutMs))
            continue;
        return false;
    }
    return true;
}

bool UnixSocket::readAvailable(QByteArray& buffer)
{
    char chunk[4096];
    // A bounded read per call: a peer that keeps writing is read again at
    // the next turn instead of holding this one.
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            buffer.append(chunk, n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN;
    }
    return true;
}

bool UnixSocket::waitForReadable(int timeoutMs) const
{
    return waitFor(m_fd, POLLIN, timeoutMs);
}

} // namespace morwick
