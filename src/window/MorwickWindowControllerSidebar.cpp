// The window's side of its sidebar: the sidebar's requests wired to the
// rest of the window. How the sidebar is shown is the sidebar presenter's;
// what it shows and does is the sidebar's own.

#include "window/MorwickWindowController.h"

#include "core/FileOperationRules.h"
#include "platform/NativePath.h"
#include "platform/commands/ActionName.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentOpener.h"
#include "window/FolderSearchPresenter.h"
#include "window/SidebarPresenter.h"
#include "window/TerminalPresenter.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

namespace morwick {

namespace {

// Every window controller of the application, each once.
QList<MorwickWindowController*> everyWindow()
{
    QList<MorwickWindowController*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        MorwickWindowController* controller = MorwickWindowController::of(widget);
        if (controller && controller->window() == widget && !windows.contains(controller))
            windows << controller;
    }
    return windows;
}

// A change of the disk made in the sidebar of `origin` reaches every window
// (the origin too, last when it is not listed): `note` brings a window's
// documents and closed tabs in line, and the other windows' trees read the
// touched folders again, unless a row is being named there.
void followEverywhere(MorwickWindowController* origin, const QSet<QString>& folders,
                      const std::function<void(MorwickWindowController&)>& note)
{
    QList<MorwickWindowController*> windows = everyWindow();
    if (origin && !windows.contains(origin))
        windows.append(origin);
    for (MorwickWindowController* window : std::as_const(windows)) {
        note(*window);
        if (window != origin)
            window->sidebar()->tree().followChangeOnDisk(folders);
    }
}

} // namespace

void MorwickWindowController::wireSidebar()
{
    QPointer<MorwickWindowController> self(this);
    m_sidebar->onOpenFile = [self](const QString& path, bool newTab) {
        // A row that became a folder on disk since it was listed opens
        // nothing: the sidebar never changes the window's folder.
        if (self && !NativePath::isDirectory(path))
            self->documentOpener().open(path, std::nullopt, true,
                                        newTab ? OpenPolicy::insertAfterActive : OpenPolicy::replaceCleanActive);
    };
    m_sidebar->onShowFiles = [self] {
        if (self)
            self->perform(ActionName::showFiles, nullptr);
    };
    m_sidebar->onShowSearch = [self] {
        if (self)
            self->m_folderSearch->setProjectSearchVisible(true, std::nullopt);
    };
    m_sidebar->onShowTerminals = [self] {
        if (self)
            self->m_terminalPresenter->setTerminalSessionsVisible(true);
    };
    m_sidebar->onShowPinned = [self] {
        if (self)
            self->m_sidebarPresenter->setPinnedFilesVisible(true);
    };
    m_sidebar->onShowVaultMenu = [self] {
        if (self)
            self->toggleVaultSwitcher();
    };
    m_sidebar->onItemDeleted = [self](const QString& path) {
        followEverywhere(self, {FileOperationRules::parentPath(path)},
                         [&path](MorwickWindowController& window) { window.documentOpener().noteFileDeleted(path); });
    };
    // A rename or a move: open documents (their tabs' titles with them),
    // closed tabs and the other trees follow.
    m_sidebar->onItemMoved = [self](const QString& from, const QString& to) {
        followEverywhere(self, {FileOperationRules::parentPath(from), FileOperationRules::parentPath(to)},
                         [&from, &to](MorwickWindowController& window) {
                             window.documentOpener().noteFileMoved(from, to);
                         });
    };
    // A copy dropped in: the other trees show it.
    m_sidebar->onItemCopied = [self](const QString& path) {
        followEverywhere(self, {FileOperationRules::parentPath(path)}, [](MorwickWindowController&) {});
    };
    m_sidebar->onOpenFolder = [self] {
        if (self)
            self->documentOpener().openFolder();
    };
}

} // namespace morwick
