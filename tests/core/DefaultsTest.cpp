/*
 * Checks the life of the settings files that test processes use, each named after the id of its
 * process. One part makes files with good and bad names and checks which of them the sweep
 * deletes. The other part needs a whole process from start to exit, so the parent test starts this
 * same program again with a filter for one test and a variable that unlocks it, then looks for the
 * file the child should have removed.
 */
#include "core/Defaults.h"
#include "support/ChildTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

using namespace morwick;

namespace {

// The suffix includes the extension, so that callers can also build names that are malformed on
// purpose.
QString suiteFile(const QString& suffix)
{
    return DefaultsStore::configFolder() + QStringLiteral("/com.morwick.macos.tests.") + suffix;
}

void touch(const QString& path)
{
    // The folder may not exist yet, and opening a file for writing doesn't create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nMorwickFontSize=20\n");
}

// The id of a process that has just exited and been reaped.
pid_t deadProcessId()
{
    // The child leaves through _exit, which runs no exit handlers and doesn't flush the buffers it
    // copied from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an exited child still holds its id and would look alive to a signal
    // check.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

constexpr const char* ChildVariable = "MORWICK_DEFAULTS_CHILD";

} // namespace

TEST(Defaults, TheSweepDeletesOnlySuitesOfDeadProcesses)
{
    const QString own = Defaults::store().suiteName();
    const QString dead = suiteFile(QString::number(deadProcessId()) + QStringLiteral(".conf"));
    // The parent process outlives the test and isn't the suite's own, so its file must stay
    // because its process is alive, not because of its name.
    const QString alive = suiteFile(QString::number(::getppid()) + QStringLiteral(".conf"));
    // Each name breaks one condition: no id, letters, digits mixed with a letter, a number too
    // large for a process id, a dead id with another extension, and a name without the test
    // prefix.
    const QStringList leftAlone{suiteFile(QStringLiteral(".conf")), suiteFile(QStringLiteral("abc.conf")),
        suiteFile(QStringLiteral("12x.conf")), suiteFile(QStringLiteral("99999999999.conf")),
        // 0 and negative ids would signal whole process groups.
        suiteFile(QStringLiteral("0.conf")), suiteFile(QStringLiteral("-1.conf")),
        suiteFile(QString::number(deadProcessId()) + QStringLiteral(".plist")),
        DefaultsStore::configFolder() + QStringLiteral("/Morwick.conf")};
    for (const QString& path : QStringList{dead, alive} + leftAlone)
        touch(path);
    // Puts a file for this process on disk before the sweep, so that there is something to spare.
    Defaults::store().setBool(QStringLiteral("MorwickWordWrap"), false);
    Defaults::store().sync();

    Defaults::sweepSuitesOfDeadHosts(own);

    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(alive));
    for (const QString& path : leftAlone)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(Defaults::store().filePath()));
    // The fallback is true, so false can come only from the value stored before the sweep.
    EXPECT_FALSE(Defaults::store().boolValue(QStringLiteral("MorwickWordWrap"), true));
}

TEST(Defaults, SweepingAMissingFolderDoesNothing)
{
    QDir(DefaultsStore::configFolder()).removeRecursively();
    Defaults::sweepSuitesOfDeadHosts(QStringLiteral("any"));
    SUCCEED();
}

// Run in a child process by the test below.
TEST(Defaults, ChildProcessStartsEmpty)
{
    // In an ordinary run of all the tests the variable isn't set and the test is skipped.
    if (!qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "runs only as the child of SuiteStartsEmptyAndIsRemovedAtExit";
    // What a previous process of the same id left behind is gone.
    {
        // Writes to the very path this process will use. The block ends the second store before
        // the shared one is asked, so the value 40 is on disk and no other object holds it.
        DefaultsStore leftover(DefaultsStore::suitePath(Defaults::testSuiteName()));
        leftover.setDouble(QStringLiteral("MorwickFontSize"), 40);
        leftover.sync();
    }
    EXPECT_TRUE(Defaults::store().allKeys().isEmpty()) << Defaults::store().allKeys().join(QLatin1Char(',')).toStdString();
    Defaults::store().setDouble(QStringLiteral("MorwickFontSize"), 20);
    Defaults::store().sync();
    EXPECT_TRUE(QFile::exists(Defaults::store().filePath()));
}

TEST(Defaults, SuiteStartsEmptyAndIsRemovedAtExit)
{
    QProcess child;
    QProcessEnvironment environment = morwick::test::childTestEnvironment();
    environment.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=Defaults.ChildProcessStartsEmpty")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    // Read while the child runs: QProcess reports 0 once it has finished, and the last check needs
    // the id for the file name.
    const qint64 pid = child.processId();
    ASSERT_TRUE(child.waitForFinished(60'000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The message is built only on failure, so after a success the output is still unread for the
    // next check.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // Exit code 0 isn't enough, because a skipped test or a filter that matches nothing also ends
    // with it.
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
    EXPECT_FALSE(QFile::exists(DefaultsStore::suitePath(
        QStringLiteral("com.morwick.macos.tests.") + QString::number(pid))));
}
