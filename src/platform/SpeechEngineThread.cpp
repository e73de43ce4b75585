#include "platform/SpeechEngineThread.h"

#include <QEventLoop>
#include <QTextToSpeech>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace morwick {

namespace {

std::atomic<int> g_runningEngineThreads{0};

} // namespace

// What the owner and the thread share. The owner is told things only while
// it is there: it leaves under the lock, and every message to it is posted
// under the same lock.
struct SpeechEngineThread::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    SpeechEngineThread* owner = nullptr; // null once it is gone
    bool ending = false;                 // the owner asked the thread to end
    bool hasEnded = false;
    // The thread's own: an object to post calls to, and its event loop.
    QObject* context = nullptr;
    QEventLoop* loop = nullptr;
    // Touched on the thread alone: the engine, the last call given it, and
    // a text waiting for it to be ready.
    QTextToSpeech* engine = nullptr;
    quint64 lastCall = 0;
    std::optional<std::pair<QString, quint64>> waiting;

    void say(const QString& text, quint64 call)
    {
        if (!engine)
            return;
        if (engine->state() == QTextToSpeech::Speaking || engine->state() == QTextToSpeech::Paused) {
            waiting = {text, call};
            return;
        }
        lastCall = call;
        engine->say(text);
    }

    void stop(quint64 call)
    {
        waiting.reset();
        lastCall = call;
        if (engine)
            engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    void engineStateChanged(QTextToSpeech::State state)
    {
        const QString error = state == QTextToSpeech::Error ? engine->errorString() : QString();
        const quint64 call = lastCall;
        tellOwner([state, error, call](SpeechEngineThread& owner) { Q_EMIT owner.stateChanged(int(state), error, call); });
        if (state == QTextToSpeech::Ready && waiting) {
            const auto [text, next] = *std::exchange(waiting, std::nullopt);
            say(text, next);
        }
    }

    // Runs `call` on the owner's thread, while the owner is there.
    void tellOwner(std::function<void(SpeechEngineThread&)> call)
    {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        SpeechEngineThread* to = owner;
        QMetaObject::invokeMethod(to, [to, call = std::move(call)] { call(*to); }, Qt::QueuedConnection);
    }

    // Runs `call` on the engine's thread, while it runs.
    void tellThread(std::function<void(Shared&)> call)
    {
        std::lock_guard lock(mutex);
        if (!context)
            return;
        QMetaObject::invokeMethod(context, [this, call = std::move(call)] { call(*this); }, Qt::QueuedConnection);
    }

    bool isEnding()
    {
        std::lock_guard lock(mutex);
        return ending;
    }

    // The first engine that starts cleanly, else the first that starts.
    QTextToSpeech* makeEngine(const QStringList& engines, QString* reason)
    {
        const QStringList installed = QTextToSpeech::availableEngines();
        QTextToSpeech* fallback = nullptr;
        QTextToSpeech* made = nullptr;
        for (const QString& name : engines) {
            if (!installed.contains(name) || isEnding())
                continue;
            auto* candidate = new QTextToSpeech(name);
            const QTextToSpeech::State state = candidate->state();
            if (state != QTextToSpeech::Error && candidate->errorReason() == QTextToSpeech::ErrorReason::NoError) {
                made = candidate;
                break;
            }
            // One that starts but already misses something (a sound output,
            // say) speaks only when no other starts cleanly.
            if (reason->isEmpty())
                *reason = candidate->errorString();
            if (state != QTextToSpeech::Error && !fallback)
                fallback = candidate;
            else
                delete candidate;
        }
        if (made) {
            delete fallback;
            return made;
        }
        return fallback;
    }

    void run(const QStringList& engines)
    {
        QObject here;
        QEventLoop eventLoop;
        {
            std::lock_guard lock(mutex);
            context = &here;
            loop = &eventLoop;
        }
        QString reason;
        engine = makeEngine(engines, &reason);
        if (!engine) {
            if (reason.isEmpty())
                reason = QStringLiteral("No speech engine is installed.");
            tellOwner([reason](SpeechEngineThread& owner) { Q_EMIT owner.couldNotStart(reason); });
        } else {
            const QString name = engine->engine();
            QObject::connect(engine, &QTextToSpeech::stateChanged, &here,
                             [this](QTextToSpeech::State state) { engineStateChanged(state); });
            tellOwner([name](SpeechEngineThread& owner) { Q_EMIT owner.started(name); });
            if (!isEnding())
                eventLoop.exec();
        }
        delete std::exchange(engine, nullptr);
        {
            std::lock_guard lock(mutex);
            context = nullptr;
            loop = nullptr;
            hasEnded = true;
        }
        ended.notify_all();
    }
};

SpeechEngineThread::SpeechEngineThread(const QStringList& engines, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    ++g_runningEngineThreads;
    m_thread = std::thread([shared = m_shared, engines] {
        shared->run(engines);
        --g_runningEngineThreads;
    });
}

SpeechEngineThread::~SpeechEngineThread()
{
    end(0);
}

void SpeechEngineThread::finish(int waitMs)
{
    end(waitMs);
}

void SpeechEngineThread::end(int waitMs)
{
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->ending = true;
    if (m_shared->context) {
        QMetaObject::invokeMethod(
            m_shared->context,
            [shared = m_shared.get()] {
                shared->stop(shared->lastCall);
                if (shared->loop)
                    shared->loop->quit();
            },
            Qt::QueuedConnection);
    }
    const bool hasEnded =
        m_shared->ended.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_shared->hasEnded; });
    lock.unlock();
    // A thread its engine still holds is left to end by itself.
    if (hasEnded)
        m_thread.join();
    else
        m_thread.detach();
}

void SpeechEngineThread::say(const QString& text, quint64 call)
{
    m_shared->tellThread([text, call](Shared& shared) { shared.say(text, call); });
}

void SpeechEngineThread::stop(quint64 call)
{
    m_shared->tellThread([call](Shared& shared) { shared.stop(call); });
}

int SpeechEngineThread::running()
{
    return g_runningEngineThreads;
}

} // namespace morwick
