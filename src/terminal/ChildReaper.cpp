#include "terminal/ChildReaper.h"

#include <QDir>
#include <QFile>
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
    QSocketNotifier* notifier = nullptr;
    QTimer* poll = nullptr;
    QTimer* grace = nullptr;
    bool collected = false;
    bool graceOver = false;
};

namespace {

void signalSession(pid_t sessionID, int signal, bool leaderCollected)
{
    for (const pid_t member : ChildReaper::sessionMembers(sessionID)) {
        // Once the leader is collected its id may belong to a new process.
        if (leaderCollected && member == sessionID)
            continue;
        ::kill(member, signal);
    }
}

} // namespace

ChildReaper& ChildReaper::instance()
{
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
}

void ChildReaper::adopt(pid_t pid, int processDescriptor)
{
    if (pid <= 0) {
        if (processDescriptor >= 0)
            ::close(processDescriptor);
        return;
    }
    auto* child = new Child;
    child->pid = pid;
    child->processDescriptor = processDescriptor;
    m_children.append(child);

    // Hang up the whole session: the shell, its jobs in their own process
    // groups, and whatever they started. SIGCONT wakes stopped jobs to see it.
    ::kill(-pid, SIGHUP);
    signalSession(pid, SIGHUP, false);
    signalSession(pid, SIGCONT, false);

    child->grace = new QTimer(this);
    child->grace->setSingleShot(true);
    connect(child->grace, &QTimer::timeout, this, [this, child] {
        child->graceOver = true;
        signalSession(child->pid, SIGKILL, child->collected);
        if (child->collected)
            forget(child);
    });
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
    if (child->collected)
        return;
    int status = 0;
    const pid_t result = ::waitpid(child->pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return;
    child->collected = true;
    if (child->notifier)
        child->notifier->setEnabled(false);
    child->poll->stop();
    if (child->graceOver || sessionMembers(child->pid).isEmpty())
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
    if (child->processDescriptor >= 0)
        ::close(child->processDescriptor);
    delete child;
}

int ChildReaper::pendingCount() const
{
    return int(m_children.size());
}

QList<pid_t> ChildReaper::sessionMembers(pid_t sessionID)
{
    QList<pid_t> members;
    if (sessionID <= 0)
        return members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toInt(&isNumber));
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the command name in parentheses: state, parent, group, session.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 4 || fields[0] == "Z")
            continue;
        if (fields[3].toInt() == sessionID)
            members.append(pid);
    }
    return members;
}

} // namespace morwick
