// The file tree's item commands that need no name field (creating and
// renaming are SidebarViewControllerRenaming.cpp's): moving an item to the
// trash, pinning, copying paths and showing an item in the file manager.
// What the disk side refuses is shown as an alert; the window hears of a
// removal so that every window follows it.

#include "sidebar/SidebarViewController.h"

#include "core/FileOperationError.h"
#include "platform/Prompter.h"
#include "platform/Workspace.h"
#include "sidebar/FileOperations.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/VaultStore.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

namespace morwick {

// Ties the action names to the methods that carry them out. The names are looked up as strings, so
// renaming one here alone would leave its menu item without a handler.
void SidebarViewController::installItemCommands()
{
    // Each handler holds a QPointer, so one that runs after the controller is gone does nothing.
    const auto handle = [this](const char* action, void (SidebarViewController::*command)()) {
        QPointer<SidebarViewController> self(this);
        setContextHandler(QString::fromLatin1(action), [self, command] {
            if (self)
                (self.data()->*command)();
        });
    };
    handle("contextNewFile", &SidebarViewController::contextNewFile);
    handle("contextNewFolder", &SidebarViewController::contextNewFolder);
    handle("contextRename", &SidebarViewController::contextRename);
    handle("contextMoveToTrash", &SidebarViewController::contextMoveToTrash);
    handle("contextTogglePin", &SidebarViewController::contextTogglePin);
    handle("contextCopyPath", &SidebarViewController::contextCopyPath);
    handle("contextCopyRelativePath", &SidebarViewController::contextCopyRelativePath);
    handle("contextRevealInFileManager", &SidebarViewController::contextRevealInFileManager);
}

// A click on a file row gives the file's folder, and a click below the rows gives the root. The
// result is null without an outline or a root.
FileNode* SidebarViewController::contextTargetDirectory() const
{
    return m_outline ? folderAt(m_outline->clickedIndex()) : nullptr;
}

void SidebarViewController::contextMoveToTrash()
{
    const FileNode* node = actionTarget();
    if (!node)
        return;
    const QString path = node->path();
    QPointer<SidebarViewController> self(this);
    // Without a window the question is application-modal: trashing always asks.
    // A link goes to the trash by itself, not with what it leads to.
    const bool holdsItems = node->isDirectory() && node->link() == FileNode::Link::none;
    // Only the path is captured, not the node, because the tree may change while the question is
    // open. For a link to a folder, isDirectory() is true but link() is not none, so holdsItems is
    // false.
    FileOperations::confirmTrash(m_view ? m_view->window() : nullptr, path, holdsItems, [self, path] {
        if (self)
            self->moveToTrash(path);
    });
}

// The disk goes first. If it refuses, the alert is shown and the tree, the stores and the window
// stay untouched; otherwise all of them are told in turn.
void SidebarViewController::moveToTrash(const QString& path)
{
    try {
        FileOperations::moveToTrash(path);
    } catch (const LocalizedError& error) {
        report(error.errorDescription(), error.recoverySuggestion());
        return;
    }
    // The item may have no row, for instance when there is no model. The tree update is then
    // skipped, but the stores and the window still hear of the removal.
    const QModelIndex index = m_model ? m_model->indexOfPath(path) : QModelIndex();
    if (FileNode* node = nodeAt(index)) {
        // A top-level row has no parent index, so its parent node is the root.
        FileNode* parent = nodeAt(index.parent());
        if (!parent)
            parent = m_rootNode.get();
        // The node tree changes before the model is synced to it; in the other order the model
        // would compare against children that still include the removed one.
        parent->noteChildRemoved(node);
        m_model->sync(parent);
        updateEmptyState();
    }
    PinStore::noteRemoved(path);
    VaultStore::noteRemoved(path);
    if (onItemDeleted)
        onItemDeleted(path);
}

void SidebarViewController::contextTogglePin()
{
    // Without a pin target the pins stay as they are.
    if (const std::optional<QString> file = pinTarget())
        PinStore::toggle(*file);
}

void SidebarViewController::contextCopyPath()
{
    // cleanPath() removes doubled separators and resolves dots, so "/a//b/../c" is copied as
    // "/a/c".
    if (const FileNode* node = actionTarget())
        QGuiApplication::clipboard()->setText(QDir::cleanPath(node->path()));
}

void SidebarViewController::contextCopyRelativePath()
{
    const FileNode* node = actionTarget();
    if (!node || !m_rootFolder)
        return;
    const std::optional<QString> relative = PathRelation::relativePath(node->path(), *m_rootFolder);
    // When there is no relative path, or it is empty, the clipboard keeps what it had instead of
    // being overwritten with nothing.
    if (relative && !relative->isEmpty())
        QGuiApplication::clipboard()->setText(*relative);
}

void SidebarViewController::contextRevealInFileManager()
{
    // Goes by the clicked row alone rather than actionTarget(), so a click on the empty space
    // shows the root folder and not some selected item.
    const FileNode* clicked = m_outline ? nodeAt(m_outline->clickedIndex()) : nullptr;
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (clicked)
        Workspace::revealInFileManager(clicked->path(), window);
    else if (m_rootNode)
        Workspace::revealInFileManager(m_rootNode->path(), window);
}

void SidebarViewController::report(const QString& message, const QString& detail)
{
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = message;
    spec.informativeText = detail;
    spec.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(m_view ? m_view->window() : nullptr, spec, [](const AlertAnswer&) {});
}

} // namespace morwick
