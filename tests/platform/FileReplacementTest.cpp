/*
 * Checks that a file is replaced whole or not at all. A replacement gives no value on success and
 * a text with the reason on failure, and the tests then look at the folder itself: the bytes, the
 * mode and the names left in it. The same failure is run on two kinds of full disk. The last test
 * plants the remains of a killed replacement among similar names and checks that the sweep takes
 * just that one.
 */
#include "platform/FileReplacement.h"
#include "platform/NativePath.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker text, so a missing file is not mistaken for an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // An entry named filler is left out, so the lists compared below hold just the files a test is
    // about.
    names.removeAll(QStringLiteral("filler"));
    names.sort();
    return names;
}

TEST(FileReplacement, WritesTheBytesWholeAsTheUsersOwnFileAndLeavesNothingBeside)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("session.json"));
    ASSERT_EQ(FileReplacement::replace(path, "first"), std::nullopt);
    // 3145745 bytes, an odd number, so the end of the data falls on no even block boundary. This
    // second call also replaces a file that already exists.
    const QByteArray large(3 * 1024 * 1024 + 17, 'x');
    ASSERT_EQ(FileReplacement::replace(path, large), std::nullopt);
    EXPECT_EQ(readFile(path), large);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("session.json")});
}

TEST(FileReplacement, KeepsTheBytesOfANameThatIsNotText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The byte E9 followed by a dot is not valid UTF-8, so the name survives only if decoding and
    // encoding keep the raw byte. The check below builds the path from bytes, without NativePath,
    // so that a fault in both directions cannot cancel out.
    const QString path = folder.path() + QLatin1Char('/') + NativePath::decode("caf\xe9.txt");
    ASSERT_EQ(FileReplacement::replace(path, "text"), std::nullopt);
    const QByteArray exact = QFile::encodeName(folder.path()) + "/caf\xe9.txt";
    struct stat info {};
    EXPECT_EQ(::stat(exact.constData(), &info), 0);
    EXPECT_EQ(info.st_size, 4);
}

TEST(FileReplacement, AFolderThatRefusesTheNewFileFailsWithItsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<QString> failure = FileReplacement::replace(folder.filePath(QStringLiteral("missing/f.txt")), "x");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->endsWith(QStringLiteral("No such file or directory"))) << failure->toStdString();
}

// The disk fills between two writes: the second fails, says why, and the
// file is still the first one whole (or, with none before, still absent),
// with no part-written file left beside it.
class OnAFullDisk : public testing::TestWithParam<test::FullDisk::Kind> {};

TEST_P(OnAFullDisk, AFailedWriteNeverReplacesTheGoodFile)
{
    test::FullDisk disk(GetParam());
    ASSERT_TRUE(disk.isValid());
    // The disk can turn out to be of another kind than the one asked for; the case is then skipped
    // rather than counted as passed.
    if (disk.kind() != GetParam())
        GTEST_SKIP() << "this process may not mount a file system of its own";
    const QString kept = disk.path() + QStringLiteral("/kept.txt");
    const QString fresh = disk.path() + QStringLiteral("/fresh.txt");
    ASSERT_EQ(FileReplacement::replace(kept, "the text before"), std::nullopt);

    disk.fill();
    // Both results are kept and the disk is released before anything is checked, since a failed
    // ASSERT leaves the test at once.
    const std::optional<QString> failure = FileReplacement::replace(kept, QByteArray(64 * 1024, 'n'));
    const std::optional<QString> none = FileReplacement::replace(fresh, "one more line");
    disk.release();

    ASSERT_TRUE(failure);
    // The text starts with the path of the target the caller named and ends with the reason.
    EXPECT_TRUE(failure->startsWith(kept + QStringLiteral(": "))) << failure->toStdString();
    EXPECT_TRUE(failure->endsWith(disk.refusal())) << failure->toStdString();
    EXPECT_EQ(readFile(kept), QByteArray("the text before"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("kept.txt")});
}

INSTANTIATE_TEST_SUITE_P(FileReplacement, OnAFullDisk,
                         testing::Values(test::FullDisk::Kind::mountedFileSystem, test::FullDisk::Kind::fileSizeLimit),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so each
                             // kind is spelled out that way.
                             return std::string(info.param == test::FullDisk::Kind::mountedFileSystem ? "full_file_system"
                                                                                                      : "file_size_limit");
                         });

} // namespace
} // namespace morwick

namespace morwick {
namespace {

// What a replacement killed before its rename leaves goes; every other
// entry of the folder stays, hidden files of a like shape included.
TEST(FileReplacementLeftovers, OnlyTheWritersOwnPrivateFilesOfNamedTargetsAreSwept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray root = NativePath::encode(folder.path());
    // A replacement killed after it wrote its private file.
    QByteArray temporary = root + "/.A1.txt.XXXXXX";
    // mkostemp writes the six characters it chose over the X's in place, so temporary then holds
    // the real path, and cutting off the folder and its slash leaves the bare name.
    const int fd = ::mkostemp(temporary.data(), 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "half", 4), 4);
    ::close(fd);
    const QByteArray leftover = temporary.mid(root.size() + 1);
    // Apart from the plain target, each name misses the pattern in one way: a suffix of three or
    // seven characters instead of six, a hyphen in the suffix, a target the filter refuses, no
    // leading dot, or no target name at all.
    const QList<QByteArray> kept = {"A1.txt", ".A1.txt.bak", ".A1.txt.abc", ".A1.txt.abcdefg", ".A1.txt.ab-def",
                                    ".notes.md.Zz09Aa", "A1.txt.Zz09Aa", "..Zz09Aa"};
    for (const QByteArray& name : kept) {
        QFile file(NativePath::decode(QByteArray(root + '/' + name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // This folder and the link after it have names that fit the pattern in full, so the kind of
    // entry must count too. The link leads to a regular file, so a check that followed it would
    // wrongly take it for a leftover.
    ASSERT_EQ(::mkdir(QByteArray(root + "/.B2.txt.Qw12Er").constData(), 0700), 0);
    ASSERT_EQ(::symlink(QByteArray(root + "/A1.txt").constData(), QByteArray(root + "/.C3.txt.Qw12Er").constData()), 0);

    // The filter is given the target's name, without the leading dot and the suffix; the full name
    // of a leftover would not end in .txt.
    const QStringList removed = FileReplacement::sweepLeftovers(
        folder.path(), [](QByteArrayView name) { return name.endsWith(QByteArrayView(".txt")); });
    EXPECT_EQ(removed, QStringList{NativePath::decode(leftover)});
    QStringList expected;
    for (const QByteArray& name : kept)
        expected << NativePath::decode(name);
    expected << QStringLiteral(".B2.txt.Qw12Er") << QStringLiteral(".C3.txt.Qw12Er");
    expected.sort();
    EXPECT_EQ(entries(folder.path()), expected) << "only the private file of a replacement goes";
}

} // namespace
} // namespace morwick
