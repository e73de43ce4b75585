#include "platform/commands/CommandRouter.h"

#include "platform/commands/MenuItem.h"
#include "platform/commands/Responder.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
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
    return QApplication::activeWindow();
}

Responder* target(const QString& action, QWidget* window)
{
    if (!window)
        window = targetWindow();
    if (window) {
        window = window->window();
        // The focus widget of the window, whether or not the window is active.
        for (QWidget* w = window->focusWidget(); w; w = w->parentWidget()) {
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
