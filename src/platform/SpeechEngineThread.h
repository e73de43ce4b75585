#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

namespace morwick {

// One speech engine of the speech module (SpeechModule), made and driven
// on a thread of its own: opening the module, making an engine may wait on a
// speech server (connecting to it, listing its voices) and so may each of
// its calls, and none of that may hold the window. The engines are tried in the order given; the first that
// starts without an error is kept, else the first that starts at all. An
// engine whose sound output is missing for good if it is made now (see
// SoundOutputCheck) is not made.
//
// Each call carries a number of the caller's, and each state the engine
// reports carries the number of the last call the thread gave it, so that
// the caller knows which of its texts a report is about. A text handed while
// the engine is still leaving the last one (after a stop) waits on the
// thread for the engine to be ready.
//
// The owner hears back on its own thread, in order. Going, the object tells
// the thread to end without waiting for it (finish() waits, within a
// bound); a thread its engine still holds ends by itself whenever the engine
// lets it go, and tells nobody. Made and used on one thread (the main
// thread).
class SpeechEngineThread final : public QObject {
    Q_OBJECT
public:
    static constexpr int shutdownWaitMs = 1000;

    // Why the engine of the given name would find no sound output if it
    // were made now, and keep that answer for the life of the process (one
    // that plays through the process's own sound output, which connects to
    // the sound server once); empty when it can be made. Asked on the
    // engine's thread, before each engine is made.
    using SoundOutputCheck = std::function<QString(const QString& engine)>;

    explicit SpeechEngineThread(const QStringList& engines, SoundOutputCheck soundOutput, QObject* parent = nullptr);
    ~SpeechEngineThread() override;

    // Hands `text` to the engine (once it has started and is ready) as call
    // `call`.
    void say(const QString& text, quint64 call);
    // Stops the engine at once, output included, as call `call`; a text
    // waiting for the engine is dropped.
    void stop(quint64 call);
    // Tells the thread to end and waits for it at most `waitMs`.
    void finish(int waitMs);

    // The threads of engines not yet ended, abandoned ones included.
    static int running();

Q_SIGNALS:
    // The engine `engineName` was made and takes text.
    void started(const QString& engineName);
    // No engine could be made: `reason` as the first that failed gives it.
    void couldNotStart(const QString& reason);
    // The engine's new state (a SpeechEngine::State), with its error text
    // when it is Error, reported after call `call`.
    void stateChanged(int state, const QString& errorString, quint64 call);

private:
    void end(int waitMs);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace morwick
