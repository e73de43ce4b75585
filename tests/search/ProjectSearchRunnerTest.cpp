// The folder search on its worker: caps, skipped files, open documents,
// the order of results, limits cut in walk order whatever order the files
// are read in, and searches made obsolete by newer ones.

#include "platform/NativePath.h"
#include "search/FileScanFilter.h"
#include "search/ProjectSearchRunner.h"
#include "support/ByteNamedFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <map>
#include <optional>

namespace morwick::test {
namespace {

using Progress = ProjectSearchRunner::Progress;

// Runs ProjectSearchRunner over real files in a temporary folder and checks which matches it
// reports, in which order and with which counts. Most tests write their files, call run(), which
// starts a search and waits for its finish report, and then read that report; the progress reports
// gather in the fixture on the way. The limit cases compare the runner with a plain one-by-one
// count made in the test itself. The last tests start a second search or cancel the first, and
// check that nothing more arrives from the search given up.
class Runner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Writes one file with its parent folders and returns its cleaned path, which a test can use
    // as the key of an open document. The check is an EXPECT because GoogleTest's ASSERT macros
    // only work in functions that return nothing.
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QDir::cleanPath(path);
    }

    // Runs one search to its end and returns the finish report.
    Progress run(const QString& needle, ProjectSearchRunner::OpenBuffers open = {},
                 ProjectSearchRunner::Options options = {}, std::optional<QString> root = std::nullopt)
    {
        // Stays empty until the finish callback runs, which tells a search that has not ended from
        // one that ended with nothing.
        std::optional<Progress> finished;
        runner.search(root.value_or(folder.path()), SearchQuery(needle, false, false, false), std::move(open), options,
                      [this](const Progress& p) { progressReports.push_back(p); },
                      [&](const Progress& p) { finished = p; });
        // Waits up to a minute for the end. If the time runs out, the test is marked as failed and
        // gets an empty report.
        EXPECT_TRUE(waitUntil([&] { return finished.has_value(); }, 60000));
        return finished.value_or(Progress{});
    }

    // Keeps the order in which the results were reported, so a comparison with this list checks
    // the sorting too.
    static QStringList paths(const Progress& progress)
    {
        QStringList list;
        for (const SearchFileResult& result : progress.results)
            list << result.displayPath;
        return list;
    }

    QTemporaryDir folder;
    // Destroyed before the folder, since members go in reverse order of their declaration.
    ProjectSearchRunner runner;
    // Gathers the reports of each run() in a test; it is not emptied between two runs.
    std::vector<Progress> progressReports;
};

TEST_F(Runner, sortsResultsAsAFileBrowserDoes)
{
    // The names tell the orders apart: compared byte by byte, B.txt would come first and a10.txt
    // before a2.txt. The expected order reads 2 and 10 as numbers and ignores case.
    for (const char* name : {"a10.txt", "B.txt", "a2.txt", "sub/c.txt"})
        write(QString::fromUtf8(name), "needle\n");
    write(QStringLiteral("none.txt"), "nothing\n");
    const Progress done = run(QStringLiteral("needle"));
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral("a2.txt"), QStringLiteral("a10.txt"), QStringLiteral("B.txt"),
                                        QStringLiteral("sub/c.txt")}));
    // The file without a match is counted as well: five files read, four with results.
    EXPECT_EQ(done.filesScanned, 5);
    EXPECT_EQ(done.totalMatches, 4);
    EXPECT_TRUE(done.isComplete);
    EXPECT_FALSE(done.hitLimit);
    EXPECT_EQ(done.results.front().matches.front().lineText, QStringLiteral("needle"));
    EXPECT_EQ(done.results.front().path, QDir::cleanPath(folder.filePath(QStringLiteral("a2.txt"))));
}

TEST_F(Runner, searchesFilesWhoseNamesAreNotUtf8)
{
    const QByteArray root = NativePath::encode(QDir::cleanPath(folder.path()));
    const EmptiedAtEnd emptied{root};
    // The byte \xe9 followed by a dot or a letter is not valid UTF-8, so these names are made from
    // raw bytes and not through the fixture's write(), which takes a QString.
    ASSERT_TRUE(writeNamed(QByteArray(root + "/caf\xe9.txt"), "a needle\n"));
    ASSERT_EQ(::mkdir(QByteArray(root + "/p\xe9n").constData(), 0755), 0);
    ASSERT_TRUE(writeNamed(QByteArray(root + "/p\xe9n/x.txt"), "needle\n"));
    write(QStringLiteral("plain.txt"), "needle\n");
    const Progress done = run(QStringLiteral("needle"));
    QList<QByteArray> found;
    for (const SearchFileResult& result : done.results) {
        // Turned back into bytes, the path has to equal the name on disk exactly; a path with a
        // replacement character in it could not be used to open the file.
        found << NativePath::encode(result.path);
        if (found.back().endsWith("caf\xe9.txt")) {
            EXPECT_EQ(result.matches.front().lineText, QStringLiteral("a needle"));
        }
    }
    // Sorted by bytes, because this test is about the names found and not about the order of the
    // rows.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<QByteArray>{QByteArray(root + "/caf\xe9.txt"), QByteArray(root + "/plain.txt"),
                                        QByteArray(root + "/p\xe9n/x.txt")}));
    // Rows show the names as people read them.
    QStringList shown = paths(done);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("caf\uFFFD.txt"), QStringLiteral("plain.txt"),
                                  QStringLiteral("p\uFFFDn/x.txt")}));

    // A folder whose own name is not UTF-8 is searched too.
    const Progress inside = run(QStringLiteral("needle"), {}, {}, NativePath::decode(QByteArray(root + "/p\xe9n")));
    // The displayed path is relative to the folder searched: the same file was shown with its
    // folder in front above and is plain x.txt here.
    ASSERT_EQ(inside.results.size(), 1);
    EXPECT_EQ(NativePath::encode(inside.results.front().path), QByteArray(root + "/p\xe9n/x.txt"));
    EXPECT_EQ(inside.results.front().displayPath, QStringLiteral("x.txt"));
}

TEST_F(Runner, anEmptyFolderFinishesOnceWithNothing)
{
    const Progress done = run(QStringLiteral("x"));
    EXPECT_TRUE(done.results.isEmpty());
    EXPECT_EQ(done.filesScanned, 0);
    EXPECT_TRUE(done.isComplete);
    // With no file to read there is no progress to tell, and the finish report comes alone.
    EXPECT_TRUE(progressReports.empty());
}

TEST_F(Runner, keepsFiveHundredMatchesOfAFile)
{
    // All 700 matches stand on a single line, so the cap has to count matches and not lines.
    write(QStringLiteral("many.txt"), QByteArray("x ").repeated(700));
    const Progress done = run(QStringLiteral("x"));
    ASSERT_EQ(done.results.size(), 1);
    EXPECT_EQ(done.results.front().matches.size(), 500);
    EXPECT_TRUE(done.hitLimit);
}

TEST_F(Runner, stopsWhenTheMatchesInAllReachTheCap)
{
    // Each file holds exactly the 500 matches that a file may give. Ten of them make 5,000, so the
    // eleventh is not read, which the count of 10 scanned files shows.
    for (int i = 0; i < 11; ++i)
        write(QStringLiteral("f%1.txt").arg(i, 2, 10, QChar(u'0')), QByteArray("x ").repeated(500));
    const Progress done = run(QStringLiteral("x"));
    EXPECT_EQ(done.totalMatches, 5000);
    EXPECT_EQ(done.results.size(), 10);
    EXPECT_EQ(done.filesScanned, 10);
    EXPECT_TRUE(done.hitLimit);
}

TEST_F(Runner, stopsAtTheFileCap)
{
    for (int i = 0; i < 12; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "nothing\n");
    // Only the file cap is lowered. With no match in any file, it alone can be what sets hitLimit.
    ProjectSearchRunner::Options options;
    options.maxFiles = 10;
    const Progress done = run(QStringLiteral("x"), {}, options);
    EXPECT_EQ(done.filesScanned, 10);
    EXPECT_TRUE(done.hitLimit);
}

TEST_F(Runner, passesOverLargeAndBinaryFiles)
{
    // The limit itself is still allowed: the file of exactly this size is searched, the one a byte
    // longer is passed over. Six letters replace six, so the sizes stay as built.
    const qint64 limit = ProjectSearchRunner::Options{}.maxFileSize;
    QByteArray exact(limit, 'a');
    exact.replace(0, 6, "needle");
    write(QStringLiteral("exact.txt"), exact);
    QByteArray over(limit + 1, 'a');
    over.replace(0, 6, "needle");
    write(QStringLiteral("over.txt"), over);
    // The length is given because a QByteArray made from a plain literal would end before the zero
    // byte.
    write(QStringLiteral("zeroEarly.txt"), QByteArray("needle\0", 7));
    QByteArray zeroLate(9000, 'a');
    zeroLate.replace(0, 6, "needle");
    // A zero this far into the file does not make it binary: it is still found, while the file
    // with a zero at its seventh byte is not.
    zeroLate[8500] = '\0';
    write(QStringLiteral("zeroLate.txt"), zeroLate);
    const Progress done = run(QStringLiteral("needle"));
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral("exact.txt"), QStringLiteral("zeroLate.txt")}));
    // The files passed over count as scanned too.
    EXPECT_EQ(done.filesScanned, 4);
}

TEST_F(Runner, searchesOpenDocumentsInTheirCurrentText)
{
    // On disk this file does not hold the needle, so a match can only come from the text handed
    // over with the open documents.
    const QString open = write(QStringLiteral("open.txt"), "old text\n");
    // Too large to be read from disk, but an open document is searched in its own text whatever
    // the size of its file.
    QByteArray big(ProjectSearchRunner::Options{}.maxFileSize + 10, 'a');
    const QString large = write(QStringLiteral("large.txt"), big);
    write(QStringLiteral(".hidden.txt"), "needle\n");
    // A hidden file is searched, but what lies in .git is not.
    write(QStringLiteral(".git/HEAD.txt"), "needle\n");
    // Each open document is given by its path, with its current text and whether that text has
    // unsaved changes.
    const Progress done = run(QStringLiteral("needle"), {{open, {QStringLiteral("new needle"), true}},
                                                         {large, {QStringLiteral("needle too"), false}}});
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral(".hidden.txt"), QStringLiteral("large.txt"),
                                        QStringLiteral("open.txt")}));
    EXPECT_FALSE(done.results[0].isOpenDocument);
    EXPECT_TRUE(done.results[1].isOpenDocument);
    EXPECT_TRUE(done.results[2].isOpenDocument);
    // Only the document with changes not yet saved says so.
    EXPECT_FALSE(done.results[0].hasUnsavedChanges);
    EXPECT_FALSE(done.results[1].hasUnsavedChanges);
    EXPECT_TRUE(done.results[2].hasUnsavedChanges);
}

// A quick look for the needle's bytes must not rule a file out too early. The three bytes in
// sign.txt are U+212A, the Kelvin sign, which equals "k" when case is ignored. In latin1.txt the
// lone \xE9 is not valid UTF-8, yet the word after it has to be found. The literal in sign.txt is
// split because the "e" would otherwise be read as a part of the hex escape.
TEST_F(Runner, findsWhatOnlyDecodingShows)
{
    // Bytes that never spell "kelvin" in ASCII but decode to a match.
    write(QStringLiteral("sign.txt"), "\xE2\x84\xAA" "elvin\n");
    write(QStringLiteral("latin1.txt"), "caf\xE9 kelvin\n");
    const Progress done = run(QStringLiteral("KELVIN"));
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral("latin1.txt"), QStringLiteral("sign.txt")}));
}

TEST_F(Runner, reportsProgressFromTheFirstFileRead)
{
    for (int i = 0; i < 60; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "x\n");
    const Progress done = run(QStringLiteral("x"));
    ASSERT_FALSE(progressReports.empty());
    // The first report must not wait for a batch of files: it comes when a single one has been
    // read.
    EXPECT_EQ(progressReports.front().filesScanned, 1);
    EXPECT_FALSE(progressReports.front().isComplete);
    for (size_t i = 1; i < progressReports.size(); ++i)
        EXPECT_GE(progressReports[i].filesScanned, progressReports[i - 1].filesScanned);
    EXPECT_EQ(done.results.size(), 60);
}

// A tree whose files are read out of walk order: the first file walked is
// large, so the readers finish many later files before it. The limits must
// still cut exactly the files, and the matches, that taking the files one by
// one in walk order gives.
struct RunnerLimitCase {
    // Names the case in the test's name. The three numbers below go into the runner's options as
    // they stand.
    const char* name;
    int maxFiles;
    int maxMatchesPerFile;
    int maxTotalMatches;
};

void PrintTo(const RunnerLimitCase& c, std::ostream* os) { *os << c.name; }

class RunnerLimits : public Runner, public ::testing::WithParamInterface<RunnerLimitCase> {};

TEST_P(RunnerLimits, cutTheFilesAOneByOneSearchInWalkOrderCuts)
{
    const RunnerLimitCase& c = GetParam();
    // The lines of each file that hold the needle, by display path.
    std::map<QString, std::vector<int>> needleLines;
    const auto content = [&](const QString& relative, int needles, int fillerLines) {
        QByteArray bytes = QByteArray("filler\n").repeated(fillerLines);
        std::vector<int>& lines = needleLines[relative];
        lines.clear();
        for (int k = 0; k < needles; ++k) {
            bytes += "filler\nneedle\n";
            lines.push_back(fillerLines + 2 * k + 2);
        }
        write(relative, bytes);
    };
    // Spreads the files over the root and two folders and gives them 0 to 3 needles in turn, so
    // files without a match lie among the others.
    for (int i = 0; i < 150; ++i) {
        const QString folderName = i % 3 == 0 ? QString() : QStringLiteral("d%1/").arg(i % 3);
        content(folderName + QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0')), i % 4, 0);
    }
    const QString root = QDir::cleanPath(folder.path());
    std::vector<QString> walkOrder;
    // Takes the order from the walk itself and does not assume one. The cap given is far above the
    // 150 files, and returning true lets the walk go on to its end.
    FileScanFilter::enumerateFiles(root, 1'000'000, FileScanFilter::Contents::textOnly, [&](const QString& path) {
        walkOrder.push_back(path.mid(root.size() + 1));
        return true;
    });
    ASSERT_EQ(walkOrder.size(), 150U);
    content(walkOrder.front(), 3, 200'000);

    // Taking the files one by one in walk order.
    std::map<QString, std::vector<int>> expected;
    int expectedTotal = 0;
    int expectedScanned = 0;
    // More files than the cap allows is a limit hit in itself, even if each file read is searched
    // to its end.
    bool expectedHitLimit = int(walkOrder.size()) > c.maxFiles;
    for (size_t i = 0; i < std::min(walkOrder.size(), size_t(c.maxFiles)); ++i) {
        // Checked before a file is taken, so a total reached exactly at the end of a file still
        // counts as a limit when another file follows. With a total of 3, the first file fills it
        // and the second is not scanned.
        if (expectedTotal >= c.maxTotalMatches) {
            expectedHitLimit = true;
            break;
        }
        // A file may give no more than what is left of the total: with 2 per file and 101 in all,
        // one match is left after 100. Files with more lines than that are cut to their first
        // ones.
        const int cap = std::min(c.maxMatchesPerFile, c.maxTotalMatches - expectedTotal);
        std::vector<int> lines = needleLines[walkOrder[i]];
        if (int(lines.size()) > cap) {
            lines.resize(size_t(cap));
            expectedHitLimit = true;
        }
        // A file without matches has no entry here, as it has no result, but it still counts as
        // scanned below.
        if (!lines.empty())
            expected[walkOrder[i]] = lines;
        expectedTotal += int(lines.size());
        ++expectedScanned;
    }

    ProjectSearchRunner::Options options;
    options.maxFiles = c.maxFiles;
    options.maxMatchesPerFile = c.maxMatchesPerFile;
    options.maxTotalMatches = c.maxTotalMatches;
    const Progress done = run(QStringLiteral("needle"), {}, options);
    // Keyed by path, so the sorted order of the results plays no part and only the files and their
    // lines are compared.
    std::map<QString, std::vector<int>> found;
    for (const SearchFileResult& result : done.results) {
        std::vector<int>& lines = found[result.displayPath];
        for (const SearchMatch& match : result.matches)
            lines.push_back(match.lineNumber);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(done.totalMatches, expectedTotal);
    EXPECT_EQ(done.filesScanned, expectedScanned);
    EXPECT_EQ(done.hitLimit, expectedHitLimit);
    // Every snapshot is a part of the end: a file once reported never
    // changes, and the counts only grow.
    int scanned = 0;
    // A file that was reported early and then dropped or cut by a limit would be missing from the
    // final results, so this catches reports made before the files ahead of it were counted.
    for (const Progress& report : progressReports) {
        EXPECT_GE(report.filesScanned, scanned);
        scanned = report.filesScanned;
        for (const SearchFileResult& result : report.results)
            EXPECT_TRUE(done.results.contains(result)) << result.displayPath.toStdString();
    }
}

// In the first case nothing is cut: 150 files with at most three matches each stay below all three
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Limits, RunnerLimits,
    ::testing::Values(RunnerLimitCase{"none", 5'000, 500, 5'000},
                      // The large file walked first holds three matches.
                      RunnerLimitCase{"totalCutInsideTheFirstFile", 5'000, 500, 2},
                      RunnerLimitCase{"totalReachedAtTheFirstFileEnd", 5'000, 500, 3},
                      RunnerLimitCase{"lowTotal", 5'000, 500, 7}, RunnerLimitCase{"fileCap", 5, 500, 5'000},
                      RunnerLimitCase{"perFileCap", 5'000, 2, 5'000}, RunnerLimitCase{"allThreeLow", 90, 2, 101}),
    [](const ::testing::TestParamInfo<RunnerLimitCase>& info) { return std::string(info.param.name); });

TEST_F(Runner, aSupersededSearchReportsNothing)
{
    for (int i = 0; i < 300; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "needle\n");
    int firstCalls = 0;
    // Both callbacks raise the same counter, so a late finish report would show as well as a late
    // progress report.
    runner.search(folder.path(), SearchQuery(QStringLiteral("needle"), false, false, false), {}, {},
                  [&](const Progress&) { ++firstCalls; }, [&](const Progress&) { ++firstCalls; });
    // Nothing of the first search has been delivered yet: whatever it posts
    // from here on must be dropped.
    const Progress second = run(QStringLiteral("needle"));
    // Delivers what may still be queued after the second search has ended, before the counter is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(second.results.size(), 300);
}

TEST_F(Runner, aSearchSupersededWhileItsFilesAreReadReportsNothingMore)
{
    // Every tenth file also holds "other", so the newer search has exactly 100 results and a
    // mix-up with the older one's 1,000 would show.
    for (int i = 0; i < 1000; ++i)
        write(QStringLiteral("f%1.txt").arg(i), i % 10 == 0 ? "needle other\n" : "needle\n");
    int firstCalls = 0;
    std::optional<Progress> second;
    // The newer search starts from the older one's first report, while its
    // readers are at work.
    runner.search(
        folder.path(), SearchQuery(QStringLiteral("needle"), false, false, false), {}, {},
        [&](const Progress&) {
            // Only the first report starts the newer search. It does so from inside the runner's
            // own callback, so the runner has to bear being called again there; the newer search
            // also passes no progress callback.
            if (++firstCalls == 1) {
                runner.search(folder.path(), SearchQuery(QStringLiteral("other"), false, false, false), {}, {}, {},
                              [&](const Progress& p) { second = p; });
            }
        },
        [&](const Progress&) { ++firstCalls; });
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }, 60000));
    QCoreApplication::processEvents();
    // The one call is the report that started the newer search. Neither more progress nor the
    // finish of the older one may follow.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second->results.size(), 100);
    EXPECT_EQ(second->totalMatches, 100);
}

TEST_F(Runner, aCancelledSearchReportsNothing)
{
    for (int i = 0; i < 100; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "needle\n");
    int calls = 0;
    runner.search(folder.path(), SearchQuery(QStringLiteral("needle"), false, false, false), {}, {},
                  [&](const Progress&) { ++calls; }, [&](const Progress&) { ++calls; });
    // Called before the event loop has run, so no report has been delivered yet and none may be
    // from now on. The run() below also shows that the runner still works after a cancel.
    runner.cancel();
    // A later search on the same serial worker ends after the cancelled one.
    run(QStringLiteral("zzz"));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace morwick::test
