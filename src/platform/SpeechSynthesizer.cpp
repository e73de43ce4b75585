/*
 * Reads a text aloud by cutting it into pieces and handing them one at a time to an engine that
 * runs on its own thread. speak() takes the text and, if need be, makes the engine; from then on
 * the engine's reports drive the work, each finished piece bringing the next until none is left. A
 * phase says what is being waited for, and a timer bounds the wait for the engine to start or to
 * take up a piece. Two counters sort out what is stale: m_call numbers the orders given to the
 * engine, m_speech marks off the speeches for work queued here.
 */
#include "platform/SpeechSynthesizer.h"

#include "platform/QtOneShotTimer.h"
#include "platform/SpeechEngine.h"
#include "platform/SpeechEngineThread.h"
#include "platform/SpeechModule.h"
#include "platform/SpeechPieces.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace morwick {

namespace {

// Pieces with nothing to say (a line of dashes) are passed over without the
// engine; this many at most in one turn of the event loop, so that a long
// run of them does not hold the main thread.
constexpr int skippedPiecesPerTurn = 32;

SpeechSynthesizer* g_shared = nullptr;

// Whether some piece of `text` has words. Stops at the first that has.
bool hasWordsToSay(const QString& text)
{
    for (SpeechPieces::Piece piece = SpeechPieces::next(text, 0); !piece.isEmpty();
         piece = SpeechPieces::next(text, piece.end)) {
        if (SpeechPieces::hasWords(QStringView(text).mid(piece.start, piece.end - piece.start)))
            return true;
    }
    return false;
}

} // namespace

QStringList SpeechSynthesizer::preferredEngines()
{
    return {QStringLiteral("flite"), QStringLiteral("speechd")};
}

SpeechSynthesizer& SpeechSynthesizer::shared()
{
    // Deleted by the application's destructor, while the engine's thread
    // can still be stopped in order.
    static SpeechSynthesizer* const instance = [] {
        g_shared = new SpeechSynthesizer;
        // Nulled before the delete, so existing() gives null while the object goes and after.
        qAddPostRoutine([] { delete std::exchange(g_shared, nullptr); });
        return g_shared;
    }();
    return *instance;
}

SpeechSynthesizer* SpeechSynthesizer::existing()
{
    return g_shared;
}

SpeechSynthesizer::SpeechSynthesizer(QStringList engines, QObject* parent)
    : QObject(parent)
    , m_engines(std::move(engines))
    , m_soundOutput([](const QString& engine) { return SpeechModule::shared().soundOutputProblem(engine); })
{
    setTimers(QtOneShotTimer::make);
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // The engine's thread goes now, while the application can still stop
    // it in order, unless its engine holds it too long.
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->finish(SpeechEngineThread::shutdownWaitMs);
    }
}

void SpeechSynthesizer::setTimers(OneShotTimers timers)
{
    // A wait under way moves to the new timer and starts again at its full length.
    const bool wasWaiting = m_answerTimer && m_answerTimer->isActive();
    m_timers = std::move(timers);
    m_answerTimer = m_timers();
    m_answerTimer->onTimeout = [this] { fail(QStringLiteral("The speech engine did not answer.")); };
    if (wasWaiting)
        waitForAnswer();
}

void SpeechSynthesizer::setSoundOutputCheck(SpeechEngineThread::SoundOutputCheck check)
{
    m_soundOutput = std::move(check);
}

void SpeechSynthesizer::setEngines(const QStringList& engines)
{
    if (engines == m_engines)
        return;
    // stop() needs the old engine, so it comes before the drop. The new list is used when the next
    // speech makes an engine.
    stop();
    dropEngine();
    m_engines = engines;
}

bool SpeechSynthesizer::isAvailable() const
{
    const QStringList installed = SpeechModule::shared().availableEngines();
    for (const QString& name : m_engines) {
        if (installed.contains(name))
            return true;
    }
    return false;
}

QString SpeechSynthesizer::unavailableReason() const
{
    if (isAvailable())
        return {};
    if (!SpeechModule::shared().errorString().isEmpty())
        return QStringLiteral("Morwick\u2019s speech module is missing or can\u2019t be opened.");
    return QStringLiteral("No speech engine is installed.");
}

void SpeechSynthesizer::speak(const QString& text)
{
    const bool wasSpeaking = isSpeaking();
    ++m_speech;
    m_piece.clear();
    m_answerTimer->stop();
    // The stop takes a number of its own, so late reports about the old piece no longer match.
    // With a piece handed as call 4, the stop is 5 and the new text's first piece 6: reports of
    // speaking or ready bearing 4 or 5 are then passed over.
    if (wasSpeaking && m_engine && !m_engineName.isEmpty())
        m_engine->stop(++m_call);
    if (!isAvailable()) {
        m_phase = Phase::idle;
        m_text.clear();
        if (wasSpeaking)
            Q_EMIT speakingChanged(false);
        Q_EMIT failed(unavailableReason());
        return;
    }
    // A text such as "---" ends here without a failure and without making an engine, though it has
    // already cut off the speech before it.
    if (!hasWordsToSay(text)) {
        m_phase = Phase::idle;
        m_text.clear();
        if (wasSpeaking)
            Q_EMIT speakingChanged(false);
        return;
    }
    m_text = text;
    m_offset = 0;
    if (!wasSpeaking)
        Q_EMIT speakingChanged(true);
    if (!m_engine) {
        m_phase = Phase::startingEngine;
        makeEngine();
        return;
    }
    if (m_engineName.isEmpty()) {
        // Still starting: its start hands the first piece.
        m_phase = Phase::startingEngine;
        waitForAnswer();
        return;
    }
    handNextPiece();
}

void SpeechSynthesizer::stop()
{
    if (m_phase == Phase::idle)
        return;
    ++m_speech;
    // An engine still starting has been given no text, so it needs no stop; it goes on starting
    // and is kept for the next speech.
    const bool starting = m_phase == Phase::startingEngine;
    m_phase = Phase::idle;
    m_text.clear();
    m_piece.clear();
    m_answerTimer->stop();
    if (m_engine && !starting)
        m_engine->stop(++m_call);
    Q_EMIT speakingChanged(false);
}

void SpeechSynthesizer::makeEngine()
{
    m_engine = std::make_unique<SpeechEngineThread>(m_engines, m_soundOutput, this);
    connect(m_engine.get(), &SpeechEngineThread::started, this, [this](const QString& name) { engineStarted(name); });
    connect(m_engine.get(), &SpeechEngineThread::couldNotStart, this, [this](const QString& reason) {
        // Nobody waits for it any more after a stop: no alert then.
        if (m_phase == Phase::idle)
            dropEngine();
        else
            fail(reason);
    });
    connect(m_engine.get(), &SpeechEngineThread::stateChanged, this,
            [this](int state, const QString& error, quint64 call) { engineStateChanged(state, error, call); });
    waitForAnswer();
}

void SpeechSynthesizer::dropEngine()
{
    m_answerTimer->stop();
    m_engineName.clear();
    if (!m_engine)
        return;
    // Reports already posted to the object may still arrive before it is deleted; disconnected,
    // they change nothing here.
    m_engine->disconnect(this);
    // Its thread ends by itself: nothing waits for it here. The object may
    // be telling this very change.
    m_engine->finish(0);
    m_engine.release()->deleteLater();
}

void SpeechSynthesizer::engineStarted(const QString& name)
{
    m_engineName = name;
    m_answerTimer->stop();
    if (m_phase == Phase::startingEngine)
        handNextPiece();
}

void SpeechSynthesizer::engineStateChanged(int state, const QString& errorString, quint64 call)
{
    // Looked at before the call number: an engine in error is dropped whichever call it reports
    // on.
    if (SpeechEngine::State(state) == SpeechEngine::State::error) {
        if (m_phase == Phase::idle)
            dropEngine();
        else
            fail(errorString);
        return;
    }
    // A report about an earlier piece, or a stop, changes nothing now.
    if (call != m_call)
        return;
    switch (SpeechEngine::State(state)) {
    case SpeechEngine::State::speaking:
        if (m_phase == Phase::handed) {
            m_phase = Phase::sounding;
            // The timer bounds only the wait for the sound to begin; playing may take as long as
            // it needs.
            m_answerTimer->stop();
        }
        break;
    case SpeechEngine::State::ready:
        // Ready ends the piece even if speaking was never reported for it. In any other phase, as
        // after a stop, nothing is waiting to go on.
        if (m_phase == Phase::handed || m_phase == Phase::sounding)
            handNextPiece();
        break;
    case SpeechEngine::State::paused:
    case SpeechEngine::State::error:
        break;
    }
}

void SpeechSynthesizer::handNextPiece()
{
    m_answerTimer->stop();
    for (int skipped = 0;; ++skipped) {
        const SpeechPieces::Piece piece = SpeechPieces::next(m_text, m_offset);
        if (piece.isEmpty()) {
            finish();
            return;
        }
        m_offset = piece.end;
        const QStringView words = QStringView(m_text).mid(piece.start, piece.end - piece.start);
        if (SpeechPieces::hasWords(words)) {
            m_piece = words.toString();
            m_phase = Phase::handed;
            m_engine->say(m_piece, ++m_call);
            waitForAnswer();
            return;
        }
        // skipped counts from 0, so at 31 the 32nd wordless piece in a row has been passed over.
        // The rest waits for a later turn, and m_offset keeps the place.
        if (skipped + 1 == skippedPiecesPerTurn) {
            m_phase = Phase::passingOver;
            // A speak() or stop() in between raises m_speech, so this queued call then does
            // nothing.
            QTimer::singleShot(0, this, [this, speech = m_speech] {
                if (speech == m_speech && m_phase == Phase::passingOver)
                    handNextPiece();
            });
            return;
        }
    }
}

void SpeechSynthesizer::waitForAnswer()
{
    m_answerTimer->start(answerTimeoutMs);
}

// Ends a speech read to its last piece. Unlike fail(), it keeps the engine for the next one.
void SpeechSynthesizer::finish()
{
    m_phase = Phase::idle;
    m_text.clear();
    m_piece.clear();
    m_answerTimer->stop();
    ++m_speech;
    Q_EMIT speakingChanged(false);
}

void SpeechSynthesizer::fail(const QString& reason)
{
    const bool wasSpeaking = isSpeaking();
    m_phase = Phase::idle;
    m_text.clear();
    m_piece.clear();
    ++m_speech;
    // The engine goes before the signals, so a slot that calls speak() again gets a new one.
    dropEngine();
    if (wasSpeaking)
        Q_EMIT speakingChanged(false);
    Q_EMIT failed(reason.isEmpty() ? QStringLiteral("The speech engine stopped.") : reason);
}

} // namespace morwick
