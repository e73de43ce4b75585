// Closing tabs, panes and windows, with the save review before each.

#include "window/DocumentCloser.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "terminal/TerminalDrawerController.h"
#include "window/DocumentOpener.h"
#include "window/DocumentSaver.h"
#include "window/MorwickWindowController.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/TerminalPresenter.h"

#include <QApplication>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

using CloserCommand = void (*)(DocumentCloser&);

// respondsTo and perform both read this table, so a command is offered exactly when it can be run.
// A new close command needs one entry here. The table is built at the first call and then shared
// by all closers.
const QHash<QString, CloserCommand>& closerCommands()
{
    static const QHash<QString, CloserCommand> table{
        {ActionName::closeTab, [](DocumentCloser& c) { c.closeTab(); }},
        {ActionName::closeOtherTabs, [](DocumentCloser& c) { c.closeOtherTabs(); }},
        {ActionName::closeAllTabs, [](DocumentCloser& c) { c.closeAllTabs(); }},
        {ActionName::closePane, [](DocumentCloser& c) { c.closePane(); }},
    };
    return table;
}

} // namespace

// Only the window is held weakly, and it is tested before use. The other collaborators are kept as
// plain references and have to outlive the closer.
DocumentCloser::DocumentCloser(QWidget* window, PaneSet& panes, TerminalDrawerController& terminalDrawer,
                               DocumentSaver& saver, const TerminalPresenter& terminals, DocumentOpener& opener,
                               const WindowServices& services)
    : m_window(window)
    , m_panes(panes)
    , m_terminalDrawer(terminalDrawer)
    , m_saver(saver)
    , m_terminals(terminals)
    , m_opener(opener)
    , m_services(services)
{
}

namespace {

bool sessionSettingsKeepText()
{
    return AppSettings::restoresSession() && AppSettings::keepsUnsavedChanges();
}

// The failure callback may be unset, which counts as no failure.
std::optional<QString> sessionFailure(const WindowServices& services)
{
    const auto& failure = services.sessionKeeper.failure;
    return failure ? failure() : std::nullopt;
}

} // namespace

bool DocumentCloser::sessionKeepsUnsavedText(const WindowServices& services)
{
    return sessionSettingsKeepText() && !sessionFailure(services);
}

// The tests run left to right, and the write comes last. It happens only with unsaved documents, a
// keeper callback and a living window; lacking one of these, the answer is true and nothing is
// written.
bool DocumentCloser::keepWindowTexts() const
{
    const auto& keep = m_services.sessionKeeper.keepWindowTexts;
    return !hasUnsavedDocuments() || !keep || !m_window || keep(m_window);
}

bool DocumentCloser::hasUnsavedDocuments() const
{
    const QList<std::shared_ptr<Document>> documents = m_panes.documents();
    return std::any_of(documents.begin(), documents.end(), [](const auto& document) { return document->isDirty(); });
}

bool DocumentCloser::respondsTo(const QString& action) const
{
    return closerCommands().contains(action);
}

void DocumentCloser::perform(const QString& action, QObject*)
{
    // A name that isn't in the table yields a null function pointer, so an unknown action does
    // nothing.
    if (const CloserCommand command = closerCommands().value(action))
        command(*this);
}

// ---- Counting

bool DocumentCloser::isOpenInAnotherWindow(const Document* document) const
{
    // This window is recognised by its closer being this very object. A widget without a
    // controller, or one whose controller names a different window, is passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        MorwickWindowController* other = MorwickWindowController::of(widget);
        if (!other || &other->documentCloser() == this || other->window() != widget)
            continue;
        if (other->paneSet().openCount(document) > 0)
            return true;
    }
    return false;
}

// ---- The save-changes sheet and the review chain

void DocumentCloser::save(const std::shared_ptr<Document>& document, std::function<void(bool)> completion)
{
    if (const std::optional<QString> path = document->filePath())
        m_saver.write(document, *path, true, std::move(completion));
    else
        m_saver.saveAs(document, true, std::move(completion));
}

void DocumentCloser::promptToSave(std::shared_ptr<Document> document, std::function<void(SaveDecision)> completion)
{
    // With no window to carry the sheet the answer is cancel, the one decision that neither writes
    // nor discards anything.
    if (!m_window) {
        completion(SaveDecision::cancel);
        return;
    }
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = QStringLiteral("Do you want to save the changes made to \u201c") + document->displayName()
        + QStringLiteral("\u201d?");
    spec.informativeText = QStringLiteral("Your changes will be lost if you don\u2019t save them.");
    // The settings say the session keeps unsaved text, yet it could not:
    // the question would otherwise come as a surprise.
    if (const std::optional<QString> failure = sessionFailure(m_services); failure && sessionSettingsKeepText()) {
        spec.informativeText = QStringLiteral("Morwick can\u2019t keep them for the next launch (") + *failure
            + QStringLiteral("). ") + spec.informativeText;
    }
    spec.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don\u2019t Save")};
    Prompter::showAlert(m_window, spec, [completion](const AlertAnswer& answer) {
        // Buttons are told apart by their position in spec.buttons. Only 0 and 2 have an effect,
        // so any other ending of the sheet counts as Cancel and the text stays unsaved.
        completion(answer.button == 0   ? SaveDecision::save
                   : answer.button == 2 ? SaveDecision::discard
                                        : SaveDecision::cancel);
    });
}

// The chain calls itself with a shorter list after each answer. With A clean and B and C dirty, A
// is dropped, B is asked about, then C, and the completion gets true. The first Cancel or failed
// write ends it with false, but earlier answers stand: a document already saved or discarded stays
// so.
void DocumentCloser::review(QList<std::shared_ptr<Document>> documents, std::function<void(bool)> completion)
{
    // Documents are tested when their turn comes, not when the list was made, so one saved during
    // an earlier sheet isn't asked about.
    while (!documents.isEmpty() && !documents.first()->isDirty())
        documents.removeFirst();
    if (documents.isEmpty()) {
        completion(true);
        return;
    }
    std::shared_ptr<Document> document = documents.first();
    m_panes.reveal(document.get());
    QPointer<DocumentCloser> self(this);
    promptToSave(document, [self, document, documents, completion](SaveDecision decision) mutable {
        if (!self || decision == SaveDecision::cancel) {
            completion(false);
            return;
        }
        // Dropping the document here is what moves the chain on. A discarded document can stay
        // dirty when another window shows it, and if it were still in the list its sheet would
        // come up again without end.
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
        // The next question waits for the result of this write. The closer is tested again, since
        // it may have gone while a save panel was open.
        self->save(document, [self, documents, completion](bool written) {
            if (!written || !self)
                completion(false);
            else
                self->review(documents, completion);
        });
    });
}

// ---- One tab

void DocumentCloser::requestCloseTab(PaneViewController* pane, int index)
{
    if (!pane || index < 0 || index >= pane->tabs().size())
        return;
    std::shared_ptr<Document> document = pane->tabs()[index].document;
    // Only the last view in this window asks. If a second tab or pane here still shows the
    // document, its text survives the close and no question is needed.
    if (!document->isDirty() || m_panes.openCount(document.get()) != 1) {
        closeTabNow(pane, index);
        return;
    }
    // The session keeps the text: it is written before the tab goes, so
    // that a text the session cannot keep is asked about instead.
    if (sessionKeepsUnsavedText(m_services) && m_opener.keepClosingTab(document)) {
        // keepClosingTab has already put the tab on the closed-tab stack, and Recorded::yes stops
        // closeTabNow from adding it again.
        closeTabNow(pane, index, Recorded::yes);
        return;
    }
    // The tab is brought to the front and its pane focused first, so that the sheet asks about the
    // text the user sees.
    pane->selectTab(index);
    m_panes.focusPane(pane);
    QPointer<DocumentCloser> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    const auto closeIt = [self, paneGuard, document] {
        if (!paneGuard)
            return;
        // The position is looked up again because tabs can move or close while the sheet is up,
        // and the old index could then hit a different tab. A negative result means the tab has
        // already gone.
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
            // As in review, the mark stays while another window shows the document, and the tab
            // closes either way.
            if (self && !self->isOpenInAnotherWindow(document.get()))
                document->setDirty(false);
            closeIt();
            return;
        case SaveDecision::save:
            if (!self)
                return;
            // A failed or abandoned write leaves the tab open with its text.
            self->save(document, [closeIt](bool written) {
                if (written)
                    closeIt();
            });
            return;
        }
    });
}

// The pane's flag is the reverse of `recorded`: true asks it to put the tab on the closed-tab
// stack, which is right only if nobody has done so yet.
void DocumentCloser::closeTabNow(PaneViewController* pane, int index, Recorded recorded)
{
    QPointer<DocumentCloser> self(this);
    pane->removeTab(index, recorded == Recorded::no);
    // Removing a tab can have effects that end this closer, so it is tested before m_panes is
    // used.
    if (!self)
        return;
    // An emptied pane collapses only while another remains. The last pane stays, empty.
    if (pane->tabs().isEmpty() && m_panes.panes().size() >= 2)
        m_panes.collapse(pane);
    m_panes.noteDocumentsChanged();
}

// Repeated use works outwards: first the active tab, then an empty pane if there are others, and
// finally the window, when its single pane is empty.
void DocumentCloser::closeTab()
{
    if (m_terminals.terminalHasFocus())
        return; // the drawer closes its own sessions
    PaneViewController* pane = m_panes.focusedPane();
    if (!pane)
        return;
    if (pane->tabs().isEmpty()) {
        if (m_panes.panes().size() >= 2)
            m_panes.collapse(pane);
        else if (m_window)
            m_window->close();
        return;
    }
    requestCloseTab(pane, pane->activeIndex());
}

void DocumentCloser::closeTabs(PaneViewController* pane, const EditorTextView* keeping)
{
    if (!pane)
        return;
    const auto& tabs = pane->tabs();
    // If the editor to keep isn't in this pane, nothing is closed. Without this test the loop
    // would close every tab.
    if (std::none_of(tabs.begin(), tabs.end(), [&](const PaneViewController::Tab& tab) { return tab.textView == keeping; }))
        return;
    // Going from the end keeps the lower indices valid after each removal: with four tabs and the
    // second kept, 3, 2 and 0 are removed. The size is read again each time in case a removal took
    // more than one tab with it.
    for (int i = int(pane->tabs().size()) - 1; i >= 0; --i) {
        if (i < pane->tabs().size() && pane->tabs()[i].textView != keeping)
            pane->removeTab(i, true);
    }
}

void DocumentCloser::closeOtherTabs()
{
    if (m_terminals.terminalHasFocus())
        return;
    PaneViewController* pane = m_panes.focusedPane();
    if (!pane || pane->tabs().size() < 2 || pane->activeIndex() < 0 || pane->activeIndex() >= pane->tabs().size())
        return;
    const PaneViewController::Tab kept = pane->tabs()[pane->activeIndex()];
    QList<std::shared_ptr<Document>> list;
    for (const PaneViewController::Tab& tab : pane->tabs()) {
        const Document* document = tab.document.get();
        // The kept tab's document is left out even when another tab of this pane shows it too,
        // since the kept tab still holds its text.
        if (!document->isDirty() || document == kept.document.get())
            continue;
        // A document shown in another pane loses nothing, so it isn't asked about. The list test
        // stops one that has two tabs here from being asked about twice.
        if (!m_panes.isShownOutside(pane, document) && !list.contains(tab.document))
            list << tab.document;
    }
    QPointer<DocumentCloser> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    QPointer<EditorTextView> keeping(kept.textView);
    // Tabs close only after the whole review has agreed, so a Cancel at the last sheet leaves them
    // all open. If the kept editor went away in the meantime, nothing is closed either.
    review(list, [self, paneGuard, keeping](bool ok) {
        if (!ok || !self || !paneGuard || !keeping)
            return;
        self->closeTabs(paneGuard, keeping);
        self->m_panes.noteDocumentsChanged();
    });
}

void DocumentCloser::closeAllTabs()
{
    if (m_terminals.terminalHasFocus())
        return;
    // The panes are noted before the review and held weakly. One that goes away during it is
    // skipped, and one opened during it keeps its tabs.
    QList<QPointer<PaneViewController>> noted;
    for (PaneViewController* pane : m_panes.panes())
        noted << pane;
    QList<std::shared_ptr<Document>> list;
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (document->isDirty())
            list << document;
    }
    QPointer<DocumentCloser> self(this);
    review(list, [self, noted](bool ok) {
        if (!ok || !self)
            return;
        // All tabs go before any pane collapses. The guard is tested at each step because a
        // removal may end the pane.
        for (const QPointer<PaneViewController>& pane : noted) {
            for (int i = pane ? int(pane->tabs().size()) - 1 : -1; i >= 0 && pane; --i)
                pane->removeTab(i, true);
        }
        for (const QPointer<PaneViewController>& pane : noted) {
            if (!self)
                return;
            // The count is read afresh for each pane, so one always remains: with three empty
            // panes the first two collapse and the third stays.
            if (pane && pane->tabs().isEmpty() && self->m_panes.panes().size() >= 2)
                self->m_panes.collapse(pane);
            if (self)
                self->m_panes.noteDocumentsChanged();
        }
    });
}

void DocumentCloser::closePane()
{
    PaneViewController* pane = m_panes.focusedPane();
    if (!pane || m_panes.panes().size() < 2)
        return;
    QList<std::shared_ptr<Document>> list;
    for (const PaneViewController::Tab& tab : pane->tabs()) {
        const Document* document = tab.document.get();
        // Only documents that no other pane shows are reviewed, since the others remain open after
        // the collapse.
        if (document->isDirty() && !m_panes.isShownOutside(pane, document))
            list << tab.document;
    }
    QPointer<DocumentCloser> self(this);
    QPointer<PaneViewController> paneGuard(pane);
    review(list, [self, paneGuard](bool ok) {
        // The count is tested again because another pane may have closed during the review, and
        // the last one must stay.
        if (ok && self && paneGuard && self->m_panes.panes().size() >= 2)
            self->m_panes.collapse(paneGuard);
    });
}

// ---- The window

bool DocumentCloser::needsCloseReview() const
{
    // A busy terminal calls for the review whatever the session settings say, as they cover only
    // unsaved text.
    if (m_terminalDrawer.hasBusySessions())
        return true;
    if (sessionKeepsUnsavedText(m_services))
        return false;
    return hasUnsavedDocuments();
}

// A close that needs questions takes two passes. The first starts the review and returns false,
// which keeps the window open. Once the review agrees, the approval is set and close() is called
// again, and the second pass returns true at the top.
bool DocumentCloser::windowShouldClose()
{
    if (m_closeApproved)
        return true;
    // The session keeps the window's texts: they are written before the
    // window goes, so that texts the session cannot keep are asked about.
    if (!needsCloseReview() && keepWindowTexts())
        return true;
    QPointer<DocumentCloser> self(this);
    reviewForClose([self](bool ok) {
        if (!ok || !self || !self->m_window)
            return;
        self->m_closeApproved = true;
        self->m_window->close();
    });
    return false;
}

// Documents come first and terminals second, so a Cancel on a document means the terminals are
// never asked about. The completion gets false on a refusal, otherwise the answer of the terminal
// question.
void DocumentCloser::reviewForClose(std::function<void(bool)> completion)
{
    QPointer<DocumentCloser> self(this);
    const auto terminals = [self, completion](bool ok) {
        if (!ok || !self) {
            completion(false);
            return;
        }
        self->m_terminalDrawer.confirmTermination(self->m_terminalDrawer.allSessions(), completion);
    };
    // With the texts written to the session, the document sheets are skipped but the terminals are
    // still asked about. If the write fails, the documents are reviewed one by one below.
    if (sessionKeepsUnsavedText(m_services) && keepWindowTexts()) {
        terminals(true);
        return;
    }
    QList<std::shared_ptr<Document>> list;
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        if (document->isDirty())
            list << document;
    }
    // Without a window no sheet can be shown, so unsaved documents refuse the close. A window's
    // documents that are all clean go straight on to the terminals.
    if (!list.isEmpty() && !m_window) {
        completion(false);
        return;
    }
    review(list, terminals);
}

void DocumentCloser::closeIfDragLeftNothing()
{
    if (!m_panes.documents().isEmpty())
        return;
    QPointer<DocumentCloser> self(this);
    // The zero timer lets the current event finish before the window closes. The conditions are
    // tested again then, since a document may have arrived in between, and the timer dies with
    // this object.
    QTimer::singleShot(0, this, [self] {
        // close() runs the window's closing path, review included.
        if (self && self->m_panes.documents().isEmpty() && self->m_window)
            self->m_window->close();
    });
}

} // namespace morwick
