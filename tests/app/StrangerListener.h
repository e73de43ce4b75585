#pragma once

// A process of another local user (nobody) that listens on a socket in the
// file system and counts what reaches it: the connections made to it and
// the bytes sent over them. Only root can start one (it gives the socket
// file and then itself away to that user).

#include "platform/NativePath.h"

#include <QString>

#include <csignal>
#include <cstring>
#include <optional>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morwick::test {

class StrangerListener final {
public:
    static constexpr uid_t nobody = 65534;

    // What reached the listener.
    struct Heard {
        long connections = 0;
        long bytes = 0;
    };

    static bool canStart() { return ::geteuid() == 0; }

    StrangerListener() = default;
    ~StrangerListener() { stop(); }
    StrangerListener(const StrangerListener&) = delete;
    StrangerListener& operator=(const StrangerListener&) = delete;

    // Listens at `path` as nobody, the socket file nobody's too and open to
    // all; false when it could not (the parent folder must exist).
    bool start(const QString& path)
    {
        const QByteArray name = NativePath::encode(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        int channel[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(channel[0]);
            listen(address, channel[1]);
        }
        ::close(channel[1]);
        m_channel = channel[0];
        if (m_pid < 0)
            return false;
        char said = 0;
        pollfd entry{m_channel, POLLIN, 0};
        return ::poll(&entry, 1, 30000) == 1 && ::recv(m_channel, &said, 1, 0) == 1 && said == 'r';
    }

    // Tells the listener to take what still waits and end; what it heard,
    // none when it could not tell.
    std::optional<Heard> stop()
    {
        std::optional<Heard> heard;
        if (m_pid > 0 && ::send(m_channel, "d", 1, MSG_NOSIGNAL) == 1) {
            Heard counted;
            pollfd entry{m_channel, POLLIN, 0};
            if (::poll(&entry, 1, 60000) == 1
                && ::recv(m_channel, &counted, sizeof counted, MSG_WAITALL) == ssize_t(sizeof counted))
                heard = counted;
        }
        if (m_channel >= 0)
            ::close(m_channel);
        m_channel = -1;
        if (m_pid > 0) {
            if (!heard)
                ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        return heard;
    }

private:
    // The child: system calls only, then _exit.
    [[noreturn]] static void listen(const sockaddr_un& address, int channel)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::chown(address.sun_path, nobody, nobody) != 0 || ::chmod(address.sun_path, 0777) != 0
            || ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0
            || ::listen(fd, 16) != 0 || ::send(channel, "r", 1, MSG_NOSIGNAL) != 1)
            ::_exit(1);
        Heard heard;
        for (;;) {
            // The channel speaks (or closes) when the test is done.
            pollfd entries[2] = {{fd, POLLIN, 0}, {channel, POLLIN, 0}};
            if (::poll(entries, 2, 120000) <= 0)
                break;
            const bool done = entries[1].revents != 0;
            // Every connection still waiting is taken before the end.
            for (int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); connection >= 0;
                 connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) {
                ++heard.connections;
                char chunk[4096];
                pollfd entry{connection, POLLIN, 0};
                while (::poll(&entry, 1, 60000) == 1) {
                    const ssize_t n = ::read(connection, chunk, sizeof chunk);
                    if (n <= 0)
                        break;
                    heard.bytes += n;
                }
                ::close(connection);
            }
            if (done)
                break;
        }
        const bool told = ::send(channel, &heard, sizeof heard, MSG_NOSIGNAL) == ssize_t(sizeof heard);
        ::_exit(told ? 0 : 1);
    }

    pid_t m_pid = -1;
    int m_channel = -1;
};

} // namespace morwick::test
