#include "terminal/MorwickTerminalView.h"

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

bool matches(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

bool isLargeEnough(const QSizeF& size)
{
    return size.width() >= MorwickTerminalView::minimumWidth && size.height() >= MorwickTerminalView::minimumHeight;
}

} // namespace

MorwickTerminalView::MorwickTerminalView(QWidget* parent)
    : TerminalView(parent)
{
    useTimers(timers());
}

void MorwickTerminalView::useTimers(const OneShotTimers& timers)
{
    TerminalView::useTimers(timers);
    const bool waiting = m_settleTimer && m_settleTimer->isActive();
    m_settleTimer = timers();
    m_settleTimer->onTimeout = [this] {
        if (!freezePTYSize)
            settlePTYToCurrentSize();
    };
    if (waiting)
        m_settleTimer->start(settleDelayMilliseconds);
}

void MorwickTerminalView::clearDisplay()
{
    TerminalView::clearDisplay();
    if (isShellIdle && isShellIdle())
        send(QByteArrayLiteral("\x0c"));
}

void MorwickTerminalView::setFrameSize(const QSizeF& size)
{
    if (matches(size, frameSize())) {
        // Already accounted for (Qt reports the size after it changed).
        setFrameOnly(size);
        return;
    }
    // The grid is drawn from the top, so a frame that changes alone keeps
    // the caret over its row without moving anything.
    if (freezePTYSize || !isLargeEnough(size)) {
        setFrameOnly(size);
        return;
    }
    if (processID() > 0) {
        setFrameOnly(size);
        m_settleTimer->start(settleDelayMilliseconds);
        return;
    }
    resizeGridToFrame(size);
}

void MorwickTerminalView::cancelSettle()
{
    m_settleTimer->stop();
    freezePTYSize = false;
}

void MorwickTerminalView::settlePTYToCurrentSize()
{
    cancelSettle();
    const QSizeF size(width(), height());
    if (!isLargeEnough(size))
        return;
    preventPromptReflowWrap(size);
    resizeGridToFrame(size);
}

void MorwickTerminalView::applySettledSize(const QSizeF& size)
{
    cancelSettle();
    if (!isLargeEnough(size))
        return;
    if (matches(size, QSizeF(width(), height())) && matches(size, frameSize()))
        return;
    preventPromptReflowWrap(size);
    setFrameOnly(size);
    resizeGridToFrame(size);
}

void MorwickTerminalView::preventPromptReflowWrap(const QSizeF& size)
{
    if (!isShellIdle || !isShellIdle())
        return;
    const int current = columns();
    if (current < 1)
        return;
    // The columns the grid is about to get (the cell advance is that of "W").
    const int coming = gridSizeFor(size).width();
    if (coming >= current)
        return;
    // Save the cursor, go up a line to the column four before the new edge,
    // erase to the end of the line, restore the cursor.
    const int column = std::max(1, coming - 4);
    feed(QByteArrayLiteral("\x1b" "7\x1b[1A\x1b[") + QByteArray::number(column) + QByteArrayLiteral("G\x1b[K\x1b" "8"));
}

void MorwickTerminalView::setFrameSizeOnly(MorwickTerminalView* view, const QSizeF& size)
{
    if (!view || matches(QSizeF(view->width(), view->height()), size))
        return;
    view->setFrameOnly(size);
}

void MorwickTerminalView::viewWillStartLiveResize()
{
    m_inLiveResize = true;
    freezePTYSize = true;
}

void MorwickTerminalView::viewDidEndLiveResize()
{
    m_inLiveResize = false;
    settlePTYToCurrentSize();
}

} // namespace morwick
