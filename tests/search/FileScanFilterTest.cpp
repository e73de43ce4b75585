// The folder walk: which folders are cut off, which names are never
// reported, asset files, symbolic links and the file limit.

#include "core/DisplayableFile.h"
#include "platform/NativePath.h"
#include "search/FileScanFilter.h"
#include "support/ByteNamedFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace morwick::test {
namespace {

// The FileScan tests write a small tree into a temporary folder, run
// FileScanFilter::enumerateFiles over it and check which paths reach the callback. The callback
// steers the walk by its return value, true to go on and false to stop, while the function's own
// result says whether the limit left files out. walk() wraps this for most tests and returns
// sorted relative paths, so expectations do not depend on directory order. FileScanLimit runs the
// same fixture over a table of limits. The closing DisplayableFile test needs no folder, as it
// passes bare names.
class FileScan : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Returning void allows ASSERT_TRUE, but a failure leaves only this helper; the calling test
    // goes on.
    void write(const QString& relative, const QByteArray& bytes = "x\n")
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The default limit of 1000 is well above what these tests write, so only tests that pass
    // their own limit can be cut. `cut` may be null when the caller does not need the result.
    QStringList walk(FileScanFilter::Contents contents = FileScanFilter::Contents::textOnly, qsizetype limit = 1000,
                     bool* cut = nullptr)
    {
        QStringList found;
        const bool result = FileScanFilter::enumerateFiles(folder.path(), limit, contents, [&](const QString& path) {
            found << QDir(folder.path()).relativeFilePath(path);
            return true;
        });
        if (cut)
            *cut = result;
        // The sort is case-sensitive, so `Build/kept.txt` comes before `build` and dot files come
        // before letters. Expected lists must be written in that order.
        found.sort();
        return found;
    }

    QTemporaryDir folder;
};

// A folder is cut off by its whole name, case included, and at any depth: `src/build` goes while
// `Build` stays. The tree holds both a folder `Build` and a file `build`, so the test needs a
// case-sensitive file system.
TEST_F(FileScan, cutsOffOnlyTheExactFolderNames)
{
    write(QStringLiteral(".git/config"));
    write(QStringLiteral("node_modules/a/index.txt"));
    write(QStringLiteral(".Trash/old.txt"));
    write(QStringLiteral("src/build/gen.txt"));
    write(QStringLiteral("Build/kept.txt"));
    write(QStringLiteral("pods/kept.txt"));
    write(QStringLiteral("build")); // a file named like a skipped folder
    write(QStringLiteral("src/main.cpp"));
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("Build/kept.txt"), QStringLiteral("build"),
                                   QStringLiteral("pods/kept.txt"), QStringLiteral("src/main.cpp")}));
}

TEST_F(FileScan, neverReportsSkippedNamesAndSuffixes)
{
    // The mixed spellings show that these names and suffixes match whatever their case, unlike the
    // folder names above.
    for (const char* name : {".DS_Store", ".ds_store", "Icon\r", "app.min.js", "Bundle.MIN.CSS", "styles.css.map",
                             "x.min.mjs", "a.js.map", ".localized"})
        write(QString::fromUtf8(name));
    write(QStringLiteral(".env"));
    write(QStringLiteral(".gitignore"));
    write(QStringLiteral("app.js"));
    // Differs from the skipped name only by the missing carriage return, so it must be reported.
    write(QStringLiteral("Icon"));
    EXPECT_EQ(walk(), (QStringList{QStringLiteral(".env"), QStringLiteral(".gitignore"), QStringLiteral("Icon"),
                                   QStringLiteral("app.js")}));
}

TEST_F(FileScan, leavesAssetsOutOnlyForText)
{
    // The upper-case suffix checks that asset types are recognised regardless of case.
    write(QStringLiteral("photo.PNG"));
    write(QStringLiteral("notes.txt"));
    EXPECT_EQ(walk(FileScanFilter::Contents::textOnly), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(walk(FileScanFilter::Contents::textAndAssets),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("photo.PNG")}));
}

TEST_F(FileScan, followsNoSymbolicLinks)
{
    write(QStringLiteral("real/a.txt"));
    // symlink() returns 0 on success. The qPrintable buffers are temporaries that last until the
    // end of this full expression, long enough for the call.
    ASSERT_EQ(symlink(qPrintable(folder.filePath(QStringLiteral("real"))),
                      qPrintable(folder.filePath(QStringLiteral("linkedFolder")))), 0);
    ASSERT_EQ(symlink(qPrintable(folder.filePath(QStringLiteral("real/a.txt"))),
                      qPrintable(folder.filePath(QStringLiteral("linkedFile.txt")))), 0);
    // Neither link is reported, nor is the file reached a second time through the linked folder.
    EXPECT_EQ(walk(), QStringList{QStringLiteral("real/a.txt")});
}

TEST_F(FileScan, reportsNamesThatAreNotUtf8ByTheirBytes)
{
    // Serves as the prefix of every expected path, so it must be spelled as the walk spells its
    // paths.
    const QByteArray root = NativePath::encode(QDir::cleanPath(folder.path()));
    // A named local lives to the end of the test and is destroyed before the fixture's `folder`; a
    // temporary would be gone after this line.
    const test::EmptiedAtEnd emptied{root};
    ASSERT_TRUE(test::writeNamed(QByteArray(root + "/caf\xe9.txt")));
    ASSERT_EQ(::mkdir(QByteArray(root + "/p\xe9n").constData(), 0755), 0);
    ASSERT_TRUE(test::writeNamed(QByteArray(root + "/p\xe9n/x.txt")));
    // Walked from a folder whose own name is not UTF-8 too.
    for (const QByteArray& from : {root, QByteArray(root + "/p\xe9n")}) {
        // Holds bytes rather than QStrings, so the comparison covers the names as they are on
        // disk.
        QList<QByteArray> found;
        FileScanFilter::enumerateFiles(NativePath::decode(from), 10, FileScanFilter::Contents::textOnly,
                                       [&](const QString& path) {
                                           found << NativePath::encode(path);
                                           return true;
                                       });
        // Puts `caf` before `p`, the order of the expected list.
        std::sort(found.begin(), found.end());
        // Starting in the inner folder leaves only x.txt, still reported with its full path.
        const QList<QByteArray> expected =
            from == root ? QList<QByteArray>{QByteArray(root + "/caf\xe9.txt"), QByteArray(root + "/p\xe9n/x.txt")}
                         : QList<QByteArray>{QByteArray(root + "/p\xe9n/x.txt")};
        EXPECT_EQ(found, expected);
    }
}

struct LimitCase {
    const char* name;
    int files;
    qsizetype limit;
    // Compared with the number of paths walk() collected, one for each call of its callback.
    int calls;
    bool cut;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// FileScan is a plain fixture, so the parameter interface is added here rather than in the base.
class FileScanLimit : public FileScan, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileScanLimit, reportsAtMostTheLimit)
{
    const LimitCase& c = GetParam();
    for (int i = 0; i < c.files; ++i)
        write(QStringLiteral("f%1.txt").arg(i));
    bool cut = false;
    EXPECT_EQ(walk(FileScanFilter::Contents::textOnly, c.limit, &cut).size(), c.calls);
    EXPECT_EQ(cut, c.cut);
}

// The result means that a further file was found, not that the limit was reached: 3 files with
// limit 3 are not cut, 4 files are. With limit 0 a single file sets it without any callback. The
// empty first argument leaves the test names without a prefix.
INSTANTIATE_TEST_SUITE_P(, FileScanLimit,
                         ::testing::Values(LimitCase{"exactlyTheLimit", 3, 3, 3, false},
                                           LimitCase{"oneMore", 4, 3, 3, true},
                                           LimitCase{"zeroWithAFile", 1, 0, 0, true},
                                           LimitCase{"zeroWithout", 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileScan, stopsWhenTheBodySaysSo)
{
    for (int i = 0; i < 5; ++i)
        write(QStringLiteral("f%1.txt").arg(i));
    int calls = 0;
    // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops, leaving three
    // files unvisited. The result is false because the callback ended the walk, not the limit.
    EXPECT_FALSE(FileScanFilter::enumerateFiles(folder.path(), 100, FileScanFilter::Contents::textOnly,
                                                [&](const QString&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST_F(FileScan, anUnlistableRootReportsNothing)
{
    bool called = false;
    // The subfolder was never created. The result is false, the same as for an empty folder, so it
    // does not tell a caller that the listing failed.
    EXPECT_FALSE(FileScanFilter::enumerateFiles(folder.filePath(QStringLiteral("missing")), 10,
                                                FileScanFilter::Contents::textOnly, [&](const QString&) {
                                                    called = true;
                                                    return true;
                                                }));
    EXPECT_FALSE(called);
}

TEST(DisplayableFile, showsTextAndUnknownTypesButNotDocumentsOrArchives)
{
    // Includes names without a suffix and one with an unknown suffix; both count as displayable.
    for (const char* name : {"notes", "script.py", "photo.png", "data.xyz123", "README.md", "x.h", ".gitignore"})
        EXPECT_TRUE(DisplayableFile::isDisplayable(QString::fromUtf8(name))) << name;
    for (const char* name : {"archive.zip", "Report.docx"})
        EXPECT_FALSE(DisplayableFile::isDisplayable(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace morwick::test
