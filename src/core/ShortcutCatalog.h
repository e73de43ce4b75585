#pragma once

#include "core/KeyBinding.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;

namespace morwick {

// Which commands of the main menu the user may re-bind, and the list of
// them. A menu is given as its items (a QMenu's or a QMenuBar's actions);
// items holding a submenu are walked into. A menu item's command is its
// MenuItem action name; items that are not MenuItems have no action.
namespace ShortcutCatalog {

// One re-bindable command: its identifier, its title, the top-level menu it
// is in ("Edit"), its path of titles joined by ": " ("Edit: Convert Case:
// UPPER CASE") and the binding its menu item has by default.
struct Command {
    QString id;
    QString title;
    QString group;
    QString path;
    KeyBinding defaultBinding;
    bool operator==(const Command&) const = default;
};

// An item of a menu walk and the titles of the submenus above it.
struct PathItem {
    QStringList path;
    QAction* item = nullptr;
};
// The menu walked depth first in menu order, without separators and hidden
// items; submenus add their item's title to the path. Every item with an
// action and a title.
QList<PathItem> collectItems(const QList<QAction*>& menu);

// Actions whose shortcuts never change.
const QSet<QString>& fixedSelectors();
// Actions never offered for re-binding.
const QSet<QString>& unofferedSelectors();
// The standard actions the Keyboard Shortcuts window shows as they are.
const QSet<QString>& universalSelectors();
// Whether an action is in any of the three sets.
bool isKeptAsIs(const QString& actionName);

// The item's action name; empty when it has none.
QString actionName(const QAction* item);
// The item's command identifier; none without an action.
std::optional<QString> identifier(const QAction* item);
// The item's title as the user reads it, without Qt's mnemonic marks ("&&"
// is a literal "&").
QString title(const QAction* item);
// Shown, with an action that is in none of the three sets.
bool isOffered(const QAction* item);
// The normalised binding of the item's shortcut.
KeyBinding binding(const QAction* item);

// The re-bindable commands of a menu, in menu order, each identifier once.
QList<Command> commands(const QList<QAction*>& menu);
// The default binding of a command, read from the main menu table (where
// the menus' default shortcuts are written): that of the command's first
// shown item; unbound when it has none or the table has no such command.
KeyBinding defaultBinding(const QString& id);

} // namespace ShortcutCatalog

} // namespace morwick
