// The text view's mouse: the context menu, and the mouse and drag events,
// which its MouseSelection handles (selecting by character, word and line,
// the primary-selection paste, and dragging text in and out).

#include "textview/TextView.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "textview/MouseSelection.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace morwick {

void TextView::mousePressEvent(QMouseEvent* event)
{
    // A click acts where the text shows: a composition ends first.
    endComposition();
    if (!m_mouse->press(event))
        QWidget::mousePressEvent(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click as its own event.
    mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse->move(event);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouse->release(event);
}

void TextView::mouseDown(QMouseEvent* event)
{
    m_mouse->down(event);
}

void TextView::mouseDragged(QMouseEvent* event)
{
    m_mouse->dragged(event);
}

void TextView::mouseUp(QMouseEvent* event)
{
    m_mouse->up(event);
}

QMenu* TextView::menu(QContextMenuEvent*)
{
    auto* menu = new QMenu(this);
    // Each item travels the responder walk when triggered, like any menu item.
    const auto add = [this, menu](const QString& title, const QString& action) {
        auto* item = new MenuItem(title, action, menu);
        item->setEnabled(validate(item));
        menu->addAction(item);
    };
    add(tr("Cut"), ActionName::cut);
    add(tr("Copy"), ActionName::copy);
    add(tr("Paste"), ActionName::paste);
    menu->addSeparator();
    add(tr("Select All"), ActionName::selectAll);
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    m_currentEventType = QEvent::ContextMenu;
    QMenu* m = menu(event);
    m_currentEventType = QEvent::None;
    if (!m)
        return;
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(event->globalPos());
}

// ---- Drag and drop

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    m_mouse->dragEnter(event);
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    m_mouse->dragMove(event);
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_mouse->dragLeave();
}

void TextView::dropEvent(QDropEvent* event)
{
    m_mouse->drop(event);
}

} // namespace morwick
