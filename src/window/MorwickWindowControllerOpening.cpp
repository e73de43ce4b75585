// Opening files and folders into a window: the one road of a file to a
// pane, the window's document inventory, the folder switch with its review
// of the documents left outside, revealing a document, jumping to a range,
// and the bookkeeping after files move or vanish.

#include "window/MorwickWindowController.h"

#include "core/AssetFile.h"
#include "core/DiskStamp.h"
#include "core/Document.h"
#include "core/FileIdentity.h"
#include "core/RecentDocuments.h"
#include "editor/EditorTextView.h"
#include "platform/NativePath.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "sidebar/SidebarViewController.h"
#include "window/EditorColumnView.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace morwick {

namespace {

// The folder's path with one trailing "/", so that "b/" never prefixes
// "bc/...".
QString folderPrefix(const QString& folder)
{
    const QString path = Document::standardizedPath(folder);
    // The root folder already ends in a slash and is returned as it is, so it does not become
    // "//".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isInside(const QString& path, const QString& prefix)
{
    // A folder is not inside itself: "/p/b" does not begin with "/p/b/".
    return Document::standardizedPath(path).startsWith(prefix);
}

MorwickWindowController::Routing& routing()
{
    // One value for the whole process, shared by every window's controller and made on first use.
    // Until setRouting fills it, its functions are empty and callers take their fallback.
    static MorwickWindowController::Routing value;
    return value;
}

} // namespace

void MorwickWindowController::switchToFolder(const QString& folder)
{
    // The routing function, when set, decides which window shows the folder and gets this
    // controller as the one that asked. Without one the folder opens here.
    if (routing().switchToFolder)
        routing().switchToFolder(folder, this);
    else
        openFolder(folder);
}

void MorwickWindowController::setRouting(Routing value)
{
    routing() = std::move(value);
}

bool MorwickWindowController::canMakeWindow()
{
    return bool(routing().makeWindow);
}

MorwickWindowController* MorwickWindowController::makeWindow()
{
    // Null when no makeWindow function is set; canMakeWindow() tells this beforehand.
    return routing().makeWindow ? routing().makeWindow() : nullptr;
}

void MorwickWindowController::addOpeningCommands(CommandTable& table)
{
    table.insert(QStringLiteral("newTab:"), [](MorwickWindowController& c, QObject*) { c.newTab(); });
    table.insert(QStringLiteral("openDocument:"), [](MorwickWindowController& c, QObject*) { c.openDocument(); });
    table.insert(QStringLiteral("openFolder:"), [](MorwickWindowController& c, QObject*) { c.openFolder(); });
}

PaneViewController* MorwickWindowController::targetPane() const
{
    // Falls back to the first pane when none has the focus, so the result is null only in a window
    // without panes or with a null first entry.
    if (m_focusedPane)
        return m_focusedPane;
    return m_panes.isEmpty() ? nullptr : m_panes.front();
}

void MorwickWindowController::focusPane(PaneViewController* pane)
{
    if (!pane)
        return;
    setFocusedPane(pane);
    pane->focusEditor();
}

void MorwickWindowController::showError(const LocalizedError& error)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = error.errorDescription();
    alert.informativeText = error.recoverySuggestion();
    Prompter::showAlert(m_window, alert, [](const AlertAnswer&) {});
}

// Brings a file into the target pane, or hands a folder to openFolder. Null is not always a
// failure: it is returned for a folder, for a window with no pane, and for a file that could not
// be read, which also shows an alert.
std::shared_ptr<Document> MorwickWindowController::open(const QString& path, std::optional<Range> selecting,
                                                        bool activate, OpenPolicy policy)
{
    const QString standardized = Document::standardizedPath(path);
    if (NativePath::isDirectory(standardized)) {
        openFolder(standardized);
        return nullptr;
    }
    PaneViewController* pane = targetPane();
    if (!pane)
        return nullptr;
    std::shared_ptr<Document> shown;
    // document() builds the document from the file and may throw; catching it here leaves the pane
    // as it was, since no tab has been added yet.
    try {
        shown = document(standardized);
    } catch (const LocalizedError& error) {
        showError(error);
        return nullptr;
    }
    pane->open(shown, nullptr, activate, policy);
    if (selecting) {
        // The tab is looked up after the open, as the pane and the policy decide where it lands. A
        // jump is left out if the pane has no tab for the document.
        const int index = pane->indexOf(shown.get());
        if (index >= 0)
            jump(*selecting, pane->tabs()[index].textView);
    }
    return shown;
}

std::shared_ptr<Document> MorwickWindowController::document(const QString& path)
{
    const QString standardized = Document::standardizedPath(path);
    // The file open through another path is that open document: its tab
    // keeps the path it was opened by.
    if (std::shared_ptr<Document> open = documentOfFile(allDocuments(), standardized))
        return open;
    std::shared_ptr<Document> made;
    if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(standardized))
        made = Document::previewing(standardized, *kind);
    else
        made = Document::contentsOf(standardized);
    // Reached only when the document was made: a throw above skips it, so a file that failed to
    // load is not noted as recent. A file that is already open returns earlier and is not noted
    // again.
    RecentDocuments::note(standardized);
    return made;
}

QList<std::shared_ptr<Document>> MorwickWindowController::allDocuments() const
{
    QList<std::shared_ptr<Document>> documents;
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            // Compared by address, so a document shown in several panes is listed once, in the
            // order of panes and then tabs. Panes holding A, B and B, C give A, B, C.
            if (tab.document && !documents.contains(tab.document))
                documents << tab.document;
        }
    }
    return documents;
}

std::shared_ptr<Document> MorwickWindowController::documentOfFile(const QList<std::shared_ptr<Document>>& documents,
                                                                  const QString& path)
{
    const QString standardized = Document::standardizedPath(path);
    // Equal paths are tried over the whole list first. This finds documents whose file no longer
    // exists, and prefers the one opened by this very path over one that reached the same file by
    // another.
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
        // Here the file itself is compared, so a link and its target find the same open document
        // instead of opening the text twice.
        if (document->filePath() && FileIdentity::names(standardized, identity, *document->filePath()))
            return document;
    }
    return nullptr;
}

std::shared_ptr<Document> MorwickWindowController::sharedDocument(const Document* document) const
{
    // Turns a bare pointer into the owning one by finding the tab that holds it; null when no tab
    // of this window does.
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            if (tab.document.get() == document)
                return tab.document;
        }
    }
    return nullptr;
}

bool MorwickWindowController::hasNoFolder() const
{
    return !m_sidebar->rootFolder().has_value();
}

bool MorwickWindowController::isEmpty() const
{
    // Empty means no folder, a single pane, and either no document or one untitled document
    // without changes. An untitled document with typed text makes the window count as in use.
    if (!hasNoFolder() || m_panes.size() != 1)
        return false;
    const QList<std::shared_ptr<Document>> documents = allDocuments();
    if (documents.isEmpty())
        return true;
    return documents.size() == 1 && !documents.front()->filePath() && !documents.front()->isDirty();
}

void MorwickWindowController::newTab()
{
    PaneViewController* pane = targetPane();
    if (!pane)
        return;
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    focusPane(pane);
}

void MorwickWindowController::openDocument()
{
    if (!m_window)
        return;
    OpenPanelSpec spec;
    spec.selection = PanelSelection::FilesAndFolders;
    spec.allowsMultiple = true;
    QPointer<MorwickWindowController> self(this);
    Prompter::showOpenPanel(m_window, spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        // A routing function takes the whole selection at once and may spread it over windows.
        // Without one each path goes through open(), which also sorts out the folders among them.
        if (routing().openPicked) {
            routing().openPicked(paths, self);
            return;
        }
        for (const QString& path : paths)
            self->open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    });
}

void MorwickWindowController::openFolder()
{
    if (!m_window)
        return;
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    QPointer<MorwickWindowController> self(this);
    Prompter::showOpenPanel(m_window, spec, [self](const QStringList& paths) {
        if (!self || paths.isEmpty())
            return;
        if (routing().placeFolder)
            routing().placeFolder(paths.front(), self);
        else
            self->openFolder(paths.front());
    });
}

void MorwickWindowController::openFolder(const QString& folder)
{
    const QString standardized = Document::standardizedPath(folder);
    const std::optional<QString> shown = m_sidebar->rootFolder();
    // With no folder yet, or the same one again, no document is closed. Loose files that were open
    // before the first folder therefore stay.
    if (!shown || Document::standardizedPath(*shown) == standardized) {
        applyFolder(standardized);
        return;
    }
    QPointer<MorwickWindowController> self(this);
    // The folder changes only after the documents outside it are settled; a cancel leaves the old
    // folder in place.
    closeDocuments(standardized, [self, standardized](bool proceed) {
        if (proceed && self)
            self->applyFolder(standardized);
    });
}

void MorwickWindowController::applyFolder(const QString& folder)
{
    // The root is set first because the last line reads it back from the sidebar and dereferences
    // it without a test.
    m_sidebar->setRoot(Document::standardizedPath(folder));
    m_sidebarPresenter->setSidebarVisible(true, m_window->isVisible());
    updateWindowTitle();
    m_folderSearch->reactivateProjectSearch(*m_sidebar->rootFolder());
}

// Closes the documents whose files lie outside the given folder, after one review of the unsaved
// ones. Untitled documents have no path and stay open. For "/p/b" the prefix is "/p/b/", so
// "/p/bc/x.txt" counts as outside.
void MorwickWindowController::closeDocuments(const QString& outsideFolder, std::function<void(bool)> completion)
{
    const QString prefix = folderPrefix(outsideFolder);
    QList<std::shared_ptr<Document>> outside;
    for (const std::shared_ptr<Document>& document : allDocuments()) {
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
    QPointer<MorwickWindowController> self(this);
    // Runs once the review is over, so no tab is removed until all the questions are answered. On
    // a cancel the tabs stay, though documents saved earlier in the review remain saved.
    const auto proceed = [self, outside, completion](bool approved) {
        if (!approved || !self) {
            completion(false);
            return;
        }
        // A copy, because collapse changes m_panes while the loops below are still going through
        // the list.
        const QList<PaneViewController*> panes = self->m_panes;
        for (PaneViewController* pane : panes) {
            for (int i = pane->tabs().size() - 1; i >= 0; --i) {
                if (outside.contains(pane->tabs()[i].document))
                    pane->removeTab(i, false);
            }
        }
        self->forgetClosedTabsKeepingTexts();
        // A window left with no document gets a new untitled one. This comes before the collapse
        // pass: if two panes were both emptied, the target pane now has a tab and survives, and
        // the other one is collapsed.
        if (self->allDocuments().isEmpty()) {
            if (PaneViewController* pane = self->targetPane())
                pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
        }
        for (PaneViewController* pane : panes) {
            // The copied list may still name a pane that an earlier collapse removed, so
            // membership is tested before the pane is used.
            if (self->m_panes.size() > 1 && self->m_panes.contains(pane) && pane->tabs().isEmpty())
                self->collapse(pane);
        }
        self->updateWindowTitle();
        completion(true);
    };
    if (unsaved.isEmpty()) {
        proceed(true);
        return;
    }
    review(unsaved, proceed);
}

// The closed tabs belong to the old folder, but a tab that closed with
// unsaved text (kept because the session keeps unsaved changes) holds the
// only copy of that text: those entries stay, under their own scratch
// files, the rest go.
void MorwickWindowController::forgetClosedTabsKeepingTexts()
{
    // The texts are taken out before clear() empties the stack, and then pushed back with their
    // old paths, selections and scratch IDs. An entry without a scratch ID, or whose text can no
    // longer be had, is dropped.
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

void MorwickWindowController::reveal(const Document* document)
{
    // Shows the first tab found in pane order and gives its pane the focus. Other windows are not
    // searched, and nothing happens if no pane here holds the document.
    for (PaneViewController* pane : std::as_const(m_panes)) {
        const int index = pane->indexOf(document);
        if (index >= 0) {
            pane->selectTab(index);
            focusPane(pane);
            return;
        }
    }
}

void MorwickWindowController::jump(Range range, EditorTextView* view)
{
    if (!view)
        return;
    const int length = int(view->string().size());
    // The location is clamped first, so the room left for the length cannot be negative. In a text
    // of 100, a range at 90 of length 30 becomes 90 and 10; one at 150 of length 5 becomes an
    // empty range at 100.
    const int location = std::clamp(range.loc, 0, length);
    const int clampedLength = std::clamp(range.len, 0, length - location);
    const Range clamped(location, clampedLength);
    // The caret goes to the start of the range with nothing selected, so typing does not replace
    // the text; the range is pointed out by the find indicator instead.
    view->setSelectedRange(Range(location, 0));
    view->centerRangeInViewport(clamped);
    QPointer<EditorTextView> guard(view);
    // Centred a second time on the next turn of the event loop, when a view just added to a pane
    // has had a chance to be laid out. The guard covers a tab closed in between.
    QTimer::singleShot(0, view, [guard, clamped] {
        if (!guard)
            return;
        guard->centerRangeInViewport(clamped);
        guard->showFindIndicator(clamped);
    });
}

void MorwickWindowController::noteFileMoved(const QString& from, const QString& to)
{
    const QString source = Document::standardizedPath(from);
    const QString target = Document::standardizedPath(to);
    const QString prefix = folderPrefix(source);
    // A file moved away from under the other path a document reached it by
    // (a link to it now leads nowhere) is followed to its new name, so the
    // document goes on editing that file and no other.
    std::optional<FileIdentity> moved;
    bool movedAsked = false;
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        if (!document->filePath())
            continue;
        const QString path = *document->filePath();
        // The document is the moved file itself.
        if (path == source) {
            document->noteFileMoved(target);
        } else if (path.startsWith(prefix)) {
            // The document lies in a moved folder, so the part after the old prefix is put behind
            // the new name. Moving "/p/a" to "/p/b" turns "/p/a/x/y.txt" into "/p/b/x/y.txt".
            document->noteFileMoved(target + QLatin1Char('/') + path.mid(prefix.size()));
        } else if (const std::optional<DiskStamp> stamp = document->diskStamp(); stamp && stamp->identifier) {
            // The target's identity is read from disk at most once, and only if some document
            // needs it. The separate flag is there because an empty identity is also an answer and
            // must not cause another read.
            if (!movedAsked) {
                moved = FileIdentity::of(target);
                movedAsked = true;
            }
            const FileIdentity was{stamp->identifier->device, stamp->identifier->inode};
            // Two things must hold: the moved file is the one this document last stamped, and the
            // document's own path now leads nowhere. If that path still reaches a file, as with a
            // second hard link, the document keeps it.
            if (moved == was && !FileIdentity::of(path))
                document->noteFileMoved(target);
        }
    }
    m_closedTabs.noteFileMoved(source, target);
    updateWindowTitle();
}

void MorwickWindowController::noteFileDeleted(const QString& path)
{
    const QString removed = Document::standardizedPath(path);
    const QString prefix = folderPrefix(removed);
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        if (!document->filePath())
            continue;
        const QString file = *document->filePath();
        // A deleted folder counts for the files below it too, by the same slash-ended prefix as in
        // a move.
        if (file != removed && !file.startsWith(prefix))
            continue;
        document->setMissingOnDisk(true);
        document->setNotedUnreadableOnDisk(false);
        // With the file gone, the old stamp describes nothing on disk, so it is dropped.
        document->setDiskStamp(std::nullopt);
        // The text in memory may now be the only copy, so the document is marked unsaved and
        // closing it can ask. Previewed assets have no edited text to save and keep their mark as
        // it was.
        if (!document->assetKind())
            document->setDirty(true);
        // Posted after all the marks are set, so observers see the finished state. The loop runs
        // over a list of its own that holds the documents, so an observer that closes a tab does
        // not upset it.
        NotificationCenter::shared().post(QString(Document::didChangeNotification), document.get());
    }
    updateWindowTitle();
}

} // namespace morwick
