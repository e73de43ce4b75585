#pragma once

// The background colouring worker's colouring process, for benchmarks that
// count its processor time and memory with the editor's.

#include "syntax/BackgroundHighlighter.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <sys/resource.h>

namespace morwick {

struct BackgroundHighlighterTestAccess {
    // The running colouring process's id; 0 when there is none.
    static pid_t processId()
    {
        return BackgroundHighlighter::shared().m_colouring.processId();
    }
    // How long requests pause before the process ends, as the editor has it.
    static int defaultIdleEnd() { return BackgroundHighlighter::idleEnd; }
    // How long requests pause before the process ends.
    static void setIdleEnd(int milliseconds)
    {
        BackgroundHighlighter& worker = BackgroundHighlighter::shared();
        QMutexLocker lock(&worker.m_mutex);
        worker.m_idleEnd = milliseconds;
        worker.m_wake.wakeAll();
    }
};

namespace bench {

// The processor time all threads of `process` have run (0 when there is no
// such process), to the nanosecond.
inline double processorSecondsOf(qint64 process)
{
    if (process <= 0)
        return 0;
    double seconds = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            seconds += double(schedstat.readAll().split(' ').value(0).toLongLong()) * 1e-9;
    }
    return seconds;
}

// The processor time of the colouring processes: those that ended (and
// were reaped) and the running one.
inline double colouringProcessorSeconds()
{
    rusage ended{};
    getrusage(RUSAGE_CHILDREN, &ended);
    return double(ended.ru_utime.tv_sec + ended.ru_stime.tv_sec)
           + double(ended.ru_utime.tv_usec + ended.ru_stime.tv_usec) * 1e-6
           + processorSecondsOf(BackgroundHighlighterTestAccess::processId());
}

// How many threads of `process` carry `name`.
inline int threadsNamed(qint64 process, const QByteArray& name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

} // namespace bench
} // namespace morwick
