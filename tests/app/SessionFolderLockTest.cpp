/*
 * Puts a folder and its fallback into the states a launch might find, then checks which one
 * SessionFolderLock takes, what it reports, and that a lock it claims really shuts others out.
 * prepare() sets up both paths in a temporary directory, the test body locks, and TearDown()
 * undoes the mounts. Two further tests ask fallbackFolder() for its path, once in the surrounding
 * environment and once with variables pointed at a temporary folder.
 */
#include "app/SessionFolderLock.h"

#include "platform/NativePath.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <memory>
#include <sys/mount.h>

#include <sys/stat.h>
#include <unistd.h>

namespace morwick {
namespace {

// What stands at a folder's path before the launch.
// A folder whose texts cannot be written, its scratch folder a plain file or
// a read-only file system, is as broken as one that is a plain file.
enum class Standing { nothing, plainFile, lockedByALiveRun, scratchIsAFile, readOnlyScratch };

struct LockCase {
    friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
    // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores, and
    // must be unique in the suite.
    const char* name;
    Standing folder;
    Standing fallback;
    SessionFolderLock::Outcome outcome;
    bool usesFallback; // the folder reported is the fallback
    bool problemSaid;
};

class SessionFolderLockCases : public testing::TestWithParam<LockCase> {
protected:
    // The fatal assertions and the skip in here leave this function and not the test that called
    // it. The folder holding path must exist already, since opening a file for writing makes no
    // folders.
    void prepare(const QString& path, Standing standing)
    {
        switch (standing) {
        case Standing::nothing:
            return;
        case Standing::plainFile: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a folder\n");
            return;
        }
        case Standing::scratchIsAFile: {
            ASSERT_TRUE(QDir().mkpath(path));
            QFile file(path + QStringLiteral("/scratch"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            return;
        }
        case Standing::readOnlyScratch: {
            const QString scratch = path + QStringLiteral("/scratch");
            ASSERT_TRUE(QDir().mkpath(scratch));
            const QByteArray target = QFile::encodeName(scratch);
            // A read-only mount refuses writes even to root, whom permission bits would not stop.
            // Mounting takes privileges a plain user often lacks, so a refusal skips the case
            // instead of failing it.
            if (::mount("tmpfs", target.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16k") != 0)
                GTEST_SKIP() << "this process may not mount a file system of its own";
            mounts.push_back(target);
            return;
        }
        case Standing::lockedByALiveRun: {
            ASSERT_TRUE(QDir().mkpath(path));
            // The test process plays the live run: QLockFile notes the holder's process id, and as
            // this process is alive the lock does not count as stale. The holder is kept because
            // destroying a QLockFile unlocks it.
            holders.push_back(std::make_unique<QLockFile>(path + QStringLiteral("/session.lock")));
            ASSERT_TRUE(holders.back()->tryLock(0));
            return;
        }
        }
    }

    // Runs before the members are destroyed, so the mounts are off the tree by the time root
    // deletes it. MNT_DETACH takes a mount out of the tree even while something in it is still
    // open.
    void TearDown() override
    {
        for (const QByteArray& mount : mounts)
            ::umount2(mount.constData(), MNT_DETACH);
    }

    // Declared first and so destroyed last, after the holders have released the lock files inside
    // it.
    QTemporaryDir root;
    std::vector<std::unique_ptr<QLockFile>> holders;
    std::vector<QByteArray> mounts;
};

TEST_P(SessionFolderLockCases, OnlyALiveHolderIsAnotherRun)
{
    const LockCase& c = GetParam();
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("share/Morwick"));
    const QString fallback = root.filePath(QStringLiteral("run/Morwick-session"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("share"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("run"))));
    prepare(folder, c.folder);
    prepare(fallback, c.fallback);
    // A skip in prepare() returns here, so the body has to stop by itself.
    if (IsSkipped())
        return;

    SessionFolderLock lock;
    EXPECT_EQ(lock.lock(folder, fallback, 0), c.outcome);
    EXPECT_EQ(lock.folder(), c.usesFallback ? fallback : folder);
    EXPECT_EQ(!lock.problem().isEmpty(), c.problemSaid) << lock.problem().toStdString();
    if (c.outcome == SessionFolderLock::Outcome::locked || c.outcome == SessionFolderLock::Outcome::lockedFallback) {
        // The lock is really held: another taker is refused.
        QLockFile other(lock.folder() + QStringLiteral("/session.lock"));
        EXPECT_FALSE(other.tryLock(0));
        EXPECT_EQ(other.error(), QLockFile::LockFailedError);
    }
    if (c.folder == Standing::plainFile) {
        EXPECT_TRUE(QFileInfo(folder).isFile()) << "the file at the folder's path was touched";
    }
    // Nothing can lie below a plain file, so the check would say nothing there. It applies to the
    // two scratch cases.
    if (c.usesFallback && c.folder != Standing::plainFile) {
        // The broken folder's lock went with the attempt.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/session.lock")));
    }
}

using Outcome = SessionFolderLock::Outcome;

// A live holder of the folder gives anotherRun, with no turn to the fallback and no problem told.
// A broken folder leads to the fallback and leaves a problem, even when a live run holds that one.
// With both broken the folder reported is the first.
INSTANTIATE_TEST_SUITE_P(
    Launch, SessionFolderLockCases,
    testing::Values(
        LockCase{"free_folder", Standing::nothing, Standing::nothing, Outcome::locked, false, false},
        LockCase{"live_holder", Standing::lockedByALiveRun, Standing::nothing, Outcome::anotherRun, false, false},
        LockCase{"plain_file_uses_the_fallback", Standing::plainFile, Standing::nothing, Outcome::lockedFallback, true, true},
        LockCase{"plain_file_and_a_live_holder_of_the_fallback", Standing::plainFile, Standing::lockedByALiveRun,
                 Outcome::anotherRun, true, true},
        LockCase{"plain_files_at_both", Standing::plainFile, Standing::plainFile, Outcome::unlocked, false, true},
        LockCase{"scratch_folder_is_a_file_uses_the_fallback", Standing::scratchIsAFile, Standing::nothing,
                 Outcome::lockedFallback, true, true},
        LockCase{"read_only_scratch_folder_uses_the_fallback", Standing::readOnlyScratch, Standing::nothing,
                 Outcome::lockedFallback, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionFolderLock, TheFallbackIsInTheUsersOwnRuntimeFolder)
{
    const QString fallback = SessionFolderLock::fallbackFolder();
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/Morwick-session")));
    const QFileInfo parent(QFileInfo(fallback).absolutePath());
    EXPECT_TRUE(parent.isDir());
    EXPECT_EQ(parent.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                      | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
}

// Without $XDG_RUNTIME_DIR the fallback is in a folder of the user's own in
// the shared temporary folder, never in one that others can reach.
TEST(SessionFolderLock, WithoutARuntimeFolderTheFallbackIsInAPrivateOneOrNowhere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString shared = root.filePath(QStringLiteral("tmp"));
    // mkdir's mode is cut by the umask, so chmod sets the final one: writable by all with the
    // sticky bit, as a shared temporary folder usually is.
    ASSERT_EQ(::mkdir(NativePath::encode(shared).constData(), 0700), 0);
    ASSERT_EQ(::chmod(NativePath::encode(shared).constData(), 01777), 0);
    const QString usersOwn = shared + QStringLiteral("/morwick-") + QString::number(::geteuid());
    const test::ScopedVariable temporaryVariable("TMPDIR", NativePath::encode(shared));
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);

    EXPECT_EQ(SessionFolderLock::fallbackFolder(), usersOwn + QStringLiteral("/Morwick-session"));
    // A missing folder would show no permission bits either; the chmod below, which has to
    // succeed, proves that this one exists after the call.
    EXPECT_EQ(QFileInfo(usersOwn).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // Opened to everyone, the folder is no longer the user's alone.
    ASSERT_EQ(::chmod(NativePath::encode(usersOwn).constData(), 0777), 0);
    EXPECT_TRUE(SessionFolderLock::fallbackFolder().isEmpty());
}

} // namespace
} // namespace morwick
