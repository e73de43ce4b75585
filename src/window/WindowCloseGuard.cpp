/*
 * Puts each Close event of the parent window to the closer, and on refusal stops it before the
 * window's own handler.
 */
#include "window/WindowCloseGuard.h"

#include "window/DocumentCloser.h"

#include <QCloseEvent>
#include <QWidget>

namespace morwick {

WindowCloseGuard::WindowCloseGuard(QWidget* window, DocumentCloser* closer) : QObject(window), m_closer(closer)
{
    window->installEventFilter(this);
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == parent() && !m_closer->windowShouldClose()) {
        // Close events start out accepted, so filtering alone would still let the window close.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
