#include "platform/commands/MenuBarKeyboard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace morwick {

MenuBarKeyboard::MenuBarKeyboard() = default;

MenuBarKeyboard* MenuBarKeyboard::instance()
{
    static QPointer<MenuBarKeyboard> watcher;
    if (!watcher && qApp) {
        // Owned by the application, so that it goes with it.
        watcher = new MenuBarKeyboard;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
        connect(qApp, &QApplication::focusChanged, watcher,
                [w = watcher.data()](QWidget* old, QWidget* now) { w->focusChanged(old, now); });
    }
    return watcher;
}

void MenuBarKeyboard::install()
{
    instance();
}

QWidget* MenuBarKeyboard::keyboardOwner(const QMenuBar* bar)
{
    MenuBarKeyboard* watcher = instance();
    if (!watcher || !bar)
        return nullptr;
    for (const Holding& holding : std::as_const(watcher->m_holdings)) {
        if (holding.bar == bar && holding.owner && holding.owner->window() == bar->window())
            return holding.owner;
    }
    return nullptr;
}

namespace {

// A menu the bar opens (or a submenu of it) takes the keyboard on the way.
bool isMenu(const QWidget* widget)
{
    return widget && (qobject_cast<const QMenu*>(widget) || widget->window()->windowType() == Qt::Popup);
}

} // namespace

void MenuBarKeyboard::focusChanged(QWidget* old, QWidget* now)
{
    // A menu of the bar taking the keyboard: the bar still holds it for the
    // widget it took it from.
    if (isMenu(now))
        return;
    // The keyboard going from the bar (or its menus) to another widget than
    // the one it was taken from: that one has lost it for good, and hears so
    // as a focus change of its own (it heard only that the bar borrowed it).
    QList<QPointer<QWidget>> losers;
    for (const Holding& holding : std::as_const(m_holdings)) {
        if (holding.bar && holding.owner && now && now != holding.bar && holding.owner != now)
            losers.append(holding.owner);
    }
    m_holdings.removeIf([now](const Holding& holding) { return !holding.bar || holding.bar != now; });
    for (const QPointer<QWidget>& loser : std::as_const(losers)) {
        if (loser && !loser->hasFocus()) {
            QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(loser, &lost);
        }
    }
    auto* bar = qobject_cast<QMenuBar*>(now);
    if (!bar || !old || qobject_cast<QMenuBar*>(old) || isMenu(old) || old->window() != bar->window())
        return;
    m_holdings.append(Holding{bar, old});
}

bool MenuBarKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && qobject_cast<QMenu*>(watched)) {
        // The menu handles the key once this returns: a menu the bar opened
        // leaves the bar holding the keyboard (however the menu was opened),
        // which it then lets go of.
        QMetaObject::invokeMethod(this, [] {
            if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget()))
                leave(bar);
        }, Qt::QueuedConnection);
    }
    return false;
}

void MenuBarKeyboard::leave(QMenuBar* bar)
{
    if (!bar || !bar->hasFocus() || QApplication::activePopupWidget())
        return;
    // The bar's own way out of its keyboard mode, which gives the keyboard
    // back to the widget that had it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar, &escape);
}

} // namespace morwick
