/*
 * Offers bare Return and Delete keys to the owner's callbacks before the list handles them; a
 * callback returning true consumes the key.
 */
#include "settings/ShortcutTableView.h"

#include <QKeyEvent>

namespace morwick {

ShortcutTableView::ShortcutTableView(QWidget* parent)
    : QListWidget(parent)
{
}

void ShortcutTableView::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is left out, so keypad Enter counts as bare.
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!held) {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onReturn && onReturn()) {
            event->accept();
            return;
        }
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && onDelete && onDelete()) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

} // namespace morwick
