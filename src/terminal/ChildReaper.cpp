#include "terminal/ChildReaper.h"

#include <QSocketNotifier>
#include <QTimer>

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
    QTimer* poll = nullptr;
    QTimer* grace = nullptr;
};

ChildReaper& ChildReaper::instance()
{
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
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

    child->grace = new QTimer(this);
    child->grace->setSingleShot(true);
    connect(child->grace, &QTimer::timeout, this, [child] { ::kill(child->pid, SIGKILL); });
    child->grace->start(gracePeriodMilliseconds);

    if (processDescriptor >= 0) {
        child->notifier = new QSocketNotifier(processDescriptor, QSocketNotifier::Read, this);
        connect(child->notifier, &QSocketNotifier::activated, this, [this, child] { collect(child); });
    }
    // Polling as well covers systems without process descriptors, and a
    // descriptor that never reports.
    child->poll = new QTimer(this);
    child->poll->setInterval(100);
    connect(child->poll, &QTimer::timeout, this, [this, child] { collect(child); });
    child->poll->start();
    collect(child);
}

void ChildReaper::collect(Child* child)
{
    int status = 0;
    const pid_t result = ::waitpid(child->pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return;
    // Collected, or no longer ours to collect: either way the id may now
    // belong to another process, so nothing more is sent to it.
    forget(child);
}

void ChildReaper::forget(Child* child)
{
    m_children.removeOne(child);
    // Possibly from inside one of these objects' own signals.
    for (QObject* object : std::initializer_list<QObject*>{child->notifier, child->poll, child->grace}) {
        if (object)
            object->deleteLater();
    }
    if (child->notifier)
        child->notifier->setEnabled(false);
    child->poll->stop();
    child->grace->stop();
    for (const int descriptor : {child->processDescriptor, child->terminalDescriptor}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    delete child;
}

int ChildReaper::pendingCount() const
{
    return int(m_children.size());
}

} // namespace morwick
