#include "support/RecordingSpeechEngine.h"

#include "support/TestReset.h"

#include <QHash>
#include <QPointer>
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>
#include <QtPlugin>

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
    QHash<QString, std::pair<RecordingSpeechEngine::Start, QString>> starts;
    QHash<QString, int> made;
    QStringList said;
    int stops = 0;
    bool reportedSpeaking = false;
    QPointer<Engine> last;
};

Record& record()
{
    static Record r;
    return r;
}

const bool registered = addResetStep([] { record() = Record(); });

class Engine final : public QTextToSpeechEngine {
public:
    Engine(const QString& engineName, QObject* parent) : QTextToSpeechEngine(parent)
    {
        const auto start = record().starts.value(engineName, {RecordingSpeechEngine::Start::clean, QString()});
        if (start.first != RecordingSpeechEngine::Start::clean) {
            m_error = QTextToSpeech::ErrorReason::Playback;
            m_errorString = start.second;
        }
        if (start.first == RecordingSpeechEngine::Start::error)
            m_state = QTextToSpeech::Error;
        ++record().made[engineName];
        record().last = this;
    }

    QList<QLocale> availableLocales() const override { return {QLocale(QLocale::English)}; }
    QList<QVoice> availableVoices() const override { return {}; }
    void say(const QString& text) override
    {
        record().said << text;
        report(QTextToSpeech::Speaking);
    }
    void stop(QTextToSpeech::BoundaryHint) override
    {
        // An engine of an earlier test, going now, is not counted.
        if (record().last == this)
            ++record().stops;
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

    void fail(const QString& reason)
    {
        m_pendingError = reason;
        report(QTextToSpeech::Error);
    }

    // The new state, told on a later turn (in the order asked).
    void report(QTextToSpeech::State state)
    {
        QMetaObject::invokeMethod(
            this,
            [this, state] {
                if (state == QTextToSpeech::Error) {
                    m_error = QTextToSpeech::ErrorReason::Playback;
                    m_errorString = m_pendingError;
                }
                if (state == m_state)
                    return;
                m_state = state;
                record().reportedSpeaking = state == QTextToSpeech::Speaking;
                Q_EMIT stateChanged(state);
            },
            Qt::QueuedConnection);
    }

private:
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    QTextToSpeech::ErrorReason m_error = QTextToSpeech::ErrorReason::NoError;
    QString m_errorString;
    QString m_pendingError;
};

} // namespace

void RecordingSpeechEngine::setStart(const QString& engine, Start start, const QString& reason)
{
    record().starts.insert(engine, {start, reason});
}

int RecordingSpeechEngine::made(const QString& engine)
{
    return record().made.value(engine);
}

QStringList RecordingSpeechEngine::said()
{
    return record().said;
}

int RecordingSpeechEngine::stops()
{
    return record().stops;
}

bool RecordingSpeechEngine::reportedSpeaking()
{
    return record().reportedSpeaking;
}

void RecordingSpeechEngine::finishPiece()
{
    if (Engine* engine = record().last)
        engine->report(QTextToSpeech::Ready);
}

void RecordingSpeechEngine::fail(const QString& reason)
{
    if (Engine* engine = record().last)
        engine->fail(reason);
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

Q_IMPORT_PLUGIN(RecordingSpeechPlugin)
Q_IMPORT_PLUGIN(SecondRecordingSpeechPlugin)

#include "RecordingSpeechEngine.moc"
