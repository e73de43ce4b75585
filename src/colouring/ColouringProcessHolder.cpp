#include "colouring/ColouringProcessHolder.h"

#include <QMutexLocker>

namespace morwick {

ColouringProcess* ColouringProcessHolder::process()
{
    if (m_process)
        return m_process.get();
    QString error;
    std::unique_ptr<ColouringProcess> started = ColouringProcess::start(ColouringProcess::besideThisProgram(), &error);
    if (!started) {
        if (error != m_startError)
            qWarning("Texts are not coloured: the colouring process could not be started (%s)", qPrintable(error));
        m_startError = error;
        return nullptr;
    }
    m_startError.clear();
    QMutexLocker lock(&m_mutex);
    m_process = std::move(started);
    m_socket = m_process->socket();
    m_processId = m_process->processId();
    if (m_abandoned && m_abandoned->load())
        ColouringProcess::interrupt(m_socket);
    return m_process.get();
}

void ColouringProcessHolder::end()
{
    std::unique_ptr<ColouringProcess> ended;
    {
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
