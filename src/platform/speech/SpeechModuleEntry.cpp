// The engines of Qt's speech module, built as a module that the application
// opens the first time speech is asked about (see platform/SpeechModule.h).
#include "platform/SpeechEngine.h"

#include <QStringList>
#include <QTextToSpeech>

namespace {

morwick::SpeechEngine::State stateOf(QTextToSpeech::State state)
{
    switch (state) {
    case QTextToSpeech::Ready:
        return morwick::SpeechEngine::State::ready;
    case QTextToSpeech::Speaking:
        return morwick::SpeechEngine::State::speaking;
    case QTextToSpeech::Paused:
        return morwick::SpeechEngine::State::paused;
    case QTextToSpeech::Error:
        break;
    }
    return morwick::SpeechEngine::State::error;
}

class QtSpeechEngine final : public morwick::SpeechEngine {
public:
    explicit QtSpeechEngine(const QString& name)
        : m_engine(name)
    {
        QObject::connect(&m_engine, &QTextToSpeech::stateChanged, &m_engine, [this](QTextToSpeech::State changed) {
            if (onStateChanged)
                onStateChanged(stateOf(changed));
        });
    }

    QString name() const override { return m_engine.engine(); }
    State state() const override { return stateOf(m_engine.state()); }
    bool startedCleanly() const override
    {
        return m_engine.state() != QTextToSpeech::Error
            && m_engine.errorReason() == QTextToSpeech::ErrorReason::NoError;
    }
    QString errorString() const override { return m_engine.errorString(); }
    void say(const QString& text) override { m_engine.say(text); }
    void stop() override { m_engine.stop(QTextToSpeech::BoundaryHint::Immediate); }

private:
    QTextToSpeech m_engine;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) QStringList morwick_speech_engines()
{
    return QTextToSpeech::availableEngines();
}

__attribute__((visibility("default"))) morwick::SpeechEngine* morwick_make_speech_engine(const QString& name)
{
    return new QtSpeechEngine(name);
}
}
