#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace morwick {

class SidebarTree;

// The file tree's context menu: its items in their order, retitled and
// enabled each time it opens for the row under the pointer, and what each
// item does, by its action name ("contextRename"…). It owns the handlers;
// the commands themselves belong to whoever installs them, and an item
// without a handler stays disabled. Main thread only.
class SidebarContextMenu : public QObject {
    Q_OBJECT
public:
    explicit SidebarContextMenu(SidebarTree& tree) : m_tree(tree) {}

    // Makes the menu, owned by `parent`; once.
    void build(QWidget* parent);
    // The menu; none until built.
    QMenu* menu() const { return m_menu; }
    // Retitles and enables the items for the row a command acts on.
    void menuNeedsUpdate();
    void setContextHandler(const QString& action, std::function<void()> handler);
    QAction* contextAction(const QString& action) const;
    // Opens the menu for the row at `position` in the outline's viewport.
    void popUp(const QPoint& position);

private:
    SidebarTree& m_tree;
    QHash<QString, std::function<void()>> m_handlers;
    QPointer<QMenu> m_menu;
};

} // namespace morwick
