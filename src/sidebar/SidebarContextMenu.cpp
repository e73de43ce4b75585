/*
 * Builds one context menu from a fixed table and runs the chosen item through a handler found by
 * its action name. The menu must be built before it can pop up. Popping up first records the row
 * under the pointer in the outline, then retitles and enables the items from the targets the tree
 * reports, then shows the menu. The recorded row is cleared again after the menu has closed.
 */
#include "sidebar/SidebarContextMenu.h"

#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarTree.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace morwick {

namespace {

// The context menu's items in order; an empty name is a separator.
struct MenuEntry {
    const char* title;
    // Serves as both the object name of the QAction and the key of its handler, so a renamed entry
    // must also change in menuNeedsUpdate and wherever handlers are installed.
    const char* action;
};

constexpr MenuEntry menuEntries[] = {
    {"New File", "contextNewFile"},
    {"New Folder", "contextNewFolder"},
    {nullptr, nullptr},
    {"Rename", "contextRename"},
    {"Move to Trash", "contextMoveToTrash"},
    {nullptr, nullptr},
    {"Pin File", "contextTogglePin"},
    {"Show in File Manager", "contextRevealInFileManager"},
    {"New Terminal Here", "contextNewTerminalHere"},
    {nullptr, nullptr},
    {"Copy Path", "contextCopyPath"},
    {"Copy Relative Path", "contextCopyRelativePath"},
};

} // namespace

void SidebarContextMenu::build(QWidget* parent)
{
    m_menu = new QMenu(parent);
    for (const MenuEntry& entry : menuEntries) {
        if (!entry.action) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(tr(entry.title));
        const QString name = QString::fromLatin1(entry.action);
        action->setObjectName(name);
        // The handler is looked up when the item is chosen, so one installed or replaced after the
        // menu was built still counts. Calling a copy keeps the function alive even if it replaces
        // its own entry.
        connect(action, &QAction::triggered, this, [this, name] {
            if (const std::function<void()> handler = m_handlers.value(name))
                handler();
        });
    }
    // The right-clicked row counts until the chosen item has run.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // The menu hides before the action triggers; clearing the row at once would take the
        // target from the handler, so it waits for a later turn of the event loop.
        QTimer::singleShot(0, this, [this] {
            if (SidebarOutlineView* outline = m_tree.outline())
                outline->setClickedIndex({});
        });
    });
}

QAction* SidebarContextMenu::contextAction(const QString& action) const
{
    return m_menu ? m_menu->findChild<QAction*>(action) : nullptr;
}

// Replaces an earlier handler of that name. An open menu shows the change only after the next
// menuNeedsUpdate.
void SidebarContextMenu::setContextHandler(const QString& action, std::function<void()> handler)
{
    m_handlers.insert(action, std::move(handler));
}

void SidebarContextMenu::popUp(const QPoint& position)
{
    SidebarOutlineView* outline = m_tree.outline();
    outline->setClickedIndex(outline->indexAt(position));
    menuNeedsUpdate();
    m_menu->popup(outline->viewport()->mapToGlobal(position));
}

void SidebarContextMenu::menuNeedsUpdate()
{
    const bool hasRoot = m_tree.rootNode() != nullptr;
    const FileNode* target = m_tree.actionTarget();
    const std::optional<QString> pin = m_tree.pinTarget();
    for (QAction* action : m_menu->actions()) {
        const QString name = action->objectName();
        // Items not named below, such as "New File", need only a root folder.
        bool enabled = hasRoot;
        if (name == QLatin1String("contextTogglePin")) {
            action->setText(pin && PinStore::isPinned(*pin) ? tr("Unpin File") : tr("Pin File"));
            enabled = pin.has_value();
        } else if (name == QLatin1String("contextRename") || name == QLatin1String("contextMoveToTrash")
                   || name == QLatin1String("contextCopyPath")) {
            enabled = target != nullptr;
        } else if (name == QLatin1String("contextCopyRelativePath")) {
            // The root is tested before rootFolder() is dereferenced. A target without a relative
            // path, or with an empty one, leaves the item disabled.
            enabled = target && hasRoot
                      && PathRelation::relativePath(target->path(), *m_tree.rootFolder()).value_or(QString()).size() > 0;
        }
        // Comes last so that a missing handler overrules every case above.
        if (!action->isSeparator() && !m_handlers.value(name))
            enabled = false;
        action->setEnabled(enabled);
    }
}

} // namespace morwick
