#include "platform/commands/CommandRouter.h"

#include "platform/commands/MenuBarKeyboard.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/Responder.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace morwick::CommandRouter {

namespace {

Responder* g_application = nullptr;

QHash<QWidget*, Responder*>& windowResponders()
{
    static QHash<QWidget*, Responder*> map;
    return map;
}

// The registered window that `window` is, or that shows it as a sheet (a
// dialog made on it, however deep); null for any other window.
QWidget* registeredOwner(QWidget* window)
{
    for (QWidget* w = window; w;) {
        if (windowResponders().contains(w))
            return w;
        QWidget* parent = w->parentWidget();
        w = parent ? parent->window() : nullptr;
    }
    return nullptr;
}

} // namespace

void setApplicationResponder(Responder* responder) { g_application = responder; }

Responder* applicationResponder() { return g_application; }

void setWindowResponder(QWidget* window, Responder* responder)
{
    Q_ASSERT(window);
    auto& map = windowResponders();
    if (!responder) {
        map.remove(window);
        return;
    }
    if (!map.contains(window)) {
        MenuBarKeyboard::install();
        QObject::connect(window, &QObject::destroyed, [window] { windowResponders().remove(window); });
    }
    map.insert(window, responder);
}

Responder* windowResponder(QWidget* window)
{
    return windowResponders().value(window);
}

QWidget* targetWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    // While a sheet is up it is the active window, but commands are the
    // business of the window that shows it.
    QWidget* owner = registeredOwner(active);
    return owner ? owner : active;
}

bool showsSheet(QWidget* window)
{
    if (!window)
        return false;
    for (QObject* child : window->children()) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow() && widget->isVisible() && widget->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

QWidget* keyboardFocus(const QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* focus = window->window()->focusWidget();
    if (auto* bar = qobject_cast<QMenuBar*>(focus))
        return MenuBarKeyboard::keyboardOwner(bar);
    return focus;
}

Responder* target(const QString& action, QWidget* window)
{
    if (!window)
        window = targetWindow();
    // A window busy with a sheet takes no commands of its own; only the
    // application's remain (which decide for themselves, see showsSheet()).
    if (window && !showsSheet(window->window())) {
        window = window->window();
        // Whether or not the window is active.
        for (QWidget* w = keyboardFocus(window); w; w = w->parentWidget()) {
            if (auto* r = dynamic_cast<Responder*>(w); r && r->respondsTo(action))
                return r;
            if (w == window)
                break;
        }
        if (Responder* r = windowResponder(window); r && r->respondsTo(action))
            return r;
    }
    if (g_application && g_application->respondsTo(action))
        return g_application;
    return nullptr;
}

bool send(const QString& action, QObject* sender, QWidget* window)
{
    Responder* r = target(action, window);
    if (!r)
        return false;
    r->perform(action, sender);
    return true;
}

bool validate(MenuItem* item, QWidget* window)
{
    Responder* r = target(item->actionName(), window);
    return r && r->validate(item);
}

void attachValidation(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        QWidget* window = targetWindow();
        for (QAction* action : menu->actions()) {
            if (auto* item = qobject_cast<MenuItem*>(action))
                item->setEnabled(validate(item, window));
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        // Triggering happens after the menu hides: re-enable on the next turn.
        QPointer<QMenu> guard(menu);
        QMetaObject::invokeMethod(menu, [guard] {
            if (!guard)
                return;
            for (QAction* action : guard->actions()) {
                if (qobject_cast<MenuItem*>(action))
                    action->setEnabled(true);
            }
        }, Qt::QueuedConnection);
    });
}

} // namespace morwick::CommandRouter
