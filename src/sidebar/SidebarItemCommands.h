#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace morwick {

class SidebarContextMenu;
class SidebarRenaming;
class SidebarTree;

// The file tree's item commands, the context menu's items: new file and
// folder and rename (named in place by the renaming), moving an item to
// the trash, pinning, copying paths and showing an item in the file
// manager. They act on the right-clicked row, else the selected one. What
// the disk side refuses is shown; the owner hears of a removal so that
// every window follows it. Holds no state of its own. Main thread only.
class SidebarItemCommands : public QObject {
    Q_OBJECT
public:
    // Installs the commands as the menu's handlers.
    SidebarItemCommands(SidebarTree& tree, SidebarRenaming& renaming, SidebarContextMenu& menu);

    // Shows a refused or failed operation.
    std::function<void(const QString& message, const QString& detail)> onFailure;
    // An item moved to the trash: every window follows.
    std::function<void(const QString& path)> onItemDeleted;
    // The window the questions and the file manager go to; none while unset.
    std::function<QWidget*()> window;

    void contextNewFile();
    void contextNewFolder();
    void contextRename();
    void contextMoveToTrash();
    void contextTogglePin();
    void contextCopyPath();
    void contextCopyRelativePath();
    void contextRevealInFileManager();
    // Moves the item to the trash, then brings the tree, the stored lists
    // and every window in line; a failure is shown, never a delete.
    void moveToTrash(const QString& path);

private:
    QWidget* windowOrNone() const;

    SidebarTree& m_tree;
    SidebarRenaming& m_renaming;
};

} // namespace morwick
