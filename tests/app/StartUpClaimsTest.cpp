/*
 * Drives the steps by which a launch finds out whether it is the one to run. settle comes first:
 * it either hands the files to a running instance over its socket or lets this launch go on.
 * lockSession then claims the session folder, and the tests expect the take-over callback to have
 * run once when that lock is won and not at all when another run holds it. The locks and sockets
 * are real, with a second lock file object or a server on another thread playing the other
 * process.
 */
#include "app/StartUpClaims.h"

#include "platform/NativePath.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace morwick {
namespace {

class StartUpClaimsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("share/Morwick"));
        fallback = root.filePath(QStringLiteral("run/Morwick-session"));
    }

    // Whether a live process holds the lock of `path`'s session.
    static bool isSessionHeld(const QString& path)
    {
        // A zero wait makes this a plain probe. LockFailedError tells a lock held elsewhere from a
        // missing or unwritable folder; if the lock is obtained, other releases it on return.
        QLockFile other(path + QStringLiteral("/session.lock"));
        return !other.tryLock(0) && other.error() == QLockFile::LockFailedError;
    }

    StartUpClaims makeClaims()
    {
        return StartUpClaims(folder, fallback, 0, [this] {
            ++takingOver;
            takingOverThread = std::this_thread::get_id();
        });
    }

    QTemporaryDir root;
    QString folder;
    QString fallback;
    // Atomic because the callback runs on another thread than the one that reads the count.
    std::atomic<int> takingOver = 0;
    std::thread::id takingOverThread;
};

TEST_F(StartUpClaimsTest, AFirstProcessListensLocksItsSessionAndWarmsUpOffTheMainThread)
{
    StartUpClaims claims = makeClaims();
    InstanceServer server;
    EXPECT_EQ(claims.settle(server, {}), InstanceServer::StartUp::listening);
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(claims.lockSession(), SessionFolderLock::Outcome::locked);
    EXPECT_EQ(claims.sessionLock().folder(), folder);
    EXPECT_TRUE(isSessionHeld(folder));
    EXPECT_EQ(takingOver.load(), 1);
    EXPECT_NE(takingOverThread, std::this_thread::get_id());

    // A second server of the same user finds the socket taken.
    InstanceServer second;
    EXPECT_FALSE(second.listen());
}

TEST_F(StartUpClaimsTest, ASessionAnotherRunHoldsEndsTheLaunchWithoutTheWarmUp)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // A second QLockFile object conflicts even within one process, so it can stand for another
    // run.
    QLockFile holder(folder + QStringLiteral("/session.lock"));
    ASSERT_TRUE(holder.tryLock(0));

    StartUpClaims claims = makeClaims();
    InstanceServer server;
    // The socket is free, so settle succeeds; it is the session lock that ends this launch.
    EXPECT_EQ(claims.settle(server, {}), InstanceServer::StartUp::listening);
    EXPECT_EQ(claims.lockSession(), SessionFolderLock::Outcome::anotherRun);
    EXPECT_EQ(takingOver.load(), 0);
}

TEST_F(StartUpClaimsTest, ALaunchBesideARunningInstanceHandsItsFilesOverAndClaimsNothing)
{
    // The running instance answers on a thread of its own: this one waits
    // for its answer.
    QThread runningThread;
    runningThread.start();
    QObject context;
    // Functions invoked on context run on its thread, so the server is made, and answers, there.
    // The blocking call returns after listen, so running is set when it is read below.
    context.moveToThread(&runningThread);
    std::unique_ptr<InstanceServer> running;
    std::promise<QStringList> opened;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            running = std::make_unique<InstanceServer>();
            running->onOpen = [&opened](const QStringList& paths) { opened.set_value(paths); };
            running->listen();
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(running->isListening());

    StartUpClaims claims = makeClaims();
    InstanceServer server;
    EXPECT_EQ(claims.settle(server, {QStringLiteral("/work/a.txt")}), InstanceServer::StartUp::forwarded);
    EXPECT_FALSE(server.isListening());
    std::future<QStringList> paths = opened.get_future();
    // The bounded wait turns a hand-over that never arrives into a failure instead of a hang.
    ASSERT_EQ(paths.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(paths.get(), QStringList{QStringLiteral("/work/a.txt")});
    EXPECT_EQ(takingOver.load(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/session.lock")));

    // The server is destroyed on the thread that made it, and before quit, because the blocking
    // call needs that thread's event loop to run it.
    QMetaObject::invokeMethod(&context, [&] { running.reset(); }, Qt::BlockingQueuedConnection);
    runningThread.quit();
    runningThread.wait();
}

// Without a private runtime folder (none named, and a file where the one of
// the user's own would be made), a launch runs by itself, as when the socket
// cannot be made: no socket, no start-up lock, and its session locked all
// the same.
TEST_F(StartUpClaimsTest, WithoutAPrivateRuntimeFolderALaunchRunsByItself)
{
    const QString shared = root.filePath(QStringLiteral("tmp"));
    ASSERT_EQ(::mkdir(NativePath::encode(shared).constData(), 0700), 0);
    // mkdir's mode is cut by the umask, so the sticky, world-writable mode of a shared temporary
    // folder is set separately.
    ASSERT_EQ(::chmod(NativePath::encode(shared).constData(), 01777), 0);
    const QString usersOwn = shared + QStringLiteral("/morwick-") + QString::number(::geteuid());
    QFile blocker(usersOwn);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const test::ScopedVariable temporaryVariable("TMPDIR", NativePath::encode(shared));
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);

    StartUpClaims claims = makeClaims();
    InstanceServer server;
    // The result listening here means that the launch goes on by itself, though no socket is open.
    EXPECT_EQ(claims.settle(server, {QStringLiteral("/work/a.txt")}), InstanceServer::StartUp::listening);
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(claims.lockSession(), SessionFolderLock::Outcome::locked);
    EXPECT_TRUE(isSessionHeld(folder));
    EXPECT_EQ(takingOver.load(), 1);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(usersOwn).fileName()})
        << "something was made in the shared folder";
}

} // namespace
} // namespace morwick
