// What a window does with the results of a poll of its files on disk.

#include "window/DiskChangeReview.h"

#include "core/Document.h"
#include "core/LocalizedError.h"
#include "platform/Appearance.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "search/FindBarView.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <QStringList>
#include <QWidget>

namespace morwick {

DiskChangeReview::DiskChangeReview(QWidget* window, PaneSet& panes, StatusBarView& statusBar)
    : m_window(window), m_panes(panes), m_statusBar(statusBar)
{
}

// Each document is judged once, and the returned list holds just the dirty ones whose file was
// modified, which is what promptForExternalChanges expects. Reloads happen here, before any
// question is asked, so the caller need only deal with the returned list.
QList<std::shared_ptr<Document>> DiskChangeReview::applyExternalChanges(const DiskProbes& probes)
{
    QList<std::shared_ptr<Document>> reloaded;
    QList<std::shared_ptr<Document>> unreadable;
    QList<std::shared_ptr<Document>> result;
    for (const std::shared_ptr<Document>& document : m_panes.documents()) {
        Document::ExternalChange change;
        // Probes are keyed by document address. A document that has neither a probe nor a path to
        // read now, such as an untitled one, keeps its default-constructed change.
        if (const auto probe = probes.find(document.get()); probe != probes.end()) {
            change = document->checkForExternalChange(probe.value());
        } else if (!document->assetKind() && document->filePath()) {
            // Joined the window after the poll gathered its requests.
            const Document::DiskProbeRequest request{*document->filePath(), document->diskStamp(),
                                                     !document->ignoresExternalChanges(), document->isMissingOnDisk()};
            change = document->checkForExternalChange(Document::probe(request));
        }
        switch (change.kind) {
        case Document::ExternalChange::Kind::modified:
            // The dirty test comes before the snapshot test so that new disk text never replaces
            // unsaved edits here. A clean document whose change carries no snapshot is left as it
            // is and counts as neither reloaded nor unreadable.
            if (document->isDirty()) {
                result << document;
            } else if (change.snapshot) {
                document->reload(*change.snapshot);
                reloaded << document;
                refreshFindMatches(document.get());
            }
            break;
        case Document::ExternalChange::Kind::deleted:
            document->noteDeletedOnDisk();
            break;
        case Document::ExternalChange::Kind::unreadable:
            // The mark stays with the document, while the local list serves only the status
            // message.
            document->setNotedUnreadableOnDisk(true);
            unreadable << document;
            break;
        case Document::ExternalChange::Kind::none:
            break;
        }
    }
    // One message is shown per poll, and reloads win. With two files reloaded and one unreadable,
    // the bar names the two and the third just carries its mark.
    if (!reloaded.isEmpty())
        noteReloaded(reloaded);
    else
        noteUnreadable(unreadable);
    return result;
}

// The wording depends on the count: one document shows its path, or its name when it has no file,
// two or three are listed by name, and four give "Reloaded 4 files changed on disk".
void DiskChangeReview::noteReloaded(const QList<std::shared_ptr<Document>>& documents)
{
    if (documents.isEmpty())
        return;
    QString message;
    double duration = 4.0;
    if (documents.size() == 1) {
        const Document& document = *documents.first();
        message = QStringLiteral("Reloaded ")
            + (document.filePath() ? NativePath::displayed(*document.filePath()) : document.displayName());
        duration = 1.5;
    } else if (documents.size() <= 3) {
        QStringList names;
        for (const std::shared_ptr<Document>& document : documents)
            names << document->displayName();
        message = QStringLiteral("Reloaded ") + names.join(QStringLiteral(", "));
    } else {
        message = QStringLiteral("Reloaded ") + QString::number(documents.size()) + QStringLiteral(" files changed on disk");
    }
    m_statusBar.showMessage(message, duration);
    // The status bar is read only when looked at; a reader hears it now.
    Appearance::announce(&m_statusBar, message);
}

void DiskChangeReview::noteUnreadable(const QList<std::shared_ptr<Document>>& documents)
{
    if (documents.isEmpty())
        return;
    if (documents.size() == 1) {
        m_statusBar.showMessage(QStringLiteral("Couldn't re-read ") + documents.first()->displayName()
                                     + QStringLiteral(" \u2014 keeping the buffer"),
                                 1.5);
        return;
    }
    m_statusBar.showMessage(QStringLiteral("Couldn't re-read ") + QString::number(documents.size())
                                 + QStringLiteral(" files \u2014 keeping the buffers"),
                             4.0);
}

// The find bars that show the document follow its new text.
void DiskChangeReview::refreshFindMatches(const Document* document)
{
    // The loop doesn't stop at the first match, because several panes can show the same document,
    // each with its own find bar. Only active tabs are considered, as the bar searches the tab in
    // front.
    for (PaneViewController* pane : m_panes.panes()) {
        const std::optional<PaneViewController::Tab> tab = pane->activeTab();
        if (!tab || tab->document.get() != document || !pane->isFindBarVisible() || !pane->findBar())
            continue;
        // The bar is pointed at this tab's view before the search runs, so that the matches belong
        // to the text just replaced.
        pane->findBar()->setTextView(tab->textView);
        pane->findBar()->runSearch(false);
    }
}

// The list is taken by value and shortened by one at each turn, and the sheet's handler calls back
// with the rest. For A and B, A's answer leads to a call with B alone, whose answer leads to a
// call with an empty list, and there the completion runs.
void DiskChangeReview::promptForExternalChanges(QList<std::shared_ptr<Document>> documents,
                                                       std::function<void()> completion)
{
    // Dirtiness is tested again at each turn, since a document may have been saved while an
    // earlier sheet was up. Once the window is gone the whole list is dropped, so the completion
    // runs at once.
    while (!documents.isEmpty() && (!documents.first()->isDirty() || !m_window))
        documents.removeFirst();
    if (documents.isEmpty()) {
        completion();
        return;
    }
    const std::shared_ptr<Document> document = documents.takeFirst();
    m_panes.reveal(document.get());
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = QStringLiteral("\u201c") + document->displayName() + QStringLiteral("\u201d has changed on disk.");
    spec.informativeText = QStringLiteral("Do you want to reload it? Your unsaved changes will be lost.");
    spec.buttons = {QStringLiteral("Reload"), QStringLiteral("Always Ignore"), QStringLiteral("Cancel")};
    // The answer can arrive after this object is gone, so the handler holds it weakly, while the
    // shared pointer keeps the document alive.
    QPointer<DiskChangeReview> self(this);
    // Every ending of the sheet, also one whose window died with it, goes on
    // with the rest, so the poll that waits for this chain always ends.
    Prompter::showAlert(m_window, spec, [self, document, documents, completion](const AlertAnswer& answer) {
        const auto next = [self, documents, completion] {
            if (self)
                self->promptForExternalChanges(documents, completion);
            else
                completion();
        };
        // The numbers are positions in spec.buttons: 0 reloads, 1 ignores from now on, and every
        // other answer only acknowledges this change. Reordering the buttons means changing these
        // tests too.
        if (answer.button == 0) {
            try {
                if (document->reloadFromDisk() && self)
                    self->refreshFindMatches(document.get());
            } catch (const LocalizedError& error) {
                // The next sheet waits until the error has been seen.
                AlertSpec failure;
                failure.style = AlertStyle::Warning;
                failure.messageText = error.errorDescription();
                failure.informativeText = error.recoverySuggestion();
                // The chain goes on from this second alert, so the return below is needed: falling
                // through would call next() twice and ask about the remaining documents twice.
                Prompter::showAlert(self ? self->m_window.data() : nullptr, failure, [next](const AlertAnswer&) { next(); });
                return;
            }
        } else if (answer.button == 1) {
            document->alwaysIgnoreExternalChanges();
        } else {
            document->acknowledgeExternalChange();
        }
        next();
    });
}

} // namespace morwick
