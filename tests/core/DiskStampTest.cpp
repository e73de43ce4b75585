/*
 * Checks the stamp that tells whether a file on disk is still the one seen before. A stamp
 * combines modification time, size and, where known, the file's identity, and all three take part
 * in the comparison. The tests build files in a temporary folder, set their times by hand so that
 * results don't depend on the clock, and change one property at a time to see that it alone makes
 * stamps differ. A path that can't be stamped gives an empty optional, not an error.
 */
#include "core/DiskStamp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace morwick;

namespace {

// Returns an empty path when the file can't be opened. An existing file is emptied and rewritten
// in place.
QString fileHolding(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(contents);
    return path;
}

// Sets the modification time of a file to `seconds` past the epoch plus
// `nanoseconds`.
bool setModified(const QString& path, time_t seconds, long nanoseconds)
{
    // The first entry is the access time, the second the modification time; the call wants both.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

TEST(DiskStamp, MissingItemsAndTheWrongKindGiveNoStamp)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "abc");
    EXPECT_FALSE(DiskStamp::forFile(dir.filePath(QStringLiteral("missing.txt"))));
    // The path exists but is a folder, so existence alone isn't enough; the next line checks the
    // reverse.
    EXPECT_FALSE(DiskStamp::forFile(dir.path()));
    EXPECT_FALSE(DiskStamp::forDirectory(file));
    EXPECT_FALSE(DiskStamp::forFile(QString()));
    EXPECT_TRUE(DiskStamp::forFile(file));
    EXPECT_TRUE(DiskStamp::forDirectory(dir.path()));
}

TEST(DiskStamp, AnUnreadablePathGivesNoStamp)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = fileHolding(folder + QStringLiteral("/a.txt"), "x");
    // Looking up a file needs search permission on its folder, so the file's own mode doesn't
    // matter. The mode is restored at the end, or the temporary folder could not be cleaned up.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
    const bool root = ::geteuid() == 0; // root passes every permission check
    EXPECT_EQ(bool(DiskStamp::forFile(file)), root);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST(DiskStamp, AStampHoldsTimeToTheNanosecondSizeAndIdentity)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "hello");
    // All nine digits are used, so a time cut to milliseconds or microseconds would fail the
    // comparison below.
    ASSERT_TRUE(setModified(file, 1'700'000'000, 123'456'789));
    const auto stamp = DiskStamp::forFile(file);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->modified.time_since_epoch(), std::chrono::nanoseconds(1'700'000'000'123'456'789LL));
    EXPECT_EQ(stamp->size, 5);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    ASSERT_TRUE(stamp->identifier);
    // An inode number is unique only within one device, so the identity needs both.
    EXPECT_EQ(stamp->identifier->inode, info.st_ino);
    EXPECT_EQ(stamp->identifier->device, info.st_dev);
}

TEST(DiskStamp, AnUnchangedFileGivesEqualStamps)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "hello");
    EXPECT_EQ(DiskStamp::forFile(file), DiskStamp::forFile(file));
}

TEST(DiskStamp, ANewModificationTimeAloneMakesTheStampsDiffer)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "hello");
    ASSERT_TRUE(setModified(file, 1'700'000'000, 0));
    const auto before = DiskStamp::forFile(file);
    ASSERT_TRUE(setModified(file, 1'700'000'000, 1)); // one nanosecond later, same size
    EXPECT_NE(before, DiskStamp::forFile(file));
}

TEST(DiskStamp, AReplacedFileWithTheSameTimeAndSizeIsAnotherFile)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "hello");
    ASSERT_TRUE(setModified(file, 1'700'000'000, 5));
    const auto before = DiskStamp::forFile(file);
    // Both files exist at the same moment, so they can't share an inode. "world" has as many bytes
    // as "hello".
    const QString replacement = fileHolding(dir.filePath(QStringLiteral("b.txt")), "world");
    ASSERT_TRUE(setModified(replacement, 1'700'000'000, 5));
    // The system call replaces an existing target, which QFile::rename refuses to do.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
    const auto after = DiskStamp::forFile(file);
    ASSERT_TRUE(after);
    // Time and size are shown to be equal first, so the difference checked last can come only from
    // the identity.
    EXPECT_EQ(after->modified, before->modified);
    EXPECT_EQ(after->size, before->size);
    EXPECT_NE(before, after);
}

TEST(DiskStamp, StampsWithoutIdentityCompareOnTimeAndSize)
{
    const DiskStamp::Time time{std::chrono::nanoseconds(42)};
    EXPECT_EQ(DiskStamp(time, 3, std::nullopt), DiskStamp(time, 3, std::nullopt));
    EXPECT_NE(DiskStamp(time, 3, std::nullopt), DiskStamp(time, 4, std::nullopt));
    // An identity on one side only also counts as a difference; it isn't ignored.
    EXPECT_NE(DiskStamp(time, 3, std::nullopt), DiskStamp(time, 3, DiskStamp::Identity{1, 2}));
    const std::optional<DiskStamp> none;
    EXPECT_EQ(none, std::optional<DiskStamp>());
    // No stamp differs from any stamp, so a file that appears or vanishes shows up in a plain
    // comparison.
    EXPECT_NE(none, std::optional<DiskStamp>(DiskStamp(time, 3, std::nullopt)));
}

TEST(DiskStamp, SymbolicLinksAreFollowed)
{
    QTemporaryDir dir;
    const QString file = fileHolding(dir.filePath(QStringLiteral("a.txt")), "hello");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(file, link));
    // A link has an inode of its own, so equal stamps mean that the target was examined.
    EXPECT_EQ(DiskStamp::forFile(link), DiskStamp::forFile(file));
}
