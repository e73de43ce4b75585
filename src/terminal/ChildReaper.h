#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"

#include <QObject>

#include <memory>
#include <vector>

#include <sys/types.h>

namespace morwick {

// Ends and collects the shells of closed terminals. The shell is sent SIGHUP
// (and SIGCONT, so that a stopped shell sees it), as a terminal that goes away
// does; the shell passes the hang-up on to its jobs as it sees fit, and jobs
// that ignore it (a nohup job) keep running. A shell still there after the
// grace period gets SIGKILL: the shell alone, never its session or group.
// The shell is collected with waitpid(WNOHANG) when its process descriptor
// reports its end, or by polling where the system has no such descriptors.
// One per process, on the main thread.
class ChildReaper : public QObject {
    Q_OBJECT
public:
    static ChildReaper& instance();

    // Takes over `pid` (a child of this process) and, when not -1, its
    // process descriptor and the primary side of its terminal. The terminal
    // stays open until the shell is collected: closing it at once would end
    // the shell by a read error that races with the hang-up, and a shell
    // that leaves that way does not pass the hang-up on to its jobs.
    void adopt(pid_t pid, int processDescriptor, int terminalDescriptor = -1);
    // The shells not collected yet.
    int pendingCount() const;
    // The timers of its grace periods and polls (the real clock's until
    // given others); the shells not collected yet start theirs again on
    // them.
    void useTimers(const OneShotTimers& timers);

    static constexpr int gracePeriodMilliseconds = 1500;
    static constexpr int pollMilliseconds = 100;

private:
    ChildReaper() = default;
    ~ChildReaper() override;
    struct Child;
    void startTimers(Child* child);
    // Whether the child was collected (and forgotten).
    bool collect(Child* child);
    void forget(Child* child);
    OneShotTimers m_timers = QtOneShotTimer::make;
    QList<Child*> m_children;
    // Collected children whose timers may still be running their own call;
    // deleted at the next adoption or change of timers.
    std::vector<std::unique_ptr<Child>> m_forgotten;
};

} // namespace morwick
