/*
 * Hands each search to a one-thread pool and brings its result back through a queued call on the
 * application object. The stop flag is also the run's identity: the owner holds the newest flag,
 * and a result whose flag is another one is dropped.
 */
#include "search/BackgroundSearch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace morwick {

namespace {

// One serial thread for every find bar: a newer search starts only after
// the one it made obsolete has noticed its stop flag.
QThreadPool& searchThread()
{
    static QThreadPool* pool = [] {
        // Never deleted: the pool's destructor would wait for a running search at exit.
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("com.morwick.findbar"));
        return p;
    }();
    return *pool;
}

} // namespace

BackgroundSearch::BackgroundSearch(QObject* parent)
    : QObject(parent)
{
}

BackgroundSearch::~BackgroundSearch()
{
    cancel();
}

void BackgroundSearch::cancel()
{
    if (m_running)
        m_running->store(true);
    m_running.reset();
}

void BackgroundSearch::run(Work work)
{
    cancel();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_running = stop;
    QPointer<BackgroundSearch> self(this);
    searchThread().start([self, stop, work = std::move(work)] {
        if (stop->load())
            return;
        Continuation then = work(*stop);
        if (stop->load())
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, stop, then = std::move(then)] {
                // Checked again here, since a cancel can come while the call waits in the queue.
                if (!self || stop->load() || self->m_running != stop)
                    return;
                // Reset first, so the continuation sees isRunning() false and may start another
                // run.
                self->m_running.reset();
                if (then)
                    then();
            },
            Qt::QueuedConnection);
    });
}

} // namespace morwick
