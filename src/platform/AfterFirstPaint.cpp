/*
 * Filters the application's events until the first widget paint, then queues the task; a timer
 * started alongside runs it if no paint comes. Both routes end in finish(), and the first to
 * arrive wins.
 */
#include "platform/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace morwick {

AfterFirstPaint::AfterFirstPaint(std::function<void()> task, std::unique_ptr<OneShotTimer> bound)
    : QObject(QCoreApplication::instance())
    , m_task(std::move(task))
    , m_bound(std::move(bound))
{
}

void AfterFirstPaint::run(std::function<void()> task, std::unique_ptr<OneShotTimer> bound, int boundMilliseconds)
{
    auto* watch = new AfterFirstPaint(std::move(task), std::move(bound));
    QCoreApplication::instance()->installEventFilter(watch);
    watch->m_bound->onTimeout = [watch] { watch->finish(); };
    watch->m_bound->start(boundMilliseconds);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_painted = true;
        // Queued: the paint that starts the frame is followed, in the same
        // event, by the frame going to the window system.
        QTimer::singleShot(0, this, [this] { finish(); });
    }
    // The filter only observes: every event goes on to its receiver.
    return false;
}

void AfterFirstPaint::finish()
{
    // The queued call and the timer can both get here; an empty task means the work was already
    // taken.
    if (!m_task)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    m_bound->stop();
    // Moved to a local and cleared first, so the task runs once and outlives this object even if
    // it spins an event loop that deletes the watch.
    const std::function<void()> task = std::move(m_task);
    m_task = nullptr;
    deleteLater();
    task();
}

} // namespace morwick
