#pragma once

#include "colouring/ColouringProcessHolder.h"
#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxToken.h"
#include "syntax/ColouringExtent.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QThread;

namespace morwick {

// Colours texts off the GUI thread, so that re-colouring a large file never
// makes typing wait. One worker thread works through the requests in the
// order they came; the colouring engine itself runs in a colouring process
// (ColouringProcess) that the worker starts when a request comes and ends
// once requests have paused for a while: the engine's library and heap are
// in memory only while texts are being coloured.
//
// A request carries a snapshot of the text: QString is implicitly shared, so
// taking it costs the GUI thread nothing, and the owner's next edit copies
// its own text instead of disturbing the worker. The runs come back on the
// main thread and reach the requester only if it still exists and says its
// text is unchanged since the snapshot; otherwise they are dropped and the
// requester's next re-colour does the work.
//
// The worker remembers each requester's last colouring, so that a pass after
// an edit colours only what the edit changed (IncrementalColouring). The
// states a colouring stopped in are named by the script's keys, which a new
// process makes again: a pass after a pause that ended the process colours
// what the edit changed too.
//
// A language the script has no grammar for is checked once and from then on
// answered with no runs, without asking the process.
//
// When requests pause, the worker confirms the colours of the texts edited
// since (IncrementalColouring::confirm) and hands any that changed to their
// requesters; a request that comes in meanwhile goes first.
//
// A pass in flight can be abandoned: the process colouring it is ended, so
// neither quitting nor closing a view waits for the colouring of a large
// text. A process that ends during a pass (it failed) is replaced and the
// pass run again once; a pass that fails twice gives no runs.
class BackgroundHighlighter {
public:
    using IsCurrent = std::function<bool()>;
    using Completion = std::function<void(QList<SyntaxToken>)>;

    // The process's worker, made on first use on the main thread; the
    // thread starts with the first request and stops when the application
    // object is destroyed.
    static BackgroundHighlighter& shared();

    ~BackgroundHighlighter();
    BackgroundHighlighter(const BackgroundHighlighter&) = delete;
    BackgroundHighlighter& operator=(const BackgroundHighlighter&) = delete;

    // Colours `text` as `language` on the worker thread. On the main thread,
    // `done` receives the runs when `receiver` is still alive and
    // `isCurrent()` (if given) answers true. A request of the same receiver
    // that is still waiting is replaced by this one. With `pass`, the runs
    // end at `pass->keptEnd`, and the text is read only as far as the chunk
    // that holds it. Main thread only.
    void highlight(QObject* receiver, const QString& text, const QString& language, IsCurrent isCurrent,
                   Completion done, std::optional<ColouringExtent::Pass> pass = std::nullopt);

    // The receiver is going away, or wants no colours for now: its waiting
    // request is dropped, its pass in flight abandoned and its last
    // colouring forgotten. Main thread only; nothing happens when the
    // process never coloured anything.
    static void forget(const QObject* receiver);

private:
    friend struct BackgroundHighlighterTestAccess;

    // When requests have paused this long (milliseconds), edited colours
    // are confirmed.
    static constexpr int confirmPause = 1000;
    // When requests have paused this long (milliseconds) and nothing is
    // left to confirm, the colouring process is ended.
    static constexpr int idleEnd = 5000;

    struct Request {
        const QObject* key = nullptr;
        QPointer<QObject> receiver;
        QString text;
        QString language;
        std::optional<ColouringExtent::Pass> pass;
        IsCurrent isCurrent;
        Completion done;
    };

    BackgroundHighlighter();
    void run();
    // Worker thread: the runs of a request, from the running process (or
    // one started for it); a process that fails during the pass is ended
    // and the pass run once more in a new one.
    QList<SyntaxToken> colour(const Request& request);
    QList<SyntaxToken> colourIn(ColouringProcess& process, const Request& request);
    // Worker thread: lets go of the colourings of the receivers forgotten
    // since the last time.
    void dropForgottenColourings();
    // Worker thread: confirms one edited colouring, unless a request comes
    // in first; whether any is left to confirm.
    bool confirmOne(ColouringProcess& process);
    // Posts runs to the requester of `request` on the main thread.
    void deliver(std::shared_ptr<Request> request, QList<SyntaxToken> tokens, bool abandoned);
    void stop();
    void drop(const QObject* receiver);

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::unique_ptr<Request>> m_queue;
    bool m_stopping = false;
    // The receiver of the pass in flight (guarded by the mutex), and whether
    // it has been abandoned.
    const QObject* m_runningKey = nullptr;
    std::atomic<bool> m_abandon{false};
    std::unique_ptr<QThread> m_thread;
    // Lives on the main thread; the worker posts results to it.
    std::unique_ptr<QObject> m_mainThread;
    // The colouring process, which the main thread interrupts.
    ColouringProcessHolder m_colouring{&m_abandon};
    // How long requests pause before the process is ended (milliseconds).
    int m_idleEnd = idleEnd;
    // Worker thread only: the script's grammar answers, the same in every
    // process.
    QHash<QString, bool> m_supported;
    // Worker thread only: each receiver's last colouring and its language;
    // kept from one process to the next.
    struct Remembered {
        QString language;
        IncrementalColouring colouring;
        // The request that last coloured it, whose requester a confirmation
        // answers.
        std::shared_ptr<Request> request;
    };
    std::unordered_map<const QObject*, Remembered> m_remembered;
    // The receivers forgotten since the worker last looked (guarded by the
    // mutex).
    std::vector<const QObject*> m_forgotten;
};

} // namespace morwick
