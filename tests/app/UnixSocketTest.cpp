/*
 * Checks which things at a path give way to a new listening socket, and which listeners a client
 * agrees to talk to. The table test puts something at the path with make(), records it with
 * lookAt(), calls listenAt() and then looks again: either a private socket of this user's stands
 * there, or nothing has changed. The two tests after it cover connecting, once to another user's
 * listener and once to the user's own. Cases that involve another user need root and are skipped
 * without it.
 */
#include "app/UnixSocket.h"

#include "StrangerListener.h"

#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <ostream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace morwick;
using morwick::test::StrangerListener;

namespace {

// What stands at the socket's path before listening there.
enum class Standing {
    nothing,
    ourStaleSocket,     // a socket of this user's that nothing listens on
    strangersSocket,    // a socket file of another user's
    plainFile,
    linkToOurSocket,    // a symbolic link to a stale socket of this user's
    folder,
};

// What is at a path, as lstat tells it.
struct Found {
    // The defaults stand for a path that lstat cannot read, so two missing paths compare equal.
    bool exists = false;
    // Tells a file that was removed and made again from the one that stood there, even when mode
    // and owner match.
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const Found&) const = default;
};

Found lookAt(const QString& path)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link is seen as itself and its target has to be
    // looked at separately.
    if (::lstat(NativePath::encode(path).constData(), &status) != 0)
        return {};
    return {true, status.st_ino, status.st_mode, status.st_uid};
}

// Binds a socket at `path` and closes it: the file stays, nothing listens.
void makeStaleSocket(const QString& path)
{
    const QByteArray name = NativePath::encode(path);
    // Zeroed first, so the byte after the copied name ends it. The strict length check below keeps
    // room for that byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The result is checked only after the close, so the descriptor is not leaked when bind fails.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0);
}

// Puts the given thing at the path. A failed ASSERT_ returns only from the helper it is in, so the
// caller has to ask HasFatalFailure() afterwards.
void make(const QString& path, Standing standing)
{
    const QByteArray name = NativePath::encode(path);
    switch (standing) {
    case Standing::nothing:
        return;
    case Standing::ourStaleSocket:
        return makeStaleSocket(path);
    case Standing::strangersSocket:
        makeStaleSocket(path);
        // Giving a file to another user takes root, which is why the test skips this case when
        // canStart() is false.
        ASSERT_EQ(::chown(name.constData(), StrangerListener::nobody, StrangerListener::nobody), 0);
        return;
    case Standing::plainFile: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("keep me\n"), 8);
        ASSERT_TRUE(file.flush());
        return;
    }
    case Standing::linkToOurSocket: {
        // The test looks at the target under the same "-target" suffix, so the two must change
        // together.
        const QString target = path + QStringLiteral("-target");
        makeStaleSocket(target);
        ASSERT_EQ(::symlink(NativePath::encode(target).constData(), name.constData()), 0);
        return;
    }
    case Standing::folder:
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        return;
    }
}

struct ListenCase {
    // Found by argument-dependent lookup, so GoogleTest prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const ListenCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Standing standing;
    bool listens;
};

class ListenAtCases : public testing::TestWithParam<ListenCase> {
protected:
    // GoogleTest builds a new fixture for each case, so no case sees what another left behind.
    QTemporaryDir root;
};

TEST_P(ListenAtCases, OnlyAStaleSocketOfTheUsersOwnGivesWay)
{
    const ListenCase& c = GetParam();
    if (c.standing == Standing::strangersSocket && !StrangerListener::canStart())
        GTEST_SKIP() << "only root can make a socket that belongs to another user";
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("socket"));
    make(path, c.standing);
    if (HasFatalFailure())
        return;
    const Found before = lookAt(path);
    // Missing in the cases without a link, where it compares equal to another missing path.
    const Found target = lookAt(path + QStringLiteral("-target"));

    QString error;
    // Held until the end of the test: the connection below needs the listener to be open still.
    const std::optional<UnixSocket> socket = UnixSocket::listenAt(path, &error);
    EXPECT_EQ(socket.has_value(), c.listens) << error.toStdString();
    if (c.listens) {
        const Found after = lookAt(path);
        EXPECT_TRUE(S_ISSOCK(after.mode));
        EXPECT_EQ(after.owner, ::geteuid());
        // The mask picks the permission bits of group and others: 0600 gives 0, while 0644 would
        // give 044.
        EXPECT_EQ(after.mode & 0077, mode_t(0)) << "others may reach the socket";
        // Succeeds without an accept, since the kernel queues the connection at the listening
        // socket.
        EXPECT_TRUE(UnixSocket::connectTo(path, 5000).has_value());
    } else {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(lookAt(path), before) << "what was at the path was removed or replaced";
        // A listener that followed the link would find a stale socket of the user's own there and
        // could wrongly replace it.
        EXPECT_EQ(lookAt(path + QStringLiteral("-target")), target) << "the link's target changed";
    }
    if (c.standing == Standing::plainFile) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The record from lstat holds no size or content, so a file emptied in place is noticed
        // only by reading it.
        EXPECT_EQ(file.readAll(), QByteArray("keep me\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Standing, ListenAtCases,
    testing::Values(ListenCase{"nothing", Standing::nothing, true},
                    ListenCase{"our_stale_socket", Standing::ourStaleSocket, true},
                    ListenCase{"another_users_socket", Standing::strangersSocket, false},
                    ListenCase{"plain_file", Standing::plainFile, false},
                    ListenCase{"link_to_our_stale_socket", Standing::linkToOurSocket, false},
                    ListenCase{"folder", Standing::folder, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnixSocket, AListenerOfAnotherUserIsHungUpOnBeforeAByteIsSent)
{
    if (!StrangerListener::canStart())
        GTEST_SKIP() << "only root can start a listener that runs as another user";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("socket"));
    StrangerListener stranger;
    ASSERT_TRUE(stranger.start(path));

    QString refused;
    EXPECT_FALSE(UnixSocket::connectTo(path, 5000, &refused).has_value());
    EXPECT_TRUE(refused.contains(QStringLiteral("another user"))) << refused.toStdString();

    const std::optional<StrangerListener::Heard> heard = stranger.stop();
    ASSERT_TRUE(heard.has_value());
    // Without a connection the byte count below would be 0 for the wrong reason. One connection
    // shows that the client got through and then hung up.
    EXPECT_EQ(heard->connections, 1) << "the listener was not reached: the test proves nothing";
    EXPECT_EQ(heard->bytes, 0);
}

// Client and listener share one thread. This works because connecting finishes in the kernel's
// queue, before accept is called.
TEST(UnixSocket, AListenerOfTheUsersOwnIsConnectedTo)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("socket"));
    std::optional<UnixSocket> listener = UnixSocket::listenAt(path, nullptr);
    ASSERT_TRUE(listener.has_value());

    QString refused;
    std::optional<UnixSocket> client = UnixSocket::connectTo(path, 5000, &refused);
    ASSERT_TRUE(client.has_value());
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_TRUE(client->writeAll("hello\n", 5000));
    // A listening socket becomes readable when a connection waits to be accepted.
    ASSERT_TRUE(listener->waitForReadable(5000));
    std::optional<UnixSocket> accepted = listener->accept();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_TRUE(accepted->peerIsThisUser());
    QByteArray received;
    ASSERT_TRUE(accepted->waitForReadable(5000));
    accepted->readAvailable(received);
    EXPECT_EQ(received, QByteArray("hello\n"));
}

} // namespace
