// The save road of a window: Save, Save As, Save All and Revert, and the
// writing every other saver goes through, with the sheets that answer a
// save conflict and text the document's encoding cannot hold. Each step
// that asks the user ends in a callback, called exactly once.

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "core/TextFileError.h"
#include "platform/Prompter.h"
#include "sidebar/SidebarViewController.h"
#include "window/PaneViewController.h"

#include <QFileInfo>
#include <QPointer>

namespace morwick {

namespace {

// Writes documents to their files and reads them back on a revert. Every save ends in write(),
// which tries at once and turns a failure into either a message or a question; a yes runs write()
// again from the start, so a second obstacle gets its own question. Save As puts a panel before
// that step, and Save All uses the completion of one document to start the next. A completion gets
// true only when the file was written, and an empty one is simply skipped. Callbacks hold the
// controller by a guarded pointer, as it may be gone when the answer comes.
void finish(const MorwickWindowController::SaveCompletion& completion, bool written)
{
    if (completion)
        completion(written);
}

} // namespace

void MorwickWindowController::addSavingCommands(CommandTable& table)
{
    table.insert(QStringLiteral("saveDocument:"), [](MorwickWindowController& c, QObject*) { c.saveDocument(); });
    table.insert(QStringLiteral("saveDocumentAs:"), [](MorwickWindowController& c, QObject*) { c.saveDocumentAs(); });
    table.insert(QStringLiteral("saveAllDocuments:"),
                 [](MorwickWindowController& c, QObject*) { c.saveAllDocuments(); });
    table.insert(QStringLiteral("revertDocumentToSaved:"),
                 [](MorwickWindowController& c, QObject*) { c.revertDocumentToSaved(); });
}

void MorwickWindowController::saveDocument()
{
    const std::shared_ptr<Document> document
        = m_focusedPane && m_focusedPane->activeTab() ? m_focusedPane->activeTab()->document : nullptr;
    // Nothing writes to an image, media or PDF file.
    if (!document || document->assetKind())
        return;
    // A document without a file goes to Save As. No completion is needed, since nothing follows a
    // single save.
    if (document->filePath())
        write(document, *document->filePath(), true, nullptr);
    else
        saveAs(document, true, nullptr);
}

void MorwickWindowController::saveDocumentAs()
{
    const std::shared_ptr<Document> document
        = m_focusedPane && m_focusedPane->activeTab() ? m_focusedPane->activeTab()->document : nullptr;
    if (document && !document->assetKind())
        saveAs(document, true, nullptr);
}

// The document's own folder wins over the sidebar's: "/notes/a.md" gives "/notes" even while the
// sidebar shows "/work". An untitled document takes the given folder, which may be none.
std::optional<QString> MorwickWindowController::saveDirectory(const Document& document,
                                                              const std::optional<QString>& folder)
{
    if (document.filePath())
        return QFileInfo(*document.filePath()).absolutePath();
    return folder;
}

void MorwickWindowController::saveAs(std::shared_ptr<Document> document, bool sparingCaretLines,
                                     SaveCompletion completion)
{
    // The completion is answered here too, so a caller that waits for it is not left hanging.
    if (!m_window || !document) {
        finish(completion, false);
        return;
    }
    SavePanelSpec spec;
    spec.canCreateFolders = true;
    spec.suggestedName = document->filePath() ? QFileInfo(*document->filePath()).fileName() : document->untitledName();
    spec.startFolder = saveDirectory(*document, m_sidebar->rootFolder()).value_or(QString());
    QPointer<MorwickWindowController> self(this);
    // The callback shares ownership of the document, which therefore lives until the panel is
    // answered even if its tab is closed meanwhile.
    Prompter::showSavePanel(m_window, spec, [self, document, sparingCaretLines,
                                             completion](const std::optional<QString>& path) {
        // A cancelled panel and a controller that is gone both count as not written.
        if (!path || !self) {
            finish(completion, false);
            return;
        }
        self->write(document, *path, sparingCaretLines, [self, completion](bool written) {
            // The document may have a new name now, and tabs in more than one pane, so each pane's
            // bar is refreshed. This comes before the completion, which may go on to the next
            // document.
            if (written && self) {
                for (PaneViewController* pane : std::as_const(self->m_panes))
                    pane->refreshTabBar();
                self->updateWindowTitle();
            }
            finish(completion, written);
        });
    });
}

void MorwickWindowController::write(std::shared_ptr<Document> document, const QString& path, bool sparingCaretLines,
                                    SaveCompletion completion)
{
    QPointer<MorwickWindowController> self(this);
    // Passes the same completion on to the new attempt instead of calling it, so it is called
    // once, by the attempt that ends the matter. A no ends it here with false.
    const auto retry = [self, document, path, sparingCaretLines, completion](bool again) {
        if (again && self)
            self->write(document, path, sparingCaretLines, completion);
        else
            finish(completion, false);
    };
    try {
        // Handlers are tried from top to bottom, so the two errors with an answer of their own
        // stand before the general one. Each handler returns, and the success at the end is
        // reached only when nothing was thrown.
        document->save(path, sparingCaretLines ? Document::CaretLines::spared : Document::CaretLines::trimmed);
    } catch (const Document::SaveConflict& conflict) {
        promptForSaveConflict(document, conflict, retry);
        return;
    } catch (const TextFileError& error) {
        // Converting is offered only when the error carries the format, because the question names
        // its encoding. Other text errors are just shown.
        if (error.kind() == TextFileError::Kind::unrepresentable && error.format()) {
            promptToConvertToUTF8(document, *error.format(), [self, document, retry](bool convert) {
                // The encoding has to change before the retry, or the next attempt would meet the
                // same characters in the same encoding.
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

void MorwickWindowController::promptToConvertToUTF8(std::shared_ptr<Document> document, const TextFormat& format,
                                                    std::function<void(bool)> completion)
{
    // With no window there is nobody to ask, which counts as a no: the text keeps its encoding and
    // the save ends unwritten.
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
    // Button 0 is "Save as UTF-8"; any other answer is a no.
    Prompter::showAlert(m_window, alert,
                        [completion](const AlertAnswer& answer) { completion(answer.button == 0); });
}

// Here true means "try the save again", not "saved": the completion is the retry made in write(),
// and the file is written only by that second attempt.
void MorwickWindowController::promptForSaveConflict(std::shared_ptr<Document> document,
                                                    const Document::SaveConflict& conflict,
                                                    std::function<void(bool)> completion)
{
    if (!m_window) {
        completion(false);
        return;
    }
    // Brings the document forward before asking, since Save All can run into a conflict in one
    // that is not in front.
    documentOpener().reveal(document.get());
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("“") + document->displayName()
        + QStringLiteral("” has changed on disk since you opened it.");
    alert.informativeText = QStringLiteral("Saving now replaces the version on disk with the one in this window. "
                                           "Reloading discards your unsaved changes and takes the version on disk "
                                           "instead.");
    alert.buttons = {QStringLiteral("Save Anyway"), QStringLiteral("Reload"), QStringLiteral("Cancel")};
    // No button is the default, as two of the three give up a text: Save Anyway the one on disk,
    // Reload the one in the window.
    alert.defaultButton = DefaultButton::None;
    // The snapshot is copied because the caught conflict is gone once its handler ends, while the
    // answer may come later.
    const Document::DiskSnapshot snapshot = conflict.snapshot();
    QPointer<MorwickWindowController> self(this);
    Prompter::showAlert(m_window, alert, [self, document, snapshot, completion](const AlertAnswer& answer) {
        if (!self) {
            completion(false);
            return;
        }
        if (answer.button == 0) {
            // The stamp is that of the version the user was asked about, not one read at the time
            // of the answer. It must be set before the retry, which would otherwise run with the
            // old stamp.
            document->setDiskStamp(snapshot.stamp);
            completion(true);
        } else if (answer.button == 1) {
            // Takes the version found at the conflict. The find matches belonged to the replaced
            // text, so they are refreshed. Nothing was written, hence false, which also ends a
            // Save All.
            document->reload(snapshot);
            self->refreshFindMatches(document.get());
            completion(false);
        } else {
            completion(false);
        }
    });
}

void MorwickWindowController::saveAllDocuments()
{
    QList<std::shared_ptr<Document>> files;
    QList<std::shared_ptr<Document>> untitled;
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        // Clean documents are left out, and those with a file go before untitled ones. Changed
        // documents in the order a.md, Untitled, b.md are saved as a.md, b.md, Untitled, so panels
        // asking for a name come last.
        if (!document->isDirty())
            continue;
        (document->filePath() ? files : untitled) << document;
    }
    // Settled once for the whole run: revealing an untitled document later does not change which
    // one has its caret lines spared.
    const std::shared_ptr<Document> focused
        = m_focusedPane && m_focusedPane->activeTab() ? m_focusedPane->activeTab()->document : nullptr;
    saveInTurn(files + untitled, focused);
}

void MorwickWindowController::saveInTurn(QList<std::shared_ptr<Document>> documents, std::shared_ptr<Document> focused)
{
    // Checked again at each turn, because a document may have been saved or reverted while an
    // earlier question was open.
    while (!documents.isEmpty() && !documents.front()->isDirty())
        documents.removeFirst();
    if (documents.isEmpty())
        return;
    const std::shared_ptr<Document> document = documents.takeFirst();
    const bool sparing = document == focused;
    QPointer<MorwickWindowController> self(this);
    // Holds a copy of the list without the document just taken, so the list gets shorter at each
    // turn and the chain ends.
    const auto next = [self, documents, focused](bool written) {
        // A false stops the chain: with three documents, Cancel at the second leaves the first
        // written and the third untried.
        if (written && self)
            self->saveInTurn(documents, focused);
    };
    if (document->filePath()) {
        write(document, *document->filePath(), sparing, next);
    } else {
        // Shows the untitled document first, so the user can see which text the panel wants a name
        // for.
        documentOpener().reveal(document.get());
        saveAs(document, sparing, next);
    }
}

void MorwickWindowController::revertDocumentToSaved()
{
    const std::shared_ptr<Document> document
        = m_focusedPane && m_focusedPane->activeTab() ? m_focusedPane->activeTab()->document : nullptr;
    // Without a file there is no saved version to go back to.
    if (!m_window || !document || !document->filePath())
        return;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Revert “") + document->displayName()
        + QStringLiteral("” to the last saved version?");
    // A document without changes can be reverted too, which picks up what another program has
    // written to the file; only the wording differs.
    alert.informativeText = document->isDirty() ? QStringLiteral("Your unsaved changes will be lost.")
                                                : QStringLiteral("The file will be re-read from disk.");
    alert.buttons = {QStringLiteral("Revert"), QStringLiteral("Cancel")};
    QPointer<MorwickWindowController> self(this);
    Prompter::showAlert(m_window, alert, [self, document](const AlertAnswer& answer) {
        if (answer.button != 0 || !self)
            return;
        try {
            // A failed read is caught inside the callback and shown, so the exception does not
            // travel on into the code that delivered the answer.
            document->reloadFromDisk();
        } catch (const LocalizedError& error) {
            self->showError(error);
        }
    });
}

} // namespace morwick
