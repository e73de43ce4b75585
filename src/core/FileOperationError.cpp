/*
 * Builds file operation errors through two factories that share one constructor. A refusal passes
 * on a finished message, while a system failure composes one from a name, a verb and a reason
 * picked by errno. The domain must be read with the code, since 2 is alreadyExists in one and
 * ENOENT in the other.
 */
#include "core/FileOperationError.h"

#include <cerrno>
#include <cstring>

namespace morwick {

FileOperationError::FileOperationError(const QString& domain, int code, const QString& message,
                                       const QString& suggestion)
    : m_domain(domain)
    , m_code(code)
    , m_message(message)
    , m_suggestion(suggestion)
{
    noteDescription();
}

FileOperationError FileOperationError::refusal(Code code, const QString& message, const QString& suggestion)
{
    return FileOperationError(QLatin1String(morwickDomain), code, message, suggestion);
}

FileOperationError FileOperationError::systemFailure(int errorNumber, const QString& name, const QString& verb)
{
    QString message = QStringLiteral("“") + name + QStringLiteral("” couldn’t be ") + verb;
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        message += QStringLiteral(" because you don’t have permission.");
        break;
    case ENOENT:
        message += QStringLiteral(" because it no longer exists.");
        break;
    case EROFS:
        message += QStringLiteral(" because the volume is read only.");
        break;
    case ENOSPC:
    case EDQUOT:
        message += QStringLiteral(" because there isn’t enough space.");
        break;
    // Renaming onto a folder that has contents may report ENOTEMPTY instead of EEXIST, so both
    // read as a name clash.
    case EEXIST:
    case ENOTEMPTY:
        message += QStringLiteral(" because an item with the same name already exists.");
        break;
    // The system's text follows as a sentence of its own.
    default:
        message += QStringLiteral(". ") + QString::fromLocal8Bit(std::strerror(errorNumber)) + QLatin1Char('.');
        break;
    }
    return FileOperationError(QLatin1String(posixDomain), errorNumber, message);
}

} // namespace morwick
