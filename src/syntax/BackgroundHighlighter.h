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
// once requests and edits have paused for a while: the engine's library
// and heap are in memory only while texts are being coloured or edited.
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
// When requests and edits pause, the worker confirms the colours of the
// texts edited since (IncrementalColouring::confirm) and hands any that
// changed to their requesters; a request that comes in meanwhile goes
// first.
//
// A pass in flight can be abandoned: the process colouring it is ended, so
// neither quitting nor closing a view waits for the colouring of a large
// text.
//
// What can go wrong is told to the requester, never as an empty colouring:
// - a question of the pass ran past its deadline (the process stopped,
//   went silent or spins on the text), or the process outgrew its memory:
//   the process is ended and replaced, and the text is `tooSlow` or
//   `tooBig`; after `mostTextFailures` such failures the requester's texts
//   are no longer asked about (until it asks in another language or is
//   forgotten), and every other text goes on being coloured;
// - the program could not be started, or it failed twice during the pass
//   (ended, answered nonsense): `unavailable`, with the program's problem;
//   the requester keeps the colours it has, and the pass is tried again
//   later, each time after a longer wait, at most `mostAttempts` times.
class BackgroundHighlighter {
public:
    struct Failure {
        enum class Kind { tooSlow, tooBig, unavailable };
        Kind kind;
        // Why the program is unavailable, in a few words.
        QString problem;
    };

    using IsCurrent = std::function<bool()>;
    using Completion = std::function<void(QList<SyntaxToken>)>;
    using Failed = std::function<void(const Failure&)>;

    // How many times a pass is tried while the program is unavailable.
    static constexpr int mostAttempts = 3;
    // How many times a requester's texts may run past the deadline or the
    // memory bound before they are no longer asked about.
    static constexpr int mostTextFailures = 2;

    // The process's worker, made on first use on the main thread; the
    // thread starts with the first request and stops when the application
    // object is destroyed.
    static BackgroundHighlighter& shared();

    ~BackgroundHighlighter();
    BackgroundHighlighter(const BackgroundHighlighter&) = delete;
    BackgroundHighlighter& operator=(const BackgroundHighlighter&) = delete;

    // Colours `text` as `language` on the worker thread. On the main thread,
    // `done` receives the runs (or `failed` what went wrong) when `receiver`
    // is still alive and `isCurrent()` (if given) answers true. A request of
    // the same receiver that is still waiting is replaced by this one. With
    // `pass`, the runs end at `pass->keptEnd`, and the text is read only as
    // far as the chunk that holds it. Main thread only.
    void highlight(QObject* receiver, const QString& text, const QString& language, IsCurrent isCurrent,
                   Completion done, std::optional<ColouringExtent::Pass> pass = std::nullopt, Failed failed = {});

    // The receiver is going away, or wants no colours for now: its waiting
    // request is dropped, its pass in flight abandoned and its last
    // colouring forgotten. Main thread only; nothing happens when the
    // process never coloured anything.
    static void forget(const QObject* receiver);

    // A coloured text was edited: the colouring process is kept while the
    // user edits, and confirmations wait until edits pause. Any thread;
    // nothing happens when the process never coloured anything.
    static void stillEditing();

private:
    friend struct BackgroundHighlighterTestAccess;

    // When requests and edits have paused this long (milliseconds), edited
    // colours are confirmed.
    static constexpr int confirmPause = 1000;
    // When requests and edits have paused this long (milliseconds) and
    // nothing is left to confirm, the colouring process is ended. Starting
    // one again (its engine and script) costs some 50 to 100 ms of processor
    // time, so it is kept through the pauses of ordinary editing and ends
    // once editing has stopped.
    static constexpr int idleEnd = 60000;

    struct Request {
        const QObject* key = nullptr;
        QPointer<QObject> receiver;
        QString text;
        QString language;
        std::optional<ColouringExtent::Pass> pass;
        IsCurrent isCurrent;
        Completion done;
        Failed failed;
        // Passes of it that failed while the program was unavailable.
        int attempts = 0;
    };
    // A request tried again once its time has come.
    struct Retry {
        std::shared_ptr<Request> request;
        QDeadlineTimer due;
    };
    // What a pass came to: the runs, or why there are none.
    struct Coloured {
        std::optional<QList<SyntaxToken>> tokens;
        std::optional<Failure> failure;
    };

    BackgroundHighlighter();
    void run();
    // Worker thread: the runs of a request, from the running process (or
    // one started for it).
    Coloured colour(const Request& request);
    QList<SyntaxToken> colourIn(ColouringProcess& process, const Request& request);
    // Worker thread: what the last question of the process came to, as a
    // failure (none when it was answered or abandoned).
    std::optional<Failure> failureOfLastQuestion() const;
    // Worker thread: lets go of the colourings of the receivers forgotten
    // since the last time.
    void dropForgottenColourings();
    // Worker thread: confirms one edited colouring, unless a request comes
    // in first; whether any is left to confirm.
    bool confirmOne();
    // Worker thread: a request's pass failed as `failure`.
    void passFailed(const std::shared_ptr<Request>& request, const Failure& failure);
    // With the mutex held: moves the retries whose time has come to the
    // queue; when the next is due.
    QDeadlineTimer takeDueRetries();
    // Posts runs, or a failure, to the requester of `request` on the main
    // thread.
    void deliver(std::shared_ptr<Request> request, QList<SyntaxToken> tokens);
    void deliverFailure(std::shared_ptr<Request> request, const Failure& failure);
    void stop();
    void drop(const QObject* receiver);
    // When requests and edits last came, on the monotonic clock (ms).
    static qint64 now();

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::shared_ptr<Request>> m_queue;
    std::vector<Retry> m_retries;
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
    // How long requests and edits pause before the process is ended
    // (milliseconds; guarded by the mutex), and when the last came.
    int m_idleEnd = idleEnd;
    std::atomic<qint64> m_lastActivity{0};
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
        // Confirmations that failed while the program was unavailable.
        int failedConfirmations = 0;
    };
    std::unordered_map<const QObject*, Remembered> m_remembered;
    // Worker thread only: the receivers whose texts ran past the deadline
    // or the memory bound, in which language, how often, and the last way.
    struct TextFailures {
        QString language;
        int count = 0;
        Failure last;
    };
    std::unordered_map<const QObject*, TextFailures> m_textFailures;
    // The receivers forgotten since the worker last looked (guarded by the
    // mutex).
    std::vector<const QObject*> m_forgotten;
    // A program (and its limits) to colour with from the next request on,
    // which the worker takes over (guarded by the mutex).
    struct Program {
        QByteArray path;
        ColouringProcess::Limits limits;
    };
    std::optional<Program> m_nextProgram;
};

} // namespace morwick
