#include "app/SessionFolderLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <memory>

namespace morwick {
namespace {

// What stands at a folder's path before the launch.
enum class Standing { nothing, plainFile, lockedByALiveRun };

struct LockCase {
    friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Standing folder;
    Standing fallback;
    SessionFolderLock::Outcome outcome;
    bool usesFallback; // the folder reported is the fallback
    bool problemSaid;
};

class SessionFolderLockCases : public testing::TestWithParam<LockCase> {
protected:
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
        case Standing::lockedByALiveRun: {
            ASSERT_TRUE(QDir().mkpath(path));
            holders.push_back(std::make_unique<QLockFile>(path + QStringLiteral("/session.lock")));
            ASSERT_TRUE(holders.back()->tryLock(0));
            return;
        }
        }
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<QLockFile>> holders;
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
}

using Outcome = SessionFolderLock::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Launch, SessionFolderLockCases,
    testing::Values(
        LockCase{"free_folder", Standing::nothing, Standing::nothing, Outcome::locked, false, false},
        LockCase{"live_holder", Standing::lockedByALiveRun, Standing::nothing, Outcome::anotherRun, false, false},
        LockCase{"plain_file_uses_the_fallback", Standing::plainFile, Standing::nothing, Outcome::lockedFallback, true, true},
        LockCase{"plain_file_and_a_live_holder_of_the_fallback", Standing::plainFile, Standing::lockedByALiveRun,
                 Outcome::anotherRun, true, true},
        LockCase{"plain_files_at_both", Standing::plainFile, Standing::plainFile, Outcome::unlocked, false, true}),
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

} // namespace
} // namespace morwick
