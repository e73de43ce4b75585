/*
 * Keeps at most one colouring process for a worker thread, with copies of its socket and id that
 * other threads reach under the mutex. The header's ask() drives it: process() hands out a
 * process, and what came of the question goes to answered() or failed(), which settle whether it
 * is asked again and how long the next start waits.
 */
#include "colouring/ColouringProcessHolder.h"

#include <QMutexLocker>

#include <algorithm>

namespace morwick {

ColouringProcessHolder::ColouringProcessHolder(const std::atomic<bool>* abandoned)
    : m_abandoned(abandoned), m_program(ColouringProcess::besideThisProgram())
{
}

void ColouringProcessHolder::setProgram(const QByteArray& program, const ColouringProcess::Limits& limits)
{
    end();
    m_program = program;
    m_limits = limits;
    m_failures = 0;
    m_problem.clear();
    m_startError.clear();
    m_startAllowed = QDeadlineTimer(0);
}

ColouringProcess* ColouringProcessHolder::process()
{
    if (m_process)
        return m_process.get();
    if (!m_startAllowed.hasExpired())
        return nullptr;
    QString error;
    std::unique_ptr<ColouringProcess> started = ColouringProcess::start(m_program, m_limits, &error);
    if (!started) {
        if (error != m_startError)
            qWarning("Morwick: could not start the colouring program — %s", qPrintable(error));
        m_startError = error;
        failedAgain(QStringLiteral("could not be started (%1)").arg(error));
        return nullptr;
    }
    m_startError.clear();
    // Locked only after the start, so that interrupt() need not wait for one. The other thread
    // must set the flag before it calls interrupt(): a call made before this lock finds no socket,
    // but the flag is seen below; a call made after it finds the socket.
    QMutexLocker lock(&m_mutex);
    m_process = std::move(started);
    m_socket = m_process->socket();
    m_processId = m_process->processId();
    if (m_abandoned && m_abandoned->load())
        ColouringProcess::interrupt(m_socket);
    return m_process.get();
}

void ColouringProcessHolder::answered()
{
    m_outcome = Outcome::answered;
    m_failures = 0;
    m_problem.clear();
}

bool ColouringProcessHolder::failed(ColouringProcess::Failure failure)
{
    end();
    // Looked at before the kind of failure: an interrupted question fails as broken, and would
    // otherwise count against the program.
    if (m_abandoned && m_abandoned->load()) {
        m_outcome = Outcome::abandoned;
        return false;
    }
    switch (failure) {
    case ColouringProcess::Failure::tooSlow:
        m_outcome = Outcome::tooSlow;
        return false;
    case ColouringProcess::Failure::tooBig:
        m_outcome = Outcome::tooBig;
        return false;
    case ColouringProcess::Failure::none:
    case ColouringProcess::Failure::broken:
        break;
    }
    failedAgain(QStringLiteral("keeps failing"));
    return true;
}

void ColouringProcessHolder::failedAgain(const QString& problem)
{
    m_problem = problem;
    // Failures 1, 2, 3 and 4 in a row give waits of 0, 1000, 2000 and 4000 ms; the eighth would
    // give 64000 and is held to 60000. The bound on the shift keeps the product within an int.
    ++m_failures;
    // The first failure is tried again at once; from the second on, each
    // start waits twice as long as the one before.
    const int wait = m_failures < 2 ? 0 : std::min(longestWait, 1000 << std::min(m_failures - 2, 16));
    m_startAllowed = QDeadlineTimer(wait);
}

void ColouringProcessHolder::end()
{
    std::unique_ptr<ColouringProcess> ended;
    {
        // The socket is forgotten before the process is destroyed, so that interrupt() cannot use
        // one whose process object has gone.
        QMutexLocker lock(&m_mutex);
        ended = std::move(m_process);
        m_socket = -1;
    }
    // Reaped outside the lock: quick, but an interrupting thread need not
    // wait for it. Its id goes once it is reaped.
    ended.reset();
    QMutexLocker lock(&m_mutex);
    m_processId = 0;
}

void ColouringProcessHolder::interrupt()
{
    QMutexLocker lock(&m_mutex);
    if (m_socket >= 0)
        ColouringProcess::interrupt(m_socket);
}

pid_t ColouringProcessHolder::processId() const
{
    QMutexLocker lock(&m_mutex);
    return m_processId;
}

} // namespace morwick
