// Black-box: the built `morwick` binary in two processes.
#include "app/InstanceServer.h"

#include "Launching.h"
#include "StrangerListener.h"

#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "support/ScopedVariable.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QLockFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;
using morwick::test::ScopedVariable;
using morwick::test::StrangerListener;

namespace {

// Found relative to the test program: from /build/tests the path is /build/tests/../bin/morwick,
// which cleanPath folds to /build/bin/morwick.
QString morwickBinary()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morwick"));
}

// Runs the built program as `first`, and in some tests once more beside it, over a temporary
// folder holding proj/a.txt and proj/b.txt. The test process asks the running application for its
// windows through InstanceServer::query(); that reaches it because prepare() passes on the
// inherited runtime folder and replaces just the settings and data folders.
class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running; TearDown still runs
        // and then finds `first` not started.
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
        // Runs after a failed assertion too, so that no application outlives its test and still
        // answers on the instance socket when the next test starts its own.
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
        // The child's error output appears among the test's own, while its standard output stays
        // in the QProcess buffer.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // Declared before `first`, and so destroyed after it: the folder is removed once the process
    // object is gone.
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
    // Waiting for the exact line also makes sure that the first process answers on its socket
    // before the second one is started; otherwise the second could become the running instance
    // itself.
    ASSERT_TRUE(test::waitUntil([&] { return InstanceServer::query() == QStringList{expectedFirst}; }, 60000))
        << InstanceServer::query().join(QLatin1Char('\n')).toStdString();

    QProcess second;
    // The second process works in proj, the first in its parent. The bare name b.txt therefore has
    // to be resolved in the folder of the process that was given it: resolved by the first, it
    // would name a file beside proj.
    prepare(second, proj);
    second.start(morwickBinary(), {QStringLiteral("b.txt")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // Files of one window are joined by "|", so the single entry reads "window 0 folder=P
    // files=P/a.txt|P/b.txt", with P for proj. A list of one entry also shows that no second
    // window was opened.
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
    // With no folder the field after "folder=" is empty, and a tab without a file is listed as
    // "untitled".
    const QStringList one{QStringLiteral("window 0 folder= files=untitled")};
    ASSERT_TRUE(test::waitUntil([&] { return InstanceServer::query() == one; }, 60000))
        << InstanceServer::query().join(QLatin1Char('\n')).toStdString();

    QProcess second;
    prepare(second, dir.path());
    second.start(morwickBinary(), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    // Asked once, without polling: the second process has already ended, and the list must be the
    // same as before it ran.
    EXPECT_EQ(InstanceServer::query(), one);
}

// A launch that sends nothing over the network, forwarding included, never
// loads the network library (nor what it loads in turn).
TEST_F(TwoProcesses, TheRunningApplicationHasNotLoadedTheNetworkLibrary)
{
    prepare(first, dir.path());
    first.start(morwickBinary(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    // The maps are read once the application reports a window, so that whatever its start-up loads
    // is already in them.
    ASSERT_TRUE(test::waitUntil([&] { return !InstanceServer::query().isEmpty(); }, 60000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The counterpart of the checks below, which an empty or wrong text would satisfy as well.
    EXPECT_TRUE(mapped.contains("libQt6Widgets")) << "the maps of the right process";
    EXPECT_FALSE(mapped.contains("libQt6Network"));
    EXPECT_FALSE(mapped.contains("libmorwick_network"));
}

// Nor, showing no drawing, speaking and printing nothing, the SVG, speech or
// print support library.
TEST_F(TwoProcesses, TheRunningApplicationHasNotLoadedTheDrawingSpeechOrPrintingLibraries)
{
    prepare(first, dir.path());
    first.start(morwickBinary(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(test::waitUntil([&] { return !InstanceServer::query().isEmpty(); }, 60000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets")) << "the maps of the right process";
    EXPECT_FALSE(mapped.contains("libQt6Svg"));
    EXPECT_FALSE(mapped.contains("libmorwick_drawing"));
    EXPECT_FALSE(mapped.contains("libQt6TextToSpeech"));
    EXPECT_FALSE(mapped.contains("libmorwick_speech"));
    EXPECT_FALSE(mapped.contains("libQt6PrintSupport"));
    EXPECT_FALSE(mapped.contains("libmorwick_printing"));
}

// The ids of the running children of `parent` whose program is `name`.
QList<qint64> childrenNamed(qint64 parent, const QByteArray& name)
{
    // Walks /proc, where each process has a folder named by its number, and compares program name,
    // state and parent from its stat line.
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const qint64 id = entry.toLongLong(&isProcess);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Skips entries that are not numbers, such as "self", and processes that ended after the
        // folder was listed.
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself contain spaces or parentheses, so
        // it runs from the first "(" to the last ")".
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skips ") " after the name. From "812 (morwick-colouri) S 640 ..." this leaves "S" as
        // fields[0], the state, and "640" as fields[1], the parent's id.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // The kernel keeps 15 characters of a program name, so "morwick-colouring" is compared as
        // "morwick-colouri". State Z is a process that has ended and waits to be collected, which
        // does not count as running.
        if (line.mid(open + 1, close - open - 1) == name.left(15) && fields.size() > 1 && fields[0] != "Z"
            && fields[1].toLongLong() == parent)
            found.append(id);
    }
    return found;
}

// Empty when the process is gone or its maps cannot be opened, so a search in the result simply
// finds nothing and a polling caller tries again.
QByteArray mapsOf(qint64 process)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// A C file is coloured in the colouring process: the editor itself never
// loads the JavaScript engine.
TEST_F(TwoProcesses, TheColouringEngineRunsInAProcessOfItsOwn)
{
    QFile source(dir.filePath(QStringLiteral("proj/main.c")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("int main(void) { return 0; } /* done */\n");
    source.close();
    prepare(first, dir.path());
    first.start(morwickBinary(), {QStringLiteral("proj/main.c")});
    ASSERT_TRUE(first.waitForStarted(30000));
    QList<qint64> colouring;
    // The assignment inside the condition keeps the list of the last poll, so that the checks
    // below use the very processes that ended the wait.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !(colouring = childrenNamed(first.processId(), "morwick-colouring")).isEmpty(); }, 60000));
    ASSERT_EQ(colouring.size(), 1);
    // Polled, because the process can be seen before it has loaded the engine.
    EXPECT_TRUE(test::waitUntil([&] { return mapsOf(colouring.first()).contains("libjavascriptcoregtk"); }, 60000));
    const QByteArray mapped = mapsOf(first.processId());
    EXPECT_TRUE(mapped.contains("libQt6Widgets")) << "the maps of the right process";
    EXPECT_FALSE(mapped.contains("libjavascriptcoregtk"));
}

TEST(InstanceServer, TakesOnlyAbsolutePathsAndRefusesOtherRequests)
{
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(server.isListening());
    // Optional, to tell a handler that was not called from one called with an empty list.
    std::optional<QStringList> opened;
    server.onOpen = [&opened](const QStringList& paths) { opened = paths; };

    QLocalSocket client;
    client.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(client.waitForConnected(5000));
    // The newline that ends the request is a separate literal, since \n inside the raw string
    // would be a backslash and an n. Of the three paths, the relative and the empty one are
    // dropped, and /work/./a/../b.txt arrives as /work/b.txt.
    client.write(R"({"open":["relative.txt","/work/./a/../b.txt",""]})" "\n");
    ASSERT_EVENTUALLY(opened.has_value());
    EXPECT_EQ(*opened, QStringList{QStringLiteral("/work/b.txt")});
    ASSERT_EVENTUALLY(client.bytesAvailable() > 0);
    EXPECT_EQ(client.readAll(), QByteArray("ok\n\n"));

    QLocalSocket stranger;
    stranger.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    // Valid JSON, but neither an "open" nor a "query" request: the server answers it by closing
    // the connection.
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
    // Masks out the owner's bits; what is left, all rights of the group and of others, must be
    // empty.
    EXPECT_EQ(socketFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    QLocalSocket client;
    client.connectToServer(InstanceServer::serverName());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(R"({"query":"windows"})" "\n");
    QByteArray answer;
    // The answer may come in several pieces, so each poll appends what has arrived until the blank
    // line that ends an answer is there.
    ASSERT_EVENTUALLY((answer += client.readAll()).endsWith("\n\n"));
    EXPECT_EQ(answer, QByteArray("ok\nwindow 0 folder=/p files=/p/a.txt\nwindow 1 folder= files=untitled\n\n"));
}

TEST(InstanceServer, SecondServerOfTheSameUserDoesNotListen)
{
    InstanceServer first;
    ASSERT_TRUE(first.listen());
    InstanceServer second;
    EXPECT_FALSE(second.listen());
    // The failed attempt must not have taken the socket away from the server that holds it.
    EXPECT_TRUE(first.isListening());
}

// Without $XDG_RUNTIME_DIR, in a temporary folder shared with other users
// (as the system's is: sticky, open to all).
class WithoutARuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_EQ(::mkdir(NativePath::encode(shared).constData(), 0700), 0);
        // Set separately, because mkdir's mode is reduced by the umask, which would usually strip
        // the write bits for others.
        ASSERT_EQ(::chmod(NativePath::encode(shared).constData(), 01777), 0);
    }

    // Makes a folder at `path` that another user owns, with `mode`.
    static void makeStrangersFolder(const QString& path, mode_t mode)
    {
        // Only root may give a folder away, so callers check StrangerListener::canStart() first.
        // The mode is set last and by chmod, so that the umask does not reduce it. A failed
        // assertion returns from this function alone; the caller has to look at HasFatalFailure().
        const QByteArray name = NativePath::encode(path);
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        ASSERT_EQ(::chown(name.constData(), StrangerListener::nobody, StrangerListener::nobody), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    }

    static QStringList entries(const QString& folder)
    {
        // Sockets are listed under QDir::System and dot files under QDir::Hidden; without these
        // flags such leftovers would go unnoticed.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The order of these members matters: each is initialised from those above it. For user 1000,
    // usersOwn is ROOT/tmp/morwick-1000.
    QTemporaryDir root;
    const QString shared = root.filePath(QStringLiteral("tmp"));
    const QString usersOwn = shared + QStringLiteral("/morwick-") + QString::number(::geteuid());
    const ScopedVariable temporaryVariable{"TMPDIR", NativePath::encode(shared)};
    const ScopedVariable runtimeVariable{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(WithoutARuntimeFolder, TheSocketAndItsLockAreInAFolderOfTheUsersOwn)
{
    InstanceServer::Claim claim = InstanceServer::claim();
    EXPECT_EQ(claim.path, usersOwn + QStringLiteral("/morwick-instance"));
    ASSERT_TRUE(claim.locked);
    EXPECT_TRUE(QFileInfo::exists(usersOwn + QStringLiteral("/morwick-instance.lock")));
    ASSERT_TRUE(claim.socket.has_value());
    // lstat does not follow a symbolic link, so a link standing in place of the folder would fail
    // the directory check.
    struct stat status {};
    ASSERT_EQ(::lstat(NativePath::encode(usersOwn).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::geteuid());
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(entries(shared), QStringList{QFileInfo(usersOwn).fileName()}) << "something was left in the shared folder";

    InstanceServer server;
    // The claim is moved into settle(), which finishes the start-up with it; it is not to be used
    // afterwards.
    EXPECT_EQ(server.settle(std::move(claim), {}), InstanceServer::StartUp::listening);
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(InstanceServer::serverName(), usersOwn + QStringLiteral("/morwick-instance"));
}

// Another user made, before this one's first launch, every folder and
// socket a launch could take for its own in the shared folder: the folder
// named after this user, a socket listening in it and one beside it, and
// the folder the toolkit would have chosen for this user's runtime folder.
// None of them is used, and none of them hears a thing.
TEST_F(WithoutARuntimeFolder, WhatAnotherUserMadeInTheSharedFolderIsNeverUsed)
{
    if (!StrangerListener::canStart())
        GTEST_SKIP() << "only root can make folders and listeners of another user";
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    makeStrangersFolder(shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name), 0700);
    // Open to everyone, so that a launch writing into it would not be stopped by the folder's
    // permissions.
    makeStrangersFolder(usersOwn, 0777);
    if (HasFatalFailure())
        return;
    StrangerListener inTheSharedFolder;
    ASSERT_TRUE(inTheSharedFolder.start(shared + QStringLiteral("/morwick-instance")));
    StrangerListener inItsFolder;
    ASSERT_TRUE(inItsFolder.start(usersOwn + QStringLiteral("/morwick-instance")));
    // Listed after both listeners have started, so that their sockets are included and the later
    // comparison notices a removed entry as well as an added one.
    const QStringList sharedBefore = entries(shared);
    const QStringList itsFolderBefore = entries(usersOwn);

    EXPECT_FALSE(InstanceServer::forward({QStringLiteral("/home/someone/secret-plan.txt")}));
    EXPECT_TRUE(InstanceServer::serverName().isEmpty());
    InstanceServer listener;
    EXPECT_FALSE(listener.listen());

    // A launch runs by itself, as when its socket cannot be made.
    InstanceServer::Claim claim = InstanceServer::claim();
    EXPECT_TRUE(claim.takesOver());
    EXPECT_FALSE(claim.socket.has_value());
    InstanceServer server;
    // StartUp::listening is returned although no socket is open, as the next check shows: it means
    // that this process carries on as the application, not that others can reach it.
    EXPECT_EQ(server.settle(std::move(claim), {QStringLiteral("/home/someone/secret-plan.txt")}),
              InstanceServer::StartUp::listening);
    EXPECT_FALSE(server.isListening());

    EXPECT_EQ(entries(shared), sharedBefore);
    EXPECT_EQ(entries(usersOwn), itsFolderBefore);
    for (StrangerListener* stranger : {&inTheSharedFolder, &inItsFolder}) {
        const std::optional<StrangerListener::Heard> heard = stranger->stop();
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->bytes, 0);
        // Not even a connection is accepted here, unlike in the runtime folder's test below, where
        // the listener is reached but gets no bytes.
        EXPECT_EQ(heard->connections, 0);
    }
}

// Should a socket of another user stand in the user's own runtime folder,
// nothing is sent to it, and it is left where it is.
TEST(InstanceServer, AListenerOfAnotherUserIsToldNothing)
{
    if (!StrangerListener::canStart())
        GTEST_SKIP() << "only root can start a listener that runs as another user";
    const QString path = InstanceServer::serverName();
    ASSERT_FALSE(path.isEmpty());
    StrangerListener stranger;
    ASSERT_TRUE(stranger.start(path));

    EXPECT_FALSE(InstanceServer::forward({QStringLiteral("/home/someone/secret-plan.txt")}));
    EXPECT_TRUE(InstanceServer::query().isEmpty());
    InstanceServer server;
    EXPECT_FALSE(server.listen());
    EXPECT_FALSE(server.isListening());
    // The file still belongs to the other user, so the refused listen() neither deleted nor
    // replaced it.
    EXPECT_EQ(QFileInfo(path).ownerId(), StrangerListener::nobody) << "another user's socket was removed";

    const std::optional<StrangerListener::Heard> heard = stranger.stop();
    ASSERT_TRUE(heard.has_value());
    // Here a connection is expected: it shows that the request was held back after reaching the
    // listener, rather than lost on the way.
    EXPECT_GE(heard->connections, 1) << "the listener was not reached: the test proves nothing";
    EXPECT_EQ(heard->bytes, 0);
}

// Where no folder of the user's own can be had, the launch runs by itself,
// and its window says that `morwick FILE` will not reach it (the log line
// alone goes unseen when the editor was started from a menu).
TEST_F(WithoutARuntimeFolder, TheWindowSaysASecondMorwickFileCannotReachIt)
{
    // Compared as a whole with the alert's text, so the curly quotes and the apostrophe have to
    // match too.
    const QString message = QStringLiteral("A second \u201cmorwick FILE\u201d can\u2019t reach this Morwick.");
    QList<std::shared_ptr<Prompter::Pending>> prompts;
    Prompter::setScript([&prompts](const std::shared_ptr<Prompter::Pending>& pending) { prompts << pending; });
    // Returns a pointer into `prompts`, which owns the alerts: it is valid until the list is
    // cleared.
    const auto told = [&prompts, &message]() -> const Prompter::Pending* {
        for (const std::shared_ptr<Prompter::Pending>& prompt : prompts) {
            if (prompt->alert().messageText == message)
                return prompt.get();
        }
        return nullptr;
    };

    auto delegate = test::launch();
    // First a launch with a usable folder, to show that the message depends on the folder and does
    // not come with each start.
    EXPECT_EQ(told(), nullptr) << "said though the folder is there";
    delegate.reset();
    // Whatever told() finds from here on belongs to the second launch.
    prompts.clear();

    // Replaces the user's folder by a plain file of the same name, so that the folder can neither
    // be used nor created. The inner block closes the file before the launch.
    QDir(usersOwn).removeRecursively();
    {
        QFile file(usersOwn);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    delegate = test::launch();
    const Prompter::Pending* prompt = told();
    ASSERT_NE(prompt, nullptr);
    ASSERT_FALSE(delegate->windowControllers().isEmpty());
    EXPECT_EQ(prompt->window(), delegate->windowControllers().front()->window());
    // The explanation names the path and the reason, as in "ROOT/tmp/morwick-1000: it is not a
    // folder".
    EXPECT_TRUE(prompt->alert().informativeText.contains(usersOwn + QStringLiteral(": it is not a folder")))
        << prompt->alert().informativeText.toStdString();
    delegate.reset();
    // The script refers to the local `prompts`, so it has to be taken out before this function
    // returns.
    Prompter::setScript({});
}

} // namespace
