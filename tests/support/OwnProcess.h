#pragma once

// Running one test of this binary in a fresh process of its own: this
// binary again, with only that test. For cases that need what a process
// starts with (nothing opened yet, an environment of their own); the case
// run so skips itself unless a variable its starter sets is present.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace morwick::test {

// The environment in which this test binary runs itself again to run one
// named test: the parent's, less ctest's sharding, which could leave that
// test out of the child's shard, and less a repetition, which would run it
// again in the same child.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_REPEAT"));
    return environment;
}

// How a run in a process of its own ended and what it printed.
struct OwnProcessRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    // Both, for failure messages.
    std::string output() const { return standardOutput.toStdString() + standardError.toStdString(); }
};

// Runs the tests of this binary that `filter` (a GoogleTest filter) names
// in a new process with `environment` (childTestEnvironment() and what the
// case needs), waiting up to `timeoutMs` for it to end; a run that does not
// end in time is killed.
inline OwnProcessRun runInOwnProcess(const QString& filter, const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    OwnProcessRun run;
    if (!child.waitForStarted(30'000))
        return run;
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(30'000);
    }
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.standardOutput = child.readAllStandardOutput();
    run.standardError = child.readAllStandardError();
    return run;
}

// Whether the run ended in time, normally and with success, having passed
// one test (run, not skipped).
inline ::testing::AssertionResult passedOneTest(const OwnProcessRun& run)
{
    if (!run.finished)
        return ::testing::AssertionFailure() << "did not end in time\n" << run.output();
    if (run.exitStatus != QProcess::NormalExit || run.exitCode != 0)
        return ::testing::AssertionFailure() << "ended with " << (run.exitStatus == QProcess::NormalExit ? "exit code " : "crash, code ")
                                             << run.exitCode << "\n" << run.output();
    if (!run.standardOutput.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionFailure() << "did not pass one test\n" << run.output();
    return ::testing::AssertionSuccess();
}

} // namespace morwick::test
