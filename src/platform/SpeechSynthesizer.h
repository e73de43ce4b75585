#pragma once

#include "platform/OneShotTimer.h"
#include "platform/SpeechEngineThread.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace morwick {

// Reads text aloud with the system's speech engine (Qt's text-to-speech
// module). It owns the engine, made the first time something is to be
// spoken and never before (making one loads the engine's libraries and
// looks for a sound output), and kept for later speech. The engine lives on
// a thread of its own (SpeechEngineThread): a speech server that is slow
// to answer, or never answers, never holds the window, and an engine that
// does not start within answerTimeoutMs, or does not begin a piece it was
// handed within that time, ends the speech as an engine error does. Going,
// the synthesizer waits for its engine at most
// SpeechEngineThread::shutdownWaitMs.
//
// A text goes to the engine one piece at a time (SpeechPieces), the next
// one when the engine has finished the last: an engine makes the sound of
// all it is handed before it plays any, so a whole document would keep it
// busy for minutes before the first word. Speaking a text of any length
// therefore costs the main thread the same small work per piece.
//
// The engines are tried in the order given; the first that starts without
// an error speaks, else the first that starts at all. When an engine stops
// with an error, speaking ends, failed() tells why, and the next speech
// makes a new engine (the sound output may have come back). Stopping stops
// the engine's sound at once, not only what it has yet to say. An engine
// that plays through this process's own sound output is made only while
// the sound server answers: that output connects once, and an engine made
// without it would keep failing after the server is back, until a relaunch.
// Main thread only.
class SpeechSynthesizer final : public QObject {
    Q_OBJECT
public:
    // Flite speaks without any service running; speech-dispatcher where
    // its service runs.
    static QStringList preferredEngines();

    // The application's synthesizer, made on first use (without an engine)
    // and deleted with the application.
    static SpeechSynthesizer& shared();
    // The shared one if it was made and still lives, else null.
    static SpeechSynthesizer* existing();

    // How long an engine may take to start, or to begin a piece.
    static constexpr int answerTimeoutMs = 5000;

    explicit SpeechSynthesizer(QStringList engines = preferredEngines(), QObject* parent = nullptr);
    ~SpeechSynthesizer() override;

    // The engines to try, by name, in order. A change stops any speech and
    // drops the engine made from the old list.
    void setEngines(const QStringList& engines);
    QStringList engines() const { return m_engines; }
    // The timers that measure how long the engine takes to answer.
    void setTimers(OneShotTimers timers);
    // What tells whether an engine would find its sound output if it were
    // made now (by default the speech module's check of the sound server);
    // asked on the engine's thread, for the engines made after the call.
    void setSoundOutputCheck(SpeechEngineThread::SoundOutputCheck check);

    // Whether one of the engines is installed. Asks the plugin list only:
    // whether the engine can find a sound output is known once it is made.
    bool isAvailable() const;
    // Why nothing can be read aloud, as a menu says it: the speech module is
    // missing, or none of the engines is installed; empty when one is.
    QString unavailableReason() const;
    // From speak() until the text was read, stopped, or failed.
    bool isSpeaking() const { return m_phase != Phase::idle; }
    // Whether the engine said it has begun the piece it was handed last.
    bool isSounding() const { return m_phase == Phase::sounding; }
    // What is being spoken, whole; empty when nothing is.
    QString text() const { return m_text; }
    // The piece the engine was handed last while speaking, else empty.
    QString piece() const { return m_piece; }
    // The engine speaking, or empty before one has started.
    QString engineName() const { return m_engineName; }

    // Reads `text` aloud in place of anything being spoken.
    void speak(const QString& text);
    // Stops speaking; nothing when nothing is being spoken.
    void stop();

Q_SIGNALS:
    void speakingChanged(bool speaking);
    // Speaking could not start or ended early: `reason` as the engine gives it.
    void failed(const QString& reason);

private:
    // Where the speech is: waiting for the engine to start, a piece handed
    // to the engine and not yet begun, a piece sounding, or passing over
    // pieces with nothing to say.
    enum class Phase { idle, startingEngine, handed, sounding, passingOver };

    void makeEngine();
    void dropEngine();
    void engineStarted(const QString& name);
    void engineStateChanged(int state, const QString& errorString, quint64 call);
    void handNextPiece();
    void waitForAnswer();
    void finish();
    void fail(const QString& reason);

    QStringList m_engines;
    SpeechEngineThread::SoundOutputCheck m_soundOutput;
    std::unique_ptr<SpeechEngineThread> m_engine;
    QString m_engineName; // once it has started
    OneShotTimers m_timers;
    std::unique_ptr<OneShotTimer> m_answerTimer;
    Phase m_phase = Phase::idle;
    QString m_text;
    int m_offset = 0;
    QString m_piece;
    // Numbers the calls to the engine; the piece handed last was call m_call.
    quint64 m_call = 0;
    // Counts speeches, so that a deferred step of one is dropped by the next.
    quint64 m_speech = 0;
};

} // namespace morwick
