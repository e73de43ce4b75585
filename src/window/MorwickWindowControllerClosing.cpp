// Closing tabs, panes and windows, with the save review before each, and
// the closed-tab stack that brings closed tabs back.

#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "terminal/TerminalDrawerController.h"
#include "window/EditorColumnView.h"
#include "window/StatusBarView.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// With both settings on, the session keeps unsaved text, so closing a tab
// or a window needs no question about it.
bool sessionKeepsUnsavedText()
{
    return AppSettings::restoresSession() && AppSettings::keepsUnsavedChanges();
}

} // namespace

void MorwickWindowController::addClosingCommands(CommandTable& table)
{
    table.insert(QStringLiteral("closeTab:"), [](MorwickWindowController& c, QObject*) { c.closeTab(); });
    table.insert(QStringLiteral("closeOtherTabs:"), [](MorwickWindowController& c, QObject*) { c.closeOtherTabs(); });
    table.insert(QStringLiteral("closeAllTabs:"), [](MorwickWindowController& c, QObject*) { c.closeAllTabs(); });
    table.insert(QStringLiteral("closePane:"), [](MorwickWindowController& c, QObject*) { c.closePane(); });
}

// ---- Terminal drawer

bool MorwickWindowController::terminalHasFocus() const
{
    // The presentation test runs first, so a hidden drawer does not count as focused, and a
    // missing editor column ends the test before it is used.
    return m_editorColumn && m_editorColumn->terminalPresentation() != TerminalPresentation::hidden
        && m_terminalDrawer->containsFirstResponder();
}

bool MorwickWindowController::terminalHasBusySessions() const
{
    return m_terminalDrawer->hasBusySessions();
}

void MorwickWindowController::confirmTerminalTermination(std::function<void(bool)> completion)
{
    m_terminalDrawer->confirmTermination(m_terminalDrawer->allSessions(), std::move(completion));
}

// ---- Counting

int MorwickWindowController::openCount(const Document* document) const
{
    // Counts tabs, not panes, and looks at this window alone. A document shown in two panes gives
    // 2; requestCloseTab asks about saving when the count is 1, that is, when the tab being closed
    // is the last one here.
    int count = 0;
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs())
            count += tab.document.get() == document ? 1 : 0;
    }
    return count;
}

bool MorwickWindowController::isOpenInAnotherWindow(const Document* document) const
{
    // Documents are compared by address, so this finds a document that two windows share as one
    // object, not two objects for the same file. Top-level widgets without a controller, or that
    // are not their controller's own window, are skipped.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        MorwickWindowController* other = of(widget);
        if (!other || other == this || other->window() != widget)
            continue;
        if (other->openCount(document) > 0)
            return true;
    }
    return false;
}

// ---- The save-changes sheet and the review chain

void MorwickWindowController::promptToSave(std::shared_ptr<Document> document,
                                           std::function<void(SaveDecision)> completion)
{
    // With no window there is nothing to attach the sheet to. Answering cancel, at once and before
    // returning, stops the caller before it closes or discards anything.
    if (!m_window) {
        completion(SaveDecision::cancel);
        return;
    }
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = QStringLiteral("Do you want to save the changes made to \u201c") + document->displayName()
        + QStringLiteral("\u201d?");
    spec.informativeText = QStringLiteral("Your changes will be lost if you don\u2019t save them.");
    // The order of these titles is fixed by the callback below, which reads the answer by
    // position: 0 saves, 1 cancels, 2 discards.
    spec.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don\u2019t Save")};
    Prompter::showAlert(m_window, spec, [completion](const AlertAnswer& answer) {
        // An answer other than 0 or 2 counts as cancel, so an unexpected index cannot lose text.
        completion(answer.button == 0   ? SaveDecision::save
                   : answer.button == 2 ? SaveDecision::discard
                                        : SaveDecision::cancel);
    });
}

// Asks about the unsaved documents one after another; each answer's callback calls review again
// with the rest of the list. The completion gets true once the list is used up, and false on a
// cancel, a failed write or a vanished window. With A clean and B and C dirty, A is dropped, B is
// asked about, and then review runs again with C alone.
void MorwickWindowController::review(QList<std::shared_ptr<Document>> documents, std::function<void(bool)> completion)
{
    // The dirty mark is read again on each round, so a document that became clean while an earlier
    // sheet was up is passed over without a question.
    while (!documents.isEmpty() && !documents.first()->isDirty())
        documents.removeFirst();
    if (documents.isEmpty()) {
        completion(true);
        return;
    }
    std::shared_ptr<Document> document = documents.first();
    // Brought into view before the sheet goes up, so the user can see the text the question is
    // about.
    documentOpener().reveal(document.get());
    QPointer<MorwickWindowController> self(this);
    // The callback holds its own copies of the document and the list, which keeps the documents
    // alive while the sheet is open. It is mutable because it shortens its copy of the list.
    promptToSave(document, [self, document, documents, completion](SaveDecision decision) mutable {
        if (!self || decision == SaveDecision::cancel) {
            completion(false);
            return;
        }
        // Removed before either branch goes on. A discarded document can stay dirty because
        // another window shows it, and left in the list it would be asked about again without end.
        documents.removeFirst();
        if (decision == SaveDecision::discard) {
            // Don't Save forgets the unsaved mark, but not while another
            // window still shows the document: that window would then hold
            // edits that no close or quit asks about.
            if (!self->isOpenInAnotherWindow(document.get()))
                document->setDirty(false);
            self->review(documents, completion);
            return;
        }
        // The chain goes on only after a write that succeeded; a failed or abandoned one ends the
        // whole review with false, so the caller closes nothing.
        auto next = [self, documents, completion](bool written) {
            if (!written || !self)
                completion(false);
            else
                self->review(documents, completion);
        };
        if (const std::optional<QString> path = document->filePath())
            self->write(document, *path, true, next);
        else
            self->saveAs(document, true, next);
    });
}

// ---- One tab

void MorwickWindowController::requestCloseTab(PaneViewController* pane, int index)
{
    // The index is checked here because closeTab passes the pane's activeIndex() on without
    // testing it.
    if (!pane || index < 0 || index >= pane->tabs().size())
        return;
    std::shared_ptr<Document> document = pane->tabs()[index].document;
    // Three cases close without a question: a clean document, one that another tab of this window
    // still shows, and a session that keeps unsaved text. With a dirty document in two panes the
    // first close finds a count of 2 and goes straight through; the second finds 1 and asks.
    if (!document->isDirty() || openCount(document.get()) != 1 || sessionKeepsUnsavedText()) {
        closeTabNow(pane, index);
        return;
    }
    pane->selectTab(index);
    focusPane(pane);
    QPointer<MorwickWindowController> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    // The tab is looked up again by its document, since tabs may have been moved or closed while
    // the sheet or the write was pending and the old index could name another tab. If the
    // controller is gone but the pane is not, the tab is still removed, without the collapse and
    // the title update.
    const auto closeIt = [self, paneGuard, document] {
        if (!paneGuard)
            return;
        const int at = paneGuard->indexOf(document.get());
        if (at < 0)
            return;
        if (self)
            self->closeTabNow(paneGuard, at);
        else
            paneGuard->removeTab(at, true);
    };
    promptToSave(document, [self, document, closeIt](SaveDecision decision) {
        switch (decision) {
        case SaveDecision::cancel:
            return;
        case SaveDecision::discard:
            // The same rule as in review: the unsaved mark stays while another window shows the
            // document. It also stays when this controller is gone, as there is then nothing to
            // ask about other windows.
            if (self && !self->isOpenInAnotherWindow(document.get()))
                document->setDirty(false);
            closeIt();
            return;
        case SaveDecision::save:
            if (!self)
                return;
            // The tab closes after the write reports success. A failed write or an abandoned
            // saveAs leaves the tab and its text in place.
            const auto done = [closeIt](bool written) {
                if (written)
                    closeIt();
            };
            if (const std::optional<QString> path = document->filePath())
                self->write(document, *path, true, done);
            else
                self->saveAs(document, true, done);
            return;
        }
    });
}

// Removes the tab without asking; questions have to be settled by the caller. A pane left empty is
// collapsed if another pane remains, while the last pane stays open and empty.
void MorwickWindowController::closeTabNow(PaneViewController* pane, int index)
{
    // The guard is read again after removeTab, because m_panes and the title must not be touched
    // if the removal led to the end of this controller.
    QPointer<MorwickWindowController> self(this);
    pane->removeTab(index, true);
    if (!self)
        return;
    if (pane->tabs().isEmpty() && m_panes.size() >= 2)
        collapse(pane);
    updateWindowTitle();
}

void MorwickWindowController::closeTab()
{
    if (terminalHasFocus())
        return; // the drawer closes its own sessions
    PaneViewController* pane = m_focusedPane;
    if (!pane)
        return;
    // An empty pane has no tab to close, so the command moves one level up: it collapses the pane,
    // or closes the window when this is the last one. Closing the last tab therefore takes one
    // command and closing the window a second.
    if (pane->tabs().isEmpty()) {
        if (m_panes.size() >= 2)
            collapse(pane);
        else if (m_window)
            m_window->close();
        return;
    }
    requestCloseTab(pane, pane->activeIndex());
}

void MorwickWindowController::closeTabs(PaneViewController* pane, const EditorTextView* keeping)
{
    if (!pane)
        return;
    // If the view to keep is no longer in this pane, nothing is closed. Without this test the loop
    // below would match no tab as the kept one and remove them all.
    const auto& tabs = pane->tabs();
    if (std::none_of(tabs.begin(), tabs.end(), [&](const PaneViewController::Tab& tab) { return tab.textView == keeping; }))
        return;
    // Runs from the end, so a removal does not shift the tabs still to be visited. The size is
    // tested again in case a removal took more than one tab away.
    for (int i = int(pane->tabs().size()) - 1; i >= 0; --i) {
        if (i < pane->tabs().size() && pane->tabs()[i].textView != keeping)
            pane->removeTab(i, true);
    }
}

void MorwickWindowController::closeOtherTabs()
{
    if (terminalHasFocus())
        return;
    PaneViewController* pane = m_focusedPane;
    if (!pane || pane->tabs().size() < 2 || pane->activeIndex() < 0 || pane->activeIndex() >= pane->tabs().size())
        return;
    const PaneViewController::Tab kept = pane->tabs()[pane->activeIndex()];
    QList<std::shared_ptr<Document>> list;
    for (const PaneViewController::Tab& tab : pane->tabs()) {
        const Document* document = tab.document.get();
        if (!document->isDirty() || document == kept.document.get())
            continue;
        // A document also shown in another pane stays open there, so closing its tab here loses
        // nothing and needs no question.
        const bool elsewhere = std::any_of(m_panes.begin(), m_panes.end(), [&](const PaneViewController* other) {
            return other != pane && other->indexOf(document) >= 0;
        });
        if (!elsewhere && !list.contains(tab.document))
            list << tab.document;
    }
    QPointer<MorwickWindowController> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    QPointer<EditorTextView> keeping(kept.textView);
    // With nothing unsaved, review calls this before it returns; otherwise it runs after the last
    // sheet, when the pane or the kept view may be gone.
    review(list, [self, paneGuard, keeping](bool ok) {
        if (!ok || !self || !paneGuard || !keeping)
            return;
        self->closeTabs(paneGuard, keeping);
        self->updateWindowTitle();
    });
}

void MorwickWindowController::closeAllTabs()
{
    if (terminalHasFocus())
        return;
    // The panes are noted as they stand now, so a pane added during the review keeps its tabs. The
    // guarded pointers turn null for panes destroyed meanwhile.
    QList<QPointer<PaneViewController>> noted;
    for (PaneViewController* pane : std::as_const(m_panes))
        noted << pane;
    QList<std::shared_ptr<Document>> list;
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        if (document->isDirty())
            list << document;
    }
    QPointer<MorwickWindowController> self(this);
    review(list, [self, noted](bool ok) {
        if (!ok || !self)
            return;
        // All noted panes are emptied first and collapsed in a second pass. A null pane starts at
        // -1 and is skipped; one with three tabs is walked 2, 1, 0, and the walk stops if the pane
        // itself goes.
        for (const QPointer<PaneViewController>& pane : noted) {
            for (int i = pane ? int(pane->tabs().size()) - 1 : -1; i >= 0 && pane; --i)
                pane->removeTab(i, true);
        }
        for (const QPointer<PaneViewController>& pane : noted) {
            if (!self)
                return;
            // The count is read again for each pane, so the last remaining pane is kept, though
            // empty.
            if (pane && pane->tabs().isEmpty() && self->m_panes.size() >= 2)
                self->collapse(pane);
            if (self)
                self->updateWindowTitle();
        }
    });
}

void MorwickWindowController::closePane()
{
    PaneViewController* pane = m_focusedPane;
    if (!pane || m_panes.size() < 2)
        return;
    QList<std::shared_ptr<Document>> list;
    for (const PaneViewController::Tab& tab : pane->tabs()) {
        const Document* document = tab.document.get();
        // The pane goes with all its tabs, so the documents at risk are the dirty ones that no
        // other pane of this window shows.
        const bool elsewhere = std::any_of(m_panes.begin(), m_panes.end(), [&](const PaneViewController* other) {
            return other != pane && other->indexOf(document) >= 0;
        });
        if (document->isDirty() && !elsewhere)
            list << tab.document;
    }
    QPointer<MorwickWindowController> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    // The pane count is tested again because the review may have taken a while, and the window
    // must keep at least one pane.
    review(list, [self, paneGuard](bool ok) {
        if (ok && self && paneGuard && self->m_panes.size() >= 2)
            self->collapse(paneGuard);
    });
}

// ---- The window

bool MorwickWindowController::needsCloseReview() const
{
    // Tested before the session settings: kept text does not help a running terminal job, so busy
    // sessions call for a review even when no document does.
    if (terminalHasBusySessions())
        return true;
    if (sessionKeepsUnsavedText())
        return false;
    const QList<std::shared_ptr<Document>> documents = allDocuments();
    return std::any_of(documents.begin(), documents.end(), [](const auto& document) { return document->isDirty(); });
}

// A close that needs a review is refused at first and repeated once approved. The first call
// starts the review and returns false; on a yes the callback sets m_closeApproved and closes the
// window again, and that second call returns true at the top.
bool MorwickWindowController::windowShouldClose()
{
    if (m_closeApproved || !needsCloseReview())
        return true;
    QPointer<MorwickWindowController> self(this);
    reviewForClose([self](bool ok) {
        if (!ok || !self || !self->m_window)
            return;
        // Has to be set before close(), or the repeated close would start the same review over.
        self->m_closeApproved = true;
        self->m_window->close();
    });
    return false;
}

void MorwickWindowController::reviewForClose(std::function<void(bool)> completion)
{
    QPointer<MorwickWindowController> self(this);
    // Terminals come second, so a cancel at a document leaves the running sessions untouched and
    // unasked about. The terminal answer then goes straight to the caller's completion.
    const auto terminals = [self, completion](bool ok) {
        if (!ok || !self) {
            completion(false);
            return;
        }
        self->confirmTerminalTermination(completion);
    };
    if (sessionKeepsUnsavedText()) {
        terminals(true);
        return;
    }
    QList<std::shared_ptr<Document>> list;
    for (const std::shared_ptr<Document>& document : allDocuments()) {
        if (document->isDirty())
            list << document;
    }
    // Unsaved documents with no window to ask in count as a refusal. Stopping here also avoids
    // revealing a document for a sheet that cannot be shown.
    if (!list.isEmpty() && !m_window) {
        completion(false);
        return;
    }
    review(list, terminals);
}

void MorwickWindowController::closeIfDragLeftNothing()
{
    if (!allDocuments().isEmpty())
        return;
    QPointer<MorwickWindowController> self(this);
    // Put off to the next turn of the event loop, so the code handling the drag can return before
    // its window closes. The test is repeated there because a document may have arrived in
    // between.
    QTimer::singleShot(0, this, [self] {
        // close() runs the window's closing path, review included.
        if (self && self->allDocuments().isEmpty() && self->m_window)
            self->m_window->close();
    });
}

} // namespace morwick
