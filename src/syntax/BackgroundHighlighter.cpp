#include "syntax/BackgroundHighlighter.h"

#include "core/ApplicationSingleton.h"
#include "platform/ProcessMemory.h"
#include "syntax/SyntaxHighlighter.h"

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
        if (m_runningKey == receiver)
            m_abandon = true;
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
    // One context per thread: this one is made, used and released here.
    std::unique_ptr<SyntaxHighlighter> highlighter;
    // Whether passes ran since the worker last looked at its memory, and
    // the process's anonymous memory after the engine last gave its memory
    // back (or before it had any).
    bool passesSinceLook = false;
    bool toConfirm = false;
    qint64 memoryAfterRelease = ProcessMemory::anonymousResidentBytes();
    for (;;) {
        std::unique_ptr<Request> request;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && !m_stopping) {
                if (!passesSinceLook && !toConfirm) {
                    m_wake.wait(&m_mutex);
                    continue;
                }
                if (toConfirm) {
                    // Once requests pause, the colours edits left are
                    // confirmed, one text at a time.
                    if (m_wake.wait(&m_mutex, QDeadlineTimer(confirmPause)) || !m_queue.empty() || m_stopping)
                        continue;
                    lock.unlock();
                    dropForgottenColourings();
                    toConfirm = highlighter && confirmOne(*highlighter);
                    passesSinceLook = true;
                    lock.relock();
                    continue;
                }
                // The engine keeps the pages its passes freed for the next
                // ones. Once requests pause, and the process has grown by a
                // few megabytes since the last time, they go back to the
                // system: after a burst of opening files, or after a dozen
                // or so pauses in typing. (A release costs a few
                // milliseconds, and the next pass more, as the collection
                // drops compiled code; passes in a row reuse the memory.)
                if (m_wake.wait(&m_mutex, QDeadlineTimer(releasePause)) || !m_queue.empty() || m_stopping)
                    continue;
                passesSinceLook = false;
                const qint64 memory = ProcessMemory::anonymousResidentBytes();
                if (memory < memoryAfterRelease) {
                    memoryAfterRelease = memory;
                } else if (highlighter && memory - memoryAfterRelease >= releaseGrowth) {
                    lock.unlock();
                    highlighter->releaseMemory();
                    memoryAfterRelease = ProcessMemory::anonymousResidentBytes();
                    lock.relock();
                    ++m_memoryReleases;
                }
            }
            if (m_stopping)
                break;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            m_runningKey = request->key;
            m_abandon = false;
        }
        dropForgottenColourings();
        if (!highlighter) {
            highlighter.reset(new SyntaxHighlighter(SyntaxHighlighter::bundledScriptPath(), &m_abandon));
            m_remembered.clear();
        }
        std::shared_ptr<Request> shared(std::move(request));
        QList<SyntaxToken> tokens = colour(*highlighter, *shared);
        passesSinceLook = true;
        bool abandoned = false;
        {
            QMutexLocker lock(&m_mutex);
            m_runningKey = nullptr;
            abandoned = m_abandon;
        }
        // A pass stopped half-way can leave the script's lazily built
        // grammars half-built, and every later pass of that language would
        // come back empty: the next pass starts in a fresh context.
        if (abandoned) {
            highlighter.reset();
        } else if (const auto remembered = m_remembered.find(shared->key); remembered != m_remembered.end()) {
            remembered->second.request = shared;
            toConfirm = toConfirm || remembered->second.colouring.needsConfirming();
        }
        deliver(std::move(shared), std::move(tokens), abandoned);
    }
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

bool BackgroundHighlighter::confirmOne(SyntaxHighlighter& highlighter)
{
    const auto waiting = [](const auto& entry) {
        return entry.second.colouring.needsConfirming() && entry.second.request;
    };
    const auto edited = std::find_if(m_remembered.begin(), m_remembered.end(), waiting);
    if (edited == m_remembered.end())
        return false;
    Remembered& remembered = edited->second;
    const IncrementalColouring::ColourChunk colourChunk =
        highlighter.chunkColourer(remembered.colouring.text(), remembered.language);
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

QList<SyntaxToken> BackgroundHighlighter::colour(SyntaxHighlighter& highlighter, const Request& request)
{
    if (request.text.size() > SyntaxHighlighter::maximumLength)
        return {};
    auto known = m_supported.find(request.language);
    if (known == m_supported.end())
        known = m_supported.insert(request.language, highlighter.supports(request.language));
    if (!*known)
        return {};
    const int wanted = request.pass ? request.pass->keptEnd : int(request.text.size());
    Remembered& remembered = m_remembered[request.key];
    if (remembered.language != request.language)
        remembered = Remembered{request.language, IncrementalColouring(), nullptr};
    const std::optional<QList<SyntaxToken>> tokens =
        remembered.colouring.colour(request.text, wanted, highlighter.chunkColourer(request.text, request.language));
    return tokens.value_or(QList<SyntaxToken>());
}

} // namespace morwick
