/*
 * Keeps the controllers in one list that doubles as their ownership: join() puts a controller in,
 * and windowDidClose() or deleteAll() takes it out and deletes it. A user's close is seen by the
 * event filter, which waits one turn of the event loop, then tells the hook, tears the contents
 * down and drops the controller. The last entry of the list stands in for the key window when no
 * listed window is active.
 */
#include "app/WindowList.h"

#include "app/WindowCascade.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/WindowServices.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace morwick {

WindowList::WindowList(std::shared_ptr<WindowServices> services) : m_services(std::move(services)) {}

WindowList::~WindowList()
{
    deleteAll();
}

void WindowList::deleteAll()
{
    // The copy lets the member be emptied before the first delete, so code that runs during a
    // deletion and asks the list finds nothing, and a windowDidClose() from there returns without
    // a second delete.
    const QList<MorwickWindowController*> controllers = m_controllers;
    m_controllers.clear();
    for (MorwickWindowController* controller : controllers) {
        if (controller->window())
            controller->window()->removeEventFilter(this);
        delete controller; // and its window
    }
}

std::function<QList<MorwickWindowController*>()> WindowList::source()
{
    // The function may outlive the list, hence the QPointer in place of a plain `this`.
    QPointer<WindowList> self(this);
    return [self] { return self ? self->m_controllers : QList<MorwickWindowController*>(); };
}

MorwickWindowController* WindowList::join(MorwickWindowController* controller)
{
    // Appended before the hook runs, so that the hook already finds the controller in the list.
    m_controllers.append(controller);
    if (onWindowJoined)
        onWindowJoined(controller);
    if (QWidget* window = controller->window())
        window->installEventFilter(this);
    return controller;
}

MorwickWindowController* WindowList::makeWindow(bool openUntitled)
{
    // Asked before join(): afterwards the fallback to the last entry could name the new window
    // itself, which would then cascade from its own place.
    MorwickWindowController* key = keyWindowController();
    MorwickWindowController* controller = join(new MorwickWindowController(openUntitled, m_services));
    QWidget* window = controller->window();
    if (window && key && key->window()) {
        const QWidget* keyWindow = key->window();
        const QScreen* screen = keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
        // The key window's position with the new window's size, so that the fit is judged for the
        // window being placed. With the key at (100, 100) and a new window of 800 by 600, the
        // frame tried is at (124, 124) and is kept if its far corner lies within the available
        // area.
        const QRect keyFrame(keyWindow->pos(), window->size());
        if (screen)
            window->move(WindowCascade::nextFrame(keyFrame, screen->availableGeometry()).topLeft());
    }
    if (window)
        window->show();
    return controller;
}

MorwickWindowController* WindowList::restoreWindow(const SessionRecord::Window& record,
                                                   WindowSession::RestoredDocuments& documents)
{
    MorwickWindowController* controller = join(new MorwickWindowController(false, m_services));
    WindowSession::applySession(*controller, record, documents);
    if (QWidget* window = controller->window())
        window->show();
    return controller;
}

MorwickWindowController* WindowList::keyWindowController() const
{
    // The active window can be a dialog or a window of no listed controller; the answer then falls
    // through to the last entry.
    if (QWidget* active = QApplication::activeWindow()) {
        if (MorwickWindowController* controller = MorwickWindowController::of(active);
            controller && m_controllers.contains(controller))
            return controller;
    }
    return m_controllers.isEmpty() ? nullptr : m_controllers.back();
}

QWidget* WindowList::alertWindow() const
{
    // Unlike keyWindowController(), this takes whatever window is active, listed or not, so an
    // alert can go on top of a dialog.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_controllers.isEmpty() ? nullptr : m_controllers.last()->window();
}

bool WindowList::handleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows && m_controllers.isEmpty())
        makeWindow(true);
    else if (MorwickWindowController* controller = keyWindowController())
        bringToFront(controller);
    return true;
}

void WindowList::windowWillClose(MorwickWindowController* controller)
{
    if (onWindowWillClose)
        onWindowWillClose(controller);
}

void WindowList::windowDidClose(MorwickWindowController* controller)
{
    // A controller no longer listed ends here, which makes a second call harmless and keeps
    // deleteLater() to one per controller.
    if (!m_controllers.removeAll(controller))
        return;
    if (QWidget* window = controller->window())
        window->removeEventFilter(this);
    // Deferred, since the call may come from the controller's own code further up the stack.
    controller->deleteLater(); // and its window
}

std::optional<QString> WindowList::folderOf(const MorwickWindowController* controller)
{
    return controller->sidebar() ? controller->sidebar()->rootFolder() : std::nullopt;
}

void WindowList::bringToFront(MorwickWindowController* controller)
{
    if (QWidget* window = controller->window()) {
        // show() alone leaves a minimized window minimized.
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    }
}

bool WindowList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // A main window closes: it leaves the list once the close went through
    // (a window that refuses to close stays).
    auto* window = static_cast<QWidget*>(watched);
    QPointer<QWidget> guard(window);
    for (MorwickWindowController* controller : std::as_const(m_controllers)) {
        if (controller->window() != window)
            continue;
        QPointer<MorwickWindowController> self(controller);
        // The filter sees the event before the window does, so whether the close is accepted is
        // not known yet. On the next turn a window still visible has refused and stays; both
        // pointers are guarded because either object may be gone by then.
        QTimer::singleShot(0, this, [this, self, guard] {
            // The window's own close may have told the list already.
            if (!self || (guard && guard->isVisible()) || !m_controllers.contains(self.data()))
                return;
            // The hook comes first, while terminals and tabs still exist for it to read; the
            // controller leaves the list last.
            windowWillClose(self);
            self->terminalDrawer()->terminateAll();
            for (PaneViewController* pane : self->panes())
                pane->disposeAllTabs(false);
            windowDidClose(self);
        });
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
