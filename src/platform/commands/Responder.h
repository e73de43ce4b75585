#pragma once

#include <QString>

class QObject;

namespace morwick {

class MenuItem;

// Something that can perform named actions ("toggleComment:"). Editor views,
// panes, the find bar, the terminal view, the window controller and the
// application delegate implement it, each with a static table from action
// name to member. Widgets that implement it are found by the focus walk.
class Responder {
public:
    virtual ~Responder() = default;

    // Whether this responder handles `action` at all; the walk stops at the
    // first responder that does.
    virtual bool respondsTo(const QString& action) const = 0;
    // Performs `action`; `sender` is the menu item or control that sent it.
    virtual void perform(const QString& action, QObject* sender) = 0;
    // Whether `item` is enabled now. A responder may also set the item's
    // checked state or title here. The default enables every item it handles.
    virtual bool validate(MenuItem* item);
};

} // namespace morwick
