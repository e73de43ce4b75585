#include "window/WindowCloseGuard.h"

#include "window/MorwickWindowController.h"

#include <QCloseEvent>
#include <QWidget>

namespace morwick {

WindowCloseGuard::WindowCloseGuard(QWidget* window, MorwickWindowController* controller)
    : QObject(window), m_controller(controller)
{
    window->installEventFilter(this);
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == parent() && !m_controller->windowShouldClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
