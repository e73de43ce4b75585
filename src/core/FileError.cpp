#include "core/FileError.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace morwick {

FileError::FileError(const QString& path, int errorNumber)
    : m_path(path)
    , m_errorNumber(errorNumber)
{
    noteDescription();
}

QString FileError::errorDescription() const
{
    const QString name = QFileInfo(m_path).fileName();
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
