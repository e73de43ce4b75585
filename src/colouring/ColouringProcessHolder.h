#pragma once

#include "colouring/ColouringProcess.h"

#include <QMutex>
#include <QString>

#include <memory>

#include <sys/types.h>

namespace morwick {

// A worker thread's colouring process: started when the worker first needs
// it, ended when the worker says, and replaced when it failed. Another
// thread may interrupt the question the worker is waiting on (to abandon a
// pass, or to stop the worker without waiting for the process).
class ColouringProcessHolder {
public:
    ColouringProcessHolder() = default;
    ~ColouringProcessHolder() { end(); }
    ColouringProcessHolder(const ColouringProcessHolder&) = delete;
    ColouringProcessHolder& operator=(const ColouringProcessHolder&) = delete;

    // Worker thread: the running process, or a new one; null when none can
    // be started (why is said once, until a start succeeds again).
    ColouringProcess* process();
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
    std::unique_ptr<ColouringProcess> m_process;
    // Why the last start failed.
    QString m_startError;
    // Guards the socket and id, which other threads read.
    mutable QMutex m_mutex;
    int m_socket = -1;
    pid_t m_processId = 0;
};

} // namespace morwick
