#include "app/SessionFolderLock.h"

#include "platform/NativePath.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace morwick {

namespace {

const QString lockFileName = QStringLiteral("session.lock");
const QString scratchFolderName = QStringLiteral("scratch");

// Why the scratch folder of `folder` cannot take the texts; none when a file
// can be made in it (it is made when missing).
std::optional<QString> problemWithScratchFolder(const QString& folder)
{
    const QString scratch = folder + QLatin1Char('/') + scratchFolderName;
    const QFileInfo info(scratch);
    if ((info.exists() || info.isSymLink()) && !info.isDir())
        return QStringLiteral("a file, not a folder, is at “") + scratchFolderName + QStringLiteral("” inside it");
    if (!info.isDir() && !QDir().mkpath(scratch))
        return QStringLiteral("its folder “") + scratchFolderName + QStringLiteral("” cannot be created");
    // Permissions alone do not tell (an administrator passes them, a
    // read-only mount does not): a file is made and removed.
    QByteArray probe = NativePath::encode(scratch) + "/.probe-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("its folder “") + scratchFolderName + QStringLiteral("” cannot be written to");
    ::close(fd);
    ::unlink(probe.constData());
    return std::nullopt;
}

} // namespace

SessionFolderLock::SessionFolderLock() = default;
SessionFolderLock::~SessionFolderLock() = default;

QString SessionFolderLock::fallbackFolder()
{
    // Only a folder of the user's own, checked before use; a shared
    // temporary folder is never used.
    const std::optional<QString> runtime = PrivateFolder::runtime();
    return runtime ? *runtime + QStringLiteral("/Morwick-session") : QString();
}

SessionFolderLock::Attempt SessionFolderLock::tryFolder(const QString& folder, int timeoutMs, QString* problem)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        *problem = QStringLiteral("a file, not a folder, is at that path");
        return Attempt::broken;
    }
    if (!info.isDir() && !QDir().mkpath(folder)) {
        *problem = QStringLiteral("the folder cannot be created");
        return Attempt::broken;
    }
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + lockFileName);
    lock->setStaleLockTime(0);
    if (lock->tryLock(timeoutMs)) {
        // The texts live one folder down: a folder whose lock can be made
        // but whose texts cannot be written is as broken as one that
        // refuses the lock.
        if (std::optional<QString> scratchProblem = problemWithScratchFolder(folder)) {
            *problem = *scratchProblem;
            return Attempt::broken;
        }
        m_lock = std::move(lock);
        return Attempt::locked;
    }
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        return Attempt::anotherRun;
    case QLockFile::PermissionError:
        *problem = QStringLiteral("the folder cannot be written to");
        return Attempt::broken;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    *problem = QStringLiteral("its lock file cannot be made");
    return Attempt::broken;
}

SessionFolderLock::Outcome SessionFolderLock::lock(const QString& folder, const QString& fallback, int timeoutMs)
{
    m_lock.reset();
    m_problem.clear();
    m_folder = folder;
    switch (tryFolder(folder, timeoutMs, &m_problem)) {
    case Attempt::locked:
        return Outcome::locked;
    case Attempt::anotherRun:
        return Outcome::anotherRun;
    case Attempt::broken:
        break;
    }
    if (fallback.isEmpty() || fallback == folder)
        return Outcome::unlocked;
    QString fallbackProblem;
    switch (tryFolder(fallback, timeoutMs, &fallbackProblem)) {
    case Attempt::locked:
        m_folder = fallback;
        return Outcome::lockedFallback;
    case Attempt::anotherRun:
        m_folder = fallback;
        return Outcome::anotherRun;
    case Attempt::broken:
        break;
    }
    return Outcome::unlocked;
}

} // namespace morwick
