/*
 * Blinks the caret with a one-shot timer that each timeout starts again, so one start from
 * restart() lasts until stop() ends it.
 */
#include "textview/CaretBlink.h"

#include <QApplication>

#include <utility>

namespace morwick {

CaretBlink::CaretBlink(const OneShotTimers& timers, std::function<void()> repaintCaret)
    : m_repaintCaret(std::move(repaintCaret))
{
    const int flash = QApplication::cursorFlashTime();
    // A flash time of 1000 ms gives phases of 500 ms; zero or less gives 0, with which restart()
    // only shows the caret.
    m_interval = flash > 0 ? flash / 2 : 0;
    useTimers(timers);
}

void CaretBlink::useTimers(const OneShotTimers& timers)
{
    const bool blinking = m_timer && m_timer->isActive();
    m_timer = timers();
    m_timer->onTimeout = [this] {
        m_on = !m_on;
        m_timer->start(m_interval);
        m_repaintCaret();
    };
    if (blinking)
        m_timer->start(m_interval);
}

void CaretBlink::restart(bool focused)
{
    m_on = true;
    if (m_interval > 0 && focused)
        m_timer->start(m_interval);
}

void CaretBlink::stop()
{
    m_timer->stop();
}

} // namespace morwick
