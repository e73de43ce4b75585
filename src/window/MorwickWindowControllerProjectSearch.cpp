// Find in folder in a window: the commands that show and hide the panel in
// the sidebar, the panel's wiring, and replacing in every listed file.
//
// Open documents are searched and changed in their current text whichever
// window shows them, so a file with unsaved edits elsewhere is neither
// searched in its old disk text nor edited as a second copy.

#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/AssetFile.h"
#include "core/Defaults.h"
#include "core/RecentDocuments.h"
#include "platform/Prompter.h"
#include "platform/text/TextStorage.h"
#include "search/ProjectSearchPanelView.h"
#include "search/ProjectSearchText.h"
#include "search/SearchQuery.h"
#include "sidebar/SidebarViewController.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"
#include "window/TerminalPresenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Runs the search of a folder from the sidebar and puts its replacements into documents held in
// memory. The show command makes the panel when there is none and wires its callbacks back to this
// controller, which then opens results, supplies the texts of open documents and starts
// replacements. One lookup shared by the whole process widens the set of open documents beyond
// this window; while it is empty, only this window's own documents count. Replace All goes through
// a confirmation to a single running FolderReplacement, and its end clears the way for the next
// one before the panel is told the outcome.
MorwickWindowController::OpenDocumentsLookup& openDocumentsLookup()
{
    // A function-local static is made at the first call, so it is ready whatever the order in
    // which other static objects start.
    static MorwickWindowController::OpenDocumentsLookup lookup;
    return lookup;
}

} // namespace

// Changes the lookup for all windows at once. An empty one is allowed: the code below tests it
// before each call.
void MorwickWindowController::setOpenDocumentsLookup(OpenDocumentsLookup lookup)
{
    openDocumentsLookup() = std::move(lookup);
}

void MorwickWindowController::addProjectSearchCommands(CommandTable& table)
{
    table.insert(QStringLiteral("showProjectSearch:"), [](MorwickWindowController& c, QObject*) {
        // The focused pane's selection becomes the seed of the query; with no focused pane there
        // is no seed.
        c.setProjectSearchVisible(true, c.m_focusedPane ? c.m_focusedPane->selectionForFind() : std::nullopt);
    });
    table.insert(QStringLiteral("hideProjectSearch:"),
                 [](MorwickWindowController& c, QObject*) { c.setProjectSearchVisible(false, std::nullopt); });
}

ProjectSearchPanelView* MorwickWindowController::projectSearchPanel() const
{
    return m_projectSearchPanel.data();
}

// Both tests are needed: hiding only switches the sidebar's mode and keeps the panel, so a panel
// that exists may well be out of sight.
bool MorwickWindowController::isProjectSearchShown() const
{
    return m_projectSearchPanel && m_sidebar->mode() == SidebarViewController::Mode::search;
}

ProjectSearchPanelView* MorwickWindowController::makeProjectSearchPanel()
{
    // The sidebar hosts the panel in its search mode.
    auto* panel = new ProjectSearchPanelView;
    m_sidebar->setSearchPanel(panel);
    // The callbacks hold a guarded pointer, which turns null when the controller is destroyed; a
    // late call from the panel then does nothing.
    QPointer<MorwickWindowController> self(this);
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
    // The panel gets a function, not a list, so each call reads the texts as they are at that
    // moment. Without a controller it yields an empty set.
    panel->openBuffersProvider = [self] { return self ? self->openBuffers() : ProjectSearchRunner::OpenBuffers(); };
    return panel;
}

void MorwickWindowController::setProjectSearchVisible(bool visible, const std::optional<QString>& seed)
{
    if (visible) {
        const std::optional<QString>& root = m_sidebar->rootFolder();
        // With no folder the method returns before anything is touched: overlays, terminals and
        // the sidebar stay as they were.
        if (!root) {
            QApplication::beep();
            m_statusBar->showMessage(QStringLiteral("Open a folder to search"), 1.5);
            return;
        }
        dismissOverlays();
        m_terminalPresenter->setTerminalSessionsVisible(false);
        // A panel made earlier is used again, so the callbacks are wired once per panel.
        if (!m_projectSearchPanel)
            m_projectSearchPanel = makeProjectSearchPanel();
        showProjectSearchInSidebar(true);
        setSidebarVisible(true, true);
        // The root is passed at each showing, so a folder changed while the panel was hidden takes
        // effect here.
        m_projectSearchPanel->activate(*root, seed);
        return;
    }
    // Hiding a panel that is not shown must end here, or the lines below would pull the keyboard
    // into the editor for no reason.
    if (!isProjectSearchShown())
        return;
    m_projectSearchPanel->cancelSearch();
    showProjectSearchInSidebar(false);
    if (PaneViewController* pane = m_focusedPane) {
        setFocusedPane(pane);
        pane->focusEditor();
    }
}

void MorwickWindowController::showProjectSearchInSidebar(bool shown)
{
    m_sidebar->setSearchPanel(m_projectSearchPanel);
    m_sidebar->setMode(shown ? SidebarViewController::Mode::search : SidebarViewController::Mode::files);
}

// Follows a change of the sidebar's folder. With the same folder nothing is activated again, and a
// hidden panel is left alone because showing it passes the root anyway.
void MorwickWindowController::reactivateProjectSearch(const QString& folder)
{
    if (isProjectSearchShown() && m_projectSearchPanel->root() != folder)
        m_projectSearchPanel->activate(folder, std::nullopt);
}

// Looks through this window's documents and then those of the lookup. Null tells the callers that
// the file is not open: openSearchResult then goes by path, and performReplaceAll reads the file
// itself.
std::shared_ptr<Document> MorwickWindowController::openDocumentAnywhere(const QString& path) const
{
    QList<std::shared_ptr<Document>> documents = allDocuments();
    if (openDocumentsLookup())
        documents += openDocumentsLookup()();
    return DocumentOpener::documentOfFile(documents, path);
}

ProjectSearchRunner::OpenBuffers MorwickWindowController::openBuffers() const
{
    ProjectSearchRunner::OpenBuffers buffers;
    // Without a lookup this window's documents are the whole list, and the step below adds
    // nothing.
    QList<std::shared_ptr<Document>> documents = openDocumentsLookup() ? openDocumentsLookup()() : allDocuments();
    // This window's documents last, so they win over nothing but themselves:
    // one file is one document whichever window shows it.
    if (openDocumentsLookup())
        documents += allDocuments();
    for (const std::shared_ptr<Document>& document : std::as_const(documents)) {
        // An untitled document has no path to be listed under, and an asset has no text to search.
        // The keys are standardized paths, the same form performReplaceAll gives its paths.
        if (document->filePath() && !document->assetKind())
            buffers.insert(Document::standardizedPath(*document->filePath()),
                           {document->textStorage()->string(), document->isDirty()});
    }
    return buffers;
}

void MorwickWindowController::openSearchResult(const QString& path, Range range)
{
    // A file open with unsaved edits in another window opens as that same
    // document, so the range found in its text selects the right place.
    PaneViewController* pane = targetPane();
    const std::shared_ptr<Document> shared = openDocumentAnywhere(path);
    // Without an open document, or a pane to put it in, the opener takes over and gets the range
    // along with the path.
    if (!pane || !shared) {
        documentOpener().open(path, range, true, OpenPolicy::insertAfterActive);
        return;
    }
    pane->open(shared, nullptr, true, OpenPolicy::insertAfterActive);
    const int index = pane->indexOf(shared.get());
    // The tab is looked up after opening, since its place depends on where the pane put it. A
    // negative index means there is no such tab, and the jump is left out.
    if (index >= 0)
        DocumentOpener::jump(range, pane->tabs()[index].textView);
}

void MorwickWindowController::confirmAndReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                                                   const QString& replacementTemplate)
{
    if (results.isEmpty())
        return;
    // Adds up matches, not files: three files with 2, 5 and 1 matches give 8 occurrences, and the
    // question names both numbers.
    int occurrences = 0;
    for (const SearchFileResult& result : results)
        occurrences += int(result.matches.size());
    // The question is asked only for two files or more. One file with 40 matches is changed at
    // once, as is any number when the setting is off or there is no window to ask on.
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
    QPointer<MorwickWindowController> self(this);
    Prompter::showAlert(m_window, spec, [self, results, query, replacementTemplate](const AlertAnswer& answer) {
        // Button 0 is Replace All. Any other answer returns before the checkbox is read, so "Don't
        // ask again" ticked together with Cancel is not stored.
        if (answer.button != 0)
            return;
        // The setting is not tied to this window, so it is stored even if the controller is gone
        // by now.
        if (answer.suppressed)
            Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
        if (self)
            self->performReplaceAll(results, query, replacementTemplate);
    });
}

void MorwickWindowController::performReplaceAll(const QList<SearchFileResult>& results, const SearchQuery& query,
                                                const QString& replacementTemplate)
{
    // One replacement runs at a time. The member is set until the callback for the end clears it,
    // and a second request meanwhile only beeps.
    if (m_folderReplacement) {
        QApplication::beep();
        return;
    }
    // Only the paths are taken from the results. The matches are not passed on; the replacement
    // gets the query and the template instead.
    QStringList paths;
    for (const SearchFileResult& result : results)
        paths.append(Document::standardizedPath(result.path));
    // The replacement is a child of this controller: its callbacks never
    // outlive it.
    const auto documentFor = [this](const QString& path, qsizetype index, QString& failure) {
        // An open document comes first, so the change lands in its current text, unsaved edits
        // included. The disk is read only when no window has the file.
        std::shared_ptr<Document> document = openDocumentAnywhere(path);
        if (!document) {
            try {
                if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(path))
                    document = Document::previewing(path, *kind);
                else
                    document = Document::contentsOf(path);
            } catch (const LocalizedError& error) {
                failure = error.errorDescription();
                // The type is written out because the lambda's return type is deduced: a plain
                // nullptr would not agree with the return at the end. The reason travels in
                // `failure`.
                return std::shared_ptr<Document>();
            }
            // Only a file read here is noted as recent; one that was already open is not noted
            // again.
            RecentDocuments::note(path);
        }
        // Each document gets a tab in the target pane if it has none there. Among tabs that exist
        // already, only the first file's (index 0) is selected, so a run over many files does not
        // flip through them.
        if (PaneViewController* pane = targetPane()) {
            const int at = pane->indexOf(document.get());
            if (at < 0)
                pane->open(document, nullptr, index == 0, OpenPolicy::insertAfterActive);
            else if (index == 0)
                pane->selectTab(at);
        }
        return document;
    };
    const auto finished = [this](const ReplaceOutcome& outcome) {
        // The replacement calls this itself, so it is deleted later, from the event loop, and not
        // while its own code may still be running. Clearing the member at once lets a new
        // replacement start.
        if (m_folderReplacement)
            m_folderReplacement->deleteLater();
        m_folderReplacement = nullptr;
        updateWindowTitle();
        reportReplacement(outcome);
    };
    // The member is set before start(), so that even a replacement that finished within that call
    // would be found and cleared by the callback.
    m_folderReplacement = new FolderReplacement(paths, query, replacementTemplate, documentFor, finished, this);
    m_folderReplacement->start();
}

void MorwickWindowController::reportReplacement(const ReplaceOutcome& outcome)
{
    if (m_projectSearchPanel) {
        // The panel searches again to show the changed texts; the outcome
        // stays in its summary until the user acts in the panel.
        m_projectSearchPanel->runSearchNow();
        m_projectSearchPanel->showSummary(ProjectSearchText::replaced(outcome.replaced, outcome.filesChanged));
    }
    // Skipped files alone bring up an alert. When every file was handled, the panel's summary is
    // the whole report.
    if (outcome.skipped.isEmpty() || !m_window)
        return;
    QList<std::pair<QString, QString>> named;
    // The alert shows bare file names: "/notes/a.md" is listed as "a.md" with its reason.
    for (const auto& [path, reason] : outcome.skipped)
        named.append({QFileInfo(path).fileName(), reason});
    const auto [message, lines] = ProjectSearchText::skipped(named);
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = message;
    spec.informativeText = lines;
    Prompter::showAlert(m_window, spec, [](const AlertAnswer&) {});
}

} // namespace morwick
