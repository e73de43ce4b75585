/*
 * Checks beeping, opening URLs, showing an item in the file manager and moving items to the trash.
 * The fixture owns a recorder whose desktop() builds replacement functions that note each call; a
 * test installs them with setDesktop(), and TearDown takes them out again before the recorder
 * goes. The bus tests keep the real D-Bus call and replace only what surrounds it. The trash tests
 * work on real files and set XDG_DATA_HOME where they need to choose what stands in the trash's
 * place. Names that are not UTF-8 are made and checked by their bytes, since a QString cannot
 * carry them unaided.
 */
#include "platform/Workspace.h"

#include "platform/NativePath.h"

#include "platform/PrivateSessionBus.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;

namespace {

// Waits for `condition`, with a generous bound. (Qt Test's QTRY_* macros
// report to Qt Test, not to GoogleTest: a failure there would pass silently.)
// A desktop that records what it was asked and opens nothing.
struct RecordingDesktop {
    int beeps = 0;
    std::vector<QUrl> opened;
    std::vector<QList<QUrl>> shown;
    // What the file manager on the bus answered, when the bus is asked.
    std::vector<bool> busAnswers;
    // Read through the recorder at the time of each call, so a test can change it after the
    // desktop is installed.
    bool openSucceeds = true;

    Workspace::Desktop desktop(std::optional<bool> fileManagerAccepts)
    {
        Workspace::Desktop d;
        d.beep = [this] { ++beeps; };
        d.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return openSucceeds;
        };
        if (fileManagerAccepts) {
            // Copied out of the optional because the lambda is called after this function and its
            // parameter are gone.
            const bool accepts = *fileManagerAccepts;
            // The answer is given before this call returns, so tests with a fixed answer need no
            // event loop and no waiting.
            d.showItems = [this, accepts](const QList<QUrl>& items, std::function<void(bool)> done) {
                shown.push_back(items);
                done(accepts);
            };
        } else {
            // The system's function is fetched once, while the desktop is being built, and kept in
            // the lambda.
            d.showItems = [this, onBus = Workspace::systemDesktop().showItems](const QList<QUrl>& items,
                                                                             std::function<void(bool)> done) {
                // The answer can come after this call has returned, so done is moved into the
                // inner lambda to stay alive until then. There, shown is the answer and hides the
                // list of the same name.
                onBus(items, [this, done = std::move(done)](bool shown) {
                    // Noted before done runs, so a fallback that done sets off finds the answer
                    // already recorded.
                    busAnswers.push_back(shown);
                    done(shown);
                });
            };
        }
        return d;
    }
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        // The installed functions point into this fixture's recorder, so they go before the
        // fixture is destroyed.
        Workspace::resetDesktop();
        // Qt cannot remove names that are not UTF-8: the test's folder and
        // the trash of the test's own data folder go by their bytes.
        removeTree(NativePath::encode(folder.path()));
        // Asked for at the end of the test, so it follows an XDG_DATA_HOME that the test has set.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The trash is removed only when the data folder lies under the temporary folder, which
        // keeps a person's own trash out of reach. The added slash matters: with /tmp as the
        // temporary folder, /tmpdata must not match.
        if (data.startsWith(QDir::tempPath() + QLatin1Char('/')))
            removeTree(NativePath::encode(data) + "/Trash");
    }

    // FTW_DEPTH visits a folder after its contents, since remove() takes only empty folders.
    // FTW_PHYS removes a link itself and does not walk into what it leads to. A path that does not
    // exist is no error here: the result is not used.
    static void removeTree(const QByteArray& path)
    {
        ::nftw(path.constData(), [](const char* entry, const struct stat*, int, struct FTW*) { return ::remove(entry); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    // Makes the folders on the way as needed. It returns a path, so it uses EXPECT: the fatal
    // asserts work only in functions that return void. The path is cleaned so that it can be
    // compared as text with what Workspace hands on.
    QString makeFile(const QString& name, const QByteArray& content = "text")
    {
        const QString path = QDir::cleanPath(folder.filePath(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QString parentOf(const QString& path) const { return QFileInfo(path).absolutePath(); }

    QTemporaryDir folder;
    RecordingDesktop recorder;
};

TEST_F(WorkspaceTest, BeepAndOpenUrlGoToTheDesktop)
{
    Workspace::setDesktop(recorder.desktop(true));
    Workspace::beep();
    EXPECT_EQ(recorder.beeps, 1);

    const QUrl url(QStringLiteral("https://example.org/a?b=c"));
    EXPECT_TRUE(Workspace::openUrl(url));
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened.front(), url);

    // The installed lambda reads this flag at each call, so the desktop need not be installed
    // again.
    recorder.openSucceeds = false;
    EXPECT_FALSE(Workspace::openUrl(url));
    EXPECT_FALSE(Workspace::openUrl(QUrl()));
    // The refused URL was still passed on and recorded, making two. The empty QUrl failed before
    // it reached the desktop, or there would be three.
    EXPECT_EQ(recorder.opened.size(), 2u);
}

// ---------------------------------------------------------------- reveal

struct RevealRow {
    const char* name;
    // A UTF-8 path below the test's folder; it may name folders that do not exist yet.
    const char* item;
    bool isFolder;
};

void PrintTo(const RevealRow& row, std::ostream* os) { *os << row.name; }

// WorkspaceTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class WorkspaceReveal : public WorkspaceTest, public ::testing::WithParamInterface<RevealRow> {
protected:
    QString makeItem()
    {
        const QString name = QString::fromUtf8(GetParam().item);
        if (GetParam().isFolder) {
            EXPECT_TRUE(QDir(folder.path()).mkpath(name));
            return QDir::cleanPath(folder.filePath(name));
        }
        return makeFile(name);
    }
};

TEST_P(WorkspaceReveal, AskTheFileManagerToSelectTheItem)
{
    const QString item = makeItem();
    Workspace::setDesktop(recorder.desktop(true));
    Workspace::revealInFileManager(item, nullptr);
    ASSERT_EQ(recorder.shown.size(), 1u);
    // The path goes through fromLocalFile, which keeps the # of "my notes #1.txt" in the path;
    // parsed as a URL, the text after it would become a fragment.
    EXPECT_EQ(recorder.shown.front(), QList<QUrl>{QUrl::fromLocalFile(item)});
    EXPECT_TRUE(recorder.opened.empty());
}

TEST_P(WorkspaceReveal, FallBackToOpeningTheFolderThatHoldsIt)
{
    const QString item = makeItem();
    Workspace::setDesktop(recorder.desktop(false));
    Workspace::revealInFileManager(item, nullptr);
    ASSERT_EQ(recorder.shown.size(), 1u);
    ASSERT_EQ(recorder.opened.size(), 1u);
    // In the folder row this is the folder above "project", not "project" itself: the fallback
    // shows where the item is and does not open it.
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkspaceReveal,
    ::testing::Values(RevealRow{"file", "notes.txt", false}, RevealRow{"folder", "project", true},
        RevealRow{"nested_file_with_spaces_and_accents", "d\u00e9j\u00e0 vu/my notes #1.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop here refuses every item, which would set off the fallback, so both lists staying
// empty shows that an empty path stops before either step.
TEST_F(WorkspaceTest, RevealingNothingDoesNothing)
{
    Workspace::setDesktop(recorder.desktop(false));
    Workspace::revealInFileManager(QString(), nullptr);
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_TRUE(recorder.opened.empty());
}

// The file manager on the session bus, as desktops offer it.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    std::vector<QStringList> shown;

public Q_SLOTS:
    // Qt derives the D-Bus signature from the parameters, a string list and a string. The unused
    // startupId has to stay, or a call with both arguments would find no matching method.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.push_back(uris);
    }
};

class WorkspaceBus : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The skip returns from SetUp at once, so the desktop that would call the bus is not
        // installed and the test's body does not run.
        if (!bus.isRunning())
            GTEST_SKIP() << PrivateSessionBus::SkipReason;
        // Only the URL opener is replaced: the bus call is the real one.
        Workspace::setDesktop(recorder.desktop(std::nullopt));
    }
    // A member, so the bus is up before SetUp looks at it and stays until after TearDown.
    PrivateSessionBus bus;
};

TEST_F(WorkspaceBus, RevealCallsShowItemsOfTheFileManagerOnTheBus)
{
    FakeFileManager manager;
    QDBusConnection connection = bus.serviceConnection();
    // The object is registered before the name, so a caller that finds the service also finds the
    // object behind it.
    ASSERT_TRUE(connection.registerObject(QLatin1String(Workspace::FileManagerPath), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QLatin1String(Workspace::FileManagerService)));

    const QString item = makeFile(QStringLiteral("my notes.txt"));
    Workspace::revealInFileManager(item, nullptr);
    // The call and its answer arrive separately, so there are two waits. Without the second, the
    // check for no fallback could pass just because the answer had not come yet.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return manager.shown.size() == 1u; }));
    // The URIs travel fully encoded, so the space in "my notes.txt" arrives as %20.
    EXPECT_EQ(manager.shown.front(), QStringList{QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded)});
    // The answer came back: no fallback.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return !recorder.busAnswers.empty(); }));
    EXPECT_EQ(recorder.busAnswers, std::vector<bool>{true});
    EXPECT_TRUE(recorder.opened.empty());
}

// The service name is not registered here, so the call to the bus fails, and that failure must
// lead to the same fallback as a refusal.
TEST_F(WorkspaceBus, WithoutAFileManagerOnTheBusTheFolderOpens)
{
    const QString item = makeFile(QStringLiteral("a/b.txt"));
    Workspace::revealInFileManager(item, nullptr);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return recorder.opened.size() == 1u; }));
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

TEST_F(WorkspaceTest, WithoutASessionBusTheFolderOpens)
{
    if (!PrivateSessionBus::claimSessionBus())
        GTEST_SKIP() << PrivateSessionBus::SkipReason;
    // The address names a socket that is not there, so connecting fails. It is set before the
    // desktop is built and before the reveal asks for the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morwick-no-bus");
    Workspace::setDesktop(recorder.desktop(std::nullopt));
    const QString item = makeFile(QStringLiteral("c.txt"));
    Workspace::revealInFileManager(item, nullptr);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return recorder.opened.size() == 1u; }));
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

// ---------------------------------------------------------------- trash

QString homeTrash()
{
    // Worked out anew at each call, so it follows a change of XDG_DATA_HOME within a test.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

TEST_F(WorkspaceTest, MoveToTrashMovesTheItemIntoTheUsersTrash)
{
    const QString file = makeFile(QStringLiteral("old.txt"), "keep me");
    const TrashResult result = Workspace::moveToTrash(file);
    ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
    EXPECT_TRUE(result.errorMessage.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(result.trashedPath.startsWith(homeTrash() + QStringLiteral("/files/"))) << result.trashedPath.toStdString();
    QFile trashed(result.trashedPath);
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), QByteArray("keep me"));
}

TEST_F(WorkspaceTest, MoveToTrashMovesAFolderWithItsContents)
{
    makeFile(QStringLiteral("gone/inner/x.txt"));
    const QString gone = QDir::cleanPath(folder.filePath(QStringLiteral("gone")));
    const TrashResult result = Workspace::moveToTrash(gone);
    ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));
    // The result names the folder's new place, so its contents are found below that path under
    // their old relative names.
    EXPECT_TRUE(QFileInfo::exists(result.trashedPath + QStringLiteral("/inner/x.txt")));
}

TEST_F(WorkspaceTest, AMissingItemIsAFailureNamingIt)
{
    const TrashResult result = Workspace::moveToTrash(folder.filePath(QStringLiteral("nothing.txt")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.trashedPath.isEmpty());
    // The message gives the last part of the path in curly quotes. No file was made under that
    // name, so the failure comes from the item and not from the trash.
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("\u201Cnothing.txt\u201D"))) << result.errorMessage.toStdString();
    // An empty path is a failure too, not a silent success.
    EXPECT_FALSE(Workspace::moveToTrash(QString()).ok);
}

TEST_F(WorkspaceTest, ATrashThatCannotBeMadeIsAFailureAndTheItemStays)
{
    // The data folder is a plain file, so no trash folder can be made in it.
    const QString blocker = makeFile(QStringLiteral("not-a-folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    const QString file = makeFile(QStringLiteral("stays.txt"));
    // The item is never put anywhere else instead (such as files/ of the
    // working folder): watch it.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    // The working folder belongs to the whole process. An empty one of the test's own makes a
    // stray relative path, such as files/stays.txt, show up at once.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    const TrashResult result = Workspace::moveToTrash(file);
    EXPECT_TRUE(QDir(working.path()).isEmpty()) << QDir(working.path()).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.trashedPath.isEmpty());
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("\u201Cstays.txt\u201D"))) << result.errorMessage.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace


namespace {

// A file whose name holds a byte that is not UTF-8, beside the test's files.
QByteArray makeByteNamedFile(const QTemporaryDir& folder, const QByteArray& name)
{
    // Only the folder's path is encoded from text. The name is added as raw bytes, because a lone
    // e9 is not valid UTF-8 and could not come through a plain QString.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder.path())) + '/' + name;
    // O_EXCL makes this fail if the name is still taken, so a test that makes the same file twice
    // also finds out whether the first one really left.
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(file, 0) << path.toStdString();
    if (file >= 0)
        ::close(file);
    return path;
}

// Uses lstat on the raw bytes, so a link counts as existing even when it leads nowhere.
bool existsOnDisk(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

TEST_F(WorkspaceTest, ANameThatIsNotUtf8GoesToTheTrashWithItsBytes)
{
    QByteArray record(4096, '\0');
    // The same name is trashed twice. The first keeps it; the second finds it taken and gets a
    // number before the extension, "caf\xe9 2.txt".
    for (const QByteArray& trashedName : {QByteArray("caf\xe9.txt"), QByteArray("caf\xe9 2.txt")}) {
        const QByteArray item = makeByteNamedFile(folder, "caf\xe9.txt");
        const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));
        ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
        EXPECT_FALSE(existsOnDisk(item));
        const QByteArray trash = QFile::encodeName(homeTrash());
        const QByteArray trashed = trash + "/files/" + trashedName;
        // Encoding the returned path gives back the exact bytes, so the decoded form can carry the
        // odd byte through a QString.
        EXPECT_EQ(NativePath::encode(result.trashedPath), trashed);
        EXPECT_TRUE(existsOnDisk(trashed));
        const int file = ::open(QByteArray(trash + "/info/" + trashedName + ".trashinfo").constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(file, 0) << trashedName.toStdString();
        const ssize_t length = ::read(file, record.data(), size_t(record.size()));
        ::close(file);
        // A failed read gives -1, which is taken as no text, so the check below fails with an
        // empty record instead of a buffer of zeros.
        const QByteArray text = record.left(std::max<ssize_t>(0, length));
        // The record holds the original path, not the name in the trash, with its bytes
        // percent-encoded and its slashes kept: e9 becomes %E9. The date changes with each run, so
        // the comparison stops before it.
        EXPECT_TRUE(text.startsWith(QByteArray("[Trash Info]\nPath=" + item.toPercentEncoding("/") + "\nDeletionDate="))) << text.toStdString();
    }
}

TEST_F(WorkspaceTest, ANameThatIsNotUtf8StaysWhenNoTrashCanBeMade)
{
    const QString blocker = makeFile(QStringLiteral("not-a-folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    const QByteArray item = makeByteNamedFile(folder, "stays\xe9.txt");
    const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));
    EXPECT_FALSE(result.ok);
    // The message is for reading, so the byte e9 appears as the replacement character U+FFFD,
    // while the file on disk keeps its own name.
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("\u201Cstays\uFFFD.txt\u201D"))) << result.errorMessage.toStdString();
    EXPECT_TRUE(existsOnDisk(item));
}

// A folder inside the trash that is a link is never written through, even
// in a home trash that is the user's own link: the item stays where it is.
TEST_F(WorkspaceTest, ANameThatIsNotUtf8StaysWhenTheTrashHoldsALink)
{
    const QString data = QDir::cleanPath(folder.filePath(QStringLiteral("data")));
    const QString elsewhere = QDir::cleanPath(folder.filePath(QStringLiteral("elsewhere")));
    const QString beyond = QDir::cleanPath(folder.filePath(QStringLiteral("beyond")));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(beyond));
    // Two links in a row: data/Trash leads to elsewhere, and elsewhere/files leads to beyond. The
    // first alone is allowed, as the table below shows, so the refusal comes from the second.
    ASSERT_TRUE(QFile::link(elsewhere, data + QStringLiteral("/Trash")));
    ASSERT_TRUE(QFile::link(beyond, elsewhere + QStringLiteral("/files")));
    qputenv("XDG_DATA_HOME", NativePath::encode(data));
    const QByteArray item = makeByteNamedFile(folder, "kept\xe9.txt");
    const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("is a link"))) << result.errorMessage.toStdString();
    EXPECT_TRUE(existsOnDisk(item));
    // An item written through the links would have landed here.
    EXPECT_TRUE(QDir(beyond).isEmpty());
}

// ---------------------------------------------------------------- trash folder

namespace {


// What is in the home trash's place before an item is moved there.
enum class TrashPlace {
    missing, // made
    ownFolder, // with its files/ and info/
    ownLinkToOwnFolder, // the user's own choice: followed
    linkToOthersFolder, // refused
    othersFolder, // refused
    othersLinkToOwnFolder, // a link another user made: refused
    plainFile, // refused
    linkedFilesFolder, // files/ inside it a link: refused
};

// One state of the trash's place and what must come of it. The reason is compared only when moves
// is false, so the rows that move leave it empty.
struct TrashPlaceRow {
    const char* name;
    TrashPlace place;
    bool moves;
    // What the error says when it does not.
    const char* reason;
    // Whether another user must own something (chown, which needs root).
    bool needsAnotherUser;
};

void PrintTo(const TrashPlaceRow& row, std::ostream* os) { *os << row.name; }

// An item named by text, or by bytes that are not UTF-8.
struct ItemName {
    // Becomes the end of the test's name, so it describes the kind of name and is not the file
    // name itself.
    const char* name;
    QByteArray bytes;
};

void PrintTo(const ItemName& item, std::ostream* os) { *os << item.name; }

// It only has to differ from the user running the test. The rows that use it run as root alone,
// whose number is 0.
constexpr uid_t anotherUser = 65534;

class WorkspaceTrashPlace : public WorkspaceTest, public ::testing::WithParamInterface<std::tuple<TrashPlaceRow, ItemName>> {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Checked before anything is made. The skip leaves SetUp, and GoogleTest then does not run
        // the test's body.
        if (std::get<0>(GetParam()).needsAnotherUser && ::getuid() != 0)
            GTEST_SKIP() << "Giving a folder to another user (chown) needs root.";
        data = NativePath::encode(QDir::cleanPath(folder.filePath(QStringLiteral("data"))));
        elsewhere = NativePath::encode(QDir::cleanPath(folder.filePath(QStringLiteral("elsewhere"))));
        trash = data + "/Trash";
        ASSERT_EQ(::mkdir(data.constData(), 0700), 0);
        ASSERT_EQ(::mkdir(elsewhere.constData(), 0700), 0);
        // Points the home trash at data/Trash. The Trash itself is left for makePlace, since each
        // row puts something else there.
        qputenv("XDG_DATA_HOME", data);
    }

    // A failing assert leaves only this function, so the caller has to ask HasFatalFailure()
    // before it goes on.
    void makePlace(TrashPlace place)
    {
        switch (place) {
        case TrashPlace::missing:
            break;
        case TrashPlace::ownFolder:
            ASSERT_EQ(::mkdir(trash.constData(), 0700), 0);
            ASSERT_EQ(::mkdir(QByteArray(trash + "/files").constData(), 0700), 0);
            ASSERT_EQ(::mkdir(QByteArray(trash + "/info").constData(), 0700), 0);
            break;
        case TrashPlace::ownLinkToOwnFolder:
            // The folder behind the link is empty, so files/ and info/ have to be made through the
            // link.
            ASSERT_EQ(::symlink(elsewhere.constData(), trash.constData()), 0);
            break;
        case TrashPlace::linkToOthersFolder:
            ASSERT_EQ(::chown(elsewhere.constData(), anotherUser, anotherUser), 0);
            ASSERT_EQ(::symlink(elsewhere.constData(), trash.constData()), 0);
            break;
        case TrashPlace::othersFolder:
            ASSERT_EQ(::mkdir(trash.constData(), 0777), 0);
            // These rows run as root, which could write into the folder whatever its mode, so
            // permissions alone would not stop the move: the owner has to be checked.
            ASSERT_EQ(::chown(trash.constData(), anotherUser, anotherUser), 0);
            break;
        case TrashPlace::othersLinkToOwnFolder:
            ASSERT_EQ(::symlink(elsewhere.constData(), trash.constData()), 0);
            // lchown changes the link itself. chown would follow it and give away the folder
            // behind it, which is the linkToOthersFolder case.
            ASSERT_EQ(::lchown(trash.constData(), anotherUser, anotherUser), 0);
            break;
        case TrashPlace::plainFile:
            ASSERT_TRUE(writeFile(trash, "not a folder"));
            break;
        case TrashPlace::linkedFilesFolder:
            ASSERT_EQ(::mkdir(trash.constData(), 0700), 0);
            // The Trash is the user's own folder and passes as such; the link one level down is
            // what must be found.
            ASSERT_EQ(::symlink(elsewhere.constData(), QByteArray(trash + "/files").constData()), 0);
            break;
        }
    }

    static bool writeFile(const QByteArray& path, const QByteArray& content)
    {
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            return false;
        const bool written = ::write(file, content.constData(), size_t(content.size())) == ssize_t(content.size());
        // close() stands first so that the descriptor is closed even after a failed or short
        // write, and a failing close counts as a failure as well.
        return ::close(file) == 0 && written;
    }

    // Reads at most 4096 bytes in one go, enough for the short files here. A path that cannot be
    // opened gives "(unreadable)"; a folder opens but cannot be read, and gives an empty text.
    static QByteArray readFile(const QByteArray& path)
    {
        QByteArray content(4096, '\0');
        const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return "(unreadable)";
        content.truncate(std::max<ssize_t>(0, ::read(file, content.data(), size_t(content.size()))));
        ::close(file);
        return content;
    }

    static bool isEmptyFolder(const QByteArray& path) { return QDir(NativePath::decode(path)).isEmpty(); }

    QByteArray data;
    QByteArray elsewhere;
    QByteArray trash;
};

TEST_P(WorkspaceTrashPlace, TheItemGoesOnlyIntoAFolderOfTheUsersOwn)
{
    const auto& [row, name] = GetParam();
    makePlace(row.place);
    if (HasFatalFailure())
        return;
    const QByteArray item = NativePath::encode(QDir::cleanPath(folder.path())) + '/' + name.bytes;
    ASSERT_TRUE(writeFile(item, "the item"));
    // Serves each kind of place: "(unreadable)" when nothing is there, empty for a folder, "not a
    // folder" for the plain file. In that last row the comparison after the move shows that the
    // file kept its bytes.
    const QByteArray placeBefore = readFile(trash);

    const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));

    if (!row.moves) {
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.trashedPath.isEmpty());
        // The expected name goes through the same display step as a shown name, so one check
        // covers both the text and the bytes row.
        const QString shown = NativePath::displayed(NativePath::decode(name.bytes));
        EXPECT_TRUE(result.errorMessage.startsWith(QStringLiteral("\u201C") + shown + QStringLiteral("\u201D couldn\u2019t be moved to the Trash.")))
            << result.errorMessage.toStdString();
        EXPECT_TRUE(result.errorMessage.contains(QString::fromUtf8(row.reason))) << result.errorMessage.toStdString();
        EXPECT_EQ(readFile(item), QByteArray("the item"));
        // Nothing was made in a folder that is not the user's, nor in the
        // file in the trash folder's place.
        EXPECT_TRUE(isEmptyFolder(elsewhere));
        EXPECT_EQ(readFile(trash), placeBefore);
        return;
    }
    ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
    EXPECT_TRUE(result.errorMessage.isEmpty());
    EXPECT_FALSE(existsOnDisk(item));
    const QByteArray trashed = trash + "/files/" + name.bytes;
    // The path returned goes by way of data/Trash even when that is a link; the folder behind it
    // is not put in its place.
    EXPECT_EQ(NativePath::encode(result.trashedPath), trashed);
    EXPECT_EQ(readFile(trashed), QByteArray("the item"));
    const QByteArray record = readFile(trash + "/info/" + name.bytes + ".trashinfo");
    EXPECT_TRUE(record.startsWith(QByteArray("[Trash Info]\nPath=" + item.toPercentEncoding("/") + "\nDeletionDate=")))
        << record.toStdString();
    // The trash is the user's alone: a folder of theirs, made for them alone
    // when it was missing.
    struct stat info {};
    // stat follows a link where lstat would not, so with the user's own link this looks at the
    // folder it leads to.
    ASSERT_EQ(::stat(trash.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    if (row.place == TrashPlace::missing) {
        // The mask leaves the nine permission bits. A Trash that was just made must be open to its
        // owner and closed to group and others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    if (row.place == TrashPlace::ownLinkToOwnFolder) {
        // The same item seen from the link's other end, which shows that the link was followed and
        // not replaced by a folder.
        EXPECT_TRUE(existsOnDisk(elsewhere + "/files/" + name.bytes));
    }
}

// Two different places share the reason "is a link": a Trash link owned by someone else, and the
// user's own Trash with a linked files folder.
const TrashPlaceRow trashPlaceRows[] = {
    {"missing_is_made", TrashPlace::missing, true, "", false},
    {"own_folder", TrashPlace::ownFolder, true, "", false},
    {"own_link_to_own_folder", TrashPlace::ownLinkToOwnFolder, true, "", false},
    {"link_to_another_users_folder", TrashPlace::linkToOthersFolder, false, "belongs to another user", true},
    {"another_users_folder", TrashPlace::othersFolder, false, "belongs to another user", true},
    {"another_users_link", TrashPlace::othersLinkToOwnFolder, false, "is a link", true},
    {"plain_file", TrashPlace::plainFile, false, "isn\u2019t a folder", false},
    {"linked_files_folder", TrashPlace::linkedFilesFolder, false, "is a link", false},
};

// Eight places with two names each make sixteen tests, named like "plain_file_bytes". The text
// name holds characters that the trash record must escape: a space becomes %20, # becomes %23, %
// becomes %25 and the two bytes of é become %C3%A9.
INSTANTIATE_TEST_SUITE_P(Rows, WorkspaceTrashPlace,
    ::testing::Combine(::testing::ValuesIn(trashPlaceRows),
        ::testing::Values(ItemName{"text", QByteArray("my notes #1 \xc3\xa9%.txt")}, ItemName{"bytes", QByteArray("caf\xe9.txt")})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

} // namespace

TEST_F(WorkspaceTest, RevealingANameThatIsNotUtf8ShowsItsBytes)
{
    Workspace::setDesktop(recorder.desktop(true));
    const QByteArray item = makeByteNamedFile(folder, "caf\xe9.txt");
    Workspace::revealInFileManager(NativePath::decode(item), nullptr);
    ASSERT_EQ(recorder.shown.size(), 1u);
    ASSERT_EQ(recorder.shown[0].size(), 1);
    // Compared in encoded form, where the byte e9 stands as %E9; a URL built from the displayed
    // name would lead to a file that does not exist.
    EXPECT_EQ(recorder.shown[0][0].toEncoded(), QByteArray("file://" + item.toPercentEncoding("/")));
}

#include "WorkspaceTest.moc"
