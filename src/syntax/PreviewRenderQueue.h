#pragma once

#include "colouring/ColouringProcessHolder.h"
#include "syntax/MarkdownRenderer.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class QTextDocument;
class QThread;

namespace morwick {

// Renders Markdown previews off the GUI thread, so that refreshing the
// preview of a large file never makes typing wait. One worker thread, which
// colours fenced code in a colouring process of its own (ended once renders
// pause for a while), works through the requests in order; a request still waiting is replaced by a newer one of the same
// receiver. The document is finished on the worker as the request asks (laid
// out, so that showing it costs the main thread next to nothing). The rendered document is handed over to the main thread and
// reaches the receiver only while it exists.
//
// Documents that a view no longer shows can be handed back: they are
// deleted on the worker, since taking a large one apart takes time too.
class PreviewRenderQueue {
public:
    using Completion = std::function<void(std::unique_ptr<QTextDocument>)>;
    // Work on the rendered document done on the worker too (its layout, say).
    using Finish = std::function<void(QTextDocument&)>;

    // The process's queue, made on first use on the main thread; its thread
    // stops when the application object goes.
    static PreviewRenderQueue& shared();

    ~PreviewRenderQueue();
    PreviewRenderQueue(const PreviewRenderQueue&) = delete;
    PreviewRenderQueue& operator=(const PreviewRenderQueue&) = delete;

    // Main thread only.
    void render(QObject* receiver, const QString& text, const MarkdownRenderer::Style& style, Finish finish,
                Completion done);
    void dispose(std::unique_ptr<QTextDocument> document);

private:
    struct Job {
        const QObject* key = nullptr;
        QPointer<QObject> receiver;
        QString text;
        MarkdownRenderer::Style style;
        Finish finish;
        Completion done;
        std::unique_ptr<QTextDocument> disposal;
    };

    PreviewRenderQueue();
    void start();
    void run();
    void stop();

    // When renders have paused this long (milliseconds), the colouring
    // process ends.
    static constexpr int idleEnd = 5000;

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::unique_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_mainThread;
    // The worker's colouring process; the main thread interrupts it to stop.
    ColouringProcessHolder m_colouring;
};

} // namespace morwick
