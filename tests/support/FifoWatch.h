#pragma once

// A pipe in the file system that tells whether anything opened it for
// reading. A thread waits in a blocking open of its writing end, which
// returns once the pipe has a reader (one blocked in its own open counts);
// the end is closed again at once, so a reader that blocked on the pipe sees
// its end and goes on instead of hanging the test. While a reader keeps the
// pipe open the thread waits for the pipe's close notices (inotify) before
// it looks again. Nothing waits on a timer.

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace morwick::test {

class FifoWatch {
public:
    // Makes the pipe at `path` (bytes); isValid() tells whether it could.
    explicit FifoWatch(const QByteArray& path)
        : m_path(path)
    {
        m_valid = ::mkfifo(path.constData(), 0600) == 0 && ::pipe2(m_wake, O_CLOEXEC) == 0
            && (m_notices = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) >= 0
            && ::inotify_add_watch(m_notices, path.constData(), IN_CLOSE_NOWRITE) >= 0;
        if (m_valid)
            m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            // Wakes the thread wherever it waits: in the poll by the wake
            // pipe, in the blocking open by a reader of our own.
            if (::write(m_wake[1], "x", 1) < 0) {
                // The reader below still wakes a blocking open.
            }
            const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_thread.join();
            if (reader >= 0)
                ::close(reader);
        }
        for (const int fd : {m_wake[0], m_wake[1], m_notices}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool isValid() const { return m_valid; }
    // Whether a reader opened the pipe since it was made.
    bool wasOpened() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            // Returns once the pipe has a reader.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (m_stop) {
                ::close(fd);
                return;
            }
            m_opened = true;
            ::close(fd);
            waitForTheReadersToLeave();
        }
    }

    // A reader still holding the pipe would let the next blocking open
    // return at once: until no reader is left, each reader's close is waited
    // for before looking again (the writing end only opened and closed, so
    // that a reader never waits on it).
    void waitForTheReadersToLeave()
    {
        pollfd watched[2] = {{m_notices, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return; // no reader left
            ::close(fd);
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                return;
            char notices[4096];
            while (::read(m_notices, notices, sizeof notices) > 0) {
            }
        }
    }

    QByteArray m_path;
    int m_wake[2] = {-1, -1};
    int m_notices = -1;
    bool m_valid = false;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace morwick::test
