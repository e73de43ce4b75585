/*
 * Ties the context menu's actions to methods that act on the tree's items. Targets are looked up
 * when a command runs, and without one nothing happens. Trashing has a fixed order: ask, move the
 * item on disk, then update the tree, the pins and the vaults, and last tell the owner. The
 * callbacks `window`, `onFailure` and `onItemDeleted` may stay unset.
 */
#include "sidebar/SidebarItemCommands.h"

#include "core/FileOperationError.h"
#include "platform/Workspace.h"
#include "sidebar/FileOperations.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarContextMenu.h"
#include "sidebar/SidebarRenaming.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/VaultStore.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

namespace morwick {

SidebarItemCommands::SidebarItemCommands(SidebarTree& tree, SidebarRenaming& renaming, SidebarContextMenu& menu)
    : m_tree(tree), m_renaming(renaming)
{
    // The handlers stay with the menu and may outlive this object, so they hold a QPointer and do
    // nothing once it is gone. The action names must match those the menu uses.
    const auto handle = [this, &menu](const char* action, void (SidebarItemCommands::*command)()) {
        QPointer<SidebarItemCommands> self(this);
        menu.setContextHandler(QString::fromLatin1(action), [self, command] {
            if (self)
                (self.data()->*command)();
        });
    };
    handle("contextNewFile", &SidebarItemCommands::contextNewFile);
    handle("contextNewFolder", &SidebarItemCommands::contextNewFolder);
    handle("contextRename", &SidebarItemCommands::contextRename);
    handle("contextMoveToTrash", &SidebarItemCommands::contextMoveToTrash);
    handle("contextTogglePin", &SidebarItemCommands::contextTogglePin);
    handle("contextCopyPath", &SidebarItemCommands::contextCopyPath);
    handle("contextCopyRelativePath", &SidebarItemCommands::contextCopyRelativePath);
    handle("contextRevealInFileManager", &SidebarItemCommands::contextRevealInFileManager);
}

// Calling an empty std::function throws, hence the test.
QWidget* SidebarItemCommands::windowOrNone() const
{
    return window ? window() : nullptr;
}

void SidebarItemCommands::contextNewFile()
{
    m_renaming.createAndRename(false);
}

void SidebarItemCommands::contextNewFolder()
{
    m_renaming.createAndRename(true);
}

void SidebarItemCommands::contextRename()
{
    if (FileNode* node = m_tree.actionTarget())
        m_renaming.beginRenaming(node, false);
}

void SidebarItemCommands::contextMoveToTrash()
{
    const FileNode* node = m_tree.actionTarget();
    if (!node)
        return;
    // The path is copied because the answer may come after the tree has dropped the node; the
    // callback uses the path and never the node.
    const QString path = node->path();
    QPointer<SidebarItemCommands> self(this);
    // Without a window the question is application-modal: trashing always asks.
    // A link goes to the trash by itself, not with what it leads to.
    const bool holdsItems = node->isDirectory() && node->link() == FileNode::Link::none;
    FileOperations::confirmTrash(windowOrNone(), path, holdsItems, [self, path] {
        if (self)
            self->moveToTrash(path);
    });
}

// Asks no question itself; contextMoveToTrash() does that first. The disk goes first, so a
// LocalizedError returns with the tree and stored lists untouched. Other exceptions pass on to the
// caller.
void SidebarItemCommands::moveToTrash(const QString& path)
{
    try {
        FileOperations::moveToTrash(path);
    } catch (const LocalizedError& error) {
        if (onFailure)
            onFailure(error.errorDescription(), error.recoverySuggestion());
        return;
    }
    m_tree.noteRemoved(path);
    PinStore::noteRemoved(path);
    VaultStore::noteRemoved(path);
    if (onItemDeleted)
        onItemDeleted(path);
}

void SidebarItemCommands::contextTogglePin()
{
    if (const std::optional<QString> file = m_tree.pinTarget())
        PinStore::toggle(*file);
}

// cleanPath() tidies the text without consulting the disk: "/a//b/../c" becomes "/a/c".
void SidebarItemCommands::contextCopyPath()
{
    if (const FileNode* node = m_tree.actionTarget())
        QGuiApplication::clipboard()->setText(QDir::cleanPath(node->path()));
}

// Without a root folder, or when the relative path is missing or empty, as it may be for the root
// itself, the clipboard keeps what it had.
void SidebarItemCommands::contextCopyRelativePath()
{
    const FileNode* node = m_tree.actionTarget();
    if (!node || !m_tree.rootFolder())
        return;
    const std::optional<QString> relative = PathRelation::relativePath(node->path(), *m_tree.rootFolder());
    if (relative && !relative->isEmpty())
        QGuiApplication::clipboard()->setText(*relative);
}

// Goes by the clicked row, not by actionTarget(): with no node under the click, or no outline yet,
// it shows the root folder, and without a root it does nothing.
void SidebarItemCommands::contextRevealInFileManager()
{
    SidebarOutlineView* outline = m_tree.outline();
    const FileNode* clicked = outline ? m_tree.nodeAt(outline->clickedIndex()) : nullptr;
    QWidget* shown = windowOrNone();
    if (clicked)
        Workspace::revealInFileManager(clicked->path(), shown);
    else if (m_tree.rootNode())
        Workspace::revealInFileManager(m_tree.rootNode()->path(), shown);
}

} // namespace morwick
