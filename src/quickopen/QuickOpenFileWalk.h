#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace morwick {

// Walks a folder for quick open off the main thread and hands the files to
// the main thread in batches, in walk order, as they are found, so the
// overlay shows at once and fills while the walk runs. At most one delivery
// waits in the main thread's queue; what the walk finds meanwhile joins it. One walk at a time
// per object: a new start or a cancel makes the earlier walk stop at its
// next file, and nothing more of it is delivered. The walks of every window
// share one serial worker. start() and cancel() are main-thread only.
class QuickOpenFileWalk : public QObject {
public:
    // Files in walk order (absolute paths), a batch at a time.
    using Batch = std::function<void(const QStringList& paths)>;
    // After the last batch: whether the walk stopped at its limit.
    using Finish = std::function<void(bool hitLimit)>;

    explicit QuickOpenFileWalk(QObject* parent = nullptr);
    ~QuickOpenFileWalk() override;

    void start(const QString& root, qsizetype limit, Batch onBatch, Finish onFinish);
    void cancel();
    bool isRunning() const { return m_running != nullptr; }

private:
    struct Pending;
    void deliver(const std::shared_ptr<std::atomic<bool>>& stop, QStringList paths, bool finished, bool hitLimit);

    std::shared_ptr<std::atomic<bool>> m_running;
    Batch m_onBatch;
    Finish m_onFinish;
};

} // namespace morwick
