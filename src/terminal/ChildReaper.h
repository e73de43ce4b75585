#pragma once

#include <QObject>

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

    static constexpr int gracePeriodMilliseconds = 1500;

private:
    ChildReaper() = default;
    struct Child;
    void collect(Child* child);
    void forget(Child* child);
    QList<Child*> m_children;
};

} // namespace morwick
