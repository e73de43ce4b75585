#include "terminal/ChildReaper.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace morwick {

struct ChildReaper::Child {
    pid_t pid = 0;
    int processDescriptor = -1;
    int terminalDescriptor = -1;
    QSocketNotifier* notifier = nullptr;
    std::unique_ptr<OneShotTimer> poll;
    std::unique_ptr<OneShotTimer> grace;
};

ChildReaper::~ChildReaper() = default;

ChildReaper& ChildReaper::instance()
{
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
}

void ChildReaper::useTimers(const OneShotTimers& timers)
{
    m_timers = timers;
    m_forgotten.clear();
    for (Child* child : std::as_const(m_children))
        startTimers(child);
}

// A shell still there after the grace period gets SIGKILL. Polling as well
// covers systems without process descriptors, and a descriptor that never
// reports.
void ChildReaper::startTimers(Child* child)
{
    child->grace = m_timers();
    child->grace->onTimeout = [child] { ::kill(child->pid, SIGKILL); };
    child->grace->start(gracePeriodMilliseconds);
    child->poll = m_timers();
    child->poll->onTimeout = [this, child] {
        child->poll->start(pollMilliseconds);
        collect(child);
    };
    child->poll->start(pollMilliseconds);
}

void ChildReaper::adopt(pid_t pid, int processDescriptor, int terminalDescriptor)
{
    if (pid <= 0) {
        for (const int descriptor : {processDescriptor, terminalDescriptor}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
        return;
    }
    m_forgotten.clear();
    auto* child = new Child;
    child->pid = pid;
    child->processDescriptor = processDescriptor;
    child->terminalDescriptor = terminalDescriptor;
    m_children.append(child);

    // The shell alone: until it is collected its id is still ours, whereas
    // its session and groups hold jobs the user may have meant to outlive
    // the terminal.
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGCONT);

    startTimers(child);
    if (processDescriptor >= 0) {
        child->notifier = new QSocketNotifier(processDescriptor, QSocketNotifier::Read, this);
        connect(child->notifier, &QSocketNotifier::activated, this, [this, child] { collect(child); });
    }
    collect(child);
}

bool ChildReaper::collect(Child* child)
{
    int status = 0;
    const pid_t result = ::waitpid(child->pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return false;
    // Collected, or no longer ours to collect: either way the id may now
    // belong to another process, so nothing more is sent to it.
    forget(child);
    return true;
}

void ChildReaper::forget(Child* child)
{
    m_children.removeOne(child);
    // Possibly from inside the notifier's signal or a timer's call: the
    // notifier goes later, the timers stop and stay until the next
    // adoption.
    if (child->notifier) {
        child->notifier->setEnabled(false);
        child->notifier->deleteLater();
        child->notifier = nullptr;
    }
    child->poll->stop();
    child->grace->stop();
    for (const int descriptor : {child->processDescriptor, child->terminalDescriptor}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    m_forgotten.emplace_back(child);
}

int ChildReaper::pendingCount() const
{
    return int(m_children.size());
}

} // namespace morwick
