/*
 * Hosts a session's terminal view in a pane without owning it: adopt() makes the view a child and
 * watches its events, and the destructor lets it go again. Every resize and show runs
 * syncTerminalFrameAndStart(), which adopts, places and sizes the view before it asks the session
 * to start. Another pane of the same session can take the view over, so code here checks the
 * view's parent before acting for it.
 */
#include "terminal/TerminalLeafHost.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "terminal/TerminalSession.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace morwick {

TerminalLeafHost::TerminalLeafHost(std::shared_ptr<TerminalSession> session, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
{
    // The pane's first layout places the terminal.
    adopt();
}

TerminalLeafHost::~TerminalLeafHost()
{
    // The terminal view belongs to its session: it leaves with the pane
    // instead of going down with it.
    if (MorwickTerminalView* view = m_session ? m_session->terminalView() : nullptr) {
        view->removeEventFilter(this);
        // Another pane may have adopted the view already, and then it stays there. Otherwise it
        // must be detached, because QWidget deletes its children.
        if (view->parentWidget() == this) {
            view->hide();
            view->setParent(nullptr);
        }
    }
}

void TerminalLeafHost::adopt()
{
    MorwickTerminalView* view = m_session ? m_session->terminalView() : nullptr;
    if (!view)
        return;
    if (view->parentWidget() != this) {
        view->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        view->show();
    }
    view->removeEventFilter(this);
    view->installEventFilter(this);
}

QRectF TerminalLeafHost::terminalFrame(const QSizeF& size)
{
    const double left = Chrome::pad(8);
    const double top = Chrome::pad(4);
    return QRectF(left, top, std::max(0.0, size.width() - left), std::max(0.0, size.height() - top));
}

void TerminalLeafHost::syncTerminalFrameAndStart()
{
    MorwickTerminalView* view = m_session ? m_session->terminalView() : nullptr;
    if (!view)
        return;
    const QRectF target = terminalFrame(QSizeF(width(), height()));
    // Too small a pane returns before adopting or resizing, so the view keeps its last size and
    // the shell is not started yet.
    if (target.width() < MorwickTerminalView::minimumWidth || target.height() < MorwickTerminalView::minimumHeight)
        return;
    adopt();
    const QPoint origin = target.topLeft().toPoint();
    if (view->pos() != origin)
        view->move(origin);
    // Widget sizes are whole pixels while the target may be fractional: a width of 392 against
    // 392.4 is left alone.
    if (std::abs(view->width() - target.width()) >= 0.5 || std::abs(view->height() - target.height()) >= 0.5) {
        if (view->freezePTYSize)
            MorwickTerminalView::setFrameSizeOnly(view, target.size());
        else
            view->applySettledSize(target.size());
    }
    if (!isVisible())
        return;
    QPointer<TerminalLeafHost> self(this);
    // Bound to this pane, the call is dropped if the pane goes first. Each sync of a visible pane
    // queues another one.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_session)
            self->m_session->ensureStarted();
    });
}

bool TerminalLeafHost::eventFilter(QObject* watched, QEvent* event)
{
    if (m_session && watched == m_session->terminalView() && m_session->terminalView()->parentWidget() == this
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && onActivate)
        onActivate();
    // The press is not consumed, so the view still receives it.
    return QWidget::eventFilter(watched, event);
}

void TerminalLeafHost::mousePressEvent(QMouseEvent* event)
{
    if (onActivate)
        onActivate();
    QWidget::mousePressEvent(event);
}

void TerminalLeafHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncTerminalFrameAndStart();
}

void TerminalLeafHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTerminalFrameAndStart();
}

void TerminalLeafHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::editorSurface().current());
}

} // namespace morwick
