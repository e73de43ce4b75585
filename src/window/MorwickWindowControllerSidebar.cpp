// The window's side of its sidebar: wiring the sidebar's requests, the
// sidebar commands (show and hide, the file tree, the pinned list, pinning
// and revealing the active file) and the room kept for the window's own
// buttons at its top-left corner. What the sidebar shows and does is the
// sidebar's own.

#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/FileOperationRules.h"
#include "platform/NativePath.h"
#include "search/ProjectSearchPanelView.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalTabStripView.h"
#include "window/EditorColumnView.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"
#include "window/TerminalPresenter.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>

namespace morwick {

namespace {

double& gutterWidth()
{
    static double gutter = 0;
    return gutter;
}

// How long a refusal stays in the status bar.
constexpr double messageSeconds = 1.5;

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
            window->sidebar()->followChangeOnDisk(folders);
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
            self->perform(QStringLiteral("showFiles:"), nullptr);
    };
    m_sidebar->onShowSearch = [self] {
        if (self)
            self->setProjectSearchVisible(true, std::nullopt);
    };
    m_sidebar->onShowTerminals = [self] {
        if (self)
            self->m_terminalPresenter->setTerminalSessionsVisible(true);
    };
    m_sidebar->onShowPinned = [self] {
        if (self)
            self->setPinnedFilesVisible(true);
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

void MorwickWindowController::addSidebarCommands(CommandTable& table)
{
    table.insert(QStringLiteral("newFile:"), [](MorwickWindowController& c, QObject*) { c.createInSidebar(false); });
    table.insert(QStringLiteral("newFolder:"), [](MorwickWindowController& c, QObject*) { c.createInSidebar(true); });
    table.insert(QStringLiteral("showFiles:"), [](MorwickWindowController& c, QObject*) {
        c.showFileTree();
        c.setSidebarVisible(true, true);
    });
    table.insert(QStringLiteral("toggleSidebarVisibility:"),
                 [](MorwickWindowController& c, QObject*) { c.setSidebarVisible(!c.isSidebarShown(), true); });
    table.insert(QStringLiteral("togglePinnedList:"), [](MorwickWindowController& c, QObject*) {
        c.setPinnedFilesVisible(c.m_sidebar->mode() != SidebarViewController::Mode::pinned);
    });
    // The file of the focused pane's active tab; without one, a beep and
    // the message.
    static const auto savedActiveFile = [](MorwickWindowController& c, const QString& otherwise) -> std::optional<QString> {
        const Document* document = c.m_focusedPane ? c.m_focusedPane->activeDocument() : nullptr;
        if (document && document->filePath())
            return document->filePath();
        QApplication::beep();
        c.m_statusBar->showMessage(otherwise, messageSeconds);
        return std::nullopt;
    };
    table.insert(QStringLiteral("togglePin:"), [](MorwickWindowController& c, QObject*) {
        if (const std::optional<QString> path = savedActiveFile(c, QStringLiteral("Save the file to pin it")))
            PinStore::toggle(*path);
    });
    table.insert(QStringLiteral("revealInSidebar:"), [](MorwickWindowController& c, QObject*) {
        if (const std::optional<QString> path = savedActiveFile(c, QStringLiteral("Save the file to reveal it")))
            c.revealInSidebar(*path);
    });
}

void MorwickWindowController::refocusFocusedPane()
{
    if (PaneViewController* pane = m_focusedPane) {
        setFocusedPane(pane);
        pane->focusEditor();
    }
}

void MorwickWindowController::runOnFileTree(std::function<void(SidebarViewController&)> command)
{
    showFileTree();
    QPointer<MorwickWindowController> self(this);
    setSidebarVisible(true, true, [self, command = std::move(command)] {
        if (self)
            command(*self->m_sidebar);
    });
}

void MorwickWindowController::createInSidebar(bool isDirectory)
{
    runOnFileTree([isDirectory](SidebarViewController& sidebar) { sidebar.createAndRename(isDirectory); });
}

void MorwickWindowController::showFileTree()
{
    switch (m_sidebar->mode()) {
    case SidebarViewController::Mode::search:
        if (m_projectSearchPanel)
            m_projectSearchPanel->cancelSearch();
        m_sidebar->setMode(SidebarViewController::Mode::files);
        refocusFocusedPane();
        break;
    case SidebarViewController::Mode::pinned:
        m_sidebar->setMode(SidebarViewController::Mode::files);
        refocusFocusedPane();
        break;
    case SidebarViewController::Mode::terminals:
    case SidebarViewController::Mode::files: break;
    }
    m_terminalPresenter->setTerminalSessionsVisible(false);
}

void MorwickWindowController::setPinnedFilesVisible(bool visible)
{
    if (!visible) {
        if (m_sidebar->mode() == SidebarViewController::Mode::pinned) {
            m_sidebar->setMode(SidebarViewController::Mode::files);
            refocusFocusedPane();
        }
        return;
    }
    if (m_sidebar->mode() == SidebarViewController::Mode::search && m_projectSearchPanel)
        m_projectSearchPanel->cancelSearch();
    m_terminalPresenter->setTerminalSessionsVisible(false);
    setSidebarVisible(true, true);
    m_sidebar->setMode(SidebarViewController::Mode::pinned);
}

void MorwickWindowController::revealInSidebar(const QString& path)
{
    if (!m_sidebar->rootFolder()) {
        QApplication::beep();
        m_statusBar->showMessage(QStringLiteral("Open a folder first"), messageSeconds);
        return;
    }
    if (m_sidebar->mode() == SidebarViewController::Mode::search) {
        if (m_projectSearchPanel)
            m_projectSearchPanel->cancelSearch();
        m_sidebar->setMode(SidebarViewController::Mode::files);
        refocusFocusedPane();
    }
    if (!m_sidebar->revealFile(path)) {
        QApplication::beep();
        m_statusBar->showMessage(QStringLiteral("Can't show this file in the sidebar"), messageSeconds);
        return;
    }
    QPointer<MorwickWindowController> self(this);
    setSidebarVisible(true, true, [self] {
        if (!self)
            return;
        SidebarOutlineView* outline = self->m_sidebar->outlineView();
        const QModelIndexList selected = outline->selectionModel() ? outline->selectionModel()->selectedRows()
                                                                   : QModelIndexList();
        if (!selected.isEmpty())
            outline->scrollTo(selected.first());
    });
}

bool MorwickWindowController::focusFileTree()
{
    if (!m_sidebar->rootFolder())
        return false;
    showFileTree();
    setSidebarVisible(true, false);
    return m_sidebar->focusFileTree();
}

// ---- The window's own buttons

double MorwickWindowController::trafficLightGutter()
{
    return gutterWidth();
}

void MorwickWindowController::setTrafficLightGutter(double gutter)
{
    gutterWidth() = std::max(0.0, gutter);
}

// A view owes the buttons room when it reaches the top of the window left
// of where the buttons end.
void MorwickWindowController::applyTrafficLightGutter()
{
    if (!m_window)
        return;
    const double gutter = m_window->isFullScreen() ? 0 : trafficLightGutter();
    const auto owed = [this, gutter](const QWidget* view) -> double {
        if (!view || view->isHidden() || !m_window->isAncestorOf(view))
            return 0;
        const QPoint origin = view->mapTo(m_window, QPoint(0, 0));
        if (origin.x() < 0 || origin.y() > 1)
            return 0;
        return std::max(0.0, gutter - origin.x());
    };
    m_sidebar->setTrafficLightInset(isSidebarShown() ? owed(m_sidebar->view()) : 0);
    for (PaneViewController* pane : std::as_const(m_panes)) {
        if (TabBarView* bar = pane->tabBar())
            bar->setTrafficLightInset(owed(pane->view()));
    }
    // The drawer filling the column shows its own strip only where no
    // sidebar lists its terminals beside the buttons.
    double stripInset = 0;
    if (editorColumn()->terminalPresentation() == TerminalPresentation::immersive) {
        const bool shows = gutter > 0
            && (!isSidebarShown() || AppSettings::sidebarSide() == AppSettings::SidebarSide::right);
        m_terminalDrawer->setShowsTabStrip(shows);
        stripInset = shows ? gutter : 0;
    }
    if (TerminalTabStripView* strip = m_terminalDrawer->tabStrip())
        strip->setTrafficLightInset(stripInset);
}

} // namespace morwick
