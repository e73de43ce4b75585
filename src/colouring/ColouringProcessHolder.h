#pragma once

#include "colouring/ColouringProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>

#include <sys/types.h>

namespace morwick {

// A worker thread's colouring process: started when the worker first needs
// it, ended when the worker says, and replaced when it failed. Another
// thread may interrupt the question the worker is waiting on (to abandon a
// pass, or to stop the worker without waiting for the process).
//
// With an abandon flag, a process started while the flag is set is
// interrupted at once (the other thread may have set it before there was a
// process to interrupt), and a question that failed with the flag set is
// not asked again.
//
// A program that keeps failing is not started again at once: after a
// second failure in a row (it could not be started, ended or answered
// nonsense), each start waits a while longer than the one before, up to
// `longestWait`. A question that ran past its deadline, or during which
// the process outgrew its memory, says more about the text asked than
// about the program, and counts for nothing here.
class ColouringProcessHolder {
public:
    // What the last question came to.
    enum class Outcome {
        answered,
        // Abandoned by another thread.
        abandoned,
        // It ran past its deadline, or the process outgrew its memory.
        tooSlow,
        tooBig,
        // The program could not be started, or failed twice.
        unavailable,
    };

    // The longest a start waits after failures (milliseconds).
    static constexpr int longestWait = 60000;

    explicit ColouringProcessHolder(const std::atomic<bool>* abandoned = nullptr);
    ~ColouringProcessHolder() { end(); }
    ColouringProcessHolder(const ColouringProcessHolder&) = delete;
    ColouringProcessHolder& operator=(const ColouringProcessHolder&) = delete;

    // Worker thread: the program to start (a path's bytes; the one beside
    // the running program unless changed) and the limits it runs within.
    // The running process is ended; the new program starts afresh, with no
    // failures counted against it.
    void setProgram(const QByteArray& program, const ColouringProcess::Limits& limits);

    // Worker thread: the running process, or a new one; null when none
    // can be started, or a start must wait (startAllowed()).
    ColouringProcess* process();
    // Worker thread: `question` asked of the running process, or of a new
    // one; when the process breaks during it, it is ended and the question
    // asked once more of another (unless abandoned). Nothing when no process
    // could be started or the question failed; lastOutcome() says why.
    template <typename Question>
    auto ask(Question&& question) -> std::optional<std::invoke_result_t<Question&, ColouringProcess&>>
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ColouringProcess* running = process();
            if (!running)
                break;
            auto answer = question(*running);
            if (!running->failed()) {
                answered();
                return answer;
            }
            if (!failed(running->failure()))
                return std::nullopt;
        }
        m_outcome = Outcome::unavailable;
        return std::nullopt;
    }
    Outcome lastOutcome() const { return m_outcome; }
    // Why the program is unavailable, in a few words ("could not be
    // started (…)", "keeps failing"); empty while it is not.
    const QString& problem() const { return m_problem; }
    // When a new process may be started (at once when it has passed).
    const QDeadlineTimer& startAllowed() const { return m_startAllowed; }

    // Worker thread: whether a process runs.
    bool running() const { return m_process != nullptr; }
    // Worker thread: ends the process, if any, and reaps it.
    void end();

    // Any thread: the running process's question fails at once, and every
    // later one (the worker then ends it).
    void interrupt();
    // Any thread: the running process's id; 0 when none runs (one that was
    // ended has been reaped).
    pid_t processId() const;

private:
    // A question was answered: the program works.
    void answered();
    // The running process failed as `failure` and is ended; whether the
    // question may be asked once more.
    bool failed(ColouringProcess::Failure failure);
    // The program failed once more: the next start waits.
    void failedAgain(const QString& problem);

    const std::atomic<bool>* const m_abandoned;
    QByteArray m_program;
    ColouringProcess::Limits m_limits;
    std::unique_ptr<ColouringProcess> m_process;
    Outcome m_outcome = Outcome::answered;
    // Failures of the program in a row, why, and when it may start again.
    int m_failures = 0;
    QString m_problem;
    QDeadlineTimer m_startAllowed{0};
    // Why the last start failed, logged once until a start succeeds.
    QString m_startError;
    // Guards the socket and id, which other threads read.
    mutable QMutex m_mutex;
    int m_socket = -1;
    pid_t m_processId = 0;
};

} // namespace morwick
