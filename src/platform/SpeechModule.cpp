#include "platform/SpeechModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace morwick {

SpeechModule& SpeechModule::shared()
{
    static SpeechModule module(QCoreApplication::applicationDirPath());
    return module;
}

SpeechModule::SpeechModule(QString folder)
    : m_folder(std::move(folder))
{
}

QString SpeechModule::fileName()
{
    return QStringLiteral(MORWICK_SPEECH_MODULE);
}

QString SpeechModule::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool SpeechModule::open()
{
    std::lock_guard lock(m_mutex);
    if (m_tried)
        return m_engines && m_make;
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
    m_engines = reinterpret_cast<EngineList>(library.resolve("morwick_speech_engines"));
    m_make = reinterpret_cast<EngineFactory>(library.resolve("morwick_make_speech_engine"));
    if (!m_engines || !m_make) {
        m_error = QStringLiteral("%1 lacks the speech engines").arg(filePath());
        m_engines = nullptr;
        m_make = nullptr;
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    return true;
}

QStringList SpeechModule::availableEngines()
{
    return open() ? m_engines() : QStringList();
}

std::unique_ptr<SpeechEngine> SpeechModule::makeEngine(const QString& name)
{
    if (!open())
        return nullptr;
    return std::unique_ptr<SpeechEngine>(m_make(name));
}

QString SpeechModule::errorString()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace morwick
