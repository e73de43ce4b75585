#include "app/HiddenKeyEquivalents.h"

#include "core/KeyBinding.h"
#include "core/MenuTableBuilder.h"
#include "platform/commands/MenuItem.h"
#include "terminal/TerminalCommandKeys.h"
#include "terminal/TerminalView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace morwick {

namespace {

MenuItem* findAlias(const QMenu* menu, const KeyBinding& pressed)
{
    for (QAction* action : menu->actions()) {
        if (const QMenu* submenu = action->menu()) {
            if (MenuItem* found = findAlias(submenu, pressed))
                return found;
            continue;
        }
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && MenuTableBuilder::isHiddenAlias(item) && !item->shortcut().isEmpty()
            && KeyBinding::fromKeySequence(item->shortcut()) == pressed)
            return item;
    }
    return nullptr;
}

} // namespace

HiddenKeyEquivalents::HiddenKeyEquivalents(std::function<QMenu*()> menu, QObject* parent)
    : QObject(parent)
    , m_menu(std::move(menu))
{
}

bool HiddenKeyEquivalents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_unknown || code == 0 || code == Qt::Key_Shift || code == Qt::Key_Control
        || code == Qt::Key_Alt || code == Qt::Key_Meta)
        return false;
    // Every alias has a function key or Ctrl, Alt or Meta: plain typing
    // costs no further look.
    const bool functionKey = code >= Qt::Key_F1 && code <= Qt::Key_F35;
    if (!functionKey && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A key goes first to the widget with focus; an open menu or a modal
    // dialog keeps its keys.
    if (watched != QApplication::focusWidget() && watched != QApplication::activeWindow())
        return false;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus->property(recordsKeyChordsProperty).toBool())
        return false;
    QMenu* menu = m_menu ? m_menu() : nullptr;
    if (!menu)
        return false;
    // A focused terminal keeps what its shell reads (F2 among it); only
    // the Ctrl chords it leaves to the menu can be aliases there.
    if (TerminalView::isTerminalView(QApplication::focusWidget())
        && TerminalCommandKeys::keepsFromMenu(code, key->modifiers()))
        return false;
    Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Shift+Tab arrives as Backtab; an alias names it as Tab with Shift.
    const int pressedKey = code == Qt::Key_Backtab ? int(Qt::Key_Tab) : code;
    if (code == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    const KeyBinding pressed = KeyBinding::fromKeySequence(QKeySequence(QKeyCombination(modifiers, Qt::Key(pressedKey))));
    if (pressed.isUnbound())
        return false;
    MenuItem* item = findAlias(menu, pressed);
    if (!item)
        return false;
    item->perform();
    return true;
}

} // namespace morwick
