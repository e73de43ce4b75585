#include "colouring/ColouringProcess.h"

#include "colouring/ColouringWire.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
    if (length <= 0 || length >= self.size())
        return QByteArrayLiteral(MORWICK_COLOURING_PROCESS);
    self.truncate(length);
    return self.left(self.lastIndexOf('/') + 1) + MORWICK_COLOURING_PROCESS;
}

std::unique_ptr<ColouringProcess> ColouringProcess::start(const QByteArray& program, QString* error)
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
    if (spawned != 0) {
        *error = systemError(path.constData(), spawned);
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<ColouringProcess>(new ColouringProcess(process, ends[0]));
}

ColouringProcess::~ColouringProcess()
{
    ::kill(m_process, SIGKILL);
    while (::waitpid(m_process, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(m_socket);
}

void ColouringProcess::interrupt(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

std::optional<QByteArray> ColouringProcess::ask(QByteArrayView head, QByteArrayView tail)
{
    if (m_failed || !ColouringWire::send(m_socket, head, tail)) {
        m_failed = true;
        return std::nullopt;
    }
    std::optional<QByteArray> answer = ColouringWire::receive(m_socket);
    if (!answer)
        m_failed = true;
    return answer;
}

std::optional<bool> ColouringProcess::supports(const QString& language)
{
    const std::optional<QByteArray> answer = ask(ColouringWire::supportsQuestion(language));
    if (!answer || answer->size() != 1 || quint8(answer->at(0)) > 1) {
        m_failed = true;
        return std::nullopt;
    }
    return answer->at(0) == 1;
}

IncrementalColouring::ColourChunk ColouringProcess::chunkColourer(const QString& text, const QString& language)
{
    const std::optional<QByteArray> answer =
        ask(ColouringWire::textQuestionHead(language, text), ColouringWire::textBytes(text));
    if (!answer || *answer != QByteArray(1, '\1'))
        m_failed = true;
    return [this](const IncrementalColouring::Checkpoint& from, int stopAt) {
        if (m_failed)
            return std::optional<IncrementalColouring::Chunk>();
        const std::optional<QByteArray> answer = ask(ColouringWire::chunkQuestion(from, stopAt));
        const std::optional<std::optional<IncrementalColouring::Chunk>> chunk =
            answer ? ColouringWire::readChunkAnswer(*answer) : std::nullopt;
        if (!chunk) {
            m_failed = true;
            return std::optional<IncrementalColouring::Chunk>();
        }
        return *chunk;
    };
}

} // namespace morwick
