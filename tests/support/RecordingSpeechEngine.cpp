/*
 * Supplies two Qt speech plugins whose engines make no sound and follow what the test has set down
 * for them. The static functions and the engines meet in one shared record under one lock: an
 * engine looks up how to start by its name while it is constructed, and notes there what it is
 * handed. A start mode therefore has to be set before the engine is made. State changes are queued
 * to the engine's own thread, so a test has to let that thread's event loop turn before it looks
 * for them. Engines that do not answer block in their constructor at a separate gate with its own
 * mutex.
 */
#include "support/RecordingSpeechEngine.h"

#include "support/TestReset.h"

#include <QHash>
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>
#include <QtPlugin>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace morwick::test {

QString RecordingSpeechEngine::name()
{
    return QStringLiteral("morwick-recording");
}

QString RecordingSpeechEngine::secondName()
{
    return QStringLiteral("morwick-recording-2");
}

namespace {

class Engine;

struct Record {
    // Keyed by engine name; a name without an entry starts clean.
    QHash<QString, std::pair<RecordingSpeechEngine::Start, QString>> starts;
    QHash<QString, int> made;
    QStringList said;
    int stops = 0;
    bool reportedSpeaking = false;
    int finishedPieces = 0;
    // Not owned. The engine clears it when it is destroyed, and counts of stops and finished
    // pieces are taken only from the engine it points to.
    Engine* last = nullptr;
    bool soundServerRunning = true;
    // The process's sound output, once an engine has connected it: whether
    // it found the server.
    std::optional<bool> soundOutputConnected;
};

// Engines live on the synthesizer's engine thread; the test reads from its
// own: everything goes through this lock.
std::recursive_mutex& recordLock()
{
    static std::recursive_mutex lock;
    return lock;
}

Record& record()
{
    static Record r;
    return r;
}

// Where the engines that never answer wait.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    quint64 opening = 0; // grows each time the test lets them go
    int waiting = 0;
};

Gate& gate()
{
    static Gate g;
    return g;
}

// Waits for the opening number to change, not for a flag, so each opening frees just those already
// waiting. An engine that arrives at opening 4 leaves when the number becomes 5; one that arrives
// after that reads 5 and waits for 6.
void waitAtTheGate()
{
    Gate& g = gate();
    std::unique_lock lock(g.mutex);
    const quint64 opening = g.opening;
    ++g.waiting;
    g.opened.wait(lock, [&] { return g.opening != opening; });
    --g.waiting;
}

// Engines still held are let go so that their threads do not stay blocked into the next test. The
// fresh record has no last engine, so one that outlives its test no longer adds to the stops or
// finished pieces.
const bool registered = addResetStep([] {
    RecordingSpeechEngine::letThemAnswer();
    std::lock_guard lock(recordLock());
    record() = Record();
});

class Engine final : public QTextToSpeechEngine {
public:
    Engine(const QString& engineName, QObject* parent) : QTextToSpeechEngine(parent)
    {
        std::pair<RecordingSpeechEngine::Start, QString> start;
        {
            // The start is copied and the lock released before the wait below; held through it,
            // the lock would block every test call that reads the record.
            std::lock_guard lock(recordLock());
            start = record().starts.value(engineName, {RecordingSpeechEngine::Start::clean, QString()});
        }
        if (start.first == RecordingSpeechEngine::Start::neverAnswers)
            waitAtTheGate();
        if (start.first == RecordingSpeechEngine::Start::throughTheProcessSoundOutput) {
            std::lock_guard lock(recordLock());
            // Only the first engine to get here decides. If the server is down then and set
            // running afterwards, a second engine still finds false and starts without its output.
            if (!record().soundOutputConnected)
                record().soundOutputConnected = record().soundServerRunning;
            if (!*record().soundOutputConnected) {
                // Turned into a ready start with an error, so the branch below fills in the reason
                // while the state stays Ready; the Error state comes with the first text.
                start = {RecordingSpeechEngine::Start::readyWithError, QStringLiteral("No audio device available")};
                m_failsWhenHandedText = true;
            }
        }
        if (start.first == RecordingSpeechEngine::Start::readyWithError || start.first == RecordingSpeechEngine::Start::error) {
            m_error = QTextToSpeech::ErrorReason::Playback;
            m_errorString = start.second;
        }
        if (start.first == RecordingSpeechEngine::Start::error)
            m_state = QTextToSpeech::Error;
        m_mute = start.first == RecordingSpeechEngine::Start::mute;
        std::lock_guard lock(recordLock());
        // Counted only once past the gate: an engine held there shows in waitingToBeMade() and not
        // yet in made().
        ++record().made[engineName];
        record().last = this;
    }
    ~Engine() override
    {
        std::lock_guard lock(recordLock());
        // An older engine destroyed after a newer one was made must leave the newer one in place.
        if (record().last == this)
            record().last = nullptr;
    }

    QList<QLocale> availableLocales() const override { return {QLocale(QLocale::English)}; }
    QList<QVoice> availableVoices() const override { return {}; }
    void say(const QString& text) override
    {
        {
            std::lock_guard lock(recordLock());
            record().said << text;
        }
        // The text is already recorded by now, so said() includes texts that a mute or failing
        // engine took.
        if (m_failsWhenHandedText)
            report(QTextToSpeech::Error, m_errorString);
        else if (!m_mute)
            report(QTextToSpeech::Speaking);
    }
    void stop(QTextToSpeech::BoundaryHint) override
    {
        {
            // An engine of an earlier test, going now, is not counted.
            std::lock_guard lock(recordLock());
            if (record().last == this)
                ++record().stops;
        }
        if (!m_mute)
            report(QTextToSpeech::Ready);
    }
    void pause(QTextToSpeech::BoundaryHint) override {}
    void resume() override {}
    double rate() const override { return 0; }
    bool setRate(double) override { return false; }
    double pitch() const override { return 0; }
    bool setPitch(double) override { return false; }
    QLocale locale() const override { return QLocale(QLocale::English); }
    bool setLocale(const QLocale&) override { return false; }
    double volume() const override { return 1; }
    bool setVolume(double) override { return false; }
    QVoice voice() const override { return {}; }
    bool setVoice(const QVoice&) override { return false; }
    QTextToSpeech::State state() const override { return m_state; }
    QTextToSpeech::ErrorReason errorReason() const override { return m_error; }
    QString errorString() const override { return m_errorString; }

    // The new state, told on a later turn of the engine's thread (in the
    // order asked), with `reason` when it is an error. From any thread.
    void report(QTextToSpeech::State state, const QString& reason = {}, bool finishing = false)
    {
        // Queued even when called on the engine's own thread, so say() and stop() return before
        // the state changes. Qt drops the call if the engine is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, state, reason, finishing] {
                // Counted before the check for an unchanged state, so finishing a piece on an
                // engine that is already Ready still counts.
                if (finishing) {
                    std::lock_guard lock(recordLock());
                    if (record().last == this)
                        ++record().finishedPieces;
                }
                // Also ahead of that check: a second failure replaces the reason although no
                // further signal is sent.
                if (state == QTextToSpeech::Error) {
                    m_error = QTextToSpeech::ErrorReason::Playback;
                    m_errorString = reason;
                }
                if (state == m_state)
                    return;
                // Set before the signal, so that a slot asking for state() gets the new one. The
                // lock below is released before the signal too, so slots do not run under it.
                m_state = state;
                {
                    std::lock_guard lock(recordLock());
                    if (record().last == this)
                        record().reportedSpeaking = state == QTextToSpeech::Speaking;
                }
                Q_EMIT stateChanged(state);
            },
            Qt::QueuedConnection);
    }

private:
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    QTextToSpeech::ErrorReason m_error = QTextToSpeech::ErrorReason::NoError;
    QString m_errorString;
    bool m_mute = false;
    bool m_failsWhenHandedText = false;
};

} // namespace

void RecordingSpeechEngine::setStart(const QString& engine, Start start, const QString& reason)
{
    std::lock_guard lock(recordLock());
    record().starts.insert(engine, {start, reason});
}

void RecordingSpeechEngine::setSoundServerRunning(bool running)
{
    std::lock_guard lock(recordLock());
    record().soundServerRunning = running;
}

bool RecordingSpeechEngine::soundServerRunning()
{
    std::lock_guard lock(recordLock());
    return record().soundServerRunning;
}

int RecordingSpeechEngine::made(const QString& engine)
{
    std::lock_guard lock(recordLock());
    // A name no engine was made under gives 0.
    return record().made.value(engine);
}

QStringList RecordingSpeechEngine::said()
{
    std::lock_guard lock(recordLock());
    return record().said;
}

int RecordingSpeechEngine::stops()
{
    std::lock_guard lock(recordLock());
    return record().stops;
}

bool RecordingSpeechEngine::reportedSpeaking()
{
    std::lock_guard lock(recordLock());
    return record().reportedSpeaking;
}

void RecordingSpeechEngine::finishPiece()
{
    std::lock_guard lock(recordLock());
    // The lock is kept while the report is posted: the engine's destructor needs the same lock, so
    // the engine cannot go away in between. With no engine the call does nothing.
    if (Engine* engine = record().last)
        engine->report(QTextToSpeech::Ready, {}, true);
}

int RecordingSpeechEngine::finishedPieces()
{
    std::lock_guard lock(recordLock());
    return record().finishedPieces;
}

void RecordingSpeechEngine::fail(const QString& reason)
{
    std::lock_guard lock(recordLock());
    if (Engine* engine = record().last)
        engine->report(QTextToSpeech::Error, reason);
}

int RecordingSpeechEngine::waitingToBeMade()
{
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    // Falls only as each engine wakes and leaves, so it can stay above zero briefly after
    // letThemAnswer().
    return g.waiting;
}

void RecordingSpeechEngine::letThemAnswer()
{
    Gate& g = gate();
    {
        std::lock_guard lock(g.mutex);
        // Changed under the mutex, so that an engine between checking the number and falling
        // asleep cannot miss the notification.
        ++g.opening;
    }
    g.opened.notify_all();
}

} // namespace morwick::test

// The two plugins: Qt's module finds a plugin compiled into the binary as it
// finds one in its plugin folder.
class RecordingSpeechPlugin final : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "RecordingSpeechEngine.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    QTextToSpeechEngine* createTextToSpeechEngine(const QVariantMap&, QObject* parent, QString*) const override
    {
        // The name selects the start mode and the count. An engine is returned even for the error
        // start, which shows in its state and not as a failed creation.
        return new morwick::test::Engine(morwick::test::RecordingSpeechEngine::name(), parent);
    }
};

class SecondRecordingSpeechPlugin final : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "SecondRecordingSpeechEngine.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    QTextToSpeechEngine* createTextToSpeechEngine(const QVariantMap&, QObject* parent, QString*) const override
    {
        return new morwick::test::Engine(morwick::test::RecordingSpeechEngine::secondName(), parent);
    }
};

// Plugins linked into the binary have to be imported for Qt's plugin loader to list them.
Q_IMPORT_PLUGIN(RecordingSpeechPlugin)
Q_IMPORT_PLUGIN(SecondRecordingSpeechPlugin)

#include "RecordingSpeechEngine.moc"
