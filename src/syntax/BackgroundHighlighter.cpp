#include "syntax/BackgroundHighlighter.h"

#include "colouring/ColouringProcess.h"
#include "colouring/SyntaxHighlighter.h"
#include "core/ApplicationSingleton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace morwick {

BackgroundHighlighter& BackgroundHighlighter::shared()
{
    return ApplicationSingleton<BackgroundHighlighter>::get([] { return new BackgroundHighlighter; });
}

BackgroundHighlighter::BackgroundHighlighter() : m_mainThread(std::make_unique<QObject>()) {}

BackgroundHighlighter::~BackgroundHighlighter()
{
    stop();
}

void BackgroundHighlighter::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_abandon = true;
        m_colouring.interrupt();
        m_wake.wakeAll();
    }
    if (m_thread)
        m_thread->wait();
    // Requests that never ran die here, on the main thread, with their callbacks.
    m_queue.clear();
}

void BackgroundHighlighter::highlight(QObject* receiver, const QString& text, const QString& language,
                                      IsCurrent isCurrent, Completion done,
                                      std::optional<ColouringExtent::Pass> pass)
{
    Q_ASSERT(QThread::currentThread() == m_mainThread->thread());
    auto request = std::make_unique<Request>();
    request->key = receiver;
    request->receiver = receiver;
    request->text = text;
    request->language = language;
    request->pass = pass;
    request->isCurrent = std::move(isCurrent);
    request->done = std::move(done);

    std::unique_ptr<Request> replaced;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                          [receiver](const auto& queued) { return queued->key == receiver; });
        if (waiting != m_queue.end()) {
            replaced = std::exchange(*waiting, std::move(request));
        } else {
            m_queue.push_back(std::move(request));
        }
        if (!m_thread) {
            m_thread.reset(QThread::create([this] { run(); }));
            m_thread->setObjectName(QStringLiteral("Morwick syntax colouring"));
            m_thread->start();
        }
        m_wake.wakeOne();
    }
    // `replaced` is released here, outside the lock and on the main thread.
}

void BackgroundHighlighter::forget(const QObject* receiver)
{
    if (BackgroundHighlighter* instance = ApplicationSingleton<BackgroundHighlighter>::existing())
        instance->drop(receiver);
}

void BackgroundHighlighter::drop(const QObject* receiver)
{
    Q_ASSERT(QThread::currentThread() == m_mainThread->thread());
    std::unique_ptr<Request> dropped;
    {
        QMutexLocker lock(&m_mutex);
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                          [receiver](const auto& queued) { return queued->key == receiver; });
        if (waiting != m_queue.end()) {
            dropped = std::move(*waiting);
            m_queue.erase(waiting);
        }
        if (m_runningKey == receiver) {
            m_abandon = true;
            m_colouring.interrupt();
        }
        m_forgotten.push_back(receiver);
    }
}

void BackgroundHighlighter::dropForgottenColourings()
{
    std::vector<const QObject*> forgotten;
    {
        QMutexLocker lock(&m_mutex);
        forgotten.swap(m_forgotten);
    }
    for (const QObject* key : forgotten)
        m_remembered.erase(key);
}

void BackgroundHighlighter::run()
{
    bool toConfirm = false;
    for (;;) {
        std::unique_ptr<Request> request;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && !m_stopping) {
                if (!m_colouring.running() && !toConfirm) {
                    m_wake.wait(&m_mutex);
                    continue;
                }
                if (toConfirm) {
                    // Once requests pause, the colours edits left are
                    // confirmed, one text at a time (in a new process when
                    // an abandoned pass ended the last one).
                    if (m_wake.wait(&m_mutex, QDeadlineTimer(confirmPause)) || !m_queue.empty() || m_stopping)
                        continue;
                    lock.unlock();
                    dropForgottenColourings();
                    toConfirm = m_colouring.ask([this](ColouringProcess& process) { return confirmOne(process); })
                                    .value_or(false);
                    lock.relock();
                    continue;
                }
                // Once requests have paused for a while, the process ends:
                // the engine is in memory only while texts are coloured.
                if (m_wake.wait(&m_mutex, QDeadlineTimer(m_idleEnd)) || !m_queue.empty() || m_stopping)
                    continue;
                lock.unlock();
                m_colouring.end();
                lock.relock();
            }
            if (m_stopping)
                break;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            m_runningKey = request->key;
            m_abandon = false;
        }
        dropForgottenColourings();
        std::shared_ptr<Request> shared(std::move(request));
        QList<SyntaxToken> tokens = colour(*shared);
        bool abandoned = false;
        {
            QMutexLocker lock(&m_mutex);
            m_runningKey = nullptr;
            abandoned = m_abandon;
            // Only the pass in flight is abandoned; a confirmation after it
            // is not.
            m_abandon = m_stopping;
        }
        // The process of an abandoned pass is ended (it may have stopped
        // half-way through building a grammar): the next pass starts anew.
        if (abandoned) {
            m_colouring.end();
        } else if (const auto remembered = m_remembered.find(shared->key); remembered != m_remembered.end()) {
            remembered->second.request = shared;
            toConfirm = toConfirm || remembered->second.colouring.needsConfirming();
        }
        deliver(std::move(shared), std::move(tokens), abandoned);
    }
    m_colouring.end();
}

void BackgroundHighlighter::deliver(std::shared_ptr<Request> request, QList<SyntaxToken> tokens, bool abandoned)
{
    // Only the main thread looks at the receiver and calls the callbacks.
    QMetaObject::invokeMethod(
        m_mainThread.get(),
        [request = std::move(request), tokens = std::move(tokens), abandoned]() mutable {
            if (abandoned || !request->receiver)
                return;
            if (request->isCurrent && !request->isCurrent())
                return;
            request->done(std::move(tokens));
        },
        Qt::QueuedConnection);
}

bool BackgroundHighlighter::confirmOne(ColouringProcess& process)
{
    const auto waiting = [](const auto& entry) {
        return entry.second.colouring.needsConfirming() && entry.second.request;
    };
    const auto edited = std::find_if(m_remembered.begin(), m_remembered.end(), waiting);
    if (edited == m_remembered.end())
        return false;
    Remembered& remembered = edited->second;
    const IncrementalColouring::ColourChunk colourChunk =
        process.chunkColourer(remembered.colouring.text(), remembered.language);
    // A request that comes in goes first: the confirmation stops between
    // two stretches and is done again at the next pause.
    const std::optional<QList<SyntaxToken>> tokens = remembered.colouring.confirm(
        [this, &colourChunk](const IncrementalColouring::Checkpoint& from, int stopAt) {
            {
                QMutexLocker lock(&m_mutex);
                if (!m_queue.empty() || m_stopping)
                    return std::optional<IncrementalColouring::Chunk>();
            }
            return colourChunk(from, stopAt);
        });
    if (tokens) {
        const std::shared_ptr<Request>& request = remembered.request;
        deliver(request, request->pass ? IncrementalColouring::cutAt(*tokens, request->pass->keptEnd) : *tokens, false);
    }
    return std::any_of(m_remembered.begin(), m_remembered.end(), waiting);
}

QList<SyntaxToken> BackgroundHighlighter::colour(const Request& request)
{
    if (request.text.size() > SyntaxHighlighter::maximumLength)
        return {};
    return m_colouring.ask([&](ColouringProcess& process) { return colourIn(process, request); })
        .value_or(QList<SyntaxToken>());
}

QList<SyntaxToken> BackgroundHighlighter::colourIn(ColouringProcess& process, const Request& request)
{
    auto known = m_supported.find(request.language);
    if (known == m_supported.end()) {
        const std::optional<bool> supported = process.supports(request.language);
        if (!supported)
            return {};
        known = m_supported.insert(request.language, *supported);
    }
    if (!*known)
        return {};
    const int wanted = request.pass ? request.pass->keptEnd : int(request.text.size());
    Remembered& remembered = m_remembered[request.key];
    if (remembered.language != request.language)
        remembered = Remembered{request.language, IncrementalColouring(), nullptr};
    const IncrementalColouring::ColourChunk colourChunk = process.chunkColourer(request.text, request.language);
    std::optional<QList<SyntaxToken>> tokens = remembered.colouring.colour(request.text, wanted, colourChunk);
    // A pass that gave nothing, though the process answered and nobody
    // abandoned it, may have gone on from a state the process could not
    // make again: it is coloured once more from the start.
    if (!tokens && !process.failed() && !m_abandon) {
        remembered.colouring = IncrementalColouring();
        tokens = remembered.colouring.colour(request.text, wanted, colourChunk);
    }
    return tokens.value_or(QList<SyntaxToken>());
}

} // namespace morwick
