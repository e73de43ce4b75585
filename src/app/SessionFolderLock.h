#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace morwick {

// The lock that keeps one run per session folder: two runs would write one
// session file and sweep each other's unsaved texts. A lock held by a live
// process is another run; any other failure (a file where the folder
// belongs, a folder that cannot be made or written to, a scratch folder
// inside it that cannot take a file) is a broken folder,
// and the session then lives in the fallback folder, under its own lock.
// The lock is held until the object goes; one left by a process that died
// is taken over.
class SessionFolderLock {
public:
    enum class Outcome {
        locked,          // the session folder is locked
        lockedFallback,  // the session folder is broken; the fallback is locked
        unlocked,        // both are broken: the session is kept in memory only
        anotherRun,      // a live process holds the lock of the folder to use
    };

    SessionFolderLock();
    ~SessionFolderLock();
    SessionFolderLock(const SessionFolderLock&) = delete;
    SessionFolderLock& operator=(const SessionFolderLock&) = delete;

    // Locks `folder`, making it first, or `fallback` when `folder` is
    // broken. An empty fallback is never used. Waits up to `timeoutMs` for a
    // lock another run is giving up.
    Outcome lock(const QString& folder, const QString& fallback, int timeoutMs);

    // The folder whose lock is held, or the one another run holds.
    QString folder() const { return m_folder; }
    // Why the session folder is broken; empty when it is not.
    QString problem() const { return m_problem; }

    // The fallback folder of the session: a folder of this user's private
    // runtime folder; empty when the user has none.
    static QString fallbackFolder();

private:
    enum class Attempt { locked, anotherRun, broken };
    Attempt tryFolder(const QString& folder, int timeoutMs, QString* problem);

    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
    QString m_problem;
};

} // namespace morwick
