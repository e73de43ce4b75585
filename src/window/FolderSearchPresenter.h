#pragma once

#include "platform/commands/Responder.h"
#include "textmodel/Range.h"
#include "search/ProjectSearchRunner.h"
#include "search/SearchFileResult.h"
#include "window/FolderReplacement.h"
#include "window/WindowServices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class DocumentOpener;
class PaneSet;
class ProjectSearchPanelView;
class SearchQuery;
class SidebarPresenter;
class SidebarViewController;
class StatusBarView;

// Find in folder in one window: the panel the sidebar shows in its search
// mode (made on first show and kept for the life of the window), showing
// and hiding it, opening a result, and Replace All in folder with its
// confirmation and its report. It answers the commands that show and hide
// the panel.
//
// Open documents are searched and changed in their current text whichever
// window shows them, so a file with unsaved edits elsewhere is neither
// searched in its old disk text nor edited as a second copy. At most one
// replacement runs at a time; the presenter owns it while it runs.
class FolderSearchPresenter : public QObject, public Responder {
    Q_OBJECT
public:
    // The views, the panes, the opener and the services live as long as the
    // window controller that owns this presenter. The services' open
    // documents are those of every window (unset: this window's). A result opens in the panes'
    // target pane; a file this window has no document of comes through the
    // opener. The search stops when the sidebar leaves find in folder.
    FolderSearchPresenter(QWidget* window, SidebarViewController& sidebar, SidebarPresenter& sidebarPresenter,
                          StatusBarView& statusBar, PaneSet& panes, DocumentOpener& opener,
                          const WindowServices& services);

    // The panel, made on first show and kept for the life of the window.
    ProjectSearchPanelView* projectSearchPanel() const;
    // Whether the sidebar shows find in folder.
    bool isProjectSearchShown() const;
    // Shows (activated with the seed) or hides find in folder; showing it
    // without a folder beeps and says so in the status bar.
    void setProjectSearchVisible(bool visible, const std::optional<QString>& seed);
    // Stops the panel's running search (the sidebar leaves find in folder).
    void cancelSearch();
    // After a folder switch the shown panel searches the new folder.
    void reactivateProjectSearch(const QString& folder);
    // The current texts of every open document with a file, of every window.
    ProjectSearchRunner::OpenBuffers openBuffers() const;
    using ReplaceOutcome = FolderReplacement::Outcome;
    // Asks first when several files are involved and the setting says so.
    void confirmAndReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                              const QString& replacementTemplate);
    // Opens every listed file here and replaces every match of its current
    // text as one undo step "Replace All in Folder"; nothing is saved. The
    // files are done one per turn of the event loop (their matches found
    // off the main thread), and the outcome is reported after the last.
    // While one replacement runs, another is refused with a beep.
    void performReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                           const QString& replacementTemplate);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

Q_SIGNALS:
    // Before the panel shows (the overlays close and the terminal view is
    // left).
    void willShow();

private:
    using Command = void (*)(FolderSearchPresenter&, QObject* sender);
    static const QHash<QString, Command>& commands();

    ProjectSearchPanelView* makeProjectSearchPanel();
    QList<std::shared_ptr<Document>> documentsOfWindow() const;
    // An open document of the file: this window's, else another window's.
    std::shared_ptr<Document> openDocumentAnywhere(const QString& path) const;
    void openSearchResult(const QString& path, Range range);
    void reportReplacement(const ReplaceOutcome& outcome);
    void showProjectSearchInSidebar(bool shown);

    QPointer<QWidget> m_window;
    SidebarViewController& m_sidebar;
    SidebarPresenter& m_sidebarPresenter;
    StatusBarView& m_statusBar;
    PaneSet& m_panes;
    DocumentOpener& m_opener;
    const WindowServices& m_services;
    QPointer<ProjectSearchPanelView> m_projectSearchPanel;
    QPointer<FolderReplacement> m_folderReplacement; // while Replace All in folder runs
};

} // namespace morwick
