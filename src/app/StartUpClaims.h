#pragma once

#include "app/InstanceServer.h"
#include "app/SessionFolderLock.h"

#include <QString>

#include <functional>
#include <optional>
#include <thread>

namespace morwick {

// What a starting process claims before it may show a window: the instance
// socket (or the running instance it hands its files to), then its session
// folder's lock. Lock files are written through to the disk, milliseconds
// of waiting, so the claims are made on a thread of their own, begun before
// the application object exists, while it loads its display plugin and
// connects to the display.
class StartUpClaims final {
public:
    // Begins claiming. The session folder is locked only by a process that
    // takes the socket; `fallbackFolder` is used when `sessionFolder` is
    // broken; a lock another run is giving up is waited for up to
    // `sessionLockTimeoutMs`. `takingOver` then runs on the claims' thread,
    // once the process has both: set-ups only the running instance needs.
    StartUpClaims(QString sessionFolder, QString fallbackFolder, int sessionLockTimeoutMs,
                  std::function<void()> takingOver);
    // Waits for the thread; the session lock goes with the object.
    ~StartUpClaims();
    StartUpClaims(const StartUpClaims&) = delete;
    StartUpClaims& operator=(const StartUpClaims&) = delete;

    // Waits for the claims, then settles the instance claim (once).
    InstanceServer::StartUp settle(InstanceServer& server, const QStringList& paths);
    // The session folder's lock, taken on the thread or, when this process
    // only came to listen while settling, now.
    SessionFolderLock::Outcome lockSession();
    const SessionFolderLock& sessionLock() const { return m_sessionLock; }

private:
    void wait();

    const QString m_sessionFolder;
    const QString m_fallbackFolder;
    const int m_sessionLockTimeoutMs;
    InstanceServer::Claim m_claim;
    SessionFolderLock m_sessionLock;
    std::optional<SessionFolderLock::Outcome> m_locked;
    std::thread m_thread;
};

} // namespace morwick
