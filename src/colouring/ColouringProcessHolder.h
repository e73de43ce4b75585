#pragma once

#include "colouring/ColouringProcess.h"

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
class ColouringProcessHolder {
public:
    explicit ColouringProcessHolder(const std::atomic<bool>* abandoned = nullptr) : m_abandoned(abandoned) {}
    ~ColouringProcessHolder() { end(); }
    ColouringProcessHolder(const ColouringProcessHolder&) = delete;
    ColouringProcessHolder& operator=(const ColouringProcessHolder&) = delete;

    // Worker thread: the running process, or a new one; null when none can
    // be started (why is said once, until a start succeeds again).
    ColouringProcess* process();
    // Worker thread: `question` asked of the running process, or of a new
    // one; when the process fails during it, it is ended and the question
    // asked once more of another (unless abandoned). Nothing when no process
    // could be started, or the question failed.
    template <typename Question>
    auto ask(Question&& question) -> std::optional<std::invoke_result_t<Question&, ColouringProcess&>>
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ColouringProcess* running = process();
            if (!running)
                break;
            auto answer = question(*running);
            if (!running->failed())
                return answer;
            end();
            if (m_abandoned && m_abandoned->load())
                break;
        }
        return std::nullopt;
    }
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
    const std::atomic<bool>* const m_abandoned;
    std::unique_ptr<ColouringProcess> m_process;
    // Why the last start failed.
    QString m_startError;
    // Guards the socket and id, which other threads read.
    mutable QMutex m_mutex;
    int m_socket = -1;
    pid_t m_processId = 0;
};

} // namespace morwick
