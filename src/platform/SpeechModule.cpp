/*
 * Forwards each question about speech to functions looked up by name in a separately loaded
 * library. Each call opens that library first, and gives an empty or null answer when it can't be
 * opened.
 */
#include "platform/SpeechModule.h"

#include <QCoreApplication>

namespace morwick {

SpeechModule& SpeechModule::shared()
{
    // Made on the first call, which must come after the application object exists: the folder is
    // asked of it.
    static SpeechModule module(QCoreApplication::applicationDirPath());
    return module;
}

SpeechModule::SpeechModule(QString folder)
    : m_module(std::move(folder), fileName(), QStringLiteral("the speech engines"),
               {"morwick_speech_engines", "morwick_make_speech_engine", "morwick_speech_sound_output_problem"})
{
}

QString SpeechModule::fileName()
{
    return QStringLiteral(MORWICK_SPEECH_MODULE);
}

QStringList SpeechModule::availableEngines()
{
    // open() comes first: until it succeeds the looked-up pointer is null.
    return m_module.open() ? m_module.function<EngineList>("morwick_speech_engines")() : QStringList();
}

std::unique_ptr<SpeechEngine> SpeechModule::makeEngine(const QString& name)
{
    if (!m_module.open())
        return nullptr;
    return std::unique_ptr<SpeechEngine>(m_module.function<EngineFactory>("morwick_make_speech_engine")(name));
}

QString SpeechModule::soundOutputProblem(const QString& name)
{
    if (!m_module.open())
        return QString();
    return m_module.function<SoundOutputProblem>("morwick_speech_sound_output_problem")(name);
}

} // namespace morwick
