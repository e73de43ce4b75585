/*
 * Runs the vault and pin stores against real files in a temporary folder and checks what they
 * store, list and post. Both stores are shared by the whole process and keep their lists in
 * Defaults; the fixture counts how often each one posts a change. The exact lists and counts hold
 * only if a test begins with both stores empty. Later tests use names whose bytes are not UTF-8,
 * one of them running the same body over both stores and rereading the settings between writing
 * and reading.
 */
#include "sidebar/PinStore.h"
#include "sidebar/VaultStore.h"

#include "core/Defaults.h"
#include "core/FileError.h"
#include "core/FileOperationError.h"

#include "sidebar/SidebarTestSupport.h"
#include "support/ByteNamedFiles.h"
#include "support/RereadSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace morwick;
using morwick::test::touch;

namespace {

class VaultAndPinStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores outlive the fixture, and these lambdas write to its counters. With context as
        // the receiver, Qt drops the connections when the fixture goes, so a later change cannot
        // reach a counter that is gone.
        QObject::connect(&VaultStore::shared(), &VaultStore::changed, &context, [this] { ++vaultPosts; });
        QObject::connect(&PinStore::shared(), &PinStore::changed, &context, [this] { ++pinPosts; });
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString folder(const QString& relative) const
    {
        // mkpath() makes missing parents and also succeeds when the folder is there already, so a
        // test may ask for a folder that file() has made before.
        EXPECT_TRUE(QDir(dir.path()).mkpath(relative));
        return path(relative);
    }
    QString file(const QString& relative) const
    {
        // The parent folders come first, since touch() can create the file but not the folders
        // above it.
        QDir(dir.path()).mkpath(QFileInfo(path(relative)).path());
        touch(path(relative));
        return path(relative);
    }
    static QStringList pinPaths(const QList<PinnedFile>& pins)
    {
        QStringList result;
        for (const PinnedFile& pin : pins)
            result << pin.path;
        return result;
    }

    QTemporaryDir dir;
    QObject context;
    int vaultPosts = 0;
    int pinPosts = 0;
};

} // namespace

TEST_F(VaultAndPinStoreTest, AddingTwiceStoresOnceAndPostsOnce)
{
    const QString notes = folder(QStringLiteral("Notes"));
    VaultStore::add(notes);
    // The trailing slash is another spelling of the same folder. Unless it is cleaned before the
    // lookup, the list would hold the folder twice.
    VaultStore::add(notes + QStringLiteral("/"));
    EXPECT_EQ(VaultStore::storedPaths(), QStringList{notes});
    EXPECT_EQ(vaultPosts, 1);
    // This folder was never stored, so removing it changes nothing and the count stays at 1.
    VaultStore::remove(path(QStringLiteral("Other")));
    EXPECT_EQ(vaultPosts, 1);
    VaultStore::remove(notes);
    EXPECT_TRUE(VaultStore::storedPaths().isEmpty());
    EXPECT_EQ(vaultPosts, 2);
}

TEST_F(VaultAndPinStoreTest, StoredEntriesReadBackStandardized)
{
    const QString notes = folder(QStringLiteral("Notes"));
    // Written straight into the settings, past add(), so that the cleaning has to happen on
    // reading: "Notes/../Notes" comes back as "Notes".
    Defaults::store().setStringList(VaultStore::key, {notes + QStringLiteral("/../Notes")});
    EXPECT_EQ(VaultStore::storedPaths(), QStringList{notes});
    EXPECT_TRUE(VaultStore::isVault(notes));
    Defaults::store().setString(VaultStore::key, QString());
    EXPECT_TRUE(VaultStore::storedPaths().isEmpty());
}

TEST_F(VaultAndPinStoreTest, MissingFoldersAndFilesDropOutOfTheListingsButStayStored)
{
    const QString notes = folder(QStringLiteral("Notes"));
    VaultStore::add(notes);
    // Only the folder goes, not its entry. vaults() leaves it out while it is missing, isVault()
    // still knows it, and once the folder is back it is listed again without another add().
    ASSERT_TRUE(QDir(notes).removeRecursively());
    EXPECT_TRUE(VaultStore::vaults().isEmpty());
    EXPECT_TRUE(VaultStore::isVault(notes));
    folder(QStringLiteral("Notes"));
    EXPECT_EQ(VaultStore::vaults(), QList<Vault>{Vault{notes}});

    // A folder stands where a pinned file should be. pins() lists files, so the entry stays stored
    // but unlisted.
    const QString was = folder(QStringLiteral("was-a-file"));
    PinStore::add(was);
    EXPECT_TRUE(PinStore::pins().isEmpty());
    EXPECT_TRUE(PinStore::isPinned(was));
}

TEST_F(VaultAndPinStoreTest, PinsOfAScopeAndPinsOutsideEveryVault)
{
    const QString inside = file(QStringLiteral("a/b/c.txt"));
    const QString sibling = file(QStringLiteral("ab/c.txt"));
    PinStore::add(inside);
    PinStore::add(sibling);
    // "ab/c.txt" starts with the same letter but lies outside the folder "a", so this scope holds
    // just the first pin.
    EXPECT_EQ(pinPaths(PinStore::pins(path(QStringLiteral("a")))), QStringList{inside});
    VaultStore::add(folder(QStringLiteral("a")));
    // With nullopt as the scope, pins() leaves out whatever lies in a stored vault. Now that "a"
    // is one, its pin drops out and the one in "ab" remains.
    EXPECT_EQ(pinPaths(PinStore::pins(std::nullopt)), QStringList{sibling});
}

TEST_F(VaultAndPinStoreTest, MovingAPinKeepsPinsOfOtherScopesInTheirSlots)
{
    const QString a = file(QStringLiteral("s/A.txt"));
    const QString x = file(QStringLiteral("other/X.txt"));
    const QString c = file(QStringLiteral("s/C.txt"));
    for (const QString& pin : {a, x, c})
        PinStore::add(pin);
    const int before = pinPosts;
    // The indexes count within the scope, not within the stored list. Stored are A, X, C; the
    // scope "s" sees A, C, and moving 1 to 0 turns that into C, A. These go back into slots 0 and
    // 2, while X keeps slot 1.
    PinStore::move(1, 0, path(QStringLiteral("s")));
    EXPECT_EQ(PinStore::storedPaths(), (QStringList{c, x, a}));
    EXPECT_EQ(pinPosts, before + 1);
    // A move onto the same place and a move to index 5 in a scope of two pins both change nothing,
    // so neither posts.
    PinStore::move(0, 0, path(QStringLiteral("s")));
    PinStore::move(0, 5, path(QStringLiteral("s")));
    EXPECT_EQ(pinPosts, before + 1);
}

TEST_F(VaultAndPinStoreTest, PinsFollowARenameAndARemoval)
{
    const QString notes = file(QStringLiteral("docs/notes.txt"));
    const QString other = file(QStringLiteral("docs2/notes.txt"));
    PinStore::add(notes);
    PinStore::add(other);
    VaultStore::add(path(QStringLiteral("docs")));
    // Nothing is renamed on disk here; the stores rewrite their lists from the two paths they are
    // given. The pin in "docs2" shares the start of "docs" and must stay as it is.
    PinStore::noteMoved(path(QStringLiteral("docs")), path(QStringLiteral("papers")));
    VaultStore::noteMoved(path(QStringLiteral("docs")), path(QStringLiteral("papers")));
    EXPECT_EQ(PinStore::storedPaths(), (QStringList{path(QStringLiteral("papers/notes.txt")), other}));
    EXPECT_EQ(VaultStore::storedPaths(), QStringList{path(QStringLiteral("papers"))});
    const int before = pinPosts;
    PinStore::noteMoved(path(QStringLiteral("elsewhere")), path(QStringLiteral("z")));
    EXPECT_EQ(pinPosts, before);
    PinStore::noteRemoved(path(QStringLiteral("papers")));
    EXPECT_EQ(PinStore::storedPaths(), QStringList{other});
}

TEST_F(VaultAndPinStoreTest, DisplayNamesAddTheFolderOnlyWhenNamesClash)
{
    // The name is worked out from the list handed in, so these files need not exist. Two pins
    // called notes.txt each get the name of their parent folder; alone, or with an empty list, the
    // file name is enough.
    const PinnedFile x{QStringLiteral("/x/notes.txt")};
    const PinnedFile y{QStringLiteral("/y/notes.txt")};
    EXPECT_EQ(PinStore::displayName(x, {x, y}), QStringLiteral("notes.txt — x"));
    EXPECT_EQ(PinStore::displayName(y, {x, y}), QStringLiteral("notes.txt — y"));
    EXPECT_EQ(PinStore::displayName(x, {x}), QStringLiteral("notes.txt"));
    EXPECT_EQ(PinStore::displayName(x, {}), QStringLiteral("notes.txt"));
}

// message is only the start of the expected text, because the one for a taken name goes on after
// "already exists in ".
struct BadStoredName {
    const char* name;
    const char* message;
};

class CreateVaultTest : public VaultAndPinStoreTest, public ::testing::WithParamInterface<BadStoredName> {};

TEST_P(CreateVaultTest, RefusesNamesAFolderCannotHave)
{
    // Needed by the " Taken " row, which has to meet a folder that exists.
    folder(QStringLiteral("Taken"));
    try {
        VaultStore::createVault(QString::fromUtf8(GetParam().name), dir.path());
        // Reached only when createVault() returned instead of throwing.
        FAIL() << "created";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Morwick"));
        EXPECT_EQ(error.code(), FileOperationError::refused);
        EXPECT_TRUE(error.errorDescription().startsWith(QString::fromUtf8(GetParam().message)))
            << error.errorDescription().toStdString();
    }
    // A refused name leaves no trace in the store and posts nothing.
    EXPECT_TRUE(VaultStore::storedPaths().isEmpty());
    EXPECT_EQ(vaultPosts, 0);
}

// Names are trimmed before they are judged: three spaces come down to nothing, and " Taken " meets
// the folder "Taken", which the message quotes without the spaces.
INSTANTIATE_TEST_SUITE_P(Names, CreateVaultTest,
                         ::testing::Values(BadStoredName{"   ", "Give the vault a name."},
                                           BadStoredName{".hidden", "“.hidden” isn’t a name a folder can have."},
                                           BadStoredName{"a/b", "“a/b” isn’t a name a folder can have."},
                                           BadStoredName{" Taken ", "“Taken” already exists in "}));

TEST_F(VaultAndPinStoreTest, CreatingAVaultMakesTheTrimmedFolderAndStoresIt)
{
    // The spaces and the newline at the ends are cut off, and this one call makes the folder,
    // stores it and posts once.
    const QString made = VaultStore::createVault(QStringLiteral("  Work \n"), dir.path());
    EXPECT_EQ(made, path(QStringLiteral("Work")));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(VaultStore::storedPaths(), QStringList{made});
    EXPECT_EQ(vaultPosts, 1);
}

// ---- Names that are not UTF-8

namespace {

// One of the two stored lists, seen through its store.
struct StoredListRow {
    const char* name;
    QLatin1String key;
    bool isFolder;
    // Plain function pointers to the static methods of a store, so that one test body serves both.
    void (*add)(const QString&);
    QStringList (*listed)(); // what the sidebar lists
    bool (*holds)(const QString&);
};

// Reduces the pins to their paths, so that both stores fit the one signature of listed.
QStringList pinned()
{
    QStringList result;
    for (const PinnedFile& pin : PinStore::pins())
        result << pin.path;
    return result;
}

QStringList vaultFolders()
{
    QStringList result;
    for (const Vault& vault : VaultStore::vaults())
        result << vault.path;
    return result;
}

// gtest finds this through the namespace of the row and prints the name in its messages; otherwise
// it would dump the bytes of the struct.
void PrintTo(const StoredListRow& row, std::ostream* out)
{
    *out << row.name;
}

class StoredListTest : public VaultAndPinStoreTest, public ::testing::WithParamInterface<StoredListRow> {};

} // namespace

TEST_P(StoredListTest, AnItemNamedByBytesIsStillThatItemAfterARelaunch)
{
    const StoredListRow& row = GetParam();
    const QByteArray folderBytes = NativePath::encode(QDir::cleanPath(dir.path()));
    const morwick::test::EmptiedAtEnd emptied{folderBytes};
    // The escape ends before the "n", which is not a hex digit. In UTF-8 the byte E9 opens a
    // sequence of three bytes that "n" cannot continue, so this name has no valid reading as text.
    const QString item = NativePath::decode(QByteArray(folderBytes + "/p\xe9n"));
    const QString text = NativePath::decode(QByteArray(folderBytes + "/plain"));
    for (const QString& path : {item, text}) {
        // The item has to be of the kind its store lists, a folder for vaults and a file for pins,
        // or it would be stored but not listed.
        if (row.isFolder)
            ASSERT_EQ(::mkdir(NativePath::encode(path).constData(), 0755), 0);
        else
            ASSERT_TRUE(morwick::test::writeNamed(NativePath::encode(path)));
    }
    row.add(item);
    row.add(text);
    // Stands for the relaunch: from here on the lists have to hold after the settings were reread,
    // names in raw bytes included.
    ASSERT_TRUE(morwick::test::rereadSettings());

    EXPECT_EQ(row.listed(), (QStringList{item, text}));
    EXPECT_TRUE(row.holds(item));
    // Adding it again finds it stored.
    row.add(item);
    ASSERT_TRUE(morwick::test::rereadSettings());
    EXPECT_EQ(row.listed(), (QStringList{item, text}));
    // Older versions read the list of strings as they always did.
    EXPECT_EQ(Defaults::store().stringListValue(row.key),
              (QStringList{NativePath::displayed(item), text}));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoredListTest,
    ::testing::Values(StoredListRow{"Pins", PinStore::key, false, &PinStore::add, &pinned, &PinStore::isPinned},
                      StoredListRow{"Vaults", VaultStore::key, true, &VaultStore::add, &vaultFolders,
                                    &VaultStore::isVault}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultAndPinStoreTest, AVaultMadeInAFolderNamedByBytesIsMadeThere)
{
    const QByteArray folderBytes = NativePath::encode(QDir::cleanPath(dir.path()));
    const morwick::test::EmptiedAtEnd emptied{folderBytes};
    // Neither the folder named by bytes nor "new" inside it exists yet, so createVault() has to
    // make both on the way.
    const QString parent = NativePath::decode(QByteArray(folderBytes + "/p\xe9n/new"));
    const QString made = VaultStore::createVault(QStringLiteral("Work"), parent);
    EXPECT_EQ(NativePath::encode(made), QByteArray(folderBytes + "/p\xe9n/new/Work"));
    // Reading the names back as bytes shows that there is just this one folder, and no second one
    // under a replacement spelling.
    EXPECT_EQ(morwick::test::namesIn(folderBytes), QList<QByteArray>{"p\xe9n"});
    EXPECT_EQ(morwick::test::namesIn(QByteArray(folderBytes + "/p\xe9n/new")), QList<QByteArray>{"Work"});
    EXPECT_EQ(VaultStore::vaults(), QList<Vault>{Vault{made}});
}
