// The engines of Qt's speech module, built as a module that the application
// opens the first time speech is asked about (see platform/SpeechModule.h).
#include "platform/SpeechEngine.h"

#include <QStringList>
#include <QTextToSpeech>

#include <pulse/context.h>
#include <pulse/mainloop.h>

#include <chrono>

namespace {

// How long the sound server may take to answer whether it is there.
constexpr std::chrono::milliseconds soundServerAnswerTime{2000};

// Whether the sound server the process's own sound output would use (the
// one the user's settings name, found as that output finds it) takes a
// connection now, within a bound: a server that does not answer counts as
// absent.
bool soundServerAnswers()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Morwick");
    bool answered = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + soundServerAnswerTime;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                answered = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0
                || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return answered;
}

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

// Flite plays through the process's own sound output (Qt's multimedia),
// which connects to the sound server once, with the first engine, and keeps
// that answer for the life of the process: made while the server is away,
// the engine and every later one lack a sound output even once it is back.
// So a Flite engine is made only while the server answers. The other engines
// play through a speech server of their own.
__attribute__((visibility("default"))) QString morwick_speech_sound_output_problem(const QString& name)
{
    if (name != QStringLiteral("flite") || soundServerAnswers())
        return QString();
    return QStringLiteral("The sound server can’t be reached.");
}

__attribute__((visibility("default"))) morwick::SpeechEngine* morwick_make_speech_engine(const QString& name)
{
    return new QtSpeechEngine(name);
}
}
