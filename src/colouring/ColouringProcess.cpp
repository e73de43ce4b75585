/*
 * Runs a helper program as a child process and puts questions to it over a socket pair, awaiting
 * one answer for each. Starting spawns the child with its end of the pair as descriptor 3; the
 * object owns the child and the other end until its destructor ends both. Questions go through one
 * function, which sends and receives while its wait enforces a deadline and a memory limit. The
 * first failure sticks: later questions are refused without touching the socket. A text is sent
 * once, and the functions returned for it then ask about places in it.
 */
#include "colouring/ColouringProcess.h"

#include "colouring/ColouringWire.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morwick {

namespace {

// The socket's number in the colouring process.
constexpr int processSocket = 3;

QString systemError(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QByteArray ColouringProcess::besideThisProgram()
{
    QByteArray self(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), size_t(self.size()));
    // A length equal to the buffer's may mean a path cut short, so it takes the fallback too.
    if (length <= 0 || length >= self.size())
        return QByteArrayLiteral(MORWICK_COLOURING_PROCESS);
    self.truncate(length);
    return self.left(self.lastIndexOf('/') + 1) + MORWICK_COLOURING_PROCESS;
}

std::unique_ptr<ColouringProcess> ColouringProcess::start(const QByteArray& program, const Limits& limits,
                                                         QString* error)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *error = systemError("socketpair", errno);
        return nullptr;
    }
    // The process's end is handed over as its socket 3: moved above the
    // numbers it is given first, so that the move is never onto itself
    // (which would keep its close-on-exec flag).
    const int theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, processSocket + 1);
    ::close(ends[1]);
    if (theirs < 0) {
        *error = systemError("fcntl", errno);
        ::close(ends[0]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate has close-on-exec clear, so socket 3 survives the exec while the higher
    // numbers are closed.
    posix_spawn_file_actions_adddup2(&actions, theirs, processSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, processSocket + 1);
    // It hears no terminal and stops with no job: only its socket matters.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    // A signal mask and ignored signals pass through exec, so both are set here rather than
    // inherited from this program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    QByteArray path = program;
    char* arguments[] = {path.data(), nullptr};
    pid_t process = 0;
    const int spawned = ::posix_spawn(&process, path.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(theirs);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        *error = systemError(path.constData(), spawned);
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<ColouringProcess>(new ColouringProcess(process, ends[0], limits));
}

// SIGKILL cannot be caught, so the wait does not depend on the child cooperating; the wait reaps
// it, or it would stay a zombie.
ColouringProcess::~ColouringProcess()
{
    ::kill(m_process, SIGKILL);
    while (::waitpid(m_process, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(m_socket);
}

// Shutting down both directions wakes a poll on the socket, yet leaves the descriptor open for the
// destructor to close.
void ColouringProcess::interrupt(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

// Keeps the first cause. When a wait records tooSlow or tooBig and the exchange then ends, the
// broken reported by its caller changes nothing.
void ColouringProcess::fail(Failure failure)
{
    if (m_failure == Failure::none)
        m_failure = failure;
}

bool ColouringProcess::outgrewMemory()
{
    // Often enough to stop a process that swells, seldom enough to cost
    // nothing next to the questions.
    constexpr qint64 lookEvery = 20;
    if (m_sinceMemoryLooked.isValid() && m_sinceMemoryLooked.elapsed() < lookEvery)
        return false;
    m_sinceMemoryLooked.start();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(m_process));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char fields[128];
    const ssize_t length = ::read(file, fields, sizeof fields - 1);
    ::close(file);
    if (length <= 0)
        return false;
    fields[length] = '\0';
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(fields, "%llu %llu", &size, &resident) != 2)
        return false;
    // The second field counts resident pages: 25600 pages of 4096 bytes are 104857600 bytes.
    return qint64(resident) * qint64(::sysconf(_SC_PAGESIZE)) > m_limits.memoryBytes;
}

bool ColouringProcess::waitForSocket(int socket, short events, const QDeadlineTimer& deadline)
{
    // Woken now and then to look at the process's memory.
    constexpr int slice = 20;
    pollfd ready{socket, events, 0};
    for (;;) {
        if (outgrewMemory()) {
            fail(Failure::tooBig);
            return false;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            fail(Failure::tooSlow);
            return false;
        }
        // The time left is -1 for a deadline that never expires, and a full slice is used then;
        // with 7 ms left the poll waits 7, with 500 it waits 20.
        const int polled = ::poll(&ready, 1, int(std::min<qint64>(left < 0 ? slice : left, slice)));
        if (polled > 0)
            return true;
        if (polled < 0 && errno != EINTR)
            return false;
    }
}

std::optional<QByteArray> ColouringProcess::ask(QByteArrayView head, QByteArrayView tail)
{
    if (failed())
        return std::nullopt;
    // Only the first question gets the start allowance, as it may also have to wait for the
    // program to come up. The one deadline spans sending and receiving together.
    const QDeadlineTimer deadline(m_limits.questionMilliseconds + (m_asked ? 0 : m_limits.startMilliseconds));
    m_asked = true;
    const ColouringWire::Wait wait = [this, &deadline](int socket, short events) {
        return waitForSocket(socket, events, deadline);
    };
    if (!ColouringWire::send(m_socket, head, tail, wait)) {
        fail(Failure::broken);
        return std::nullopt;
    }
    std::optional<QByteArray> answer = ColouringWire::receive(m_socket, wait);
    // A quick answer still has its process's memory looked at now and then.
    if (answer && outgrewMemory()) {
        fail(Failure::tooBig);
        return std::nullopt;
    }
    if (!answer)
        fail(Failure::broken);
    return answer;
}

std::optional<bool> ColouringProcess::supports(const QString& language)
{
    const std::optional<QByteArray> answer = ask(ColouringWire::supportsQuestion(language));
    if (!answer || answer->size() != 1 || quint8(answer->at(0)) > 1) {
        fail(Failure::broken);
        return std::nullopt;
    }
    return answer->at(0) == 1;
}

IncrementalColouring::ColourChunk ColouringProcess::chunkColourer(const QString& text, const QString& language)
{
    return colourers(text, language).colourChunk;
}

IncrementalColouring::Colourers ColouringProcess::colourers(const QString& text, const QString& language)
{
    const std::optional<QByteArray> answer =
        ask(ColouringWire::textQuestionHead(language, text), ColouringWire::textBytes(text));
    // After a failure the two functions are still returned, but each checks for it first and
    // answers with nothing. Both call back into this object, so they must not be used once it is
    // gone.
    if (!answer || *answer != QByteArray(1, '\1'))
        fail(Failure::broken);
    const auto findReach = [this](int at) {
        if (failed())
            return std::optional<int>();
        const std::optional<QByteArray> answer = ask(ColouringWire::reachQuestion(at));
        const std::optional<int> reach = answer ? ColouringWire::readReachAnswer(*answer) : std::nullopt;
        // A reach may not lie past the place asked about: for 100, an answer of 100 is accepted
        // and 101 fails.
        if (!reach || *reach > at) {
            fail(Failure::broken);
            return std::optional<int>();
        }
        return reach;
    };
    const auto colourChunk = [this](const IncrementalColouring::Checkpoint& from, int stopAt) {
        if (failed())
            return std::optional<IncrementalColouring::Chunk>();
        const std::optional<QByteArray> answer = ask(ColouringWire::chunkQuestion(from, stopAt));
        const std::optional<std::optional<IncrementalColouring::Chunk>> chunk =
            answer ? ColouringWire::readChunkAnswer(*answer) : std::nullopt;
        // An empty outer optional is a missing or unreadable answer and fails the process; an
        // empty inner one was read properly and is passed on without a failure.
        if (!chunk) {
            fail(Failure::broken);
            return std::optional<IncrementalColouring::Chunk>();
        }
        return *chunk;
    };
    return {colourChunk, findReach};
}

} // namespace morwick
