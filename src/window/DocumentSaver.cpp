// Save, Save As, Save All, Revert and Print for a window, and the writing
// every other saver goes through, with the sheets that answer a save
// conflict and text the document's encoding cannot hold.

#include "window/DocumentSaver.h"

#include "core/Document.h"
#include "core/TextFileError.h"
#include "platform/PrintingModule.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "syntax/DocumentPrintView.h"
#include "sidebar/SidebarViewController.h"
#include "window/DiskChangeReview.h"
#include "window/ErrorAlert.h"
#include "window/PageSetup.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QPagedPaintDevice>
#include <QWidget>

namespace morwick {

namespace {

// The menu commands pass nullptr as completion, and calling an empty std::function throws, so the
// saver's outcomes are reported through here.
void finish(const DocumentSaver::SaveCompletion& completion, bool written)
{
    if (completion)
        completion(written);
}

using Command = void (*)(DocumentSaver&);

// One table serves both respondsTo() and perform(), so an action added here is claimed and run
// together. It is built on the first call and then kept.
const QHash<QString, Command>& commands()
{
    static const QHash<QString, Command> table{
        {ActionName::saveDocument, [](DocumentSaver& s) { s.saveDocument(); }},
        {ActionName::saveDocumentAs, [](DocumentSaver& s) { s.saveDocumentAs(); }},
        {ActionName::saveAllDocuments, [](DocumentSaver& s) { s.saveAllDocuments(); }},
        {ActionName::revertDocumentToSaved, [](DocumentSaver& s) { s.revertDocumentToSaved(); }},
        {ActionName::printDocument, [](DocumentSaver& s) { s.printDocument(); }},
    };
    return table;
}

} // namespace

DocumentSaver::DocumentSaver(QWidget* window, PaneSet& panes, const SidebarViewController& sidebar,
                             DiskChangeReview& diskChanges)
    : m_window(window)
    , m_panes(panes)
    , m_sidebar(sidebar)
    , m_diskChanges(diskChanges)
{
}

bool DocumentSaver::respondsTo(const QString& action) const
{
    return commands().contains(action);
}

void DocumentSaver::perform(const QString& action, QObject*)
{
    // An unknown name yields a null function pointer from value(), and the action is then ignored.
    if (const Command command = commands().value(action))
        command(*this);
}

std::shared_ptr<Document> DocumentSaver::activeDocument() const
{
    // No focused pane, or a pane without an active tab, gives null, which the commands have to
    // check before using the result.
    const PaneViewController* pane = m_panes.focusedPane();
    return pane && pane->activeTab() ? pane->activeTab()->document : nullptr;
}

void DocumentSaver::showError(const LocalizedError& error) const
{
    ErrorAlert::show(m_window, error);
}

void DocumentSaver::saveDocument()
{
    const std::shared_ptr<Document> document = activeDocument();
    // Nothing writes to an image, media or PDF file.
    if (!document || document->assetKind())
        return;
    // A document without a path has nowhere to go yet, so it takes the Save As route. Both routes
    // spare the caret lines, since this is the document being edited.
    if (document->filePath())
        write(document, *document->filePath(), true, nullptr);
    else
        saveAs(document, true, nullptr);
}

void DocumentSaver::saveDocumentAs()
{
    const std::shared_ptr<Document> document = activeDocument();
    if (document && !document->assetKind())
        saveAs(document, true, nullptr);
}

// For a document at /a/b.txt this gives /a whatever the window's folder is. With neither a file
// nor a folder the result is nullopt.
std::optional<QString> DocumentSaver::saveDirectory(const Document& document, const std::optional<QString>& folder)
{
    if (document.filePath())
        return QFileInfo(*document.filePath()).absolutePath();
    return folder;
}

void DocumentSaver::saveAs(std::shared_ptr<Document> document, bool sparingCaretLines, SaveCompletion completion)
{
    // Even without a window to ask on, the completion must hear false, or a caller waiting for it
    // would never go on.
    if (!m_window || !document) {
        finish(completion, false);
        return;
    }
    SavePanelSpec spec;
    spec.canCreateFolders = true;
    spec.suggestedName = document->filePath() ? QFileInfo(*document->filePath()).fileName() : document->untitledName();
    spec.startFolder = saveDirectory(*document, m_sidebar.rootFolder()).value_or(QString());
    QPointer<DocumentSaver> self(this);
    // The callback holds the document by shared pointer, so closing its tab while the panel is up
    // cannot free it. The saver is held weakly: if it has gone by then, the answer counts as a
    // cancel and the completion still gets false.
    Prompter::showSavePanel(m_window, spec, [self, document, sparingCaretLines,
                                             completion](const std::optional<QString>& path) {
        if (!path || !self) {
            finish(completion, false);
            return;
        }
        // The document tells every window of its new name as it is written.
        self->write(document, *path, sparingCaretLines,
                    [completion](bool written) { finish(completion, written); });
    });
}

// Tries the save and turns each exception into either a question or an error alert. A question
// that ends in yes calls this method again from the top with the same arguments, so the second
// attempt can meet a different problem and ask about that one too. The completion passes along
// from attempt to attempt and hears true only after a save that did not throw.
void DocumentSaver::write(std::shared_ptr<Document> document, const QString& path, bool sparingCaretLines,
                          SaveCompletion completion)
{
    QPointer<DocumentSaver> self(this);
    // Both sheets end here. A refusal, or a saver destroyed meanwhile, closes the request with
    // false; otherwise the whole write runs again.
    const auto retry = [self, document, path, sparingCaretLines, completion](bool again) {
        if (again && self)
            self->write(document, path, sparingCaretLines, completion);
        else
            finish(completion, false);
    };
    try {
        document->save(path, sparingCaretLines ? Document::CaretLines::spared : Document::CaretLines::trimmed);
    } catch (const Document::SaveConflict& conflict) {
        // From here the sheet owns the outcome through retry. Without the return, control would
        // reach the last line and report a written file while the question is still open.
        promptForSaveConflict(document, conflict, retry);
        return;
    } catch (const TextFileError& error) {
        // This handler has to stand before the one for LocalizedError, which would otherwise take
        // these errors too and leave no chance to offer the conversion. An unrepresentable error
        // that carries no format cannot name the encoding, so it is only shown.
        if (error.kind() == TextFileError::Kind::unrepresentable && error.format()) {
            promptToConvertToUTF8(document, *error.format(), [self, document, retry](bool convert) {
                // The encoding must change before the retry, or the second save would fail on the
                // same characters. If the user declines, the document keeps its encoding and the
                // request ends with false.
                if (convert && self)
                    document->setEncoding(TextEncoding::utf8, false);
                retry(convert);
            });
        } else {
            showError(error);
            finish(completion, false);
        }
        return;
    } catch (const LocalizedError& error) {
        showError(error);
        finish(completion, false);
        return;
    }
    finish(completion, true);
}

void DocumentSaver::promptToConvertToUTF8(std::shared_ptr<Document> document, const TextFormat& format,
                                          std::function<void(bool)> completion)
{
    // Without a window nobody can agree to the change, so the answer is no. The completion is
    // called unchecked here, unlike in saveAs() and write(), so it must not be empty.
    if (!m_window) {
        completion(false);
        return;
    }
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("“") + document->displayName() + QStringLiteral("” can’t be saved as ")
        + format.encodingName() + QStringLiteral(".");
    alert.informativeText = QStringLiteral("Some of the characters in it have no equivalent in that encoding. Saving "
                                           "as UTF-8 keeps every character, and changes the file’s encoding to match.");
    alert.buttons = {QStringLiteral("Save as UTF-8"), QStringLiteral("Cancel")};
    // The answer is the index into the buttons above, so reordering them changes what 0 means.
    Prompter::showAlert(m_window, alert,
                        [completion](const AlertAnswer& answer) { completion(answer.button == 0); });
}

void DocumentSaver::promptForSaveConflict(std::shared_ptr<Document> document, const Document::SaveConflict& conflict,
                                          std::function<void(bool)> completion)
{
    if (!m_window) {
        completion(false);
        return;
    }
    // Save All and other callers can write a document that is not in front, so it is brought
    // forward before the sheet asks about it.
    m_panes.reveal(document.get());
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("“") + document->displayName()
        + QStringLiteral("” has changed on disk since you opened it.");
    alert.informativeText = QStringLiteral("Saving now replaces the version on disk with the one in this window. "
                                           "Reloading discards your unsaved changes and takes the version on disk "
                                           "instead.");
    alert.buttons = {QStringLiteral("Save Anyway"), QStringLiteral("Reload"), QStringLiteral("Cancel")};
    // No button is preset, because the first two each discard one version of the text.
    alert.defaultButton = DefaultButton::None;
    // The exception ends with the catch block that called this method, so the callback keeps its
    // own copy of the snapshot instead of a reference to the conflict.
    const Document::DiskSnapshot snapshot = conflict.snapshot();
    QPointer<DocumentSaver> self(this);
    Prompter::showAlert(m_window, alert, [self, document, snapshot, completion](const AlertAnswer& answer) {
        if (!self) {
            completion(false);
            return;
        }
        if (answer.button == 0) {
            // The stamp is taken over before completion(true) starts the retry. Otherwise the
            // retry would compare against the same old stamp and could run into the same conflict
            // again.
            document->setDiskStamp(snapshot.stamp);
            completion(true);
        } else if (answer.button == 1) {
            // The text comes from the snapshot that raised the conflict, not from a new read.
            // Nothing was written, so the answer is false, which also halts a Save All at this
            // document.
            document->reload(snapshot);
            self->m_diskChanges.refreshFindMatches(document.get());
            completion(false);
        } else {
            completion(false);
        }
    });
}

void DocumentSaver::saveAllDocuments()
{
    QList<std::shared_ptr<Document>> files;
    QList<std::shared_ptr<Document>> untitled;
    // Documents with a file go first, as they can often be saved without a question, while
    // untitled ones need a panel. With dirty untitled A, dirty file B, clean file C and dirty file
    // D, the order is B, D, A.
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (!document->isDirty())
            continue;
        (document->filePath() ? files : untitled) << document;
    }
    // The active document is noted once, before the run starts, because revealing untitled
    // documents on the way can change which one is active.
    saveInTurn(files + untitled, activeDocument());
}

void DocumentSaver::saveInTurn(QList<std::shared_ptr<Document>> documents, std::shared_ptr<Document> focused)
{
    // Sheets may have been open since the list was made, so a document saved or reloaded in the
    // meantime is dropped here. Only the front is tested; the others get their turn in later
    // calls.
    while (!documents.isEmpty() && !documents.front()->isDirty())
        documents.removeFirst();
    if (documents.isEmpty())
        return;
    const std::shared_ptr<Document> document = documents.takeFirst();
    const bool sparing = document == focused;
    QPointer<DocumentSaver> self(this);
    // The list is captured after takeFirst(), so it holds just the remaining documents, and each
    // successful write starts the next turn. If the second of three is cancelled, the first stays
    // saved and the third is not tried.
    const auto next = [self, documents, focused](bool written) {
        if (written && self)
            self->saveInTurn(documents, focused);
    };
    if (document->filePath()) {
        write(document, *document->filePath(), sparing, next);
    } else {
        // The save panel should appear with its document in view, since several untitled ones may
        // follow each other.
        m_panes.reveal(document.get());
        saveAs(document, sparing, next);
    }
}

void DocumentSaver::revertDocumentToSaved()
{
    const std::shared_ptr<Document> document = activeDocument();
    // An untitled document has no saved version to return to.
    if (!m_window || !document || !document->filePath())
        return;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Revert “") + document->displayName()
        + QStringLiteral("” to the last saved version?");
    alert.informativeText = document->isDirty() ? QStringLiteral("Your unsaved changes will be lost.")
                                                : QStringLiteral("The file will be re-read from disk.");
    alert.buttons = {QStringLiteral("Revert"), QStringLiteral("Cancel")};
    QPointer<DocumentSaver> self(this);
    Prompter::showAlert(m_window, alert, [self, document](const AlertAnswer& answer) {
        if (answer.button != 0 || !self)
            return;
        // The file may be gone or unreadable by now. The error is shown here so that it does not
        // travel out through the prompter that called back.
        try {
            document->reloadFromDisk();
        } catch (const LocalizedError& error) {
            self->showError(error);
        }
    });
}

// The print dialog on the window, then the document laid out for the
// printer it chose, on the paper Page Setup chose.
void DocumentSaver::printDocument()
{
    const std::shared_ptr<Document> document = activeDocument();
    if (!m_window || !document || document->assetKind())
        return;
    QPagedPaintDevice* const printer = PageSetup::printer();
    QDialog* const dialog = printer ? PrintingModule::shared().makePrintDialog(*printer, m_window) : nullptr;
    // A missing printer and a missing dialog end the same way, with a notice on the window.
    if (!dialog) {
        PageSetup::tellUnavailable(m_window);
        return;
    }
    // open() below returns at once, so the dialog has to delete itself once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The time is taken when the dialog opens, not when it is accepted.
    const QDateTime date = QDateTime::currentDateTime();
    // With the window as context, the connection ends when the window does. The document is held
    // until the dialog is deleted, and a null print operation prints nothing.
    QObject::connect(dialog, &QDialog::accepted, m_window, [document, date, printer] {
        if (const std::unique_ptr<DocumentPrintView> view =
                DocumentPrintView::printOperation(*document, *printer, date))
            view->print(*printer);
    });
    dialog->open();
}

} // namespace morwick
