#pragma once

// A pipe in the file system that tells whether anything opened it for
// reading: a thread keeps trying to open its writing end without waiting,
// which works only while a reader has it open. Each time it works the end is
// closed again at once, so a reader that blocked on the pipe sees its end
// and goes on instead of hanging the test.

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace morwick::test {

class FifoWatch {
public:
    // Makes the pipe at `path` (bytes); isValid() tells whether it could.
    explicit FifoWatch(const QByteArray& path)
        : m_path(path)
        , m_valid(::mkfifo(path.constData(), 0600) == 0)
    {
        if (m_valid)
            m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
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
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray m_path;
    bool m_valid = false;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace morwick::test
