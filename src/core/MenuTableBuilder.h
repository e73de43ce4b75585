#pragma once

#include "core/MainMenuTable.h"

#include <functional>

class QAction;
class QMenu;

namespace morwick {

// Makes menus from rows of the main menu table: a MenuItem per item row with
// its title, action, tag and default shortcut, a separator per separator
// row, a submenu per submenu row (up to its end row). A section row is
// handed to `fill` with the menu it is in; a section with rows of its own
// in the table is not walked into, since whoever fills it knows its rows.
namespace MenuTableBuilder {

using Fill = std::function<void(MainMenuTable::Section, QMenu*)>;

// Appends `rows` to `menu`. Without `fill`, section rows add nothing.
void add(QMenu* menu, const QList<MainMenuTable::Row>& rows, const Fill& fill = {});

// A hidden alias: never shown, but its key equivalent still performs it.
void markHiddenAlias(QAction* item);
bool isHiddenAlias(const QAction* item);

} // namespace MenuTableBuilder

} // namespace morwick
