/*
 * Passes the QTimer's timeout on to `onTimeout`, which is looked up when the timer fires, so it
 * may be set after construction or left empty.
 */
#include "platform/QtOneShotTimer.h"

namespace morwick {

QtOneShotTimer::QtOneShotTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (onTimeout)
            onTimeout();
    });
}

std::unique_ptr<OneShotTimer> QtOneShotTimer::make()
{
    return std::make_unique<QtOneShotTimer>();
}

void QtOneShotTimer::start(int milliseconds)
{
    // A start while the timer runs begins the wait anew.
    m_timer.start(milliseconds);
}

void QtOneShotTimer::stop()
{
    m_timer.stop();
}

bool QtOneShotTimer::isActive() const
{
    return m_timer.isActive();
}

} // namespace morwick
