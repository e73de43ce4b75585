/*
 * Turns a flat list of table rows into nested QMenus by keeping a stack of open menus: a submenu
 * row pushes, an end row pops, and what other rows add goes to the menu on top. Hidden aliases
 * carry a dynamic property, so they can be told apart from actions that are invisible for another
 * reason.
 */
#include "core/MenuTableBuilder.h"

#include "platform/commands/MenuItem.h"
#include "platform/commands/MenuMnemonics.h"

#include <QMenu>

namespace morwick::MenuTableBuilder {

namespace {

using Row = MainMenuTable::Row;

const char* const HiddenAliasProperty = "morwickAllowsKeyEquivalentWhenHidden";

// The title with its "&" doubled: Qt reads "&" as a mnemonic mark.
QString menuText(const QString& title)
{
    return MenuMnemonics::titleWithMnemonic(title, {});
}

void addItemRow(QMenu* menu, const Row& row)
{
    auto* item = new MenuItem(menuText(row.title), row.action, menu, row.tag);
    // The key alone decides whether there is a shortcut, as a row's modifiers default to command
    // even when it has none.
    if (!row.key.isEmpty())
        item->setShortcut(row.binding().keySequence());
    if (row.checkable)
        item->setCheckable(true);
    if (row.quits)
        item->setMenuRole(QAction::QuitRole);
    if (!row.toolTip.isEmpty()) {
        item->setToolTip(row.toolTip);
        // QMenu shows no action tooltips until told to; submenus made by add() already are, but
        // the caller's own menu may not be.
        menu->setToolTipsVisible(true);
    }
    if (row.kind == Row::Kind::hiddenAlias)
        markHiddenAlias(item);
    menu->addAction(item);
}

} // namespace

void add(QMenu* menu, const QList<Row>& rows, const Fill& fill)
{
    // Submenu and end rows must balance: one end too many would pop the caller's menu and leave
    // back() with an empty list.
    QList<QMenu*> open{menu};
    for (const Row& row : rows) {
        QMenu* current = open.back();
        switch (row.kind) {
        case Row::Kind::item:
        case Row::Kind::hiddenAlias:
            addItemRow(current, row);
            break;
        case Row::Kind::separator:
            current->addSeparator();
            break;
        case Row::Kind::submenu: {
            auto* submenu = new QMenu(menuText(row.title), current);
            // An item that cannot be had now may say why in its tooltip.
            submenu->setToolTipsVisible(true);
            current->addMenu(submenu);
            open.append(submenu);
            break;
        }
        case Row::Kind::end:
            open.removeLast();
            break;
        case Row::Kind::section:
            // Calling an empty std::function throws, and `fill` is empty by default.
            if (fill)
                fill(row.section, current);
            break;
        }
    }
}

void markHiddenAlias(QAction* item)
{
    item->setVisible(false);
    item->setProperty(HiddenAliasProperty, true);
}

bool isHiddenAlias(const QAction* item)
{
    return item->property(HiddenAliasProperty).toBool();
}

} // namespace morwick::MenuTableBuilder
