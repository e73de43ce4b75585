#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTextToSpeech;

namespace morwick {

// Reads text aloud with the system's speech engine (Qt's text-to-speech
// module). It owns the engine, made the first time something is to be
// spoken and never before (making one loads the engine's libraries and
// looks for a sound output), and kept for later speech.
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
// makes a new engine (the sound output may have come back). Main thread only.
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

    explicit SpeechSynthesizer(QStringList engines = preferredEngines(), QObject* parent = nullptr);
    ~SpeechSynthesizer() override;

    // The engines to try, by name, in order. A change stops any speech and
    // drops the engine made from the old list.
    void setEngines(const QStringList& engines);
    QStringList engines() const { return m_engines; }

    // Whether one of the engines is installed. Asks the plugin list only:
    // whether the engine can find a sound output is known once it is made.
    bool isAvailable() const;
    bool isSpeaking() const { return m_phase != Phase::idle; }
    // What is being spoken, whole; empty when nothing is.
    QString text() const { return m_text; }
    // The piece the engine was handed last while speaking, else empty.
    QString piece() const { return m_piece; }
    // The engine speaking, or empty before one was made.
    QString engineName() const;

    // Reads `text` aloud in place of anything being spoken.
    void speak(const QString& text);
    // Stops speaking; nothing when nothing is being spoken.
    void stop();

Q_SIGNALS:
    void speakingChanged(bool speaking);
    // Speaking could not start or ended early: `reason` as the engine gives it.
    void failed(const QString& reason);

private:
    // Where the speech is. One piece at a time: handed to the engine, then
    // sounding once the engine says so, then the next piece once the engine
    // is ready again. After a stop the engine may still be finishing the
    // old piece: the first piece waits for it.
    enum class Phase { idle, waitingForEngine, handed, sounding };

    bool makeEngine();
    void dropEngine();
    void engineStateChanged(int state);
    void handNextPiece();
    void finish();
    void fail(const QString& reason);

    QStringList m_engines;
    QTextToSpeech* m_engine = nullptr; // a child
    QString m_failure;
    Phase m_phase = Phase::idle;
    QString m_text;
    int m_offset = 0;
    QString m_piece;
    // Counts speeches, so that a deferred step of one is dropped by the next.
    quint64 m_speech = 0;
};

} // namespace morwick
