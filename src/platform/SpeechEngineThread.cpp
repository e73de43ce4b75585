#include "platform/SpeechEngineThread.h"

#include "platform/SpeechModule.h"

#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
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
    std::unique_ptr<SpeechEngine> engine;
    quint64 lastCall = 0;
    std::optional<std::pair<QString, quint64>> waiting;

    void say(const QString& text, quint64 call)
    {
        if (!engine)
            return;
        if (engine->state() == SpeechEngine::State::speaking || engine->state() == SpeechEngine::State::paused) {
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
            engine->stop();
    }

    void engineStateChanged(SpeechEngine::State state)
    {
        const QString error = state == SpeechEngine::State::error ? engine->errorString() : QString();
        const quint64 call = lastCall;
        tellOwner([state, error, call](SpeechEngineThread& owner) { Q_EMIT owner.stateChanged(int(state), error, call); });
        if (state == SpeechEngine::State::ready && waiting) {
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
    std::unique_ptr<SpeechEngine> makeEngine(const QStringList& engines, const SoundOutputCheck& soundOutput,
                                             QString* reason)
    {
        SpeechModule& module = SpeechModule::shared();
        const QStringList installed = module.availableEngines();
        if (installed.isEmpty())
            *reason = module.errorString();
        std::unique_ptr<SpeechEngine> fallback;
        for (const QString& name : engines) {
            if (!installed.contains(name) || isEnding())
                continue;
            // Made now, it would never find its sound output, even once the
            // sound server is back: it waits for a later speech.
            const QString problem = soundOutput ? soundOutput(name) : QString();
            if (!problem.isEmpty()) {
                if (reason->isEmpty())
                    *reason = problem;
                continue;
            }
            std::unique_ptr<SpeechEngine> candidate = module.makeEngine(name);
            if (!candidate)
                continue;
            if (candidate->startedCleanly())
                return candidate;
            // One that starts but already misses something (a sound output,
            // say) speaks only when no other starts cleanly.
            if (reason->isEmpty())
                *reason = candidate->errorString();
            if (candidate->state() != SpeechEngine::State::error && !fallback)
                fallback = std::move(candidate);
        }
        return fallback;
    }

    void run(const QStringList& engines, const SoundOutputCheck& soundOutput)
    {
        QObject here;
        QEventLoop eventLoop;
        {
            std::lock_guard lock(mutex);
            context = &here;
            loop = &eventLoop;
        }
        QString reason;
        engine = makeEngine(engines, soundOutput, &reason);
        if (!engine) {
            if (reason.isEmpty())
                reason = QStringLiteral("No speech engine is installed.");
            tellOwner([reason](SpeechEngineThread& owner) { Q_EMIT owner.couldNotStart(reason); });
        } else {
            const QString name = engine->name();
            engine->onStateChanged = [this](SpeechEngine::State state) { engineStateChanged(state); };
            tellOwner([name](SpeechEngineThread& owner) { Q_EMIT owner.started(name); });
            if (!isEnding())
                eventLoop.exec();
        }
        engine.reset();
        {
            std::lock_guard lock(mutex);
            context = nullptr;
            loop = nullptr;
            hasEnded = true;
        }
        ended.notify_all();
    }
};

SpeechEngineThread::SpeechEngineThread(const QStringList& engines, SoundOutputCheck soundOutput, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    ++g_runningEngineThreads;
    m_thread = std::thread([shared = m_shared, engines, soundOutput = std::move(soundOutput)] {
        shared->run(engines, soundOutput);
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
