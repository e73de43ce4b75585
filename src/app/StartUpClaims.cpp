/*
 * Makes the claims on one thread, which writes the members without a mutex. settle(),
 * lockSession() and the destructor join that thread first, so they go on only after its last
 * write.
 */
#include "app/StartUpClaims.h"

#include <QLockFile>

#include <utility>

namespace morwick {

StartUpClaims::StartUpClaims(QString sessionFolder, QString fallbackFolder, int sessionLockTimeoutMs,
                             std::function<void()> takingOver)
    : m_sessionFolder(std::move(sessionFolder))
    , m_fallbackFolder(std::move(fallbackFolder))
    , m_sessionLockTimeoutMs(sessionLockTimeoutMs)
{
    m_thread = std::thread([this, takingOver = std::move(takingOver)] {
        m_claim = InstanceServer::claim();
        if (!m_claim.takesOver())
            return;
        m_locked = m_sessionLock.lock(m_sessionFolder, m_fallbackFolder, m_sessionLockTimeoutMs);
        if (*m_locked != SessionFolderLock::Outcome::anotherRun && takingOver)
            takingOver();
    });
}

StartUpClaims::~StartUpClaims()
{
    wait();
}

void StartUpClaims::wait()
{
    // False once joined, so later waits return at once.
    if (m_thread.joinable())
        m_thread.join();
}

InstanceServer::StartUp StartUpClaims::settle(InstanceServer& server, const QStringList& paths)
{
    wait();
    return server.settle(std::move(m_claim), paths);
}

SessionFolderLock::Outcome StartUpClaims::lockSession()
{
    wait();
    // Empty when the thread ended without trying the lock; the outcome is then kept, so a second
    // call does not lock again.
    if (!m_locked)
        m_locked = m_sessionLock.lock(m_sessionFolder, m_fallbackFolder, m_sessionLockTimeoutMs);
    return *m_locked;
}

} // namespace morwick
