/*
 * Moves text colouring through a queue, one worker thread and a colouring process, and brings the
 * answers back to the main thread. The main thread files requests under the mutex and wakes the
 * worker, whose loop picks one step at a time: colour the front request, confirm edited colours,
 * end the idle process or stop. The queue, the retries, the forgotten receivers and the running
 * key are shared and guarded by the mutex; the remembered colourings and failure counts belong to
 * the worker alone and are touched without it. Answers travel as queued calls to an object on the
 * main thread.
 */
#include "syntax/BackgroundHighlighter.h"

#include "colouring/ColouringProcess.h"
#include "colouring/SyntaxHighlighter.h"
#include "core/ApplicationSingleton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace morwick {

BackgroundHighlighter& BackgroundHighlighter::shared()
{
    return ApplicationSingleton<BackgroundHighlighter>::get([] { return new BackgroundHighlighter; });
}

// The object takes the thread it is made on as its own. That thread is what the assertions compare
// with and where queued answers run, so construction has to happen on the main thread.
BackgroundHighlighter::BackgroundHighlighter() : m_mainThread(std::make_unique<QObject>()) {}

// The worker uses nearly every member, so it is joined before the members are destroyed.
BackgroundHighlighter::~BackgroundHighlighter()
{
    stop();
}

// Milliseconds on the clock QDeadlineTimer itself counts in, so a stored value plus a pause can be
// passed straight to setDeadline() as an absolute time.
qint64 BackgroundHighlighter::now()
{
    return QDeadlineTimer::current().deadline();
}

void BackgroundHighlighter::stop()
{
    {
        // The flags change under the mutex, so the worker cannot test m_stopping, miss the wake-up
        // and then sleep on.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_abandon = true;
        m_colouring.interrupt();
        m_wake.wakeAll();
    }
    // Waited for with the mutex released: the worker needs it to see m_stopping and to close its
    // pass, and would otherwise never finish. There is no thread if no request ever came.
    if (m_thread)
        m_thread->wait();
    // Requests that never ran die here, on the main thread, with their callbacks.
    m_queue.clear();
    m_retries.clear();
}

// A pass of the same receiver already in flight is left to run; its answer is sorted out at
// delivery by `isCurrent`. After stop() a request is dropped without either callback being called.
void BackgroundHighlighter::highlight(QObject* receiver, const QString& text, const QString& language,
                                      IsCurrent isCurrent, Completion done,
                                      std::optional<ColouringExtent::Pass> pass, Failed failed)
{
    Q_ASSERT(QThread::currentThread() == m_mainThread->thread());
    auto request = std::make_shared<Request>();
    request->key = receiver;
    request->receiver = receiver;
    request->text = text;
    request->language = language;
    request->pass = pass;
    request->isCurrent = std::move(isCurrent);
    request->done = std::move(done);
    request->failed = std::move(failed);

    std::shared_ptr<Request> replaced;
    std::vector<Retry> overtaken;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        // A retry of the receiver's last request is overtaken by this one.
        const auto retried = std::stable_partition(m_retries.begin(), m_retries.end(),
                                                   [receiver](const Retry& retry) { return retry.request->key != receiver; });
        std::move(retried, m_retries.end(), std::back_inserter(overtaken));
        m_retries.erase(retried, m_retries.end());
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                          [receiver](const auto& queued) { return queued->key == receiver; });
        // The new request takes over the old one's place in the queue. With A and B waiting, a
        // second request of A still runs before B, so frequent edits do not push a receiver to the
        // back.
        if (waiting != m_queue.end()) {
            replaced = std::exchange(*waiting, std::move(request));
        } else {
            m_queue.push_back(std::move(request));
        }
        // The new thread begins by locking the mutex held here, so it first looks at the queue
        // once the request is in it.
        if (!m_thread) {
            m_thread.reset(QThread::create([this] { run(); }));
            m_thread->setObjectName(QStringLiteral("Morwick syntax colouring"));
            m_thread->start();
        }
        m_lastActivity.store(now());
        m_wake.wakeOne();
    }
    // `replaced` and `overtaken` are released here, outside the lock and on
    // the main thread.
}

void BackgroundHighlighter::forget(const QObject* receiver)
{
    if (BackgroundHighlighter* instance = ApplicationSingleton<BackgroundHighlighter>::existing())
        instance->drop(receiver);
}

// The worker is not woken. If it sleeps until 70000 and an edit comes at 65000, it wakes at 70000,
// works out 65000 + 60000 and sleeps on until 125000. The value guards no other data, so relaxed
// order is enough.
void BackgroundHighlighter::stillEditing()
{
    if (BackgroundHighlighter* instance = ApplicationSingleton<BackgroundHighlighter>::existing())
        instance->m_lastActivity.store(now(), std::memory_order_relaxed);
}

// The remembered colouring and the failure count are the worker's, so they are not erased here:
// the key is noted in m_forgotten and the worker erases them before its next step.
void BackgroundHighlighter::drop(const QObject* receiver)
{
    Q_ASSERT(QThread::currentThread() == m_mainThread->thread());
    std::shared_ptr<Request> dropped;
    std::vector<Retry> retries;
    {
        QMutexLocker lock(&m_mutex);
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                          [receiver](const auto& queued) { return queued->key == receiver; });
        if (waiting != m_queue.end()) {
            dropped = std::move(*waiting);
            m_queue.erase(waiting);
        }
        const auto retried = std::stable_partition(m_retries.begin(), m_retries.end(),
                                                   [receiver](const Retry& retry) { return retry.request->key != receiver; });
        std::move(retried, m_retries.end(), std::back_inserter(retries));
        m_retries.erase(retried, m_retries.end());
        // Only a pass of this receiver is interrupted. A confirmation does not set m_runningKey,
        // so it is not stopped from here.
        if (m_runningKey == receiver) {
            m_abandon = true;
            m_colouring.interrupt();
        }
        // Noted even when nothing was waiting or running, since a colouring from an earlier pass
        // may still be remembered.
        m_forgotten.push_back(receiver);
    }
}

// The list is swapped out under the mutex and worked through without it, so the main thread does
// not wait for colourings to be freed.
void BackgroundHighlighter::dropForgottenColourings()
{
    std::vector<const QObject*> forgotten;
    {
        QMutexLocker lock(&m_mutex);
        forgotten.swap(m_forgotten);
    }
    for (const QObject* key : forgotten) {
        m_remembered.erase(key);
        m_textFailures.erase(key);
    }
}

QDeadlineTimer BackgroundHighlighter::takeDueRetries()
{
    QDeadlineTimer next(QDeadlineTimer::Forever);
    for (auto retry = m_retries.begin(); retry != m_retries.end();) {
        if (!retry->due.hasExpired()) {
            next = std::min(next, retry->due);
            ++retry;
            continue;
        }
        const QObject* key = retry->request->key;
        // A newer request of the same receiver wins: the due retry is then discarded, since it
        // leaves m_retries either way.
        if (std::none_of(m_queue.begin(), m_queue.end(), [key](const auto& queued) { return queued->key == key; }))
            m_queue.push_back(std::move(retry->request));
        retry = m_retries.erase(retry);
    }
    return next;
}

// Each round chooses its step with the mutex held and carries it out with the mutex released.
// Waiting requests come before confirmations, and confirmations before ending the process.
void BackgroundHighlighter::run()
{
    enum class Next { colour, confirm, end, stop };
    bool toConfirm = false;
    for (;;) {
        std::shared_ptr<Request> request;
        Next next = Next::stop;
        {
            QMutexLocker lock(&m_mutex);
            // Everything is worked out anew after each wake-up, so an early or spurious one does
            // no harm. `wake` ends as the earliest time at which something could change, or
            // Forever when only a new request can.
            while (!m_stopping) {
                if (m_nextProgram) {
                    m_colouring.setProgram(m_nextProgram->path, m_nextProgram->limits);
                    m_nextProgram.reset();
                }
                QDeadlineTimer wake = takeDueRetries();
                // A running process can be asked at once; a new one has to wait until
                // startAllowed() has passed.
                const bool canAsk = m_colouring.running() || m_colouring.startAllowed().hasExpired();
                if (!m_queue.empty()) {
                    if (canAsk) {
                        next = Next::colour;
                        break;
                    }
                    wake = std::min(wake, m_colouring.startAllowed());
                } else if (toConfirm) {
                    // Once requests and edits pause, the colours edits left
                    // are confirmed, one text at a time (in a new process
                    // when an abandoned pass ended the last one).
                    QDeadlineTimer paused;
                    paused.setDeadline(m_lastActivity.load() + confirmPause);
                    if (paused.hasExpired() && canAsk) {
                        next = Next::confirm;
                        break;
                    }
                    // With the pause over but no process allowed yet, the wait is for the start
                    // time; waiting on the expired pause would make the loop spin.
                    wake = std::min(wake, paused.hasExpired() ? m_colouring.startAllowed() : paused);
                } else if (m_colouring.running()) {
                    // Once requests and edits have paused for a while, the
                    // process ends: the engine is in memory only while texts
                    // are coloured or edited.
                    QDeadlineTimer paused;
                    paused.setDeadline(m_lastActivity.load() + m_idleEnd);
                    if (paused.hasExpired()) {
                        next = Next::end;
                        break;
                    }
                    wake = std::min(wake, paused);
                }
                m_wake.wait(&m_mutex, wake);
            }
            if (m_stopping)
                break;
            // Leaving the queue and becoming the running key happen under one lock, so drop()
            // finds the request in one place or the other. Clearing m_abandon here keeps an
            // earlier interruption from ending this pass.
            if (next == Next::colour) {
                request = std::move(m_queue.front());
                m_queue.pop_front();
                m_runningKey = request->key;
                m_abandon = false;
            }
        }
        // Has to come before colour(): a new receiver may have the address of a forgotten one and
        // would otherwise inherit its colouring and failures.
        dropForgottenColourings();
        if (next == Next::end) {
            m_colouring.end();
            continue;
        }
        if (next == Next::confirm) {
            toConfirm = confirmOne();
            continue;
        }
        Coloured coloured = colour(*request);
        bool abandoned = false;
        {
            // Once the key is cleared, a late drop() can no longer mark this finished pass as
            // abandoned. While stopping, m_abandon stays set.
            QMutexLocker lock(&m_mutex);
            m_runningKey = nullptr;
            abandoned = m_abandon;
            // Only the pass in flight is abandoned; a confirmation after it
            // is not.
            m_abandon = m_stopping;
        }
        // The process of an abandoned pass is ended (it may have stopped
        // half-way through building a grammar): the next pass starts anew.
        if (abandoned) {
            m_colouring.end();
            continue;
        }
        if (!coloured.tokens) {
            if (coloured.failure)
                passFailed(request, *coloured.failure);
            continue;
        }
        // A pass that succeeds clears the count, so only failures in a row add up to
        // mostTextFailures.
        m_textFailures.erase(request->key);
        // Nothing is remembered when colourIn() returned early for an unsupported language.
        // Otherwise the request is kept so that a later confirmation knows whom to answer.
        if (const auto remembered = m_remembered.find(request->key); remembered != m_remembered.end()) {
            remembered->second.request = request;
            toConfirm = toConfirm || remembered->second.colouring.needsConfirming();
        }
        deliver(std::move(request), std::move(*coloured.tokens));
    }
    m_colouring.end();
}

void BackgroundHighlighter::passFailed(const std::shared_ptr<Request>& request, const Failure& failure)
{
    if (failure.kind != Failure::Kind::unavailable) {
        // The text itself is what the process could not colour: it is shown
        // uncoloured, and after a few such failures no longer asked about.
        TextFailures& failures = m_textFailures[request->key];
        // Failures count per language: two in one language followed by one in another leave a
        // count of 1, and the text is asked about again.
        if (failures.language != request->language)
            failures = TextFailures{request->language, 0, failure};
        ++failures.count;
        failures.last = failure;
        m_remembered.erase(request->key);
        deliverFailure(request, failure);
        return;
    }
    // The program failed: the requester keeps its colours, and the pass is
    // tried again later, after a longer wait each time.
    ++request->attempts;
    // The requester hears of each failed attempt, so `failed` can be called several times for one
    // request.
    deliverFailure(request, failure);
    if (request->attempts >= mostAttempts)
        return;
    // The wait doubles: 1000 ms after the first failure, 2000 ms after the second; the third
    // reaches mostAttempts and returned above. It is stretched if the process may not start by
    // then.
    QDeadlineTimer due(1000 << (request->attempts - 1));
    due = std::max(due, m_colouring.startAllowed());
    QMutexLocker lock(&m_mutex);
    const QObject* key = request->key;
    // A newer request already waiting makes the retry pointless. No wake-up is needed, as the
    // worker itself is here and reads m_retries in its next round.
    if (std::any_of(m_queue.begin(), m_queue.end(), [key](const auto& queued) { return queued->key == key; }))
        return;
    m_retries.push_back(Retry{request, due});
}

void BackgroundHighlighter::deliver(std::shared_ptr<Request> request, QList<SyntaxToken> tokens)
{
    // Only the main thread looks at the receiver and calls the callbacks.
    QMetaObject::invokeMethod(
        m_mainThread.get(),
        [request = std::move(request), tokens = std::move(tokens)]() mutable {
            if (!request->receiver)
                return;
            if (request->isCurrent && !request->isCurrent())
                return;
            request->done(std::move(tokens));
        },
        Qt::QueuedConnection);
}

void BackgroundHighlighter::deliverFailure(std::shared_ptr<Request> request, const Failure& failure)
{
    QMetaObject::invokeMethod(
        m_mainThread.get(),
        [request = std::move(request), failure] {
            if (!request->receiver || !request->failed)
                return;
            if (request->isCurrent && !request->isCurrent())
                return;
            request->failed(failure);
        },
        Qt::QueuedConnection);
}

std::optional<BackgroundHighlighter::Failure> BackgroundHighlighter::failureOfLastQuestion() const
{
    switch (m_colouring.lastOutcome()) {
    case ColouringProcessHolder::Outcome::answered:
    case ColouringProcessHolder::Outcome::abandoned:
        return std::nullopt;
    case ColouringProcessHolder::Outcome::tooSlow:
        return Failure{Failure::Kind::tooSlow, {}};
    case ColouringProcessHolder::Outcome::tooBig:
        return Failure{Failure::Kind::tooBig, {}};
    case ColouringProcessHolder::Outcome::unavailable:
        return Failure{Failure::Kind::unavailable, m_colouring.problem()};
    }
    return std::nullopt;
}

bool BackgroundHighlighter::confirmOne()
{
    // An entry without a request comes from a pass that never completed, so there is nobody to
    // hand its colours to.
    const auto waiting = [](const auto& entry) {
        return entry.second.colouring.needsConfirming() && entry.second.request;
    };
    const auto edited = std::find_if(m_remembered.begin(), m_remembered.end(), waiting);
    if (edited == m_remembered.end())
        return false;
    Remembered& remembered = edited->second;
    // A copy, not a reference: passFailed() erases the entry, and the request has to outlive it.
    const std::shared_ptr<Request> request = remembered.request;
    const auto tokens = m_colouring.ask([&](ColouringProcess& process) {
        const IncrementalColouring::ColourChunk colourChunk =
            process.chunkColourer(remembered.colouring.text(), remembered.language);
        // A request that comes in goes first: the confirmation stops between
        // two stretches and is done again at the next pause.
        return remembered.colouring.confirm(
            [this, &colourChunk](const IncrementalColouring::Checkpoint& from, int stopAt) {
                {
                    // The lock covers only the check. Held during colourChunk(), it would make
                    // highlight() on the main thread wait for the stretch.
                    QMutexLocker lock(&m_mutex);
                    if (!m_queue.empty() || m_stopping)
                        return std::optional<IncrementalColouring::Chunk>();
                }
                return colourChunk(from, stopAt);
            });
    });
    // Two levels: the outer value is missing when the question failed, the inner one when the
    // confirmation has no runs to hand over.
    if (tokens) {
        remembered.failedConfirmations = 0;
        if (*tokens)
            deliver(request, request->pass ? IncrementalColouring::cutAt(**tokens, request->pass->keptEnd) : **tokens);
    } else if (const std::optional<Failure> failure = failureOfLastQuestion()) {
        // This erases the entry, so `remembered` and `edited` must not be used afterwards.
        if (failure->kind != Failure::Kind::unavailable) {
            passFailed(request, *failure);
        } else if (++remembered.failedConfirmations >= mostAttempts) {
            // Confirmed no more: the colours stay as the last pass left them,
            // and the requester's next pass colours its text anew.
            m_remembered.erase(edited);
        }
    }
    // Looks over all entries again, since this one may still need confirming after an interruption
    // or a failure.
    return std::any_of(m_remembered.begin(), m_remembered.end(), waiting);
}

BackgroundHighlighter::Coloured BackgroundHighlighter::colour(const Request& request)
{
    // Too long a text counts as a success with no runs, so it is delivered uncoloured and no
    // failure is reported.
    if (request.text.size() > SyntaxHighlighter::maximumLength)
        return {QList<SyntaxToken>(), std::nullopt};
    // After two failures in this language the stored one is returned without asking the process,
    // which spares the other texts another long wait.
    if (const auto failures = m_textFailures.find(request.key); failures != m_textFailures.end()
        && failures->second.language == request.language && failures->second.count >= mostTextFailures)
        return {std::nullopt, failures->second.last};
    std::optional<QList<SyntaxToken>> tokens =
        m_colouring.ask([&](ColouringProcess& process) { return colourIn(process, request); });
    if (tokens)
        return {std::move(tokens), std::nullopt};
    return {std::nullopt, failureOfLastQuestion()};
}

QList<SyntaxToken> BackgroundHighlighter::colourIn(ColouringProcess& process, const Request& request)
{
    auto known = m_supported.find(request.language);
    if (known == m_supported.end()) {
        const std::optional<bool> supported = process.supports(request.language);
        // No answer is not stored, so a failing process cannot mark the language as unsupported
        // for good.
        if (!supported)
            return {};
        known = m_supported.insert(request.language, *supported);
    }
    if (!*known)
        return {};
    const int wanted = request.pass ? request.pass->keptEnd : int(request.text.size());
    Remembered& remembered = m_remembered[request.key];
    // A new receiver's entry starts with an empty language and normally passes through here too.
    // The request is cleared with the colouring, so nothing is confirmed until a pass in the new
    // language completes.
    if (remembered.language != request.language)
        remembered = Remembered{request.language, IncrementalColouring(), nullptr, 0};
    const IncrementalColouring::Colourers colourers = process.colourers(request.text, request.language);
    std::optional<QList<SyntaxToken>> tokens =
        remembered.colouring.colour(request.text, wanted, colourers.colourChunk, colourers.findReach);
    // A pass that gave nothing, though the process answered and nobody
    // abandoned it, may have gone on from a state the process could not
    // make again: it is coloured once more from the start.
    if (!tokens && !process.failed() && !m_abandon) {
        remembered.colouring = IncrementalColouring();
        tokens = remembered.colouring.colour(request.text, wanted, colourers.colourChunk);
    }
    return tokens.value_or(QList<SyntaxToken>());
}

} // namespace morwick
