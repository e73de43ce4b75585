/*
 * Keeps one range and a one-shot timer: show() sets the range and starts the timer, and the
 * timeout sets it back to not found, which makes drawOverText() paint nothing. Both ask the view
 * to repaint.
 */
#include "textview/FindIndicator.h"

#include "textview/TextView.h"

#include <QPainter>

namespace morwick {

FindIndicator::FindIndicator(TextView& view) : m_view(view)
{
    useTimers(view.timers());
}

void FindIndicator::useTimers(const OneShotTimers& timers)
{
    // A ring still showing gets its full 1000 ms again on the new timer.
    const bool showing = m_timer && m_timer->isActive();
    m_timer = timers();
    m_timer->onTimeout = [this] {
        m_range = Range::notFound();
        m_view.update();
    };
    if (showing)
        m_timer->start(showMilliseconds);
}

void FindIndicator::show(Range range)
{
    m_range = range;
    m_timer->start(showMilliseconds);
    m_view.update();
}

void FindIndicator::drawOverText(QPainter* painter, const QRectF& rect)
{
    if (m_range.isNotFound())
        return;
    painter->save();
    painter->setPen(QPen(QColor(0xd0, 0xa0, 0x00), 2));
    for (const QRectF& box : m_view.rangeRects(m_range, rect))
        painter->drawRoundedRect(box.adjusted(-1, 0, 1, 0), 3, 3);
    painter->restore();
}

} // namespace morwick
