#include "platform/DrawingModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace morwick {

DrawingModule& DrawingModule::shared()
{
    static DrawingModule module(QCoreApplication::applicationDirPath());
    return module;
}

DrawingModule::DrawingModule(QString folder)
    : m_folder(std::move(folder))
{
}

QString DrawingModule::fileName()
{
    return QStringLiteral(MORWICK_DRAWING_MODULE);
}

QString DrawingModule::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool DrawingModule::open()
{
    std::lock_guard lock(m_mutex);
    if (m_tried)
        return m_readFile && m_read;
    m_tried = true;
    if (!QFileInfo::exists(filePath())) {
        m_error = QStringLiteral("%1 is missing").arg(filePath());
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    // By its full path: never a module of that name found elsewhere.
    QLibrary library(filePath());
    if (!library.load()) {
        m_error = library.errorString();
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    m_readFile = reinterpret_cast<FileReader>(library.resolve("morwick_read_drawing_file"));
    m_read = reinterpret_cast<SourceReader>(library.resolve("morwick_read_drawing"));
    if (!m_readFile || !m_read) {
        m_error = QStringLiteral("%1 lacks the drawing reader").arg(filePath());
        m_readFile = nullptr;
        m_read = nullptr;
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    return true;
}

std::unique_ptr<Drawing> DrawingModule::readFile(const QString& path)
{
    if (!open())
        return nullptr;
    return std::unique_ptr<Drawing>(m_readFile(path));
}

std::unique_ptr<Drawing> DrawingModule::read(const QByteArray& source)
{
    if (!open())
        return nullptr;
    return std::unique_ptr<Drawing>(m_read(source));
}

QString DrawingModule::errorString()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace morwick
