#include "window/TerminalPresenter.h"

#include "core/FontSizeRule.h"
#include "platform/commands/ActionName.h"
#include "sidebar/FileNode.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalSessionHelpers.h"
#include "terminal/TerminalSessionsView.h"
#include "window/EditorColumnView.h"
#include "window/FolderSearchPresenter.h"
#include "window/PaneSet.h"
#include "window/SidebarPresenter.h"

#include <QFileInfo>

#include <utility>

namespace morwick {

TerminalPresenter::TerminalPresenter(TerminalDrawerController& drawer, EditorColumnView& column,
                                     SidebarViewController& sidebar, PaneSet& panes,
                                     SidebarPresenter& sidebarPresenter, FolderSearchPresenter& folderSearch)
    : m_drawer(drawer)
    , m_column(column)
    , m_sidebar(sidebar)
    , m_panes(panes)
    , m_sidebarPresenter(sidebarPresenter)
    , m_folderSearch(folderSearch)
{
    wireDrawer();
    wireList();
    // Another sidebar mode, or find in folder about to show, leaves the
    // terminal view.
    connect(&m_sidebarPresenter, &SidebarPresenter::leavingTerminals, this,
            [this] { setTerminalSessionsVisible(false); });
    connect(&m_folderSearch, &FolderSearchPresenter::willShow, this, [this] { setTerminalSessionsVisible(false); });
}

TerminalPresenter::~TerminalPresenter() = default;

// The drawer's shells start in the window's folder and its tabs are named
// after it; the drawer's own hide button and a double click on the seam
// above it slide it out.
void TerminalPresenter::wireDrawer()
{
    QPointer<TerminalPresenter> self(this);
    m_drawer.workingDirectoryProvider = [self] {
        return TerminalSessionHelpers::defaultWorkingDirectory(self ? self->m_sidebar.rootFolder() : std::nullopt);
    };
    m_drawer.workspaceNameProvider = [self]() -> std::optional<QString> {
        if (!self || !self->m_sidebar.rootFolder())
            return std::nullopt;
        const QString name = QFileInfo(*self->m_sidebar.rootFolder()).fileName();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    m_drawer.onRequestHide = [self] {
        if (self)
            self->setTerminalVisible(false);
    };
    m_column.onSeamDoubleClick = [self] {
        if (self)
            self->setTerminalVisible(false);
    };
}

// ---- The sidebar's list
//
// The list follows the drawer's tabs and its choices go to the drawer. The
// file tree's New Terminal Here opens a shell in the chosen folder.

void TerminalPresenter::wireList()
{
    QPointer<TerminalPresenter> self(this);
    m_drawer.onSessionsChange = [self] {
        if (self)
            self->reloadList();
    };
    m_sidebar.contextMenu().setContextHandler(QStringLiteral("contextNewTerminalHere"), [self] {
        if (!self)
            return;
        if (const FileNode* folder = self->m_sidebar.tree().contextTargetDirectory())
            self->openTerminal(folder->path());
    });
    // The list is made with the sidebar's view, when the sidebar is first
    // shown.
    if (m_sidebar.isViewBuilt()) {
        makeList();
    } else {
        m_sidebar.onViewBuilt = [self] {
            if (self)
                self->makeList();
        };
    }
}

void TerminalPresenter::makeList()
{
    m_list = new TerminalSessionsView;
    m_sidebar.setTerminalsList(m_list);
    QPointer<TerminalPresenter> self(this);
    m_list->onSelect = [self](const QUuid& id) {
        if (self)
            self->selectTerminalSession(id);
    };
    m_list->onClose = [self](const QUuid& id) {
        if (self)
            self->m_drawer.closeSession(id);
    };
    m_list->onRename = [self](const QUuid& id) {
        if (self)
            self->m_drawer.promptRenameSession(id);
    };
    m_list->onNew = [self] {
        if (self)
            self->openTerminal();
    };
    m_list->onReorder = [self](int from, int to) {
        if (self)
            self->m_drawer.moveTab(from, to);
    };
    reloadList();
}

TerminalSessionsView* TerminalPresenter::list() const
{
    return m_list;
}

void TerminalPresenter::reloadList()
{
    if (m_list)
        m_list->reload(m_drawer.sessionSummaries(), m_drawer.selectedSessionID());
}

// ---- The docked drawer
//
// The drawer keeps its tabs and shells itself; the window decides when the
// editor column slides it and where the focus goes afterwards.

void TerminalPresenter::setTerminalVisible(bool visible)
{
    if (visible) {
        dismissOverlays();
        const TerminalPresentation presentation = m_column.terminalPresentation();
        const bool alreadyShown = presentation == TerminalPresentation::immersive
            || (presentation == TerminalPresentation::dock && m_column.terminalTargetVisible());
        if (!alreadyShown) {
            // The strip's return counts as part of the slide.
            std::function<void()> endSlide = beginSlide();
            m_drawer.setShowsTabStrip(true);
            m_column.setTerminalVisible(true, true, std::move(endSlide));
        }
        if (m_drawer.tabs().isEmpty())
            m_drawer.addSession();
        else
            m_drawer.focusActiveTerminal();
        if (!alreadyShown)
            presentationChanged();
        return;
    }

    if (m_column.terminalPresentation() == TerminalPresentation::hidden)
        return;
    if (m_sidebar.mode() == SidebarViewController::Mode::terminals)
        m_sidebar.setMode(SidebarViewController::Mode::files);
    std::function<void()> endSlide = beginSlide();
    m_drawer.setShowsTabStrip(true);
    m_column.setTerminalVisible(false, true, std::move(endSlide));
    refocusEditor();
    presentationChanged();
}

void TerminalPresenter::openTerminal(const std::optional<QString>& directory)
{
    if (m_column.terminalPresentation() == TerminalPresentation::hidden) {
        m_drawer.setShowsTabStrip(true);
        m_column.setTerminalPresentation(TerminalPresentation::dock);
        m_drawer.settlePresentationChange();
    }
    m_drawer.addSession(directory);
}

// ---- The terminal view
//
// The sidebar lists the drawer's terminals and the drawer fills the editor
// column in place of the panes. Leaving it returns the drawer to where it
// was (docked or hidden). The terminals keep their sizes while the column
// changes around them and settle once.

std::function<void()> TerminalPresenter::beginSlide()
{
    m_drawer.beginChromeSlide();
    QPointer<TerminalDrawerController> drawer(&m_drawer);
    return [drawer] {
        if (drawer)
            drawer->endChromeSlide();
    };
}

void TerminalPresenter::switchPresentation(const std::function<void()>& change)
{
    // Hiding the strip and changing the column each resize the panes; the
    // shells hear of the final size only.
    const std::function<void()> endSwitch = beginSlide();
    change();
    endSwitch();
    m_drawer.settlePresentationChange();
}

void TerminalPresenter::setTerminalSessionsVisible(bool visible)
{
    using Mode = SidebarViewController::Mode;
    if (visible) {
        dismissOverlays();
        if (m_sidebar.mode() == Mode::search)
            m_folderSearch.cancelSearch();
        // Showing the list again keeps what the drawer was before the first time.
        if (m_sidebar.mode() != Mode::terminals)
            m_dockVisibleBeforeImmersive = m_column.terminalPresentation() == TerminalPresentation::dock
                && m_column.terminalTargetVisible();
        switchPresentation([&] {
            // The sidebar's slide holds the terminals until it ends.
            std::function<void()> endSlide = beginSlide();
            m_sidebarPresenter.setSidebarVisible(true, true, std::move(endSlide));
            m_sidebar.setMode(Mode::terminals);
            m_drawer.setShowsTabStrip(false);
            m_column.setTerminalPresentation(TerminalPresentation::immersive);
            if (m_drawer.tabs().isEmpty())
                m_drawer.addSession();
            else
                m_drawer.focusActiveTerminal();
        });
        reloadList();
        presentationChanged();
        return;
    }

    // Also a drawer made immersive without the list (a terminal chosen
    // elsewhere) gives the column back.
    if (m_sidebar.mode() != Mode::terminals && m_column.terminalPresentation() != TerminalPresentation::immersive)
        return;
    switchPresentation([&] {
        if (m_sidebar.mode() == Mode::terminals)
            m_sidebar.setMode(Mode::files);
        m_drawer.setShowsTabStrip(true);
        if (m_dockVisibleBeforeImmersive) {
            m_column.setTerminalPresentation(TerminalPresentation::dock);
            if (m_drawer.tabs().isEmpty())
                m_drawer.addSession();
            else
                m_drawer.focusActiveTerminal();
        } else {
            m_column.setTerminalPresentation(TerminalPresentation::hidden);
            refocusEditor();
        }
    });
    m_dockVisibleBeforeImmersive = false;
    presentationChanged();
}

void TerminalPresenter::selectTerminalSession(const QUuid& id)
{
    if (m_column.terminalPresentation() != TerminalPresentation::immersive) {
        switchPresentation([this] {
            m_drawer.setShowsTabStrip(false);
            m_column.setTerminalPresentation(TerminalPresentation::immersive);
        });
        presentationChanged();
    }
    m_drawer.selectSession(id);
}

// ---- Focus and ending

bool TerminalPresenter::terminalHasFocus() const
{
    return m_column.terminalPresentation() != TerminalPresentation::hidden && m_drawer.containsFirstResponder();
}

void TerminalPresenter::dismissOverlays()
{
    Q_EMIT overlaysShouldClose();
}

void TerminalPresenter::refocusEditor() const
{
    m_panes.refocus();
}

void TerminalPresenter::presentationChanged() const
{
    m_sidebarPresenter.applyWindowButtonGutter();
}

// ---- Commands

bool TerminalPresenter::performInTerminal(const QString& action, QObject* sender)
{
    return terminalHasFocus() && m_drawer.performWindowCommand(action, sender);
}

const QHash<QString, TerminalPresenter::Command>& TerminalPresenter::commands()
{
    static const QHash<QString, Command> table = [] {
        QHash<QString, Command> t;
        t.insert(ActionName::toggleTerminal, [](TerminalPresenter& p) {
            if (p.m_column.terminalPresentation() == TerminalPresentation::immersive)
                p.setTerminalVisible(false);
            else
                p.setTerminalVisible(!p.m_column.terminalTargetVisible());
        });
        t.insert(ActionName::newTerminal, [](TerminalPresenter& p) { p.openTerminal(); });
        t.insert(ActionName::closeTerminalSession, [](TerminalPresenter& p) {
            if (p.m_column.terminalPresentation() != TerminalPresentation::hidden)
                p.m_drawer.closeActiveSession();
        });
        t.insert(ActionName::clearTerminal, [](TerminalPresenter& p) {
            if (p.m_column.terminalPresentation() != TerminalPresentation::hidden)
                p.m_drawer.clearActiveDisplay();
        });
        t.insert(ActionName::renameTerminalTab, [](TerminalPresenter& p) {
            if (p.m_column.terminalPresentation() == TerminalPresentation::hidden)
                return;
            if (const std::optional<QUuid> id = p.m_drawer.selectedSessionID())
                p.m_drawer.promptRenameSession(*id);
        });
        // The editor's text size; a focused drawer takes these first (see
        // performInTerminal) for the terminals' size.
        t.insert(ActionName::increaseFontSize, [](TerminalPresenter&) {
            FontSizeRule::perform(FontSizeRule::Command::increase, FontSizeRule::Target::editor);
        });
        t.insert(ActionName::decreaseFontSize, [](TerminalPresenter&) {
            FontSizeRule::perform(FontSizeRule::Command::decrease, FontSizeRule::Target::editor);
        });
        t.insert(ActionName::resetFontSize, [](TerminalPresenter&) {
            FontSizeRule::perform(FontSizeRule::Command::reset, FontSizeRule::Target::editor);
        });
        t.insert(ActionName::toggleTerminalSessionsList, [](TerminalPresenter& p) {
            p.setTerminalSessionsVisible(p.m_sidebar.mode() != SidebarViewController::Mode::terminals);
        });
        t.insert(ActionName::showEditorView, [](TerminalPresenter& p) {
            p.dismissOverlays();
            if (p.m_sidebar.mode() == SidebarViewController::Mode::terminals
                || p.m_column.terminalPresentation() == TerminalPresentation::immersive)
                p.setTerminalSessionsVisible(false);
            p.refocusEditor();
        });
        return t;
    }();
    return table;
}

bool TerminalPresenter::respondsTo(const QString& action) const
{
    return commands().contains(action);
}

void TerminalPresenter::perform(const QString& action, QObject*)
{
    if (const Command command = commands().value(action))
        command(*this);
}

} // namespace morwick
