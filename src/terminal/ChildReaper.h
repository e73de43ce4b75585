#pragma once

#include <QObject>

#include <sys/types.h>

namespace morwick {

// Ends and collects terminated shells, whose sessions may already be gone.
// Every process of the shell's session is sent SIGHUP (and SIGCONT, so that
// stopped jobs see it); whatever is left of the session after the grace
// period gets SIGKILL. The shell itself is collected with waitpid(WNOHANG)
// when its process descriptor reports its end, or by polling where the
// system has no such descriptors. One per process, on the main thread.
class ChildReaper : public QObject {
    Q_OBJECT
public:
    static ChildReaper& instance();

    // Takes over `pid` (the leader of its own session) and, when not -1, its
    // process descriptor.
    void adopt(pid_t pid, int processDescriptor);
    // The shells not collected yet.
    int pendingCount() const;

    static constexpr int gracePeriodMilliseconds = 1500;

    // The processes whose session is `sessionID`, from /proc.
    static QList<pid_t> sessionMembers(pid_t sessionID);

private:
    ChildReaper() = default;
    struct Child;
    void collect(Child* child);
    void forget(Child* child);
    QList<Child*> m_children;
};

} // namespace morwick
