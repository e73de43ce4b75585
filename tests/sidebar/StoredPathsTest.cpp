/*
 * Checks the path arithmetic behind the sidebar. The first three tests and the two tables pass
 * paths in and compare what comes back, making nothing on disk: moves and removals give a new
 * list, or nullopt when no entry is touched. The display table passes in the home folder as well,
 * so the result does not depend on who runs the test. The last three tests need real folders and
 * make them in a QTemporaryDir, which deletes them when the test ends.
 */
#include "sidebar/PathReadout.h"
#include "sidebar/PathRelation.h"
#include "sidebar/StoredPaths.h"
#include "sidebar/VaultLocation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace morwick;

namespace {

// "/ab" shares its first characters with "/a" but lies beside it, so a comparison by bare prefix
// would wrongly take it along with "/a/b".
const QStringList storedPaths{QStringLiteral("/a"), QStringLiteral("/a/b"), QStringLiteral("/ab")};

} // namespace

TEST(StoredPathsTest, MoveRebasesTheMovedPathAndWhatLiesBelowItButNotASiblingWithTheSameStart)
{
    EXPECT_EQ(StoredPaths::afterMove(storedPaths, QStringLiteral("/a"), QStringLiteral("/z")),
              (QStringList{QStringLiteral("/z"), QStringLiteral("/z/b"), QStringLiteral("/ab")}));
    // No entry is "/q" or lies below it, so the answer is nullopt rather than an equal list. An
    // empty list ends the same way.
    EXPECT_EQ(StoredPaths::afterMove(storedPaths, QStringLiteral("/q"), QStringLiteral("/z")), std::nullopt);
    EXPECT_EQ(StoredPaths::afterMove({}, QStringLiteral("/a"), QStringLiteral("/z")), std::nullopt);
    // A trailing "/" or "." segments in the locations change nothing.
    EXPECT_EQ(StoredPaths::afterMove(storedPaths, QStringLiteral("/x/../a/"), QStringLiteral("/z/.")),
              (QStringList{QStringLiteral("/z"), QStringLiteral("/z/b"), QStringLiteral("/ab")}));
}

TEST(StoredPathsTest, RemovalDropsThePathAndWhatLiesBelowIt)
{
    EXPECT_EQ(StoredPaths::afterRemoval(storedPaths, QStringLiteral("/a")), QStringList{QStringLiteral("/ab")});
    EXPECT_EQ(StoredPaths::afterRemoval(storedPaths, QStringLiteral("/q")), std::nullopt);
    EXPECT_EQ(StoredPaths::afterRemoval({}, QStringLiteral("/a")), std::nullopt);
}

TEST(StoredPathsTest, TheRootAsFolderNeverMakesADoubleSlash)
{
    // "/" already ends in a slash and stays as it is. One more would give "//", which "/etc" does
    // not start with.
    EXPECT_EQ(PathRelation::folderPrefix(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_TRUE(PathRelation::isInside(QStringLiteral("/etc"), QStringLiteral("/")));
    EXPECT_FALSE(PathRelation::isInside(QStringLiteral("/"), QStringLiteral("/")));
    // What is left of the path after "/a" is "/b". Simply appended to the target "/", it would
    // become "//b".
    EXPECT_EQ(StoredPaths::afterMove({QStringLiteral("/a/b")}, QStringLiteral("/a"), QStringLiteral("/")),
              QStringList{QStringLiteral("/b")});
    EXPECT_EQ(PathReadout::relative(QStringLiteral("/etc/hosts"), QStringLiteral("/")), QStringLiteral("etc/hosts"));
}

// No folder means that nothing is open to compare with, so both answers are false. No relative
// path means that the path does not lie below the folder, which is also so for the folder itself.
struct PathCase {
    const char* path;
    std::optional<const char*> folder;
    bool isInside;
    bool isSame;
    std::optional<const char*> relative;
};

class PathRelationTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathRelationTest, InsideSameAndRelative)
{
    const PathCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    const std::optional<QString> folder = c.folder ? std::optional<QString>(QString::fromUtf8(*c.folder)) : std::nullopt;
    EXPECT_EQ(PathRelation::isInside(path, folder), c.isInside);
    EXPECT_EQ(PathRelation::isSameFolder(path, folder), c.isSame);
    const std::optional<QString> relative = PathReadout::relative(path, folder);
    EXPECT_EQ(relative, c.relative ? std::optional<QString>(QString::fromUtf8(*c.relative)) : std::nullopt);
}

// "/a/./x/../" cleans to "/a": the "." drops out and "x/.." cancels, so it is the same folder and
// not inside it. "/ab/c" only looks as if it were below "/a".
INSTANTIATE_TEST_SUITE_P(
    Table, PathRelationTest,
    ::testing::Values(PathCase{"/a/b", "/a", true, false, "b"}, PathCase{"/a/b/c.txt", "/a/", true, false, "b/c.txt"},
                      PathCase{"/ab/c", "/a", false, false, std::nullopt},
                      PathCase{"/a", "/a", false, true, std::nullopt},
                      PathCase{"/a/./x/../", "/a", false, true, std::nullopt},
                      PathCase{"/a/b", std::nullopt, false, false, std::nullopt}));

struct DisplayCase {
    const char* path;
    const char* shown;
};

class VaultLocationDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(VaultLocationDisplayTest, ShowsTheHomeFolderAsTildeAndOthersByTheirFullPath)
{
    EXPECT_EQ(VaultLocation::display(QString::fromUtf8(GetParam().path), QStringLiteral("/home/ann")),
              QString::fromUtf8(GetParam().shown));
}

// Paths are cleaned before the home folder is cut off, so "/home/ann/x/../Notes" gives "~/Notes".
// "/home/ann2" merely starts with the same letters and is shown whole.
INSTANTIATE_TEST_SUITE_P(Table, VaultLocationDisplayTest,
                         ::testing::Values(DisplayCase{"/home/ann", "~"}, DisplayCase{"/home/ann/", "~"},
                                           DisplayCase{"/home/ann/Notes", "~/Notes"},
                                           DisplayCase{"/home/ann/./Notes/", "~/Notes"},
                                           DisplayCase{"/home/ann/x/../Notes", "~/Notes"},
                                           DisplayCase{"/home/ann/Documents/Morwick/Ideas", "~/Documents/Morwick/Ideas"},
                                           DisplayCase{"/srv/data/Vault", "/srv/data/Vault"},
                                           DisplayCase{"/home/ann2", "/home/ann2"}));

TEST(VaultLocationTest, NearestExistingDirectoryWalksUpToAFolderThatExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Projects/b")));
    QFile file(dir.filePath(QStringLiteral("Projects/notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString projects = dir.filePath(QStringLiteral("Projects"));
    // Neither "deeper" nor "new" exists, so two steps up lead to Projects.
    EXPECT_EQ(VaultLocation::nearestExistingDirectory(projects + QStringLiteral("/new/deeper")), projects);
    // notes.txt exists but is a file, so the walk goes on to the folder that holds it.
    EXPECT_EQ(VaultLocation::nearestExistingDirectory(projects + QStringLiteral("/notes.txt")), projects);
    // "x" does not exist, yet "x/.." cancels as text. Followed on disk as written, the path would
    // lead nowhere.
    EXPECT_EQ(VaultLocation::nearestExistingDirectory(projects + QStringLiteral("/x/../b/")), projects + QStringLiteral("/b"));
    EXPECT_EQ(VaultLocation::nearestExistingDirectory(QStringLiteral("/no-such-morwick-folder/a/b")), QStringLiteral("/"));
}

TEST(VaultLocationTest, TheShelfLiesInTheDocumentsFolderAndIsMadeOnce)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    // Without a Documents folder there is no shelf, and asking for one must not make Documents as
    // a side effect.
    EXPECT_EQ(VaultLocation::shelf(documents), std::nullopt);
    EXPECT_EQ(VaultLocation::createShelf(documents), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(documents));

    ASSERT_TRUE(QDir().mkpath(documents));
    const QString shelf = documents + QStringLiteral("/Morwick");
    // shelf() only names the place; the folder appears with createShelf(), and a second call
    // returns the same path.
    EXPECT_EQ(VaultLocation::shelf(documents), shelf);
    EXPECT_FALSE(QFileInfo::exists(shelf));
    EXPECT_EQ(VaultLocation::createShelf(documents), shelf);
    EXPECT_TRUE(QFileInfo(shelf).isDir());
    EXPECT_EQ(VaultLocation::createShelf(documents), shelf);
}

TEST(VaultLocationTest, AFileStandingAtTheShelfPathMeansNoShelf)
{
    QTemporaryDir dir;
    // The temporary folder itself plays Documents here, so this file takes the very path the shelf
    // would have.
    QFile file(dir.filePath(QStringLiteral("Morwick")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(VaultLocation::createShelf(dir.path()), std::nullopt);
}
