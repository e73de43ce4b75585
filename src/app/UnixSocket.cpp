#include "app/UnixSocket.h"

#include <QFile>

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
    const QByteArray bytes = QFile::encodeName(path);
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

std::optional<UnixSocket> UnixSocket::connectTo(const QString& path, int timeoutMs)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return std::nullopt;
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid())
        return std::nullopt;
    if (::connect(socket.m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) == 0)
        return socket;
    // A listener whose queue is full answers later, or not at all.
    if (errno != EAGAIN && errno != EINPROGRESS)
        return std::nullopt;
    if (!waitFor(socket.m_fd, POLLOUT, timeoutMs))
        return std::nullopt;
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(socket.m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return std::nullopt;
    return socket;
}

std::optional<UnixSocket> UnixSocket::listenAt(const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<UnixSocket> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return fail(QStringLiteral("the socket's path is too long"));
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid())
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    ::unlink(address->sun_path);
    // The socket file is made with the user's permissions alone: connecting
    // needs write permission on it, so nobody else can reach it, not even
    // for the moment between binding and any later change of its mode.
    const mode_t previous = ::umask(0077);
    const int bound = ::bind(socket.m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0)
        return fail(QString::fromLocal8Bit(std::strerror(bindError)));
    if (::listen(socket.m_fd, 16) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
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
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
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
