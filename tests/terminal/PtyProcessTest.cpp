#include "terminal/ChildReaper.h"
#include "terminal/PtyProcess.h"

#include "platform/NativePath.h"
#include "support/ByteNamedFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

// Whether `pid` is a process that is neither ended nor about to end: not a
// zombie, and no SIGKILL sent to it that it has yet to act on.
bool livesOn(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:") && (line.contains("zombie") || line.contains("dead")))
            return false;
        if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) {
            bool ok = false;
            const qulonglong pending = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (pending & (1ULL << (SIGKILL - 1))))
                return false;
        }
    }
    return true;
}

// A PtyProcess, what it wrote, and how it ended.
class PtyProcessTest : public testing::Test {
protected:
    void start(const QString& executable, const QStringList& arguments,
               const QString& workingDirectory = QDir::homePath())
    {
        process = std::make_unique<PtyProcess>();
        process->onOutput = [this](const char* data, std::size_t length) {
            output.append(data, qsizetype(length));
        };
        process->onExit = [this](int status) {
            exitStatus = status;
            outputAtExit = output;
        };
        PtyProcess::StartSpec spec;
        spec.executable = executable;
        spec.argumentZero = QFileInfo(executable).fileName();
        spec.arguments = arguments;
        spec.environment = {QStringLiteral("PATH=") + QString::fromLocal8Bit(qgetenv("PATH")),
            QStringLiteral("HOME=") + QDir::homePath(), QStringLiteral("TERM=dumb")};
        spec.workingDirectory = workingDirectory;
        ASSERT_TRUE(process->start(spec));
    }

    // An interactive bash, answering.
    void startShell()
    {
        start(QStringLiteral("/bin/bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile")});
        type("PS1='$ '; echo ready$((6*7))");
        ASSERT_TRUE(waitUntil([&] { return output.contains("ready42"); }, test::processWaitMs));
    }

    void type(const QByteArray& line)
    {
        const QByteArray typed = line + '\r';
        process->write(typed.constData(), std::size_t(typed.size()));
    }

    // Runs `command` in the background and answers the pid of the job, once
    // it runs `program` (until then it may not be set up to ignore signals).
    pid_t startJob(const QByteArray& command, const QByteArray& program)
    {
        const QByteArray tag = "job" + QByteArray::number(qulonglong(jobs.size()));
        type(command + " & echo \"" + tag + ":$!:\"");
        const QRegularExpression said(QString::fromLatin1(tag) + QStringLiteral(":(\\d+):"));
        QRegularExpressionMatch match;
        if (!waitUntil([&] { return (match = said.match(QString::fromLocal8Bit(output))).hasMatch(); }, test::processWaitMs))
            return 0;
        const pid_t pid = pid_t(match.captured(1).toInt());
        jobs.push_back(pid);
        const QString name = QStringLiteral("/proc/%1/comm").arg(pid);
        if (!waitUntil([&] {
                QFile comm(name);
                return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == program;
            }, test::processWaitMs))
            return 0;
        return pid;
    }

    void TearDown() override
    {
        if (process)
            process->terminate();
        process.reset();
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, test::processWaitMs));
        // The jobs that outlived their terminal are the test's to end.
        for (const pid_t pid : jobs)
            ::kill(pid, SIGKILL);
    }

    std::unique_ptr<PtyProcess> process;
    QByteArray output;
    QByteArray outputAtExit;
    std::optional<int> exitStatus;
    std::vector<pid_t> jobs;
};

// How a terminal goes away: the user types exit, or the terminal is closed
// (also with a shell that will not hang up).
enum class Ending { exitTyped, closed, closedIgnoringHangUp };

struct EndingRow {
    const char* name;
    Ending ending;
};

class JobsOutliveTheTerminal : public PtyProcessTest, public testing::WithParamInterface<EndingRow> {};

TEST_P(JobsOutliveTheTerminal, ANohupJobSurvivesAndTheShellIsCollected)
{
    startShell();
    const pid_t shell = process->pid();
    const pid_t job = startJob("nohup sleep 444 >/dev/null 2>&1", "sleep");
    ASSERT_GT(job, 0);
    ASSERT_TRUE(livesOn(job));
    switch (GetParam().ending) {
    case Ending::exitTyped:
        type("exit");
        ASSERT_TRUE(waitUntil([&] { return exitStatus.has_value(); }, test::processWaitMs));
        break;
    case Ending::closedIgnoringHangUp:
        type("trap '' HUP; echo ignoring$((2*3))");
        ASSERT_TRUE(waitUntil([&] { return output.contains("ignoring6"); }, test::processWaitMs));
        [[fallthrough]];
    case Ending::closed:
        process->terminate();
        break;
    }
    EXPECT_FALSE(process->isRunning());
    // Once the reaper lets go of the shell, whatever it does to a session
    // is done.
    ASSERT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, test::processWaitMs));
    EXPECT_EQ(::kill(shell, 0), -1); // collected: no zombie either
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(livesOn(job));
}

INSTANTIATE_TEST_SUITE_P(Endings, JobsOutliveTheTerminal,
    testing::Values(EndingRow{"exit_typed", Ending::exitTyped}, EndingRow{"closed", Ending::closed},
        EndingRow{"closed_ignoring_hang_up", Ending::closedIgnoringHangUp}),
    [](const auto& info) { return std::string(info.param.name); });

// The shell passes the hang-up of a closed terminal on to its jobs.
TEST_F(PtyProcessTest, ClosingHangsUpTheShellsPlainJobs)
{
    startShell();
    const pid_t job = startJob("sleep 333", "sleep");
    ASSERT_GT(job, 0);
    process->terminate();
    EXPECT_TRUE(waitUntil([&] { return !livesOn(job); }, test::processWaitMs));
}

// The last words of a program that ends at once: all of it is on hand when
// the end is reported.
struct LastWordsRow {
    const char* name;
    const char* executable;
    QStringList arguments;
    QByteArray expected;
    int exitCode;
};

TEST_F(PtyProcessTest, AFolderAndAnArgumentNamedByBytesReachTheProgramAsThoseBytes)
{
    QTemporaryDir dir;
    const QByteArray root = NativePath::encode(QDir::cleanPath(dir.path()));
    const morwick::test::EmptiedAtEnd emptied{root};
    const QByteArray folder = root + "/p\xe9n";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/caf\xe9.txt";
    const QString script = QStringLiteral("pwd; printf '%s\\n' \"$0\"");
    start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, NativePath::decode(file)}, NativePath::decode(folder));
    ASSERT_TRUE(waitUntil([&] { return exitStatus.has_value(); }, test::processWaitMs));
    EXPECT_TRUE(outputAtExit.contains(QByteArray(folder + "\r\n" + file + "\r\n"))) << outputAtExit.toStdString();
}

class LastWords : public PtyProcessTest, public testing::WithParamInterface<LastWordsRow> {};

TEST_P(LastWords, ArriveBeforeTheExit)
{
    // The output's last read and the end of the program race: run it often.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        output.clear();
        exitStatus.reset();
        start(QString::fromLatin1(GetParam().executable), GetParam().arguments);
        ASSERT_TRUE(waitUntil([&] { return exitStatus.has_value(); }, test::processWaitMs));
        EXPECT_TRUE(WIFEXITED(*exitStatus));
        EXPECT_EQ(WEXITSTATUS(*exitStatus), GetParam().exitCode);
        EXPECT_TRUE(outputAtExit.contains(GetParam().expected)) << outputAtExit.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LastWords,
    testing::Values(LastWordsRow{"two_lines", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("echo first line; echo second line")},
                        "first line\r\nsecond line\r\n", 0},
        LastWordsRow{"missing_shell", "/nonexistent/shell", {}, "The shell could not be started.", 127}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
