/*
 * Finds or makes a folder that no other user has permissions on. The path is encoded to the bytes
 * the system calls take, one attempt is made to create the folder, and the entry then found at
 * that name is judged by type, owner and mode. The runtime lookup runs this on up to two
 * candidates and returns the first that passes, collecting the worded verdicts of the others for
 * the caller's log line.
 */
#include "platform/PrivateFolder.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QStringList>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace morwick::PrivateFolder {

Verdict prepare(QStringView path)
{
    // An empty encoding leaves no name to pass to mkdir, so it counts as a folder that cannot be
    // made.
    const QByteArray name = NativePath::encode(path);
    if (name.isEmpty())
        return Verdict::cannotBeMade;
    // mkdir makes the last part itself or fails with EEXIST on whatever is
    // there, a link included; it never makes a folder where a link points.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return Verdict::cannotBeMade;
    // lstat describes the entry itself, where stat would follow a link and judge its target.
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return Verdict::cannotBeMade;
    if (S_ISLNK(status.st_mode))
        return Verdict::link;
    if (!S_ISDIR(status.st_mode))
        return Verdict::notAFolder;
    if (status.st_uid != ::geteuid())
        return Verdict::otherOwner;
    // Mode 0750 leaves 050 under the mask and is refused; 0700 leaves 0.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Verdict::openToOthers;
    return Verdict::usable;
}

QString problem(Verdict verdict)
{
    switch (verdict) {
    case Verdict::usable:
        return {};
    case Verdict::notAFolder:
        return QStringLiteral("it is not a folder");
    case Verdict::link:
        return QStringLiteral("it is a symbolic link");
    case Verdict::otherOwner:
        return QStringLiteral("another user owns it");
    case Verdict::openToOthers:
        return QStringLiteral("other users have permissions on it (it must have mode 700)");
    case Verdict::cannotBeMade:
        break;
    }
    return QStringLiteral("it cannot be made");
}

std::optional<QString> runtime(QString* why)
{
    QStringList problems;
    // A relative $XDG_RUNTIME_DIR names no folder and is passed over.
    const QByteArray variable = qgetenv("XDG_RUNTIME_DIR");
    // An unset variable reads as empty and fails this test too. A refused folder does not end the
    // search: its problem is noted and the temporary folder is tried.
    if (variable.startsWith('/')) {
        const QString folder = NativePath::decode(variable);
        const Verdict verdict = prepare(folder);
        if (verdict == Verdict::usable)
            return folder;
        problems << NativePath::displayed(folder) + QStringLiteral(": ") + problem(verdict);
    }
    // The temporary folder as $TMPDIR names it, by its bytes.
    const QByteArray temporary = qgetenv("TMPDIR");
    QString base = temporary.startsWith('/') ? QDir::cleanPath(NativePath::decode(temporary)) : QStringLiteral("/tmp");
    // cleanPath drops a trailing slash except for the root, so "/" must not get a second one. For
    // user 1000, "/var/tmp/" leads to "/var/tmp/morwick-1000".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString folder = base + QStringLiteral("morwick-") + QString::number(::geteuid());
    const Verdict verdict = prepare(folder);
    if (verdict == Verdict::usable)
        return folder;
    problems << NativePath::displayed(folder) + QStringLiteral(": ") + problem(verdict);
    if (why)
        *why = QStringLiteral("no private runtime folder (") + problems.join(QStringLiteral("; ")) + QLatin1Char(')');
    return std::nullopt;
}

} // namespace morwick::PrivateFolder
