// A save keeps the file it writes: its owner and group, its hard links, its
// extended attributes; it writes where the folder forbids a file beside it;
// it reports its own failures in words about saving; and it refuses text no
// encoding can write.
#include "core/Document.h"

#include "DocumentTestSupport.h"
#include "core/FileError.h"
#include "core/TextCodec.h"
#include "core/TextFileError.h"
#include "core/TextFormat.h"
#include "textmodel/TextStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace morwick;

namespace {

// Tests work on paths and raw system calls, because what they check, such as inodes and owners, is
// not visible through Document.
class DocumentSaveIdentity : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Follows links. If stat fails the result stays all zeros, so a missing file shows up as inode
    // 0 and no links.
    static struct stat statOf(const QString& path)
    {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info;
    }

    // Gives empty bytes for a file that cannot be opened, so it is only compared with contents
    // that are not empty.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opens a fresh document, appends at the end of its storage and saves to the same path. The
    // save trims, so the appended text must not end its lines in spaces. Exceptions reach the
    // caller.
    static void saveEdited(const QString& path, const QString& appended)
    {
        auto document = Document::contentsOf(path);
        TextStorage* storage = document->textStorage();
        storage->replaceCharacters(Range(storage->length(), 0), appended);
        document->save(path, Document::CaretLines::trimmed);
    }

    QTemporaryDir m_dir;
};

// Replacing the file by a rename would give a.txt a new inode and leave b.txt with the old text. A
// file with several links therefore has to be written in place.
TEST_F(DocumentSaveIdentity, HardLinkedFileStaysOneFileWithItsLinks)
{
    const QString path = file(QStringLiteral("a.txt"), "one\n");
    const QString link = m_dir.filePath(QStringLiteral("b.txt"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const ino_t inode = statOf(path).st_ino;
    saveEdited(path, QStringLiteral("two\n"));
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(contents(link), QByteArray("one\ntwo\n"));
}

TEST_F(DocumentSaveIdentity, KeepsOwnerGroupModeAndExtendedAttributes)
{
    const QString path = file(QStringLiteral("a.txt"), "one\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    // Only root may give a file away. An owner other than the process's own shows that a replacing
    // file gets its owner restored; without root the check just compares before and after.
    const bool owned = ::geteuid() == 0 && ::chown(name.constData(), 65534, 65534) == 0;
    // Some file systems refuse user attributes; the check below is then skipped.
    const bool tagged = ::setxattr(name.constData(), "user.morwick.test", "kept", 4, 0) == 0;
    const struct stat before = statOf(path);
    saveEdited(path, QStringLiteral("two\n"));
    const struct stat after = statOf(path);
    EXPECT_EQ(contents(path), QByteArray("one\ntwo\n"));
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (owned) {
        EXPECT_EQ(after.st_uid, 65534u);
    }
    if (tagged) {
        char value[16] = {};
        // The value is stored as four bytes without a terminating zero, so it is compared by
        // length.
        EXPECT_EQ(::getxattr(name.constData(), "user.morwick.test", value, sizeof value), 4);
        EXPECT_EQ(QByteArray(value, 4), QByteArray("kept"));
    }
    // The temporary file went away with the rename.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DocumentSaveIdentity, WritableFileInAFolderThatForbidsNewFilesIsSavedInPlace)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("locked"));
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    const QString path = file(QStringLiteral("locked/a.txt"), "one\n");
    // Without write permission on the folder, no temporary file can be created there or renamed
    // over a.txt, but a.txt itself can still be written.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const ino_t inode = statOf(path).st_ino;
    // Does not end the test on failure, so the folder's permissions are always put back and the
    // temporary directory can be removed.
    EXPECT_NO_THROW(saveEdited(path, QStringLiteral("two\n")));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(contents(path), QByteArray("one\ntwo\n"));
    if (::geteuid() != 0) {
        EXPECT_EQ(statOf(path).st_ino, inode); // root may create the file beside it after all
    }
}

TEST_F(DocumentSaveIdentity, WriteFailuresAreWordedAsSaving)
{
    // The message depends on the operation as well as on the error number, and names only the last
    // part of the path.
    EXPECT_EQ(FileError(QStringLiteral("/x/a.txt"), EACCES, FileError::Operation::writing).errorDescription(),
              QStringLiteral("The file “a.txt” couldn’t be saved because you don’t have permission."));
    EXPECT_EQ(FileError(QStringLiteral("/x/a.txt"), ENOSPC, FileError::Operation::writing).errorDescription(),
              QStringLiteral("The file “a.txt” couldn’t be saved because there isn’t enough space."));
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("text\n"));
    try {
        document.save(m_dir.filePath(QStringLiteral("no-folder/a.txt")), Document::CaretLines::trimmed);
        FAIL() << "saved into a folder that does not exist";
    } catch (const FileError& error) {
        // The missing folder is noticed while saving, so the error must not speak of a file that
        // could not be opened.
        EXPECT_EQ(error.operation(), FileError::Operation::writing);
        EXPECT_TRUE(error.errorDescription().contains(QStringLiteral("couldn’t be saved")));
    }
}

TEST_F(DocumentSaveIdentity, LoneSurrogateIsRefusedByEveryUnicodeEncoder)
{
    // 0xD83D is the first half of a surrogate pair; followed by "b" it stands for no character.
    const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
    for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::utf16LittleEndian, TextEncoding::utf16BigEndian,
                                  TextEncoding::utf32LittleEndian, TextEncoding::utf32BigEndian})
        EXPECT_FALSE(TextCodec::encode(lone, encoding)) << int(encoding);
    // U+1F600 is the pair D83D DE00, so the same unit is accepted once its second half follows.
    EXPECT_TRUE(TextCodec::encode(QStringLiteral("a\U0001F600b"), TextEncoding::utf8));

    const QString path = file(QStringLiteral("a.txt"), "old\n");
    auto document = Document::contentsOf(path);
    document->textStorage()->setString(lone);
    try {
        document->save(path, Document::CaretLines::trimmed);
        FAIL() << "saved a lone surrogate";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::unrepresentable);
    }
    // The text is refused before the file is touched, so the old contents survive.
    EXPECT_EQ(contents(path), QByteArray("old\n"));
}

} // namespace
