#pragma once

#include "platform/commands/MenuItem.h"

#include <QMenu>
#include <QString>

namespace morwick::test {

// The item of `menu` or of one of its submenus that sends `action`.
inline MenuItem* menuItem(QMenu* menu, const QString& action)
{
    for (QAction* entry : menu->actions()) {
        if (auto* item = qobject_cast<MenuItem*>(entry); item && item->actionName() == action)
            return item;
        if (entry->menu()) {
            if (MenuItem* found = menuItem(entry->menu(), action))
                return found;
        }
    }
    return nullptr;
}

} // namespace morwick::test
