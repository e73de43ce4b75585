// Opening files and folders into a window: the one road of a file to a
// pane, the folder switch with its review of the documents left outside,
// revealing a document, jumping to a range, the bookkeeping after files
// move or vanish, and the closed-tab stack.

#include "window/DocumentOpener.h"

#include "core/AppSettings.h"
#include "core/AssetFile.h"
#include "core/DiskStamp.h"
#include "core/Document.h"
#include "core/FileIdentity.h"
#include "core/LocalizedError.h"
#include "core/RecentDocuments.h"
#include "editor/EditorTextView.h"
#include "textview/FindIndicator.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentCloser.h"
#include "window/EditorColumnView.h"
#include "window/ErrorAlert.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// The folder's path with one trailing "/", so that "b/" never prefixes
// "bc/...".
QString folderPrefix(const QString& folder)
{
    // A root of "/" already ends in the separator and stays "/", while "/a/b" becomes "/a/b/".
    const QString path = Document::standardizedPath(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The prefix must come from folderPrefix. The match is case-sensitive, and the folder's own path
// without its trailing "/" does not count as inside.
bool isInside(const QString& path, const QString& prefix)
{
    return Document::standardizedPath(path).startsWith(prefix);
}

using OpenerCommand = void (*)(DocumentOpener&);

// One table answers both respondsTo and perform, so an action that is claimed can also be run. The
// lambdas capture nothing, which lets them convert to plain function pointers.
const QHash<QString, OpenerCommand>& openerCommands()
{
    static const QHash<QString, OpenerCommand> table{
        {ActionName::newTab, [](DocumentOpener& o) { o.newTab(); }},
        {ActionName::openDocument, [](DocumentOpener& o) { o.openDocument(); }},
        {ActionName::openFolder, [](DocumentOpener& o) { o.openFolder(); }},
        {ActionName::reopenClosedTab, [](DocumentOpener& o) { o.reopenClosedTab(); }},
    };
    return table;
}

} // namespace

// The panes, sidebar, status bar and services are kept as references and must outlive the opener.
// The closed-tab stack works on the scratch store of the services, and the closer stays null until
// setReviewer is called.
DocumentOpener::DocumentOpener(MorwickWindowController* asking, QWidget* window, PaneSet& panes,
                               SidebarViewController& sidebar, StatusBarView& statusBar,
                               const WindowServices& services)
    : m_asking(asking)
    , m_window(window)
    , m_panes(panes)
    , m_sidebar(sidebar)
    , m_statusBar(statusBar)
    , m_services(services)
    , m_closedTabs(services.scratchStore)
{
}

DocumentOpener::~DocumentOpener() = default;

void DocumentOpener::setReviewer(DocumentCloser* closer)
{
    m_closer = closer;
}

bool DocumentOpener::respondsTo(const QString& action) const
{
    return openerCommands().contains(action);
}

void DocumentOpener::perform(const QString& action, QObject*)
{
    // An unknown action yields a null function pointer from value(), so nothing runs.
    if (const OpenerCommand command = openerCommands().value(action))
        command(*this);
}

std::shared_ptr<Document> DocumentOpener::open(const QString& path, std::optional<Range> selecting, bool activate,
                                               OpenPolicy policy)
{
    const QString standardized = Document::standardizedPath(path);
    // Folders are sorted out before a pane is looked for, so a folder can be opened even when
    // there is no target pane.
    if (NativePath::isDirectory(standardized)) {
        openFolder(standardized);
        return nullptr;
    }
    PaneViewController* pane = m_panes.targetPane();
    if (!pane)
        return nullptr;
    std::shared_ptr<Document> shown;
    try {
        // Only LocalizedError turns into an alert here; another exception would pass on to the
        // caller.
        shown = document(standardized);
    } catch (const LocalizedError& error) {
        ErrorAlert::show(m_window, error);
        return nullptr;
    }
    pane->open(shown, nullptr, activate, policy);
    // The tab's text view can be looked up only once the pane has opened the document. A missing
    // tab is skipped here, and jump itself ignores a null view.
    if (selecting) {
        const int index = pane->indexOf(shown.get());
        if (index >= 0)
            jump(*selecting, pane->tabs()[index].textView);
    }
    return shown;
}

std::shared_ptr<Document> DocumentOpener::document(const QString& path)
{
    const QString standardized = Document::standardizedPath(path);
    // The file open through another path is that open document: its tab
    // keeps the path it was opened by.
    if (std::shared_ptr<Document> open = documentOfFile(m_panes.documents(), standardized))
        return open;
    std::shared_ptr<Document> made;
    if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(standardized))
        made = Document::previewing(standardized, *kind);
    else
        made = Document::contentsOf(standardized);
    // Noted only after the read succeeded, so a file that throws never gets here. A document that
    // was already open returned earlier and is not noted again.
    RecentDocuments::note(standardized);
    return made;
}

std::shared_ptr<Document> DocumentOpener::documentOfFile(const QList<std::shared_ptr<Document>>& documents,
                                                         const QString& path)
{
    const QString standardized = Document::standardizedPath(path);
    // This pass runs over the whole list before identities are compared, so an exact path wins
    // over an earlier document that reached the same file by a link. An untitled document has no
    // path and never equals the string.
    for (const std::shared_ptr<Document>& document : documents) {
        if (document->filePath() == standardized)
            return document;
    }
    // Only a file that exists can be reached by another path; one stat for
    // it and one for each document's file, once per lookup.
    const std::optional<FileIdentity> identity = FileIdentity::of(standardized);
    if (!identity)
        return nullptr;
    for (const std::shared_ptr<Document>& document : documents) {
        if (document->filePath() && FileIdentity::names(standardized, identity, *document->filePath()))
            return document;
    }
    return nullptr;
}

void DocumentOpener::newTab()
{
    PaneViewController* pane = m_panes.targetPane();
    if (!pane)
        return;
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    m_panes.focusPane(pane);
}

void DocumentOpener::openDocument()
{
    if (!m_window)
        return;
    OpenPanelSpec spec;
    spec.selection = PanelSelection::FilesAndFolders;
    spec.allowsMultiple = true;
    // The panel answers through a callback, and the opener may be gone by then. The guarded
    // pointer turns null in that case, and the callback does nothing.
    QPointer<DocumentOpener> self(this);
    Prompter::showOpenPanel(m_window, spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        // With routing in place the application decides where the picks go. Otherwise each pick
        // passes through open in the order given, which also tells folders from files.
        if (self->m_services.routing.openPicked) {
            self->m_services.routing.openPicked(paths, self->m_asking);
            return;
        }
        for (const QString& path : paths)
            self->open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    });
}

void DocumentOpener::openFolder()
{
    if (!m_window)
        return;
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    QPointer<DocumentOpener> self(this);
    Prompter::showOpenPanel(m_window, spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        // The panel is not set to allow several folders, so only the first path is used.
        if (self->m_services.routing.placeFolder)
            self->m_services.routing.placeFolder(paths.front(), self->m_asking);
        else
            self->openFolder(paths.front());
    });
}

void DocumentOpener::openFolder(const QString& folder)
{
    const QString standardized = Document::standardizedPath(folder);
    const std::optional<QString> shown = m_sidebar.rootFolder();
    // With no folder shown yet, or the same one again, there is no switch to review: the folder is
    // applied at once and documents outside it stay open.
    if (!shown || Document::standardizedPath(*shown) == standardized) {
        applyFolder(standardized);
        return;
    }
    QPointer<DocumentOpener> self(this);
    // The answer may come after this method has returned, so the path is captured by value and the
    // opener is checked again before it is used.
    closeDocuments(standardized, [self, standardized](bool proceed) {
        if (proceed && self)
            self->applyFolder(standardized);
    });
}

void DocumentOpener::switchToFolder(const QString& folder)
{
    if (m_services.routing.switchToFolder)
        m_services.routing.switchToFolder(folder, m_asking);
    else
        openFolder(folder);
}

void DocumentOpener::applyFolder(const QString& folder)
{
    m_sidebar.setRoot(Document::standardizedPath(folder));
    // The signal carries the root as the sidebar reports it, so setRoot must come first and must
    // leave a root folder set, or the dereference has nothing to read.
    Q_EMIT folderApplied(*m_sidebar.rootFolder());
}

void DocumentOpener::closeDocuments(const QString& outsideFolder, std::function<void(bool)> completion)
{
    const QString prefix = folderPrefix(outsideFolder);
    QList<std::shared_ptr<Document>> outside;
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        // Untitled documents have no path and so belong to no folder: they are never counted as
        // outside and stay open through the switch.
        if (document->filePath() && !isInside(*document->filePath(), prefix))
            outside << document;
    }
    if (outside.isEmpty()) {
        completion(true);
        return;
    }
    QList<std::shared_ptr<Document>> unsaved;
    for (const std::shared_ptr<Document>& document : std::as_const(outside)) {
        if (document->isDirty())
            unsaved << document;
    }
    QPointer<DocumentOpener> self(this);
    // The lambda holds the outside documents by shared pointer, so they live until the review
    // answers. Each path through it calls the completion once, with false when the switch was
    // refused or the opener is gone.
    const auto proceed = [self, outside, completion](bool approved) {
        if (!approved || !self) {
            completion(false);
            return;
        }
        const QList<PaneViewController*> panes = self->m_panes.panes();
        for (PaneViewController* pane : panes) {
            // Runs backwards because removing a tab shifts the later ones down: after taking tab 1
            // out of three, the old tab 2 sits at 1, and a forward loop would skip it. The other
            // panes are searched too, since one document may have tabs in several.
            for (int i = pane->tabs().size() - 1; i >= 0; --i) {
                if (outside.contains(pane->tabs()[i].document))
                    pane->removeTab(i, false);
            }
        }
        self->forgetClosedTabsKeepingTexts();
        // A window left without documents gets an untitled one before empty panes are collapsed,
        // so the pane that receives it is no longer empty and survives the next loop.
        if (self->m_panes.documents().isEmpty()) {
            if (PaneViewController* pane = self->m_panes.targetPane())
                pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
        }
        // The list was taken before any collapse, so each turn asks again whether the pane still
        // belongs to the set and whether more than one is left. The last pane is therefore never
        // collapsed, even when it is empty.
        for (PaneViewController* pane : panes) {
            if (self->m_panes.panes().size() > 1 && self->m_panes.contains(pane) && pane->tabs().isEmpty())
                self->m_panes.collapse(pane);
        }
        self->m_panes.noteDocumentsChanged();
        completion(true);
    };
    if (unsaved.isEmpty()) {
        proceed(true);
        return;
    }
    // With nobody to ask, the refusal still goes through the lambda, so the caller gets its answer
    // and no tab is closed.
    if (m_closer)
        m_closer->review(unsaved, proceed);
    else
        proceed(false);
}

// The closed tabs belong to the old folder, but a tab that closed with
// unsaved text (kept because the session keeps unsaved changes) holds the
// only copy of that text: those entries stay, under their own scratch
// files, the rest go.
void DocumentOpener::forgetClosedTabsKeepingTexts()
{
    // The texts are lifted into memory first, because clear() empties the stack. Entries without a
    // scratch ID, or whose text is not handed back, are left out. The rest are pushed again in the
    // order they were read, with their old scratch IDs.
    QList<std::pair<ClosedTabStack::Entry, QString>> kept;
    for (const ClosedTabStack::Entry& entry : m_closedTabs.entries()) {
        if (!entry.scratchID)
            continue;
        if (const std::optional<QString> text = m_closedTabs.takeKeptText(entry))
            kept.append({entry, *text});
    }
    m_closedTabs.clear();
    for (const auto& [entry, text] : std::as_const(kept))
        m_closedTabs.push(entry.path, entry.selectionLocation, entry.selectionLength, text, entry.scratchID);
}

void DocumentOpener::jump(Range range, EditorTextView* view)
{
    if (!view)
        return;
    const int length = int(view->string().size());
    // The location is clamped first, because the room left for the length depends on it. In a text
    // of 10 characters, a range at 8 of length 5 becomes 8 and 2, and one at 20 of length 3
    // becomes 10 and 0.
    const int location = std::clamp(range.loc, 0, length);
    const int clampedLength = std::clamp(range.len, 0, length - location);
    const Range clamped(location, clampedLength);
    view->setSelectedRange(Range(location, 0));
    view->centerRangeInViewport(clamped);
    QPointer<EditorTextView> guard(view);
    // The caret and a first centring happen at once; the second centring and the indicator wait
    // for the next turn of the event loop. With the view as the timer's context, Qt drops the call
    // if the view is destroyed first.
    QTimer::singleShot(0, view, [guard, clamped] {
        if (!guard)
            return;
        guard->centerRangeInViewport(clamped);
        guard->findIndicator().show(clamped);
    });
}

void DocumentOpener::noteFileMoved(const QString& from, const QString& to)
{
    const QString source = Document::standardizedPath(from);
    const QString target = Document::standardizedPath(to);
    const QString prefix = folderPrefix(source);
    // A file moved away from under the other path a document reached it by
    // (a link to it now leads nowhere) is followed to its new name, so the
    // document goes on editing that file and no other.
    std::optional<FileIdentity> moved;
    bool movedAsked = false;
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (!document->filePath())
            continue;
        const QString path = *document->filePath();
        if (path == source) {
            document->noteFileMoved(target);
        } else if (path.startsWith(prefix)) {
            // Handles a moved folder. From "/a/old" to "/a/new", the prefix "/a/old/" has 7
            // characters, so "/a/old/x/f.txt" keeps "x/f.txt" and becomes "/a/new/x/f.txt".
            document->noteFileMoved(target + QLatin1Char('/') + path.mid(prefix.size()));
        } else if (const std::optional<DiskStamp> stamp = document->diskStamp(); stamp && stamp->identifier) {
            // The target is looked up at most once per move, and only if some document needs it.
            // The separate flag is needed because an empty identity is also an answer and must not
            // cause another lookup.
            if (!movedAsked) {
                moved = FileIdentity::of(target);
                movedAsked = true;
            }
            const FileIdentity was{stamp->identifier->device, stamp->identifier->inode};
            // Two things must hold: the document's last known device and inode are those of the
            // moved file, and its own path no longer leads to a file. A second hard link that
            // still exists therefore keeps its path.
            if (moved == was && !FileIdentity::of(path))
                document->noteFileMoved(target);
        }
    }
    m_closedTabs.noteFileMoved(source, target);
    m_panes.noteDocumentsChanged();
}

void DocumentOpener::noteFileDeleted(const QString& path)
{
    const QString removed = Document::standardizedPath(path);
    const QString prefix = folderPrefix(removed);
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (!document->filePath())
            continue;
        const QString file = *document->filePath();
        // Matches the removed file itself or, when a folder was removed, the files below it. The
        // documents are only told of the loss; this method closes no tab.
        if (file != removed && !file.startsWith(prefix))
            continue;
        document->noteDeletedOnDisk();
    }
    m_panes.noteDocumentsChanged();
}

// ---- Closed-tab stack

void DocumentOpener::noteTabWillClose(const std::shared_ptr<Document>& document)
{
    // The result is ignored: this close goes ahead whether or not the text could be written. A
    // close that depends on the text being kept uses keepClosingTab.
    recordClosingTab(document);
}

bool DocumentOpener::keepClosingTab(const std::shared_ptr<Document>& document)
{
    if (recordClosingTab(document))
        return true;
    // The text is in memory only: its entry, the last one, goes again, and
    // the tab stays open for the close to ask about it.
    if (std::optional<ClosedTabStack::Entry> entry = m_closedTabs.pop())
        m_closedTabs.takeKeptText(*entry);
    return false;
}

bool DocumentOpener::recordClosingTab(const std::shared_ptr<Document>& document)
{
    // Only a document's last tab is recorded; while another pane shows it, closing one tab loses
    // nothing. The tab must still be in its pane at this point, because after removal the count
    // would be 0 and nothing would be pushed.
    if (!document || m_panes.openCount(document.get()) != 1)
        return true;
    const QString text = document->textStorage()->string();
    const bool untitled = !document->filePath();
    // While the session keeps unsaved text, a closed tab carries its text along.
    const bool carriesText = DocumentCloser::sessionKeepsUnsavedText(m_services)
        && (document->isDirty() || (untitled && !text.isEmpty()));
    // An untitled document that carries no text has neither a path nor content to bring back, so
    // it leaves no entry. This counts as success, and keepClosingTab lets such a tab close.
    if (untitled && !carriesText)
        return true;
    qint64 location = 0;
    qint64 length = 0;
    // The selection is read from the document's first view; without a view the entry records 0 and
    // 0.
    const QList<DocumentTextView*> views = document->textViews();
    if (!views.isEmpty()) {
        if (TextView* view = views.first()->textView()) {
            location = view->selectedRange().loc;
            length = view->selectedRange().len;
        }
    }
    // An entry without text is reopened from its file on disk, so the text is passed only when it
    // has to be carried along.
    return m_closedTabs.push(document->filePath(), location, length,
                             carriesText ? std::optional<QString>(text) : std::nullopt);
}

void DocumentOpener::reopenClosedTab()
{
    // Asked before the loop, because the loop may drain the stack and the final message has to
    // tell an empty stack from one whose entries all failed.
    const bool wasEmpty = m_closedTabs.isEmpty();
    // Goes from the latest entry back until one can be reopened. Entries passed over on the way
    // have been popped and do not return to the stack.
    while (std::optional<ClosedTabStack::Entry> entry = m_closedTabs.pop()) {
        // Kept text is tried before the file on disk, since it may hold changes that the file
        // never received.
        const std::optional<QString> kept = m_closedTabs.takeKeptText(*entry);
        const std::optional<QString>& path = entry->path;
        if (kept) {
            // The file is open here again: its kept text must not be thrown
            // away, so it comes back in an untitled tab beside the file.
            const bool fileOpen = path && documentOfFile(m_panes.documents(), *path);
            // A folder now stands where the file was: the text comes back
            // untitled rather than bound to the folder.
            const bool folderThere = path && QFileInfo(*path).isDir();
            std::shared_ptr<Document> document;
            try {
                document = Document::restoringFrom(fileOpen || folderThere ? std::nullopt : path, kept);
            } catch (...) {
                continue;
            }
            PaneViewController* pane = m_panes.targetPane();
            if (!pane || !document)
                continue;
            // The text goes on under the entry's scratch file.
            if (entry->scratchID)
                document->adoptSessionScratchID(*entry->scratchID);
            pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
            const int at = pane->indexOf(document.get());
            if (at >= 0 && pane->tabs()[at].textView) {
                // The text may be shorter than the saved position: 120 in a text of 50 characters
                // becomes 50. The clamp works in 64 bits, so the narrowing to int comes after the
                // value is in range. Only the caret returns, not the selection's length.
                const int length = int(document->textStorage()->string().size());
                pane->tabs()[at].textView->setSelectedRange(
                    Range(int(std::clamp<qint64>(entry->selectionLocation, 0, length)), 0));
            }
            m_panes.noteDocumentsChanged();
            return;
        }
        // A folder now at the path is no closed file: opening it would
        // switch the window's folder.
        if (!path || !QFileInfo::exists(*path) || QFileInfo(*path).isDir())
            continue;
        open(*path, std::nullopt, true, OpenPolicy::insertAfterActive);
        restoreCaret(*entry, *path);
        return;
    }
    // Reached only when no entry could be brought back. With two closed files that have both been
    // deleted, both entries are popped, and the message says the closed file no longer exists.
    QApplication::beep();
    m_statusBar.showMessage(wasEmpty ? QStringLiteral("Nothing to reopen") : QStringLiteral("Closed file no longer exists"),
                            1.5);
}

// Finds the document by its path and moves the caret in the focused pane only. If the file could
// not be opened, or that pane has no text view for it, the carets stay where they are.
void DocumentOpener::restoreCaret(const ClosedTabStack::Entry& entry, const QString& path)
{
    const QString standard = Document::standardizedPath(path);
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (document->filePath() != standard)
            continue;
        PaneViewController* focused = m_panes.focusedPane();
        if (!focused)
            return;
        const int at = focused->indexOf(document.get());
        if (at < 0 || !focused->tabs()[at].textView)
            return;
        // The file was read again from disk and may have shrunk since its tab closed, so the saved
        // position is limited to the present length.
        const int length = int(document->textStorage()->string().size());
        focused->tabs()[at].textView->setSelectedRange(
            Range(int(std::clamp<qint64>(entry.selectionLocation, 0, length)), 0));
        return;
    }
}

} // namespace morwick
