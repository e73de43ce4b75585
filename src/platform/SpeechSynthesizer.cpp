#include "platform/SpeechSynthesizer.h"

#include "platform/SpeechPieces.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QTimer>

#include <utility>

namespace morwick {

namespace {

// Pieces with nothing to say (a line of dashes) are passed over without the
// engine; this many at most in one turn of the event loop, so that a long
// run of them does not hold the main thread.
constexpr int skippedPiecesPerTurn = 32;

SpeechSynthesizer* g_shared = nullptr;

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
{
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // The engine may say it stopped while it goes: not to this half-gone object.
    if (m_engine) {
        m_engine->disconnect(this);
        delete std::exchange(m_engine, nullptr);
    }
}

void SpeechSynthesizer::setEngines(const QStringList& engines)
{
    if (engines == m_engines)
        return;
    stop();
    dropEngine();
    m_engines = engines;
}

bool SpeechSynthesizer::isAvailable() const
{
    const QStringList installed = QTextToSpeech::availableEngines();
    for (const QString& name : m_engines) {
        if (installed.contains(name))
            return true;
    }
    return false;
}

QString SpeechSynthesizer::engineName() const
{
    return m_engine ? m_engine->engine() : QString();
}

void SpeechSynthesizer::speak(const QString& text)
{
    const bool wasSpeaking = isSpeaking();
    ++m_speech;
    if (wasSpeaking && m_engine)
        m_engine->stop();
    m_piece.clear();
    if (!makeEngine()) {
        m_phase = Phase::idle;
        m_text.clear();
        if (wasSpeaking)
            Q_EMIT speakingChanged(false);
        Q_EMIT failed(m_failure);
        return;
    }
    m_text = text;
    m_offset = 0;
    m_phase = Phase::waitingForEngine;
    if (!wasSpeaking)
        Q_EMIT speakingChanged(true);
    handNextPiece();
}

void SpeechSynthesizer::stop()
{
    if (m_phase == Phase::idle)
        return;
    ++m_speech;
    m_phase = Phase::idle;
    m_text.clear();
    m_piece.clear();
    if (m_engine)
        m_engine->stop();
    Q_EMIT speakingChanged(false);
}

bool SpeechSynthesizer::makeEngine()
{
    if (m_engine)
        return true;
    const QStringList installed = QTextToSpeech::availableEngines();
    QTextToSpeech* fallback = nullptr;
    QString reason;
    for (const QString& name : std::as_const(m_engines)) {
        if (!installed.contains(name))
            continue;
        auto* engine = new QTextToSpeech(name, this);
        const QTextToSpeech::State state = engine->state();
        const QTextToSpeech::ErrorReason error = engine->errorReason();
        if (state != QTextToSpeech::Error && error == QTextToSpeech::ErrorReason::NoError) {
            m_engine = engine;
            break;
        }
        // An engine that starts but already misses something (a sound
        // output, say) is kept in case no other starts cleanly.
        if (reason.isEmpty())
            reason = engine->errorString();
        if (state != QTextToSpeech::Error && !fallback)
            fallback = engine;
        else
            delete engine;
    }
    if (m_engine)
        delete fallback;
    else
        m_engine = fallback;
    if (!m_engine) {
        m_failure = reason.isEmpty() ? QStringLiteral("No speech engine is installed.") : reason;
        return false;
    }
    connect(m_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { engineStateChanged(int(state)); });
    return true;
}

void SpeechSynthesizer::dropEngine()
{
    if (!m_engine)
        return;
    QTextToSpeech* engine = std::exchange(m_engine, nullptr);
    engine->disconnect(this);
    // Possibly from inside one of its own signals.
    engine->deleteLater();
}

void SpeechSynthesizer::engineStateChanged(int state)
{
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Error:
        if (m_phase == Phase::idle)
            dropEngine();
        else
            fail(m_engine->errorString());
        break;
    case QTextToSpeech::Speaking:
        if (m_phase == Phase::handed)
            m_phase = Phase::sounding;
        break;
    case QTextToSpeech::Ready:
        if (m_phase == Phase::sounding || m_phase == Phase::waitingForEngine)
            handNextPiece();
        break;
    case QTextToSpeech::Paused:
        break;
    }
}

void SpeechSynthesizer::handNextPiece()
{
    if (!m_engine)
        return;
    switch (m_engine->state()) {
    case QTextToSpeech::Error:
        fail(m_engine->errorString());
        return;
    case QTextToSpeech::Ready:
        break;
    case QTextToSpeech::Speaking:
    case QTextToSpeech::Paused:
        // Still finishing what it had before a stop: its Ready comes back here.
        m_phase = Phase::waitingForEngine;
        return;
    }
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
            m_engine->say(m_piece);
            return;
        }
        if (skipped + 1 == skippedPiecesPerTurn) {
            m_phase = Phase::waitingForEngine;
            QTimer::singleShot(0, this, [this, speech = m_speech] {
                if (speech == m_speech && m_phase == Phase::waitingForEngine)
                    handNextPiece();
            });
            return;
        }
    }
}

void SpeechSynthesizer::finish()
{
    m_phase = Phase::idle;
    m_text.clear();
    m_piece.clear();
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
    dropEngine();
    if (wasSpeaking)
        Q_EMIT speakingChanged(false);
    Q_EMIT failed(reason.isEmpty() ? QStringLiteral("The speech engine stopped.") : reason);
}

} // namespace morwick
