/*
 * Connects the search panel in the sidebar with the window's panes and with the replacement run.
 * Showing the panel needs a root folder; the panel then reports back through callbacks, which open
 * a result or start Replace All. A replacement passes from the optional question to a
 * FolderReplacement child, which asks this class for each document and hands back the outcome at
 * the end. Searching, opening and replacing all look among the open documents first, so they work
 * on the same texts. The pointer to the running replacement doubles as the lock against a second
 * one.
 */
#include "window/FolderSearchPresenter.h"

#include "core/AppSettings.h"
#include "core/AssetFile.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/RecentDocuments.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"
#include "search/ProjectSearchPanelView.h"
#include "search/ProjectSearchText.h"
#include "search/SearchQuery.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentOpener.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"

#include <QApplication>
#include <QFileInfo>

namespace morwick {

FolderSearchPresenter::FolderSearchPresenter(QWidget* window, SidebarViewController& sidebar,
                                             SidebarPresenter& sidebarPresenter, StatusBarView& statusBar,
                                             PaneSet& panes, DocumentOpener& opener,
                                             const WindowServices& services)
    : m_window(window)
    , m_sidebar(sidebar)
    , m_sidebarPresenter(sidebarPresenter)
    , m_statusBar(statusBar)
    , m_panes(panes)
    , m_opener(opener)
    , m_services(services)
{
    connect(&m_sidebarPresenter, &SidebarPresenter::leavingSearch, this, &FolderSearchPresenter::cancelSearch);
}

ProjectSearchPanelView* FolderSearchPresenter::projectSearchPanel() const
{
    return m_projectSearchPanel.data();
}

bool FolderSearchPresenter::isProjectSearchShown() const
{
    // The panel outlives being hidden, so its existence alone doesn't mean it is on show; the
    // sidebar's mode decides.
    return m_projectSearchPanel && m_sidebar.mode() == SidebarViewController::Mode::search;
}

ProjectSearchPanelView* FolderSearchPresenter::makeProjectSearchPanel()
{
    // The sidebar hosts the panel in its search mode.
    auto* panel = new ProjectSearchPanelView;
    m_sidebar.setSearchPanel(panel);
    // The panel's callbacks hold a guarded pointer, since the panel is handed to the sidebar and
    // may still call after this presenter is gone. They then do nothing, or return an empty set of
    // buffers.
    QPointer<FolderSearchPresenter> self(this);
    panel->onDismiss = [self] {
        if (self)
            self->setProjectSearchVisible(false, std::nullopt);
    };
    panel->onOpenResult = [self](const QString& path, Range range) {
        if (self)
            self->openSearchResult(path, range);
    };
    panel->onReplaceAll = [self](const QList<SearchFileResult>& results, const SearchQuery& query,
                                 const QString& replacement) {
        if (self)
            self->confirmAndReplaceAll(results, query, replacement);
    };
    panel->openBuffersProvider = [self] { return self ? self->openBuffers() : ProjectSearchRunner::OpenBuffers(); };
    return panel;
}

void FolderSearchPresenter::setProjectSearchVisible(bool visible, const std::optional<QString>& seed)
{
    if (visible) {
        const std::optional<QString>& root = m_sidebar.rootFolder();
        // Checked before willShow is emitted, so a refused request leaves the rest of the window
        // as it was.
        if (!root) {
            QApplication::beep();
            m_statusBar.showMessage(QStringLiteral("Open a folder to search"), 1.5);
            return;
        }
        Q_EMIT willShow();
        if (!m_projectSearchPanel)
            m_projectSearchPanel = makeProjectSearchPanel();
        // The panel is put in place and the sidebar made visible before the search is activated,
        // so activation works on a panel that is already on show.
        showProjectSearchInSidebar(true);
        m_sidebarPresenter.setSidebarVisible(true, true);
        m_projectSearchPanel->activate(*root, seed);
        return;
    }
    // Hiding a panel that isn't on show must stop here: going on would switch the sidebar from
    // another mode to the file list and move the focus to a pane.
    if (!isProjectSearchShown())
        return;
    m_projectSearchPanel->cancelSearch();
    showProjectSearchInSidebar(false);
    m_panes.refocus();
}

void FolderSearchPresenter::cancelSearch()
{
    if (m_projectSearchPanel)
        m_projectSearchPanel->cancelSearch();
}

void FolderSearchPresenter::showProjectSearchInSidebar(bool shown)
{
    // Both callers make sure the panel exists first, so the sidebar isn't handed a null panel
    // here.
    m_sidebar.setSearchPanel(m_projectSearchPanel);
    m_sidebar.setMode(shown ? SidebarViewController::Mode::search : SidebarViewController::Mode::files);
}

void FolderSearchPresenter::reactivateProjectSearch(const QString& folder)
{
    // When the folder is the one already searched, the panel is left alone and keeps its query and
    // results.
    if (isProjectSearchShown() && m_projectSearchPanel->root() != folder)
        m_projectSearchPanel->activate(folder, std::nullopt);
}

QList<std::shared_ptr<Document>> FolderSearchPresenter::documentsOfWindow() const
{
    return m_panes.documents();
}

std::shared_ptr<Document> FolderSearchPresenter::openDocumentAnywhere(const QString& path) const
{
    // This window's documents stand first in the list, ahead of those from the service, which may
    // name the same ones again.
    QList<std::shared_ptr<Document>> documents = documentsOfWindow();
    if (m_services.openDocuments)
        documents += m_services.openDocuments();
    return DocumentOpener::documentOfFile(documents, path);
}

ProjectSearchRunner::OpenBuffers FolderSearchPresenter::openBuffers() const
{
    ProjectSearchRunner::OpenBuffers buffers;
    QList<std::shared_ptr<Document>> documents =
        m_services.openDocuments ? m_services.openDocuments() : documentsOfWindow();
    // This window's documents last, so they win over nothing but themselves:
    // one file is one document whichever window shows it.
    if (m_services.openDocuments)
        documents += documentsOfWindow();
    for (const std::shared_ptr<Document>& document : std::as_const(documents)) {
        // Documents without a file have no path to be keyed by, and assets have no text to search,
        // so both are left out. The key is the standardized path, the same form performReplaceAll
        // gives its paths.
        if (document->filePath() && !document->assetKind())
            buffers.insert(Document::standardizedPath(*document->filePath()),
                           {document->textStorage()->string(), document->isDirty()});
    }
    return buffers;
}

void FolderSearchPresenter::openSearchResult(const QString& path, Range range)
{
    // A file open with unsaved edits in another window opens as that same
    // document, so the range found in its text selects the right place.
    PaneViewController* pane = m_panes.targetPane();
    const std::shared_ptr<Document> shared = openDocumentAnywhere(path);
    // With no open document, or no pane to put it in, the opener takes over both the loading and
    // the selection of the range.
    if (!pane || !shared) {
        m_opener.open(path, range, true, OpenPolicy::insertAfterActive);
        return;
    }
    pane->open(shared, nullptr, true, OpenPolicy::insertAfterActive);
    const int index = pane->indexOf(shared.get());
    // The index is negative if the pane ended up without a tab for the document; there is then no
    // text view to jump in.
    if (index >= 0)
        DocumentOpener::jump(range, pane->tabs()[index].textView);
}

void FolderSearchPresenter::confirmAndReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                                                 const QString& replacementTemplate)
{
    if (results.isEmpty())
        return;
    // This total serves the question only. For two files with 3 and 4 matches the text is built
    // from 7 and 2, while the replacement matches each text again and may count differently.
    int occurrences = 0;
    for (const SearchFileResult& result : results)
        occurrences += int(result.matches.size());
    // A single file is changed without asking, whatever the setting says. So is any list when the
    // window is gone, as there is nothing to attach the question to.
    if (results.size() <= 1 || !AppSettings::confirmsProjectReplace() || !m_window) {
        performReplaceAll(results, query, replacementTemplate);
        return;
    }
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = ProjectSearchText::confirmation(occurrences, results.size());
    spec.informativeText = QStringLiteral(
        "Morwick opens each file and makes the change in the editor. Nothing is written to disk until you save, "
        "and each file can be undone separately with Ctrl+Z.");
    spec.buttons = {QStringLiteral("Replace All"), QStringLiteral("Cancel")};
    spec.suppressionText = QStringLiteral("Don't ask again");
    QPointer<FolderSearchPresenter> self(this);
    Prompter::showAlert(m_window, spec, [self, results, query, replacementTemplate](const AlertAnswer& answer) {
        // Button 0 is Replace All, by its place in spec.buttons. Cancelling returns before the
        // suppression is looked at, so "Don't ask again" is stored only together with a yes.
        if (answer.button != 0)
            return;
        if (answer.suppressed)
            Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
        // The alert answers later, when the presenter may no longer exist; the setting above is
        // stored even then.
        if (self)
            self->performReplaceAll(results, query, replacementTemplate);
    });
}

void FolderSearchPresenter::performReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                                              const QString& replacementTemplate)
{
    // The pointer is set from the start of a run until its finished callback, which covers all the
    // turns of the event loop in between.
    if (m_folderReplacement) {
        QApplication::beep();
        return;
    }
    QStringList paths;
    for (const SearchFileResult& result : results)
        paths.append(Document::standardizedPath(result.path));
    // The replacement is a child of this presenter: its callbacks never
    // outlive it.
    const auto documentFor = [this](const QString& path, qsizetype index, QString& failure) {
        // An open document is preferred over loading from disk, so unsaved edits are kept and the
        // replacement lands in them.
        std::shared_ptr<Document> document = openDocumentAnywhere(path);
        if (!document) {
            try {
                if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(path))
                    document = Document::previewing(path, *kind);
                else
                    document = Document::contentsOf(path);
            } catch (const LocalizedError& error) {
                failure = error.errorDescription();
                // A null document together with the filled-in failure makes FolderReplacement list
                // the file as skipped and go on with the next one.
                return std::shared_ptr<Document>();
            }
            // Reached only for files loaded here; documents that were already open are not noted
            // again.
            RecentDocuments::note(path);
        }
        // Each document gets a tab in the target pane unless it has one. Only the first listed
        // file is brought forward if its tab exists, so the selection doesn't jump along with the
        // run. Without a pane the document is still returned and changed.
        if (PaneViewController* pane = m_panes.targetPane()) {
            const int at = pane->indexOf(document.get());
            if (at < 0)
                pane->open(document, nullptr, index == 0, OpenPolicy::insertAfterActive);
            else if (index == 0)
                pane->selectTab(at);
        }
        return document;
    };
    const auto finished = [this](const ReplaceOutcome& outcome) {
        // This callback is called from within the replacement's own nextFile, so deleting it at
        // once would pull the object from under its running method. Deferring also keeps the
        // outcome, a member of that object, valid for the report below.
        if (m_folderReplacement)
            m_folderReplacement->deleteLater();
        // Cleared before reporting, so that a new Replace All is accepted again even while the old
        // object waits for its deletion.
        m_folderReplacement = nullptr;
        m_panes.noteDocumentsChanged();
        reportReplacement(outcome);
    };
    m_folderReplacement = new FolderReplacement(paths, query, replacementTemplate, documentFor, finished, this);
    // Starting only queues the first turn, so m_folderReplacement is assigned before either
    // callback can run.
    m_folderReplacement->start();
}

void FolderSearchPresenter::reportReplacement(const ReplaceOutcome& outcome)
{
    if (m_projectSearchPanel) {
        // The panel searches again to show the changed texts; the outcome
        // stays in its summary until the user acts in the panel.
        m_projectSearchPanel->runSearchNow();
        m_projectSearchPanel->showSummary(ProjectSearchText::replaced(outcome.replaced, outcome.filesChanged));
    }
    // The alert is for skipped files alone; a run that changed everything shows just the summary
    // in the panel.
    if (outcome.skipped.isEmpty() || !m_window)
        return;
    QList<std::pair<QString, QString>> named;
    for (const auto& [path, reason] : outcome.skipped)
        named.append({QFileInfo(path).fileName(), reason});
    const auto [message, lines] = ProjectSearchText::skipped(named);
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = message;
    spec.informativeText = lines;
    Prompter::showAlert(m_window, spec, [](const AlertAnswer&) {});
}

// Built once on the first call and shared by all presenters, which is why each command takes the
// presenter as an argument.
const QHash<QString, FolderSearchPresenter::Command>& FolderSearchPresenter::commands()
{
    static const QHash<QString, Command> table = [] {
        QHash<QString, Command> t;
        t.insert(ActionName::showProjectSearch, [](FolderSearchPresenter& p, QObject*) {
            PaneViewController* pane = p.m_panes.focusedPane();
            // The focused pane's selection becomes the search seed; without such a pane there is
            // no seed.
            p.setProjectSearchVisible(true, pane ? pane->selectionForFind() : std::nullopt);
        });
        t.insert(ActionName::hideProjectSearch,
                 [](FolderSearchPresenter& p, QObject*) { p.setProjectSearchVisible(false, std::nullopt); });
        return t;
    }();
    return table;
}

bool FolderSearchPresenter::respondsTo(const QString& action) const
{
    return commands().contains(action);
}

void FolderSearchPresenter::perform(const QString& action, QObject* sender)
{
    // An unknown action yields a null function pointer from the table and is ignored.
    if (const Command command = commands().value(action))
        command(*this, sender);
}

} // namespace morwick
