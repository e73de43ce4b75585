/*
 * Turns a path, an errno value and an operation into text for the user. The description picks its
 * sentence by operation and gives one reason to errno values that mean the same to a reader, while
 * the recovery suggestion is the system's own wording.
 */
#include "core/FileError.h"

#include "platform/NativePath.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace morwick {

FileError::FileError(const QString& path, int errorNumber, Operation operation)
    : m_path(path)
    , m_errorNumber(errorNumber)
    , m_operation(operation)
{
    // The members are already set and the class is final, so a virtual call from the base reaches
    // errorDescription with its fields filled.
    noteDescription();
}

QString FileError::errorDescription() const
{
    const QString name = NativePath::displayed(QFileInfo(m_path).fileName());
    if (m_operation == Operation::writing) {
        const QString saving = QStringLiteral("The file “") + name + QStringLiteral("” couldn’t be saved");
        switch (m_errorNumber) {
        // A missing name blames the folder here, since saving can create the file itself; on
        // reading it blames the file.
        case ENOENT:
        case ENOTDIR:
            return saving + QStringLiteral(" because the folder it belongs in doesn’t exist.");
        case EACCES:
        case EPERM:
            return saving + QStringLiteral(" because you don’t have permission.");
        case EROFS:
            return saving + QStringLiteral(" because the volume is read only.");
        case ENOSPC:
        case EDQUOT:
            return saving + QStringLiteral(" because there isn’t enough space.");
        default:
            return saving + QLatin1Char('.');
        }
    }
    const QString opening = QStringLiteral("The file “") + name + QStringLiteral("” couldn’t be opened");
    switch (m_errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return opening + QStringLiteral(" because there is no such file.");
    case EACCES:
    case EPERM:
        return opening + QStringLiteral(" because you don’t have permission to view it.");
    default:
        return opening + QLatin1Char('.');
    }
}

QString FileError::recoverySuggestion() const
{
    return QString::fromLocal8Bit(std::strerror(m_errorNumber)) + QLatin1Char('.');
}

} // namespace morwick
