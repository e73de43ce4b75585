// The application delegate's quit path and its watch over files on disk.

#include "app/AppDelegate.h"

#include "app/DiskChangePoller.h"
#include "app/QuitReview.h"
#include "app/Session.h"
#include "app/SessionProblemNotice.h"
#include "app/SessionStore.h"
#include "app/TerminationSignal.h"
#include "app/WindowSession.h"
#include "core/Document.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentCloser.h"
#include "window/MorwickWindowController.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

namespace morwick {

void AppDelegate::installQuitAndDiskWatchers()
{
    Document::setScratchDiscarder(&SessionStore::discardScratch);
    // The windows' services now keep closed tabs' texts in the session's
    // scratch files and ask the session about closes.
    m_keepsSessionTexts = true;
    QPointer<AppDelegate> self(this);
    // A text the session cannot keep is said in its window when it happens.
    new SessionProblemNotice(
        [self] { return self ? self->m_windowControllers : QList<MorwickWindowController*>(); },
        [self] { return self && self->m_isTerminating; }, this);
    if (!m_diskChangePoller) {
        m_diskChangePoller = new DiskChangePoller(
            [self] { return self ? self->m_windowControllers : QList<MorwickWindowController*>(); }, true, this);
    }
    new TerminationSignal(
        [self] {
            if (self)
                self->applicationShouldTerminate();
        },
        this);
    // Logging out: the session is written now. When a window needs its
    // review, the logout is cancelled (the sheets can only ask after this
    // call has returned) and the quit goes on through the review.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [self](QSessionManager& manager) {
        if (!self)
            return;
        Session::capture(self->m_windowControllers);
        if (QuitReview::windowsToReview(self->m_windowControllers).isEmpty() || !manager.allowsInteraction())
            return;
        manager.cancel();
        manager.release();
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->applicationShouldTerminate();
        });
    });
}

void AppDelegate::checkForExternalChanges()
{
    if (m_diskChangePoller)
        m_diskChangePoller->checkForExternalChanges();
}

void AppDelegate::applicationShouldTerminate()
{
    // A quit asked for while the review of an earlier one runs waits for
    // that review's answer.
    if (m_isReviewingQuit)
        return;
    m_isTerminating = true;
    // When the session cannot be written, the texts it was to keep are
    // unsaved work like any other: the review below asks about them.
    Session::capture(m_windowControllers);
    QList<QPointer<MorwickWindowController>> windows;
    for (MorwickWindowController* controller : QuitReview::windowsToReview(m_windowControllers))
        windows << controller;
    if (windows.isEmpty()) {
        quitAgreed();
        return;
    }
    m_isReviewingQuit = true;
    QPointer<AppDelegate> self(this);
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
        Session::capture(self->m_windowControllers);
        self->quitAgreed();
    });
}

void AppDelegate::quitAgreed()
{
    // Quitting closes every window; each has been reviewed (or needed no
    // review) and must not ask again, or the quit would stall.
    for (MorwickWindowController* controller : std::as_const(m_windowControllers))
        controller->documentCloser().approveClose();
    QApplication::quit();
}

} // namespace morwick
