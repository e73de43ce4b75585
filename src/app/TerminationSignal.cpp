/*
 * Carries a signal from its handler to the event loop over a socket pair. The pair is file-level
 * state because a signal handler is given no object. The handler writes to end 0, the notifier
 * watches end 1, and drain() empties that end before it calls back.
 */
#include "app/TerminationSignal.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morwick {

namespace {

int g_pipe[2] = {-1, -1};

// SIGHUP (the terminal that started the application went away) and SIGINT
// (Ctrl+C there) end the run like SIGTERM: through the quit path, which
// writes the session first.
constexpr int watchedSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[std::size(watchedSignals)];

void handleTerminate(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), m_onTerminate(std::move(onTerminate))
{
    // A pair already open belongs to another instance. m_notifier then stays null, which makes the
    // destructor leave that instance's handlers and descriptors alone.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        std::fprintf(stderr, "Morwick: could not watch for termination signals \u2014 %s\n",
                     g_pipe[0] >= 0 ? "already watched" : std::strerror(errno));
        return;
    }
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action = {};
    action.sa_handler = handleTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &action, &g_previous[i]);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    // The handlers go back before the descriptors close, so a later signal does not write to a
    // closed one.
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignal::drain()
{
    char buffer[64];
    // End 1 is non-blocking, so the loop stops once it is empty. Several signals that arrived
    // before this turn give one callback.
    while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
    }
    if (m_onTerminate)
        m_onTerminate();
}

} // namespace morwick
