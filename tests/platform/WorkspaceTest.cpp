#include "platform/Workspace.h"

#include "platform/NativePath.h"

#include "platform/PrivateSessionBus.h"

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
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;

namespace {

// Waits for `condition`, with a generous bound. (Qt Test's QTRY_* macros
// report to Qt Test, not to GoogleTest: a failure there would pass silently.)
template <typename Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// A desktop that records what it was asked and opens nothing.
struct RecordingDesktop {
    int beeps = 0;
    std::vector<QUrl> opened;
    std::vector<QList<QUrl>> shown;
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
            const bool accepts = *fileManagerAccepts;
            d.showItems = [this, accepts](const QList<QUrl>& items, std::function<void(bool)> done) {
                shown.push_back(items);
                done(accepts);
            };
        }
        return d;
    }
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { Workspace::resetDesktop(); }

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

    recorder.openSucceeds = false;
    EXPECT_FALSE(Workspace::openUrl(url));
    EXPECT_FALSE(Workspace::openUrl(QUrl()));
    EXPECT_EQ(recorder.opened.size(), 2u);
}

// ---------------------------------------------------------------- reveal

struct RevealRow {
    const char* name;
    const char* item;
    bool isFolder;
};

void PrintTo(const RevealRow& row, std::ostream* os) { *os << row.name; }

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
    Workspace::revealInFileManager(item);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown.front(), QList<QUrl>{QUrl::fromLocalFile(item)});
    EXPECT_TRUE(recorder.opened.empty());
}

TEST_P(WorkspaceReveal, FallBackToOpeningTheFolderThatHoldsIt)
{
    const QString item = makeItem();
    Workspace::setDesktop(recorder.desktop(false));
    Workspace::revealInFileManager(item);
    ASSERT_EQ(recorder.shown.size(), 1u);
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkspaceReveal,
    ::testing::Values(RevealRow{"file", "notes.txt", false}, RevealRow{"folder", "project", true},
        RevealRow{"nested_file_with_spaces_and_accents", "d\u00e9j\u00e0 vu/my notes #1.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkspaceTest, RevealingNothingDoesNothing)
{
    Workspace::setDesktop(recorder.desktop(false));
    Workspace::revealInFileManager(QString());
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
        if (!bus.isRunning())
            GTEST_SKIP() << PrivateSessionBus::SkipReason;
        // Only the URL opener is replaced: the bus call is the real one.
        Workspace::setDesktop(recorder.desktop(std::nullopt));
    }
    PrivateSessionBus bus;
};

TEST_F(WorkspaceBus, RevealCallsShowItemsOfTheFileManagerOnTheBus)
{
    FakeFileManager manager;
    QDBusConnection connection = bus.serviceConnection();
    ASSERT_TRUE(connection.registerObject(QLatin1String(Workspace::FileManagerPath), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QLatin1String(Workspace::FileManagerService)));

    const QString item = makeFile(QStringLiteral("my notes.txt"));
    Workspace::revealInFileManager(item);
    ASSERT_TRUE(eventually([&] { return manager.shown.size() == 1u; }));
    EXPECT_EQ(manager.shown.front(), QStringList{QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded)});
    // The answer came back: no fallback.
    QTest::qWait(100);
    EXPECT_TRUE(recorder.opened.empty());
}

TEST_F(WorkspaceBus, WithoutAFileManagerOnTheBusTheFolderOpens)
{
    const QString item = makeFile(QStringLiteral("a/b.txt"));
    Workspace::revealInFileManager(item);
    ASSERT_TRUE(eventually([&] { return recorder.opened.size() == 1u; }));
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

TEST_F(WorkspaceTest, WithoutASessionBusTheFolderOpens)
{
    if (!PrivateSessionBus::claimSessionBus())
        GTEST_SKIP() << PrivateSessionBus::SkipReason;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morwick-no-bus");
    Workspace::setDesktop(recorder.desktop(std::nullopt));
    const QString item = makeFile(QStringLiteral("c.txt"));
    Workspace::revealInFileManager(item);
    ASSERT_TRUE(eventually([&] { return recorder.opened.size() == 1u; }));
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(parentOf(item)));
}

// ---------------------------------------------------------------- trash

QString homeTrash()
{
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
    EXPECT_TRUE(QFileInfo::exists(result.trashedPath + QStringLiteral("/inner/x.txt")));
}

TEST_F(WorkspaceTest, AMissingItemIsAFailureNamingIt)
{
    const TrashResult result = Workspace::moveToTrash(folder.filePath(QStringLiteral("nothing.txt")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.trashedPath.isEmpty());
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("\u201Cnothing.txt\u201D"))) << result.errorMessage.toStdString();
    EXPECT_FALSE(Workspace::moveToTrash(QString()).ok);
}

TEST_F(WorkspaceTest, ATrashThatCannotBeMadeIsAFailureAndTheItemStays)
{
    // The data folder is a plain file, so no trash folder can be made in it.
    const QString blocker = makeFile(QStringLiteral("not-a-folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    const QString file = makeFile(QStringLiteral("stays.txt"));
    // Qt then moves the item into files/ of the working folder: watch it.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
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
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder.path())) + '/' + name;
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(file, 0) << path.toStdString();
    if (file >= 0)
        ::close(file);
    return path;
}

bool existsOnDisk(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

TEST_F(WorkspaceTest, ANameThatIsNotUtf8GoesToTheTrashWithItsBytes)
{
    QByteArray record(4096, '\0');
    for (const QByteArray& trashedName : {QByteArray("caf\xe9.txt"), QByteArray("caf\xe9 2.txt")}) {
        const QByteArray item = makeByteNamedFile(folder, "caf\xe9.txt");
        const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));
        ASSERT_TRUE(result.ok) << result.errorMessage.toStdString();
        EXPECT_FALSE(existsOnDisk(item));
        const QByteArray trash = QFile::encodeName(homeTrash());
        const QByteArray trashed = trash + "/files/" + trashedName;
        EXPECT_EQ(NativePath::encode(result.trashedPath), trashed);
        EXPECT_TRUE(existsOnDisk(trashed));
        const int file = ::open(QByteArray(trash + "/info/" + trashedName + ".trashinfo").constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(file, 0) << trashedName.toStdString();
        const ssize_t length = ::read(file, record.data(), size_t(record.size()));
        ::close(file);
        const QByteArray text = record.left(std::max<ssize_t>(0, length));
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
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("\u201Cstays\uFFFD.txt\u201D"))) << result.errorMessage.toStdString();
    EXPECT_TRUE(existsOnDisk(item));
}

// A trash folder that is a link (or another user's) is never written
// through: the item stays where it is.
TEST_F(WorkspaceTest, ANameThatIsNotUtf8StaysWhenTheTrashIsALink)
{
    const QString data = QDir::cleanPath(folder.filePath(QStringLiteral("data")));
    const QString elsewhere = QDir::cleanPath(folder.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, data + QStringLiteral("/Trash")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QByteArray item = makeByteNamedFile(folder, "kept\xe9.txt");
    const TrashResult result = Workspace::moveToTrash(NativePath::decode(item));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(existsOnDisk(item));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(WorkspaceTest, RevealingANameThatIsNotUtf8ShowsItsBytes)
{
    Workspace::setDesktop(recorder.desktop(true));
    const QByteArray item = makeByteNamedFile(folder, "caf\xe9.txt");
    Workspace::revealInFileManager(NativePath::decode(item));
    ASSERT_EQ(recorder.shown.size(), 1u);
    ASSERT_EQ(recorder.shown[0].size(), 1);
    EXPECT_EQ(recorder.shown[0][0].toEncoded(), QByteArray("file://" + item.toPercentEncoding("/")));
}

#include "WorkspaceTest.moc"
