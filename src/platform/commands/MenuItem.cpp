/*
 * Checks a triggered menu action against the responder walk, then sends it by name, or beeps when
 * it is refused.
 */
#include "platform/commands/MenuItem.h"

#include "platform/commands/CommandRouter.h"

#include <QApplication>

namespace morwick {

MenuItem::MenuItem(const QString& title, const QString& actionName, QObject* parent, int tag)
    : QAction(title, parent)
    , m_actionName(actionName)
    , m_tag(tag)
{
    // Shortcuts work in every window: the walk decides who performs them.
    setShortcutContext(Qt::ApplicationShortcut);
    connect(this, &QAction::triggered, this, [this] { perform(); });
}

QString MenuItem::identifier(const QString& actionName, int tag)
{
    // Tag 3 on "find:" gives "find:#3".
    return tag == 0 ? actionName : actionName + QLatin1Char('#') + QString::number(tag);
}

bool MenuItem::perform()
{
    // Looked up once, so that validation and sending start from the same window; if null, each
    // looks again.
    QWidget* window = CommandRouter::targetWindow();
    if (!CommandRouter::validate(this, window)) {
        QApplication::beep();
        return false;
    }
    return CommandRouter::send(m_actionName, this, window);
}

} // namespace morwick
