#include "terminal/PtyProcess.h"

#include "platform/NativePath.h"
#include "terminal/ChildReaper.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace morwick {

namespace {

// What one read of a pseudo-terminal returns at most.
constexpr ssize_t ttyBufferSize = 4095;

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long descriptor = ::syscall(SYS_pidfd_open, pid, 0);
    if (descriptor >= 0) {
        ::fcntl(int(descriptor), F_SETFD, FD_CLOEXEC);
        return int(descriptor);
    }
#else
    Q_UNUSED(pid);
#endif
    return -1;
}

// Null-terminated C strings for execve, made before fork (the child may call
// only async-signal-safe functions). Arguments and the environment may name
// paths, which keep their bytes.
struct CStrings {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    explicit CStrings(const QStringList& texts)
    {
        storage.reserve(std::size_t(texts.size()));
        for (const QString& text : texts)
            storage.push_back(NativePath::encode(text));
        for (QByteArray& bytes : storage)
            pointers.push_back(bytes.data());
        pointers.push_back(nullptr);
    }
};

} // namespace

PtyProcess::PtyProcess(QObject* parent)
    : QObject(parent)
{
}

PtyProcess::~PtyProcess()
{
    terminate();
}

bool PtyProcess::start(const StartSpec& spec)
{
    if (m_pid > 0)
        return false;
    const QByteArray executable = NativePath::encode(spec.executable);
    const QByteArray directory = NativePath::encode(spec.workingDirectory);
    const QByteArray home = qgetenv("HOME");
    CStrings arguments(QStringList{spec.argumentZero} + spec.arguments);
    CStrings environment(spec.environment);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(spec.rows, 1));
    size.ws_col = static_cast<unsigned short>(std::max(spec.columns, 1));
    int primary = -1;
    const pid_t pid = ::forkpty(&primary, nullptr, nullptr, &size);
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child: a new session with the pseudo-terminal as its
        // controlling terminal (forkpty made both). Default signal handling
        // and an empty mask, as a freshly logged-in shell expects.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal = 1; signal < NSIG; ++signal) {
            if (signal != SIGKILL && signal != SIGSTOP)
                ::signal(signal, SIG_DFL);
        }
        ::close_range(3, ~0U, 0);
        if (::chdir(directory.constData()) != 0 && (home.isEmpty() || ::chdir(home.constData()) != 0))
            (void)::chdir("/");
        ::execve(executable.constData(), arguments.pointers.data(), environment.pointers.data());
        static constexpr char message[] = "The shell could not be started.\r\n";
        (void)::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }

    m_pid = pid;
    m_primary = primary;
    ::fcntl(m_primary, F_SETFL, ::fcntl(m_primary, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_primary, F_SETFD, FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_primary, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyProcess::readAvailable);
    m_outputClosed = false;
    m_readPause = m_timers();
    m_readPause->onTimeout = [this] {
        if (m_readNotifier && !m_outputClosed) {
            m_readNotifier->setEnabled(true);
            readAvailable();
        }
    };
    m_processDescriptor = openProcessDescriptor(pid);
    if (m_processDescriptor >= 0) {
        m_exitNotifier = new QSocketNotifier(m_processDescriptor, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &PtyProcess::childMayHaveExited);
    } else {
        m_exitPoll = m_timers();
        m_exitPoll->onTimeout = [this] {
            m_exitPoll->start(exitPollMilliseconds);
            childMayHaveExited();
        };
        m_exitPoll->start(exitPollMilliseconds);
    }
    return true;
}

void PtyProcess::readAvailable()
{
    if (m_primary < 0)
        return;
    // Slices for a few milliseconds per wake-up, then back to the event
    // loop: a flood of output never holds the window.
    static thread_local std::vector<char> buffer(maximumSlice);
    QElapsedTimer clock;
    clock.start();
    QPointer<PtyProcess> self(this);
    std::size_t total = 0;
    do {
        // Gather what is there into one piece: long runs of output are
        // handled far faster whole than read by read.
        std::size_t filled = 0;
        bool closed = false;
        while (filled < maximumSlice) {
            const ssize_t count = ::read(m_primary, buffer.data() + filled, maximumSlice - filled);
            if (count > 0) {
                filled += std::size_t(count);
                // Less than the pseudo-terminal's buffer holds: drained, no
                // need for another call to learn it. Each read takes at most
                // that buffer, and under load a read can cost a millisecond
                // or two: the slice's time bounds the gathering too.
                if (count < ttyBufferSize || clock.elapsed() >= sliceMilliseconds)
                    break;
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            // EAGAIN: drained for now. EIO or 0: every process closed its side.
            closed = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        if (closed) {
            m_outputClosed = true;
            if (m_readNotifier)
                m_readNotifier->setEnabled(false);
        }
        total += filled;
        if (m_exitStatus)
            m_bytesAfterExit += filled;
        if (filled > 0 && onOutput)
            onOutput(buffer.data(), filled);
        if (filled < maximumSlice) {
            if (!self)
                return;
            // Drained during a flood: more comes at once; let it gather. A
            // program writing line by line floods in many short wake-ups.
            if (!m_floodClock.isValid() || m_floodClock.elapsed() > floodWindowMilliseconds) {
                m_floodClock.start();
                m_floodWindowBytes = 0;
            }
            m_floodWindowBytes += total;
            if (m_floodWindowBytes >= floodBytes && !m_outputClosed && m_readNotifier && m_readPause) {
                m_readNotifier->setEnabled(false);
                m_readPause->start(floodPauseMilliseconds);
            }
            return;
        }
    } while (self && m_primary >= 0 && clock.elapsed() < sliceMilliseconds);
}

void PtyProcess::childMayHaveExited()
{
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return;
    // Collected: the id may belong to another process from now on.
    m_exitStatus = result == m_pid ? status : 0;
    m_bytesAfterExit = 0;
    m_pid = 0;
    if (m_processDescriptor >= 0) {
        m_exitNotifier->setEnabled(false);
        m_exitNotifier->deleteLater();
        m_exitNotifier = nullptr;
        ::close(m_processDescriptor);
        m_processDescriptor = -1;
    }
    // Stopped, not deleted: this may run from its own call.
    if (m_exitPoll)
        m_exitPoll->stop();
    reportExitOnceDrained();
}

void PtyProcess::reportExitOnceDrained()
{
    if (!m_exitStatus)
        return;
    // What the child wrote before it ended comes first. Its last writes may
    // still be on their way through the terminal's buffers, where a read
    // that finds nothing does not wait for them; polling does. Once every
    // process has closed the other side, what is left is read and then the
    // read fails (EIO); while a job still holds it, nothing pending means
    // everything the child wrote is here.
    QPointer<PtyProcess> self(this);
    QElapsedTimer clock;
    clock.start();
    while (!m_outputClosed && m_primary >= 0 && m_bytesAfterExit < maximumOutputAfterExit) {
        pollfd pending{m_primary, POLLIN, 0};
        const int ready = ::poll(&pending, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(pending.revents & POLLIN))
            break;
        const std::size_t before = m_bytesAfterExit;
        readAvailable();
        if (!self || !m_exitStatus)
            return;
        if (m_bytesAfterExit == before && !m_outputClosed)
            break;
        // A long tail is read a slice per turn of the event loop.
        if (clock.elapsed() >= sliceMilliseconds) {
            QTimer::singleShot(0, this, &PtyProcess::reportExitOnceDrained);
            return;
        }
    }
    const int status = *std::exchange(m_exitStatus, std::nullopt);
    closeChannel();
    if (onExit)
        onExit(status);
}

void PtyProcess::write(const char* data, std::size_t length)
{
    if (m_primary < 0 || length == 0)
        return;
    if (m_pendingWrite.isEmpty()) {
        while (length > 0) {
            const ssize_t written = ::write(m_primary, data, length);
            if (written > 0) {
                data += written;
                length -= std::size_t(written);
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        if (length == 0)
            return;
    }
    // The child is not reading: keep the rest and write it when it can take it.
    m_pendingWrite.append(data, qsizetype(length));
    if (!m_writeNotifier) {
        m_writeNotifier = new QSocketNotifier(m_primary, QSocketNotifier::Write, this);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
            const ssize_t written = ::write(m_primary, m_pendingWrite.constData(), std::size_t(m_pendingWrite.size()));
            if (written > 0)
                m_pendingWrite.remove(0, written);
            if (m_pendingWrite.isEmpty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                m_pendingWrite.clear();
                m_writeNotifier->setEnabled(false);
                m_writeNotifier->deleteLater();
                m_writeNotifier = nullptr;
            }
        });
    }
}

void PtyProcess::setWindowSize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    if (m_primary < 0)
        return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(rows, 1));
    size.ws_col = static_cast<unsigned short>(std::max(columns, 1));
    size.ws_xpixel = static_cast<unsigned short>(std::max(pixelWidth, 0));
    size.ws_ypixel = static_cast<unsigned short>(std::max(pixelHeight, 0));
    ::ioctl(m_primary, TIOCSWINSZ, &size);
}

void PtyProcess::closeChannel()
{
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    m_pendingWrite.clear();
    // Stopped, not deleted: this may run from its own call.
    if (m_readPause)
        m_readPause->stop();
    if (m_primary >= 0) {
        ::close(m_primary);
        m_primary = -1;
    }
}

void PtyProcess::terminate()
{
    m_exitStatus.reset();
    // The reaper keeps the terminal open until the shell is collected.
    const int terminal = m_pid > 0 ? std::exchange(m_primary, -1) : -1;
    closeChannel();
    if (m_pid <= 0)
        return;
    if (m_exitNotifier) {
        m_exitNotifier->setEnabled(false);
        m_exitNotifier->deleteLater();
        m_exitNotifier = nullptr;
    }
    if (m_exitPoll)
        m_exitPoll->stop();
    const pid_t pid = m_pid;
    m_pid = 0;
    ChildReaper::instance().adopt(pid, std::exchange(m_processDescriptor, -1), terminal);
}

} // namespace morwick
