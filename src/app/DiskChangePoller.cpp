#include "app/DiskChangePoller.h"

#include "platform/Prompter.h"
#include "sidebar/SidebarViewController.h"
#include "window/DiskChangeReview.h"
#include "window/MorwickWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace morwick {

DiskChangePoller::DiskChangePoller(WindowControllerSource windowControllers, bool followApplication, QObject* parent,
                                   const OneShotTimers& timers)
    : QObject(parent), m_windowControllers(std::move(windowControllers)), m_timers(timers)
{
    m_queue.setObjectName(QString::fromLatin1(queueLabel));
    m_queue.setMaxThreadCount(1);
    if (!followApplication)
        return;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
        else
            applicationDidResignActive();
    });
    // A main window becoming the active one asks for a poll at once.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!window)
            return;
        for (MorwickWindowController* controller : m_windowControllers()) {
            if (controller && controller->window() && controller->window()->windowHandle() == window) {
                checkForExternalChanges();
                return;
            }
        }
    });
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        startWatching();
}

DiskChangePoller::~DiskChangePoller()
{
    m_queue.waitForDone();
    m_inFlight.clear();
    if (m_inFlightCompletion)
        std::exchange(m_inFlightCompletion, {})();
}

void DiskChangePoller::applicationDidBecomeActive()
{
    QPointer<DiskChangePoller> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->checkForExternalChanges();
    });
    startWatching();
}

void DiskChangePoller::applicationDidResignActive()
{
    m_timer.reset();
}

void DiskChangePoller::startWatching()
{
    if (m_timer)
        return;
    m_timer = m_timers();
    m_timer->onTimeout = [this] {
        // The next poll is a second from this one.
        m_timer->start(intervalMilliseconds);
        checkForExternalChanges();
    };
    m_timer->start(intervalMilliseconds);
}

void DiskChangePoller::checkForExternalChanges(std::function<void()> completion)
{
    // A sheet on one window does not stop the poll; an application-modal
    // prompt or panel does.
    const QWidget* modal = QApplication::activeModalWidget();
    if (m_isResolving || Prompter::hasApplicationModalPrompt()
        || (modal && modal->windowModality() == Qt::ApplicationModal)) {
        if (completion)
            completion();
        return;
    }
    QList<Survey> surveys;
    bool anyWork = false;
    for (MorwickWindowController* controller : m_windowControllers()) {
        if (!controller)
            continue;
        Survey survey;
        survey.controller = controller;
        if (const SidebarViewController* sidebar = controller->sidebar())
            survey.folders = sidebar->foldersToSurvey();
        for (const std::shared_ptr<Document>& document : controller->allDocuments()) {
            if (document->assetKind() || !document->filePath())
                continue;
            survey.documents << document;
            survey.requests << Document::DiskProbeRequest{*document->filePath(), document->diskStamp(),
                                                          !document->ignoresExternalChanges(),
                                                          document->isMissingOnDisk()};
        }
        anyWork = anyWork || !survey.requests.isEmpty() || !survey.folders.empty();
        surveys << survey;
    }
    // Nothing open from disk and no folder listed: nothing to ask the worker,
    // no thread woken.
    if (!anyWork) {
        if (completion)
            completion();
        return;
    }
    m_isResolving = true;
    // Only the requests cross to the worker; documents, windows and the
    // completion stay here, so nothing of them is ever released there.
    QList<QList<Document::DiskProbeRequest>> requests;
    QList<std::vector<FileNode::ListedFolder>> folders;
    for (const Survey& survey : std::as_const(surveys)) {
        requests << survey.requests;
        folders << survey.folders;
    }
    m_inFlight = std::move(surveys);
    m_inFlightCompletion = std::move(completion);
    m_queue.start([this, requests, folders] {
        // New nodes are made here; no node of a tree is touched.
        QList<FileNode::DiskSurvey> trees;
        for (const std::vector<FileNode::ListedFolder>& window : folders)
            trees << FileNode::survey(window);
        QList<QList<Document::DiskProbe>> probes;
        for (const QList<Document::DiskProbeRequest>& window : requests) {
            QList<Document::DiskProbe> results;
            for (const Document::DiskProbeRequest& request : window)
                results << Document::probe(request);
            probes << results;
        }
        // The poller waits for the worker before it dies, so it is alive
        // here; a result still queued when it dies is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, probes = std::move(probes), trees = std::move(trees)] {
                QList<Survey> surveys = std::exchange(m_inFlight, {});
                for (qsizetype i = 0; i < surveys.size(); ++i) {
                    surveys[i].probes = probes.value(i);
                    surveys[i].tree = trees.value(i);
                }
                apply(std::move(surveys), std::exchange(m_inFlightCompletion, {}));
            },
            Qt::QueuedConnection);
    });
}

void DiskChangePoller::apply(QList<Survey> surveys, std::function<void()> completion)
{
    // Every sidebar merges its survey, also in a window busy with a sheet.
    for (const Survey& survey : std::as_const(surveys)) {
        if (survey.controller && survey.controller->sidebar() && !survey.tree.listings.isEmpty())
            survey.controller->sidebar()->apply(survey.tree);
    }
    const QWidget* active = QApplication::activeWindow();
    for (qsizetype i = 0; i < surveys.size(); ++i) {
        if (surveys[i].controller && active && surveys[i].controller->window() == active) {
            surveys.move(i, 0);
            break;
        }
    }
    QPointer<DiskChangePoller> self(this);
    resolve(std::move(surveys), [self, completion] {
        if (self)
            self->m_isResolving = false;
        if (completion)
            completion();
    });
}

void DiskChangePoller::resolve(QList<Survey> surveys, std::function<void()> completion)
{
    while (!surveys.isEmpty()) {
        Survey survey = surveys.takeFirst();
        MorwickWindowController* controller = survey.controller;
        // A window that is gone, or busy with a sheet, is left for the next poll.
        if (!controller || (controller->window() && Prompter::hasPrompt(controller->window())))
            continue;
        DiskChangeReview::DiskProbes probes;
        for (qsizetype i = 0; i < survey.documents.size() && i < survey.probes.size(); ++i)
            probes.insert(survey.documents[i].get(), survey.probes[i]);
        const QList<std::shared_ptr<Document>> changed = controller->diskChangeReview().applyExternalChanges(probes);
        QPointer<DiskChangePoller> self(this);
        controller->diskChangeReview().promptForExternalChanges(changed, [self, surveys, completion]() mutable {
            if (self)
                self->resolve(std::move(surveys), completion);
            else
                completion();
        });
        return;
    }
    completion();
}

} // namespace morwick
