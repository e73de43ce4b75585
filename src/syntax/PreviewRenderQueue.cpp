/*
 * Hands Markdown jobs from the main thread to one worker and the finished documents back. render()
 * and dispose() put jobs in a queue guarded by m_mutex and start the thread on first use; run()
 * sleeps on m_wake, takes one job at a time and works on it with the mutex released. A result
 * travels back as a queued call on m_mainThread, an object that marks the thread the queue was
 * made on.
 */
#include "syntax/PreviewRenderQueue.h"

#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxHighlighter.h"
#include "core/ApplicationSingleton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTextDocument>
#include <QThread>

namespace morwick {

PreviewRenderQueue& PreviewRenderQueue::shared()
{
    return ApplicationSingleton<PreviewRenderQueue>::get([] { return new PreviewRenderQueue; });
}

PreviewRenderQueue::PreviewRenderQueue() : m_mainThread(std::make_unique<QObject>()) {}

PreviewRenderQueue::~PreviewRenderQueue()
{
    stop();
}

void PreviewRenderQueue::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("Markdown preview"));
    m_thread->start(QThread::LowPriority);
}

void PreviewRenderQueue::stop()
{
    {
        // The flag is set under the mutex, so the worker cannot miss the wake-up between testing
        // its condition and going to sleep. The lock must end before the wait below, since the
        // worker needs the mutex to see the flag and leave.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_colouring.interrupt();
        m_wake.wakeAll();
    }
    if (m_thread)
        m_thread->wait();
    // No lock is needed once the worker has ended. Renders still waiting are dropped without their
    // callbacks being called.
    m_queue.clear();
}

void PreviewRenderQueue::render(QObject* receiver, const QString& text, const MarkdownRenderer::Style& style,
                                Finish finish, Completion done)
{
    auto job = std::make_unique<Job>();
    job->key = receiver;
    job->receiver = receiver;
    job->text = text;
    job->style = style;
    job->finish = std::move(finish);
    job->done = std::move(done);
    // Declared after job, so on return the mutex is released before a replaced job and whatever
    // its callbacks hold are destroyed.
    QMutexLocker lock(&m_mutex);
    start();
    for (std::unique_ptr<Job>& waiting : m_queue) {
        // The newer request takes over the older one's place in the queue. A job already taken by
        // the worker is no longer here, so it still completes, before the new one. Disposals have
        // a null key, and the second test keeps a null receiver from matching them.
        if (waiting->key == receiver && !waiting->disposal) {
            // Its callback dies here, on the main thread.
            std::swap(waiting, job);
            m_wake.wakeAll();
            return;
        }
    }
    m_queue.push_back(std::move(job));
    m_wake.wakeAll();
}

void PreviewRenderQueue::dispose(std::unique_ptr<QTextDocument> document)
{
    if (!document)
        return;
    QMutexLocker lock(&m_mutex);
    start();
    // A document can only be pushed to another thread from the one it lives in, so this happens
    // here and not on the worker; start() comes first because the thread must exist.
    document->moveToThread(m_thread.get());
    auto job = std::make_unique<Job>();
    job->disposal = std::move(document);
    m_queue.push_back(std::move(job));
    m_wake.wakeAll();
}

void PreviewRenderQueue::run()
{
    // Fenced code is coloured in a colouring process of the queue's own; a
    // process that fails is replaced once.
    const MarkdownRenderer::Colourer colourer{
        [this](const QString& language) {
            const auto supported =
                m_colouring.ask([&](ColouringProcess& process) { return process.supports(language); });
            // Both the outer and the inner optional can be empty; either case counts as an
            // unsupported language.
            return supported && supported->value_or(false);
        },
        [this](const QString& code, const QString& language) {
            if (code.size() > SyntaxHighlighter::maximumLength)
                return QList<SyntaxToken>();
            const auto tokens = m_colouring.ask([&](ColouringProcess& process) {
                return IncrementalColouring::colourFromStart(code, int(code.size()),
                                                            process.chunkColourer(code, language));
            });
            return tokens && *tokens ? **tokens : QList<SyntaxToken>();
        }};
    for (;;) {
        std::unique_ptr<Job> job;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_stopping && m_queue.empty()) {
                if (!m_colouring.running()) {
                    m_wake.wait(&m_mutex);
                    continue;
                }
                // Once renders have paused for a while, the colouring
                // process ends.
                if (m_wake.wait(&m_mutex, QDeadlineTimer(idleEnd)) || !m_queue.empty() || m_stopping)
                    continue;
                // Released while the process ends, so that render() is not held up meanwhile. A
                // job may arrive in that time, so the loop tests the queue again.
                lock.unlock();
                m_colouring.end();
                lock.relock();
            }
            if (m_stopping)
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (job->disposal) {
            // A document moved here with timers running has their hand-over
            // waiting among this thread's events; it is done before the
            // document goes.
            QCoreApplication::sendPostedEvents();
            job->disposal.reset();
            continue;
        }
        std::unique_ptr<QTextDocument> made = MarkdownRenderer::render(job->text, job->style, colourer);
        if (job->finish)
            job->finish(*made);
        // Done last on the worker, because after this the document belongs to the other thread.
        made->moveToThread(m_mainThread->thread());
        // Shared pointers keep the lambda copyable, which a captured unique_ptr would not.
        auto rendered = std::make_shared<std::unique_ptr<QTextDocument>>(std::move(made));
        QPointer<QObject> receiver = job->receiver;
        auto done = std::make_shared<Completion>(std::move(job->done));
        // The callback and the document are only ever touched on the main thread.
        QMetaObject::invokeMethod(
            m_mainThread.get(),
            [receiver, done, rendered] {
                if (receiver && *done)
                    (*done)(std::move(*rendered));
                // Deletes a document that no receiver took; the worker's own pointer may outlive
                // this call, so letting go of the lambda's copy would not be enough.
                rendered->reset();
            },
            Qt::QueuedConnection);
    }
    m_colouring.end();
}

} // namespace morwick
