#include "quickopen/QuickOpenFileWalk.h"

#include "core/ApplicationSingleton.h"
#include "search/FileScanFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace morwick {

namespace {

QThreadPool& walkThread()
{
    return ApplicationSingleton<QThreadPool>::get([] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        pool->setObjectName(QStringLiteral("com.morwick.quickopen"));
        return pool;
    });
}

// A batch goes out when it holds this many files or this much time passed
// since the last one: the first rows show quickly, and a big folder costs
// few deliveries.
constexpr qsizetype batchSize = 500;
constexpr qint64 batchInterval = 30; // ms

} // namespace

QuickOpenFileWalk::QuickOpenFileWalk(QObject* parent)
    : QObject(parent)
{
}

QuickOpenFileWalk::~QuickOpenFileWalk()
{
    cancel();
}

void QuickOpenFileWalk::cancel()
{
    if (m_running)
        m_running->store(true);
    m_running.reset();
    m_onBatch = {};
    m_onFinish = {};
}

// What the worker found and the main thread has not taken yet. One delivery
// at a time is on its way: files found meanwhile join it, so a main thread
// that falls behind takes them in one turn instead of a queue of turns.
struct QuickOpenFileWalk::Pending {
    QMutex mutex;
    QStringList paths;
    bool posted = false;
    bool finished = false;
    bool hitLimit = false;
};

void QuickOpenFileWalk::start(const QString& root, qsizetype limit, Batch onBatch, Finish onFinish)
{
    cancel();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_running = stop;
    m_onBatch = std::move(onBatch);
    m_onFinish = std::move(onFinish);
    QPointer<QuickOpenFileWalk> self(this);
    auto pending = std::make_shared<Pending>();
    auto post = [self, stop, pending](QStringList paths, bool finished, bool hitLimit) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || stop->load())
            return;
        {
            const QMutexLocker lock(&pending->mutex);
            pending->paths.append(std::move(paths));
            pending->finished = finished;
            pending->hitLimit = hitLimit;
            if (std::exchange(pending->posted, true))
                return;
        }
        QMetaObject::invokeMethod(
            app,
            [self, stop, pending]() {
                QStringList paths;
                bool finished = false;
                bool hitLimit = false;
                {
                    const QMutexLocker lock(&pending->mutex);
                    paths = std::exchange(pending->paths, {});
                    finished = pending->finished;
                    hitLimit = pending->hitLimit;
                    pending->posted = false;
                }
                if (self)
                    self->deliver(stop, std::move(paths), finished, hitLimit);
            },
            Qt::QueuedConnection);
    };
    walkThread().start([root, limit, stop, post] {
        if (stop->load())
            return;
        QStringList batch;
        QElapsedTimer sinceLast;
        sinceLast.start();
        const bool hitLimit =
            FileScanFilter::enumerateFiles(root, limit, FileScanFilter::Contents::textAndAssets, [&](const QString& path) {
                if (stop->load())
                    return false;
                batch.append(path);
                if (batch.size() >= batchSize || sinceLast.elapsed() >= batchInterval) {
                    post(std::exchange(batch, {}), false, false);
                    sinceLast.restart();
                }
                return true;
            });
        if (!stop->load())
            post(std::move(batch), true, hitLimit);
    });
}

void QuickOpenFileWalk::deliver(const std::shared_ptr<std::atomic<bool>>& stop, QStringList paths, bool finished,
                                bool hitLimit)
{
    if (stop != m_running || stop->load())
        return;
    // The callbacks may start or cancel a walk: keep them alive through the
    // call, and look again afterwards.
    const Batch onBatch = m_onBatch;
    const Finish onFinish = m_onFinish;
    if (!paths.isEmpty() && onBatch)
        onBatch(paths);
    if (!finished || stop != m_running || stop->load())
        return;
    m_running.reset();
    m_onBatch = {};
    m_onFinish = {};
    if (onFinish)
        onFinish(hitLimit);
}

} // namespace morwick
