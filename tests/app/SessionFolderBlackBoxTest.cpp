// Black-box launches whose session folder cannot be used: a plain file where
// the folder belongs starts the editor all the same, says what is wrong and
// keeps the unsaved text elsewhere; a live lock still means another run.

#include "RealApplication.h"

#include <QLockFile>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace morwick::test;

constexpr unsigned long returnKey = 0xff0d;

class SessionFolderBlackBox : public RealApplicationWithInput {
protected:
    void SetUp() override
    {
        RealApplicationWithInput::SetUp();
        channels = QProcess::SeparateChannels;
        fallbackFolder = home.path() + QStringLiteral("/run/Morwick-session");
    }

    void putFileAtSessionFolder()
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(sessionFolder).absolutePath()));
        QFile file(sessionFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder\n");
    }

    // The viewable alerts of the application: its windows titled by its name
    // (an editor window is titled by its document).
    int alertsOnScreen() const
    {
        int count = 0;
        for (const WindowOnScreen& window : windowsOf(environment)) {
            if (window.title == QStringLiteral("Morwick") && isViewable(environment, window))
                ++count;
        }
        return count;
    }

    // Waits for the alert about the folder, checks it is the only one, and
    // answers it with Return.
    bool dismissTheAlert()
    {
        if (!waitUntil([&] { return alertsOnScreen() > 0; }, 30000))
            return false;
        // Counted once it has settled: on a busy machine the alert's window
        // can be seen unviewable for a moment right after it first shows.
        EXPECT_TRUE(waitUntil([&] { return alertsOnScreen() == 1; }, 10000)) << alertsOnScreen();
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (const std::optional<WindowOnScreen> alert = viewableWindowTitled(environment, QStringLiteral("Morwick"))) {
                input->click(alert->geometry.center().x(), alert->geometry.center().y());
                input->press(returnKey);
            }
            if (waitUntil([&] { return alertsOnScreen() == 0; }, 10000))
                return true;
        }
        return false;
    }

    // Starts the application, answers its alert and types `line` into the
    // untitled window; a run whose keys went astray starts over.
    bool startAnswerAndType(const QString& text)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                application.kill();
                application.waitForFinished(10000);
                QDir(fallbackFolder).removeRecursively();
            }
            start();
            if (!dismissTheAlert())
                continue;
            std::optional<WindowOnScreen> window;
            if (!waitUntil([&] { return (window = viewableWindowTitled(environment, QStringLiteral("untitled"))).has_value(); },
                           30000))
                continue;
            input->click(window->geometry.center().x(), window->geometry.center().y());
            input->type(text);
            if (waitUntil([&] { return bool(windowTitled(environment, edited(text))); }, 15000))
                return true;
        }
        return false;
    }

    QString errors() { return QString::fromUtf8(application.readAllStandardError()); }

    QString fallbackFolder;
    const QString line = QStringLiteral("kept beside a broken folder");
};

TEST_F(SessionFolderBlackBox, AFileWhereTheFolderBelongsStartsTheEditorAndKeepsTheTextElsewhere)
{
    putFileAtSessionFolder();
    ASSERT_TRUE(startAnswerAndType(line)) << "the editor did not start or the typed keys never reached it";
    EXPECT_TRUE(waitUntil([&] { return savedSessionHolds(fallbackFolder, line); }, 30000))
        << "the unsaved text is not in the session kept in " << fallbackFolder.toStdString();
    EXPECT_TRUE(QFileInfo(sessionFolder).isFile()) << "the file at the session folder's path was touched";

    application.kill();
    ASSERT_TRUE(application.waitForFinished(30000));
    const QString said = errors();
    EXPECT_EQ(said.count(QStringLiteral("can’t keep its session")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(sessionFolder)) << said.toStdString();
    EXPECT_TRUE(said.contains(fallbackFolder)) << said.toStdString();

    // The next launch, with the folder still broken, brings the text back.
    start();
    EXPECT_TRUE(waitUntil([&] { return isViewable(environment, edited(line)); }, 30000))
        << "the unsaved text is not back after a launch with the same broken folder";
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen() == 1; }, 30000));
}

// The usual folder still holds an earlier run's session but can no longer
// be written (a read-only file system): the editor starts on the fallback
// folder, says so, and brings back the texts kept there, which stay put.
TEST_F(SessionFolderBlackBox, AFolderThatCannotBeWrittenStillBringsBackTheTextsItHolds)
{
    const QString kept = QStringLiteral("kept before the folder turned read-only");
    morwick::SessionRecord::Tab tab;
    tab.documentID = QStringLiteral("KEPT");
    tab.scratchID = QStringLiteral("KEPT");
    morwick::SessionRecord::Window window;
    window.frame = {40, 40, 700, 500};
    window.layout = {morwick::SessionRecord::Pane{{tab}, 0}};
    morwick::SessionRecord record;
    record.windows = {window};
    ASSERT_TRUE(QDir().mkpath(sessionFolder + QStringLiteral("/scratch")));
    QFile session(sessionFolder + QStringLiteral("/session.json"));
    ASSERT_TRUE(session.open(QIODevice::WriteOnly));
    session.write(*morwick::SessionRecord::encode(record));
    session.close();
    QFile text(sessionFolder + QStringLiteral("/scratch/KEPT.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(kept.toUtf8());
    text.close();

    const QByteArray folder = QFile::encodeName(sessionFolder);
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this process may not mount a file system of its own";
    const bool readOnly = ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    struct Unmount {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{folder};
    ASSERT_TRUE(readOnly);

    start();
    ASSERT_TRUE(dismissTheAlert()) << "no word that the session folder cannot be used";
    EXPECT_TRUE(waitUntil([&] { return isViewable(environment, edited(kept)); }, 30000))
        << "the text the read-only folder holds did not come back";
    EXPECT_TRUE(savedSessionHolds(fallbackFolder, kept)) << "the text is not in the session kept in the fallback";
    EXPECT_TRUE(savedSessionHolds(sessionFolder, kept));
    application.kill();
    ASSERT_TRUE(application.waitForFinished(30000));
    EXPECT_TRUE(errors().contains(QStringLiteral("can’t keep its session")));
}

TEST_F(SessionFolderBlackBox, ALockHeldByALiveProcessStillRefusesTheSecondRun)
{
    ASSERT_TRUE(QDir().mkpath(sessionFolder));
    QLockFile holder(sessionFolder + QStringLiteral("/session.lock"));
    ASSERT_TRUE(holder.tryLock(0));

    start();
    // It says why where the user sees it, and ends once that is read.
    ASSERT_TRUE(dismissTheAlert()) << "no word on screen that another run uses the session";
    ASSERT_TRUE(application.waitForFinished(60000)) << "a run beside a live lock keeps running";
    EXPECT_EQ(application.exitCode(), 1);
    EXPECT_TRUE(errors().contains(QStringLiteral("another Morwick is using the session")));
    EXPECT_FALSE(QFileInfo::exists(fallbackFolder)) << "the run beside a live lock used the fallback folder";
}

} // namespace

namespace {

// Texts typed while the usual folder could not be used live in the fallback
// folder; once the usual folder works again, the next launch brings them
// back, once, and the fallback folder lets them go.
TEST_F(SessionFolderBlackBox, TextsKeptInTheFallbackFolderComeBackOnceTheUsualFolderWorksAgain)
{
    putFileAtSessionFolder();
    ASSERT_TRUE(startAnswerAndType(line)) << "the editor did not start or the typed keys never reached it";
    ASSERT_TRUE(waitUntil([&] { return savedSessionHolds(fallbackFolder, line); }, 30000));
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(30000));

    ASSERT_TRUE(QFile::remove(sessionFolder));
    start();
    EXPECT_TRUE(waitUntil([&] { return isViewable(environment, edited(line)); }, 30000))
        << "the text typed while the session lived in the fallback folder did not come back";
    EXPECT_TRUE(QDir(fallbackFolder + QStringLiteral("/scratch")).entryList(QDir::Files).isEmpty())
        << "the fallback folder still holds the text it handed over";
    EXPECT_FALSE(QFileInfo::exists(fallbackFolder + QStringLiteral("/session.json")));
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(30000));
    EXPECT_TRUE(savedSessionHolds(sessionFolder, line)) << "the text is not in the usual folder's session";
}

// A run killed while it replaced a session file leaves its private copy
// behind; the next launch removes it and nothing else.
TEST_F(SessionFolderBlackBox, WritesAKilledRunLeftHalfDoneAreSweptAtLaunchAndNothingElse)
{
    const QString scratch = sessionFolder + QStringLiteral("/scratch");
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QStringList leftovers = {scratch + QStringLiteral("/.6B1D0C2E.txt.Qw12Er"),
                                   sessionFolder + QStringLiteral("/.session.json.Zx98Cv")};
    const QStringList kept = {scratch + QStringLiteral("/.keep.me"), sessionFolder + QStringLiteral("/.session.json.bak"),
                              sessionFolder + QStringLiteral("/notes.Qw12Er"),
                              sessionFolder + QStringLiteral("/.notes.md.Qw12Er")};
    for (const QString& path : leftovers + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    start();
    ASSERT_TRUE(waitUntil([&] { return isViewable(environment, QStringLiteral("untitled")); }, 30000));
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Without a private runtime folder no launch can hand its files to the
// running editor; the first launch says so where the user sees it, and so
// does the second.
TEST_F(SessionFolderBlackBox, ASecondLaunchThatCannotReachTheRunningEditorSaysWhyInAnAlert)
{
    const QString temporary = home.path() + QStringLiteral("/tmp");
    const QString taken = temporary + QStringLiteral("/morwick-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(taken));
    if (::chown(QFile::encodeName(taken).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root may give a folder to another user";
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    start();
    ASSERT_TRUE(waitUntil([&] { return isViewable(environment, QStringLiteral("untitled")); }, 30000));
    // The first launch says once, in its window, that a second `morwick
    // FILE` will not reach it: a log line alone goes unseen.
    ASSERT_TRUE(dismissTheAlert()) << "the first launch said nothing where the user sees it";
    const QString note = home.path() + QStringLiteral("/note.txt");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a note\n");
    }
    QProcess second;
    second.setProcessChannelMode(QProcess::SeparateChannels);
    start(second, {note});
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen() == 1; }, 30000))
        << "the second launch said nothing where the user sees it";
    EXPECT_EQ(second.state(), QProcess::Running) << "the second launch ended without a word on screen";
    second.kill();
    second.waitForFinished(10000);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("another Morwick is using the session")));
}

} // namespace

namespace {

mode_t kindOfPath(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// A settings file that is a link to a pipe is never opened nor replaced: the
// editor runs on its defaults and says why once, in its window.
TEST_F(SessionFolderBlackBox, ASettingsFileLinkedToAPipeIsLeftAsItIsAndTheWindowSaysWhy)
{
    const QString config = home.path() + QStringLiteral("/.config/Morwick");
    ASSERT_TRUE(QDir().mkpath(config));
    const QByteArray pipe = QFile::encodeName(home.path() + QStringLiteral("/pipe"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray link = QFile::encodeName(config + QStringLiteral("/Morwick.conf"));
    ASSERT_EQ(::symlink(pipe.constData(), link.constData()), 0);

    start();
    ASSERT_TRUE(dismissTheAlert()) << "no word in the window that the settings file is not used";
    EXPECT_TRUE(waitUntil([&] { return isViewable(environment, QStringLiteral("untitled")); }, 30000));
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(30000));
    EXPECT_EQ(application.exitCode(), 0);
    EXPECT_EQ(kindOfPath(link), mode_t(S_IFLNK));
    EXPECT_EQ(kindOfPath(pipe), mode_t(S_IFIFO)) << "the pipe was replaced";
}

} // namespace
