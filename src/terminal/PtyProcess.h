#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

namespace morwick {

// A child process on a new pseudo-terminal: started with forkpty and execve
// (the exact argument list, argument zero and environment given), read in
// bounded slices on the main thread, and collected with waitpid(WNOHANG)
// when a process descriptor of the child reports its end (no process-wide
// SIGCHLD handler, so other children's statuses are never taken).
class PtyProcess : public QObject {
    Q_OBJECT
public:
    explicit PtyProcess(QObject* parent = nullptr);
    // Ends a running child as terminate() does.
    ~PtyProcess() override;

    struct StartSpec {
        QString executable;
        QString argumentZero;
        QStringList arguments;
        QStringList environment; // "NAME=value" entries, exactly
        QString workingDirectory;
        int rows = 24;
        int columns = 80;
    };
    // False (with nothing started) when the pseudo-terminal cannot be made.
    bool start(const StartSpec& spec);
    // The timers of the next start's pauses and polls.
    void useTimers(const OneShotTimers& timers) { m_timers = timers; }

    // The child's process id, 0 when there is none.
    pid_t pid() const { return m_pid; }
    // Our side of the pseudo-terminal, -1 when there is none.
    int primaryDescriptor() const { return m_primary; }
    bool isRunning() const { return m_pid > 0; }

    void write(const char* data, std::size_t length);
    void setWindowSize(int rows, int columns, int pixelWidth, int pixelHeight);

    // Closes our side and hands the child to the reaper, which hangs up the
    // child alone (it passes the hang-up on to its jobs as it sees fit) and
    // collects it; no exit is reported afterwards.
    void terminate();

    // Output, in pieces of at most maximumSlice bytes; the pieces of one
    // wake-up take about sliceMilliseconds at most.
    std::function<void(const char*, std::size_t)> onOutput;
    // The child ended and was collected: its raw wait status. Everything it
    // wrote before ending has been delivered first, up to
    // maximumOutputAfterExit bytes read once it was collected (others
    // holding the terminal may go on writing).
    std::function<void(int waitStatus)> onExit;

    static constexpr std::size_t maximumSlice = 1 << 16;
    static constexpr int sliceMilliseconds = 8;
    // During a flood (at least floodBytes read within
    // floodWindowMilliseconds, by one wake-up or many) each wake-up is
    // followed by a pause of floodPauseMilliseconds: the output then comes
    // in whole reads instead of many short ones, each of which costs the
    // kernel about as much.
    static constexpr std::size_t floodBytes = 1 << 14;
    static constexpr int floodWindowMilliseconds = 20;
    static constexpr int floodPauseMilliseconds = 2;
    static constexpr int exitPollMilliseconds = 100;
    static constexpr std::size_t maximumOutputAfterExit = 64 * maximumSlice;

private:
    void readAvailable();
    void childMayHaveExited();
    void reportExitOnceDrained();
    void closeChannel();

    pid_t m_pid = 0;
    int m_primary = -1;
    int m_processDescriptor = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    bool m_outputClosed = false;
    QElapsedTimer m_floodClock;
    std::size_t m_floodWindowBytes = 0;
    OneShotTimers m_timers = QtOneShotTimer::make;
    std::unique_ptr<OneShotTimer> m_readPause;
    QSocketNotifier* m_exitNotifier = nullptr;
    // Where the system gives no process descriptor: polls for the end.
    std::unique_ptr<OneShotTimer> m_exitPoll;
    QByteArray m_pendingWrite;
    QSocketNotifier* m_writeNotifier = nullptr;
    // The collected child's wait status, until its output is read.
    std::optional<int> m_exitStatus;
    std::size_t m_bytesAfterExit = 0;
};

} // namespace morwick
