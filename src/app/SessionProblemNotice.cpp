/*
 * Turns a failed session write into one warning alert on a suitable window. The constructor
 * registers a process-wide observer with the session store, which hands each problem to the most
 * recently made notice that is still alive. tell() then searches the open windows for the document
 * whose scratch ID the problem carries, and both the window and the wording follow from that
 * search.
 */
#include "app/SessionProblemNotice.h"

#include "core/Document.h"
#include "platform/Prompter.h"
#include "window/MorwickWindowController.h"

#include <QPointer>

namespace morwick {

namespace {

// The notice that hears the store: the one made last, while it lives.
QPointer<SessionProblemNotice>& current()
{
    // A QPointer becomes null once its object is gone, so the observer needs no more than a null
    // check before it calls.
    static QPointer<SessionProblemNotice> notice;
    return notice;
}

} // namespace

SessionProblemNotice::SessionProblemNotice(Windows windows, std::function<bool()> isQuitting, QObject* parent)
    : QObject(parent)
    , m_windows(std::move(windows))
    , m_isQuitting(std::move(isQuitting))
{
    current() = this;
    // Captures nothing and looks the notice up at each call, so a newer notice takes over without
    // the lambda holding a stale pointer.
    SessionStore::setProblemObserver([](const SessionStore::WriteProblem& problem) {
        if (current())
            current()->tell(problem);
    });
}

SessionProblemNotice::~SessionProblemNotice()
{
    // Qt clears the QPointer in ~QObject, after this body, so the comparison still works here. A
    // notice that a later one replaced must not remove the observer that now serves the later one.
    if (current() == this)
        SessionStore::setProblemObserver(nullptr);
}

void SessionProblemNotice::tell(const SessionStore::WriteProblem& problem)
{
    // An unset callback counts as not quitting.
    if (m_isQuitting && m_isQuitting())
        return;
    const QList<MorwickWindowController*> windows = m_windows ? m_windows() : QList<MorwickWindowController*>();
    MorwickWindowController* shown = nullptr;
    QString name;
    for (MorwickWindowController* controller : windows) {
        // Without a scratch ID no document can match, so the loop finds nothing and the first
        // window is used.
        if (!controller || !problem.scratchID)
            continue;
        for (const std::shared_ptr<Document>& document : controller->allDocuments()) {
            if (document->sessionScratchID() == *problem.scratchID) {
                shown = controller;
                name = document->displayName();
                break;
            }
        }
        // The inner break leaves just the document loop; this ends the search, so the first match
        // in window order wins.
        if (shown)
            break;
    }
    if (!shown && !windows.isEmpty())
        shown = windows.front();
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    if (!name.isEmpty()) {
        alert.messageText = QStringLiteral("Morwick can\u2019t keep the changes to \u201c%1\u201d for the next launch.").arg(name);
        alert.informativeText = QStringLiteral("They couldn\u2019t be written to the session (%1). Save them to a file; "
                                               "until the session can keep them, Morwick asks about them when the "
                                               "window closes or when you quit.")
                                    .arg(problem.reason);
    } else {
        alert.messageText = QStringLiteral("Morwick can\u2019t keep its session for the next launch.");
        alert.informativeText = QStringLiteral("The session couldn\u2019t be written (%1). Until it can, Morwick asks "
                                               "about unsaved changes when a window closes or when you quit.")
                                    .arg(problem.reason);
    }
    // With no window open the alert is shown without a parent.
    Prompter::showAlert(shown ? shown->window() : nullptr, alert, [](const AlertAnswer&) {});
}

} // namespace morwick
