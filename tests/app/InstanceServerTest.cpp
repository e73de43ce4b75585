// Black-box: the built `morwick` binary in two processes.
#include "app/InstanceServer.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace morwick;

namespace {

QString morwickBinary()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morwick"));
}

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(morwickBinary()).isExecutable())
            GTEST_SKIP() << "build the morwick target first: " << morwickBinary().toStdString();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("proj"))));
        for (const char* name : {"proj/a.txt", "proj/b.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("text\n");
        }
    }

    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }

    // The environment of this test process (a private HOME and runtime
    // folder) with settings and a session folder of this test's own, without
    // leak reports of the system libraries.
    void prepare(QProcess& process, const QString& workingDirectory)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDirectory);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    QTemporaryDir dir;
    QProcess first;
};

TEST_F(TwoProcesses, SecondLaunchHandsItsFileToTheWindowOfItsFolder)
{
    const QString proj = dir.filePath(QStringLiteral("proj"));
    prepare(first, dir.path());
    first.start(morwickBinary(), {QStringLiteral("proj"), QStringLiteral("proj/a.txt")});
    ASSERT_TRUE(first.waitForStarted(30000));
    const QString expectedFirst = QStringLiteral("window 0 folder=") + proj + QStringLiteral(" files=") + proj
        + QStringLiteral("/a.txt");
    ASSERT_TRUE(test::waitUntil([&] { return InstanceServer::query() == QStringList{expectedFirst}; }, 60000))
        << InstanceServer::query().join(QLatin1Char('\n')).toStdString();

    QProcess second;
    prepare(second, proj);
    second.start(morwickBinary(), {QStringLiteral("b.txt")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const QStringList expected{expectedFirst + QStringLiteral("|") + proj + QStringLiteral("/b.txt")};
    EXPECT_TRUE(test::waitUntil([&] { return InstanceServer::query() == expected; }, 30000))
        << InstanceServer::query().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(TwoProcesses, SecondLaunchWithoutArgumentsOpensNoSecondProcess)
{
    prepare(first, dir.path());
    first.start(morwickBinary(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    const QStringList one{QStringLiteral("window 0 folder= files=untitled")};
    ASSERT_TRUE(test::waitUntil([&] { return InstanceServer::query() == one; }, 60000))
        << InstanceServer::query().join(QLatin1Char('\n')).toStdString();

    QProcess second;
    prepare(second, dir.path());
    second.start(morwickBinary(), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(InstanceServer::query(), one);
}

// A launch that sends nothing over the network, forwarding included, never
// loads the network library (nor what it loads in turn).
TEST_F(TwoProcesses, TheRunningApplicationHasNotLoadedTheNetworkLibrary)
{
    prepare(first, dir.path());
    first.start(morwickBinary(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(test::waitUntil([&] { return !InstanceServer::query().isEmpty(); }, 60000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets")) << "the maps of the right process";
    EXPECT_FALSE(mapped.contains("libQt6Network"));
    EXPECT_FALSE(mapped.contains("libmorwick_network"));
}

TEST(InstanceServer, TakesOnlyAbsolutePathsAndRefusesOtherRequests)
{
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(server.isListening());
    std::optional<QStringList> opened;
    server.onOpen = [&opened](const QStringList& paths) { opened = paths; };

    QLocalSocket client;
    client.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(R"({"open":["relative.txt","/work/./a/../b.txt",""]})" "\n");
    ASSERT_EVENTUALLY(opened.has_value());
    EXPECT_EQ(*opened, QStringList{QStringLiteral("/work/b.txt")});
    ASSERT_EVENTUALLY(client.bytesAvailable() > 0);
    EXPECT_EQ(client.readAll(), QByteArray("ok\n\n"));

    QLocalSocket stranger;
    stranger.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("{\"run\":\"rm -rf /\"}\n");
    ASSERT_EVENTUALLY(stranger.state() == QLocalSocket::UnconnectedState);
}

TEST(InstanceServer, AnswersTheWindowsQueryOnASocketOnlyItsUserCanReach)
{
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    server.onQuery = [] { return QStringList{QStringLiteral("window 0 folder=/p files=/p/a.txt"), QStringLiteral("window 1 folder= files=untitled")}; };
    const QFileInfo socketFile(InstanceServer::serverName());
    ASSERT_TRUE(socketFile.exists());
    EXPECT_EQ(socketFile.ownerId(), ::getuid());
    EXPECT_EQ(socketFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    QLocalSocket client;
    client.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(R"({"query":"windows"})" "\n");
    QByteArray answer;
    ASSERT_EVENTUALLY((answer += client.readAll()).endsWith("\n\n"));
    EXPECT_EQ(answer, QByteArray("ok\nwindow 0 folder=/p files=/p/a.txt\nwindow 1 folder= files=untitled\n\n"));
}

TEST(InstanceServer, SecondServerOfTheSameUserDoesNotListen)
{
    InstanceServer first;
    ASSERT_TRUE(first.listen());
    InstanceServer second;
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(first.isListening());
}

} // namespace
