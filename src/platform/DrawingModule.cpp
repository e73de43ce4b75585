/*
 * Passes each read to one of two functions that a side module exports, opening the module first
 * and handing the raw pointer that comes back to a unique_ptr, which then owns the drawing.
 */
#include "platform/DrawingModule.h"

#include <QCoreApplication>

namespace morwick {

DrawingModule& DrawingModule::shared()
{
    static DrawingModule module(QCoreApplication::applicationDirPath());
    return module;
}

// These two names are the ones readFile() and read() look up, so they must change together.
DrawingModule::DrawingModule(QString folder)
    : m_module(std::move(folder), fileName(), QStringLiteral("the drawing reader"),
               {"morwick_read_drawing_file", "morwick_read_drawing"})
{
}

QString DrawingModule::fileName()
{
    return QStringLiteral(MORWICK_DRAWING_MODULE);
}

std::unique_ptr<Drawing> DrawingModule::readFile(const QString& path)
{
    if (!m_module.open())
        return nullptr;
    return std::unique_ptr<Drawing>(m_module.function<FileReader>("morwick_read_drawing_file")(path));
}

std::unique_ptr<Drawing> DrawingModule::read(const QByteArray& source)
{
    if (!m_module.open())
        return nullptr;
    return std::unique_ptr<Drawing>(m_module.function<SourceReader>("morwick_read_drawing")(source));
}

} // namespace morwick
