/*
 * Puts a symbolic link to the application's script into a bin folder, reports what is at the
 * link's path, and removes it again. Both constructors only fix the folder and the script path;
 * the other methods look at the file system afresh on each call, so nothing has to be called in a
 * set order. Failures come back as values carrying a text for the user, which lets perform() run
 * an operation on a pool thread and hand its outcome to the main thread.
 */
#include "app/CLIInstaller.h"

#include "platform/NativePath.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>

#include <cerrno>
#include <unistd.h>

namespace morwick {

QString CLIInstaller::InstallError::description() const
{
    // This kind is returned with an empty text, so its wording lives here; a failed operation
    // brings its own.
    if (kind == Kind::shimMissing)
        return QStringLiteral("The morwick command is missing from the Morwick installation.");
    return text;
}

CLIInstaller::CLIInstaller()
    : m_binDirectory(QDir::homePath() + QStringLiteral("/.local/bin"))
{
    const QString shim = QCoreApplication::applicationDirPath() + QStringLiteral("/morwick.sh");
    if (QFileInfo::exists(shim))
        m_shimPath = shim;
}

CLIInstaller::CLIInstaller(const QString& binDirectory, const std::optional<QString>& shimPath)
    : m_binDirectory(binDirectory)
    , m_shimPath(shimPath)
{
}

QString CLIInstaller::linkPath() const
{
    return QDir(m_binDirectory).filePath(QStringLiteral("morwick"));
}

CLIInstaller::Status CLIInstaller::status(const QString& linkPath, const std::optional<QString>& shimPath)
{
    using Kind = Status::Kind;
    const QFileInfo link(linkPath);
    // exists() follows the link, so a link whose target is gone counts as absent there;
    // isSymLink() still finds it, and it is reported as installed elsewhere.
    if (!link.exists() && !link.isSymLink())
        return {Kind::notInstalled, {}};
    if (!link.isSymLink())
        return {Kind::installedElsewhere, linkPath};
    const QString destination = link.symLinkTarget();
    if (destination.isEmpty())
        return {Kind::installedElsewhere, linkPath};
    // symLinkTarget() resolves a relative destination against the link's
    // folder already.
    const QString target = QDir::cleanPath(destination);
    if (!shimPath)
        return {Kind::installedElsewhere, target};
    const QString resolvedTarget = QFileInfo(target).canonicalFilePath();
    const QString resolvedShim = QFileInfo(*shimPath).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file, so without the first test a dangling link
    // and a missing script would compare as equal.
    if (!resolvedTarget.isEmpty() && resolvedTarget == resolvedShim)
        return {Kind::installed, {}};
    return {Kind::installedElsewhere, target};
}

bool CLIInstaller::binDirectoryIsOnPath() const
{
    const QString own = QDir::cleanPath(m_binDirectory);
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Cleaning both sides lets an entry such as "/home/u/.local/bin/" match
        // "/home/u/.local/bin"; the comparison is textual and resolves no links.
        if (QDir::cleanPath(folder) == own)
            return true;
    }
    return false;
}

namespace {

CLIInstaller::Outcome failure(const QString& text)
{
    return CLIInstaller::InstallError{CLIInstaller::InstallError::Kind::failed, text};
}

} // namespace

CLIInstaller::Outcome CLIInstaller::install() const
{
    // The path was recorded at construction or given by the caller, so the script is checked again
    // now, before anything on disk changes.
    if (!m_shimPath || !QFileInfo(*m_shimPath).isFile() || !QFileInfo(*m_shimPath).isExecutable())
        return InstallError{InstallError::Kind::shimMissing, {}};
    if (!QDir().mkpath(m_binDirectory))
        return failure(QStringLiteral("The folder ") + m_binDirectory + QStringLiteral(" cannot be made."));
    const QByteArray shim = NativePath::encode(*m_shimPath);
    const QByteArray link = NativePath::encode(linkPath());
    // A new link beside the old one, renamed over it: at every moment the
    // path holds either the old thing or the new link.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporaryName = QStringLiteral(".morwick-")
            + QString::number(QRandomGenerator::global()->generate64(), 36);
        // The temporary link must be in the same folder because rename() cannot cross file
        // systems.
        const QByteArray temporary = NativePath::encode(QDir(m_binDirectory).filePath(temporaryName));
        if (::symlink(shim.constData(), temporary.constData()) != 0) {
            const int error = errno;
            // The random name is taken: another is drawn, up to eight in all. Other errors would
            // recur, so they end the attempt.
            if (error == EEXIST)
                continue;
            return failure(QStringLiteral("The link cannot be made in ") + m_binDirectory + QStringLiteral(": ")
                           + systemErrorText(error) + QLatin1Char('.'));
        }
        if (::rename(temporary.constData(), link.constData()) != 0) {
            // Saved first, since the unlink() that clears the temporary link may overwrite errno.
            const int error = errno;
            ::unlink(temporary.constData());
            return failure(linkPath() + QStringLiteral(" cannot be replaced: ") + systemErrorText(error) + QLatin1Char('.'));
        }
        return std::nullopt;
    }
    return failure(QStringLiteral("The link cannot be made in ") + m_binDirectory + QLatin1Char('.'));
}

CLIInstaller::Outcome CLIInstaller::uninstall() const
{
    const QByteArray link = NativePath::encode(linkPath());
    // ENOENT means the path was already empty, which is the wanted result.
    if (::unlink(link.constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        return failure(linkPath() + QStringLiteral(" cannot be removed: ") + systemErrorText(error) + QLatin1Char('.'));
    }
    return std::nullopt;
}

void CLIInstaller::perform(std::function<Outcome()> operation, QObject* context,
                           std::function<void(const Outcome&)> completion)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([operation = std::move(operation), guard, completion = std::move(completion)] {
        const Outcome outcome = operation();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, completion, outcome] {
                // Tested only here, on the application object's thread, because the context may be
                // destroyed while the operation runs or the call is queued.
                if (guard)
                    completion(outcome);
            },
            Qt::QueuedConnection);
    });
}

} // namespace morwick
