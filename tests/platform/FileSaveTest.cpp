/*
 * Checks where a save lands and what it does to the file already there. A link is followed to its
 * target, a file with a second name is written so that both names still show the same file, and a
 * file with one name is replaced with its mode kept. A save gives 0 or an errno value, and after a
 * failed one the old bytes must still be there under either arrangement.
 */
#include "platform/FileSave.h"

#include "platform/NativePath.h"
#include "support/FullDisk.h"
#include "support/LinkedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {
namespace {

QByteArray savedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString makeSavedFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The bytes
    // reach the disk when the QFile is destroyed on return.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(FileSave, TheDestinationOfALinkIsTheFileItLeadsTo)
{
    QTemporaryDir dir;
    const QString target = makeSavedFile(dir, QStringLiteral("real.txt"), "x");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    // The folder for temporary files may itself lie behind a link, so the expected path is
    // resolved as well.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    EXPECT_EQ(FileSave::destination(link), canonicalTarget);
    // A path that is no link comes back as it was given, not in its resolved form.
    EXPECT_EQ(FileSave::destination(target), target);

    // A link whose target does not exist yet writes that target.
    const QString dangling = dir.filePath(QStringLiteral("dangling.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("later.txt")), dangling));
    // canonicalFilePath is empty for a file that does not exist, so the folder is resolved and the
    // missing name added to it.
    EXPECT_EQ(FileSave::destination(dangling), QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/later.txt"));
    const QString missing = dir.filePath(QStringLiteral("nothing.txt"));
    EXPECT_EQ(FileSave::destination(missing), missing);
}

TEST(FileSave, AFileWrittenThroughALinkWithASecondNameStaysThatFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::LinkedFile linked(dir.path(), QStringLiteral("notes.txt"), dir.filePath(QStringLiteral("notes.txt")), "old\n");
    ASSERT_TRUE(linked.isValid());
    EXPECT_EQ(FileSave::write(linked.link(), "new text\n"), 0);
    linked.expectSameFile();
    EXPECT_EQ(savedBytes(linked.link()), QByteArray("new text\n"));
    // Renaming a new file over the first name would leave the second with the old text, so this
    // shows that the bytes went into the existing file.
    EXPECT_EQ(linked.secondNameBytes(), QByteArray("new text\n"));
}

TEST(FileSave, AFileOfOneNameIsReplacedWholeKeepingItsModeAndANewOneGetsTheModeAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = makeSavedFile(dir, QStringLiteral("one.txt"), "old");
    // 0640 differs from the 0600 used for the new file below, so a replacement that merely took a
    // private mode would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    EXPECT_EQ(FileSave::write(path, "new"), 0);
    EXPECT_EQ(savedBytes(path), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));

    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    EXPECT_EQ(FileSave::write(fresh, "made", mode_t(0600)), 0);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    // Hidden files are listed too, so a temporary file left behind by either save would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("fresh.txt"), QStringLiteral("one.txt")}));
}

// The disk fills: the save fails with the kernel's reason and the file, of
// one name or of two, is still the old one whole.
TEST(FileSave, AFailedWriteNeverReplacesTheGoodFile)
{
    test::FullDisk disk(test::FullDisk::Kind::fileSizeLimit);
    ASSERT_TRUE(disk.isValid());
    const QString single = disk.path() + QStringLiteral("/single.txt");
    ASSERT_EQ(FileSave::write(single, "the text before"), 0);
    test::LinkedFile linked(disk.path(), QStringLiteral("linked.txt"), disk.path() + QStringLiteral("/linked.txt"),
                            "linked before");
    ASSERT_TRUE(linked.isValid());

    disk.fill();
    // One save goes to a file with a single name and the other to a file with two, so both ways of
    // writing meet the same limit.
    const int singleError = FileSave::write(single, QByteArray(64 * 1024, 'n'));
    const int linkedError = FileSave::write(linked.link(), QByteArray(64 * 1024, 'n'));
    disk.release();

    // EFBIG is what a write gives when it passes the process's file size limit, the kind of full
    // disk chosen above.
    EXPECT_EQ(singleError, EFBIG);
    EXPECT_EQ(linkedError, EFBIG);
    EXPECT_EQ(savedBytes(single), QByteArray("the text before"));
    EXPECT_EQ(savedBytes(linked.link()), QByteArray("linked before"));
    linked.expectSameFile();
}

} // namespace
} // namespace morwick
