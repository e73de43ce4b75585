#pragma once

#include "core/Document.h"
#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "sidebar/FileNode.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace morwick {

class MorwickWindowController;

// Notices what other programs do to the files the windows show. While the
// application is active a poll runs once a second, and at once when the
// application becomes active or one of its windows becomes the active one.
// A poll stamps every folder a window's sidebar has listed and every open
// text file with a path on one serial worker ("com.morwick.external-changes"),
// listing a folder or reading a file only when its stamp changed. Back on the
// main thread each sidebar merges its folders' new listings (so entries made,
// removed or renamed by other programs appear), then each window gets its
// documents' results, the active window first; a window then reloads, notes
// or asks. A sidebar naming a row in place is not surveyed.
//
// Invariants: at most one poll is in flight; the busy flag is set from the
// start of a poll until its last window has answered every sheet (a sheet
// that dies with its window counts as answered); at most one timer exists,
// and only while the application is active. The worker touches only values:
// requests go out, probes come back.
class DiskChangePoller final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* queueLabel = "com.morwick.external-changes";
    static constexpr int intervalMilliseconds = 1000;

    using WindowControllerSource = std::function<QList<MorwickWindowController*>()>;

    // Follows the application's activation and focus window when
    // `followApplication` is set; tests drive the two callbacks themselves.
    // The once-a-second poll runs on a timer from `timers`.
    DiskChangePoller(WindowControllerSource windowControllers, bool followApplication, QObject* parent = nullptr,
                     const OneShotTimers& timers = QtOneShotTimer::make);
    ~DiskChangePoller() override;

    void applicationDidBecomeActive();
    void applicationDidResignActive();
    // One poll; the completion runs on the main thread when the poll ended
    // or was dropped (busy, or an application-modal prompt is up).
    void checkForExternalChanges(std::function<void()> completion = {});

    bool isResolvingExternalChanges() const { return m_isResolving; }
    // The poll's timer, present only while the application is active; it
    // starts again each time it runs out.
    OneShotTimer* timer() const { return m_timer.get(); }

private:
    // One window's share of a poll: its sidebar's listed folders and its
    // documents with the requests made for them, and after the worker ran,
    // the folders' survey and the probes in the same order.
    struct Survey {
        QPointer<MorwickWindowController> controller;
        std::vector<FileNode::ListedFolder> folders;
        FileNode::DiskSurvey tree;
        QList<std::shared_ptr<Document>> documents;
        QList<Document::DiskProbeRequest> requests;
        QList<Document::DiskProbe> probes;
    };

    void startWatching();
    void apply(QList<Survey> surveys, std::function<void()> completion);
    void resolve(QList<Survey> surveys, std::function<void()> completion);

    WindowControllerSource m_windowControllers;
    OneShotTimers m_timers;
    QThreadPool m_queue;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_isResolving = false;
    // The poll on the worker: its windows and documents, and its completion.
    QList<Survey> m_inFlight;
    std::function<void()> m_inFlightCompletion;
};

} // namespace morwick
