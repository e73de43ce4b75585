/*
 * Checks that the descriptor writes carry on until every byte is taken or an error ends them,
 * leaving the reason in errno. The first tests use real descriptors and look at both the file's
 * content and its offset. The later ones hand the write loop a scripted function in place of the
 * system call, because short writes and interruptions can't be had on demand from a real file.
 * That script lives in one global, which each of those tests resets before it starts.
 */
#include "base/Descriptor.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace morwick;

namespace {

// A file that can't be opened gives the same empty array as an empty one, so compare only with
// content that isn't empty.
QByteArray descriptorFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file's descriptor, closed at the end of the test.
struct DescriptorTestFile {
    explicit DescriptorTestFile(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
    }
    ~DescriptorTestFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

TEST(Descriptor, WritesEveryByteAtTheOffsetAndMovesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("f"));
    DescriptorTestFile file(path);
    ASSERT_GE(file.fd, 0);
    // The size is 3145735 bytes, so after the five of "head:" the offset must be 3145740.
    const QByteArray big(3 * 1024 * 1024 + 7, 'x');
    ASSERT_TRUE(Descriptor::writeAll(file.fd, "head:"));
    ASSERT_TRUE(Descriptor::writeAll(file.fd, big));
    EXPECT_EQ(descriptorFileBytes(path), QByteArray("head:") + big);
    EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), off_t(5 + big.size()));
}

TEST(Descriptor, WritesAtAPositionWithoutMovingTheOffset)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("f"));
    DescriptorTestFile file(path);
    ASSERT_TRUE(Descriptor::writeAll(file.fd, "0123456789"));
    // An offset of 2 is neither where the positioned write starts (5) nor where it ends (8), so a
    // write that moved the offset would show.
    ASSERT_EQ(::lseek(file.fd, 2, SEEK_SET), 2);
    ASSERT_TRUE(Descriptor::writeAllAt(file.fd, "abc", 5));
    EXPECT_EQ(descriptorFileBytes(path), QByteArray("01234abc89"));
    EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), 2);
}

TEST(Descriptor, ARefusalEndsTheWriteWithItsReason)
{
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full here";
    // errno is cleared before each call, so that a value left by an earlier one can't satisfy the
    // check.
    errno = 0;
    EXPECT_FALSE(Descriptor::writeAll(fd, "x"));
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    errno = 0;
    EXPECT_FALSE(Descriptor::writeAll(-1, "x"));
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    // With no bytes to write, even an invalid descriptor gives success.
    EXPECT_TRUE(Descriptor::writeAll(-1, ""));
}

// Answers as a kernel might, one call after another: a few bytes taken, an
// interruption, then whatever the row says.
struct DescriptorScript {
    int calls = 0;
    ssize_t last = 0; // the answer once the script has run out
    int lastErrno = 0;
    QByteArray taken;
    QList<off_t> offsets;
};
// Global because the write function is passed as a plain function pointer, which can't carry state
// of its own.
DescriptorScript g_descriptorScript;

// The descriptor is ignored, so the 3 the tests pass is never written to.
ssize_t scriptedWrite(int, const void* data, size_t size, off_t offset)
{
    ++g_descriptorScript.calls;
    g_descriptorScript.offsets.append(offset);
    if (g_descriptorScript.calls == 1) {
        const size_t n = std::min<size_t>(size, 2);
        g_descriptorScript.taken.append(static_cast<const char*>(data), qsizetype(n));
        return ssize_t(n);
    }
    if (g_descriptorScript.calls == 2) {
        errno = EINTR;
        return -1;
    }
    // Without this cap, a loop that kept asking after answers of zero would hang the test.
    if (g_descriptorScript.calls > 20)
        return -1; // never reached by a loop that ends
    errno = g_descriptorScript.lastErrno;
    if (g_descriptorScript.last > 0)
        g_descriptorScript.taken.append(static_cast<const char*>(data), qsizetype(std::min<size_t>(size, size_t(g_descriptorScript.last))));
    return g_descriptorScript.last > 0 ? ssize_t(std::min<size_t>(size, size_t(g_descriptorScript.last))) : g_descriptorScript.last;
}

TEST(Descriptor, AnInterruptionIsAskedAgainAndTheOffsetFollowsTheBytes)
{
    g_descriptorScript = DescriptorScript{};
    g_descriptorScript.last = 100;
    EXPECT_TRUE(Descriptor::writeAllThrough(&scriptedWrite, 3, "abcdef", 10));
    EXPECT_EQ(g_descriptorScript.taken, QByteArray("abcdef"));
    // The first call takes "ab" at 10, the second is interrupted at 12, and the third asks at 12
    // again and takes "cdef", its answer of 100 being cut to the four bytes left.
    EXPECT_EQ(g_descriptorScript.offsets, (QList<off_t>{10, 12, 12}));
}

// A call that takes nothing and says nothing would be asked forever.
TEST(Descriptor, ACallThatTakesNothingCountsAsAFullDisk)
{
    g_descriptorScript = DescriptorScript{};
    g_descriptorScript.last = 0;
    errno = 0;
    EXPECT_FALSE(Descriptor::writeAllThrough(&scriptedWrite, 3, "abcdef", 0));
    EXPECT_EQ(errno, ENOSPC);
    // Two bytes taken, one interruption, then the zero that ends the write: a fourth call would
    // mean that zero was retried.
    EXPECT_EQ(g_descriptorScript.calls, 3);
    EXPECT_EQ(g_descriptorScript.taken, QByteArray("ab"));
}

TEST(Descriptor, AnErrorOtherThanAnInterruptionEndsTheWrite)
{
    g_descriptorScript = DescriptorScript{};
    g_descriptorScript.last = -1;
    g_descriptorScript.lastErrno = EIO;
    errno = 0;
    EXPECT_FALSE(Descriptor::writeAllThrough(&scriptedWrite, 3, "abcdef", 0));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(g_descriptorScript.calls, 3);
}

} // namespace
