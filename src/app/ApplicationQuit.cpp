#include "app/ApplicationQuit.h"

#include "app/QuitReview.h"
#include "app/Session.h"
#include "app/TerminationSignal.h"
#include "app/WindowList.h"
#include "window/DocumentCloser.h"
#include "window/MorwickWindowController.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>

namespace morwick {

ApplicationQuit::ApplicationQuit(WindowList& windows) : m_windows(windows) {}

void ApplicationQuit::watchForQuitRequests()
{
    QPointer<ApplicationQuit> self(this);
    new TerminationSignal(
        [self] {
            if (self)
                self->requestQuit();
        },
        this);
    // Logging out: the session is written now. When a window needs its
    // review, the logout is cancelled (the sheets can only ask after this
    // call has returned) and the quit goes on through the review.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [self](QSessionManager& manager) {
        if (!self)
            return;
        Session::capture(self->m_windows.controllers());
        if (QuitReview::windowsToReview(self->m_windows.controllers()).isEmpty() || !manager.allowsInteraction())
            return;
        manager.cancel();
        manager.release();
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->requestQuit();
        });
    });
}

void ApplicationQuit::requestQuit()
{
    // A quit asked for while the review of an earlier one runs waits for
    // that review's answer.
    if (m_isReviewingQuit)
        return;
    m_isTerminating = true;
    // When the session cannot be written, the texts it was to keep are
    // unsaved work like any other: the review below asks about them.
    Session::capture(m_windows.controllers());
    QList<QPointer<MorwickWindowController>> windows;
    for (MorwickWindowController* controller : QuitReview::windowsToReview(m_windows.controllers()))
        windows << controller;
    if (windows.isEmpty()) {
        quitAgreed();
        return;
    }
    m_isReviewingQuit = true;
    QPointer<ApplicationQuit> self(this);
    QuitReview::review(windows, [self](bool agreed) {
        if (!self)
            return;
        self->m_isReviewingQuit = false;
        if (!agreed) {
            self->m_isTerminating = false;
            return;
        }
        // The answers changed what the session keeps: a text saved to its
        // file or thrown away with Don't Save is no longer the session's,
        // and the session written before the review still holds its file.
        Session::capture(self->m_windows.controllers());
        self->quitAgreed();
    });
}

void ApplicationQuit::quitAgreed()
{
    // Quitting closes every window; each has been reviewed (or needed no
    // review) and must not ask again, or the quit would stall.
    for (MorwickWindowController* controller : m_windows.controllers())
        controller->documentCloser().approveClose();
    QApplication::quit();
}

} // namespace morwick
