// The folder search on its worker: caps, skipped files, open documents,
// the order of results and searches made obsolete by newer ones.

#include "search/ProjectSearchRunner.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace morwick::test {
namespace {

using Progress = ProjectSearchRunner::Progress;

class Runner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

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
                 ProjectSearchRunner::Options options = {})
    {
        std::optional<Progress> finished;
        runner.search(folder.path(), SearchQuery(needle, false, false, false), std::move(open), options,
                      [this](const Progress& p) { progressReports.push_back(p); },
                      [&](const Progress& p) { finished = p; });
        EXPECT_TRUE(waitUntil([&] { return finished.has_value(); }, 60000));
        return finished.value_or(Progress{});
    }

    static QStringList paths(const Progress& progress)
    {
        QStringList list;
        for (const SearchFileResult& result : progress.results)
            list << result.displayPath;
        return list;
    }

    QTemporaryDir folder;
    ProjectSearchRunner runner;
    std::vector<Progress> progressReports;
};

TEST_F(Runner, sortsResultsAsAFileBrowserDoes)
{
    for (const char* name : {"a10.txt", "B.txt", "a2.txt", "sub/c.txt"})
        write(QString::fromUtf8(name), "needle\n");
    write(QStringLiteral("none.txt"), "nothing\n");
    const Progress done = run(QStringLiteral("needle"));
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral("a2.txt"), QStringLiteral("a10.txt"), QStringLiteral("B.txt"),
                                        QStringLiteral("sub/c.txt")}));
    EXPECT_EQ(done.filesScanned, 5);
    EXPECT_EQ(done.totalMatches, 4);
    EXPECT_TRUE(done.isComplete);
    EXPECT_FALSE(done.hitLimit);
    EXPECT_EQ(done.results.front().matches.front().lineText, QStringLiteral("needle"));
    EXPECT_EQ(done.results.front().path, QDir::cleanPath(folder.filePath(QStringLiteral("a2.txt"))));
}

TEST_F(Runner, anEmptyFolderFinishesOnceWithNothing)
{
    const Progress done = run(QStringLiteral("x"));
    EXPECT_TRUE(done.results.isEmpty());
    EXPECT_EQ(done.filesScanned, 0);
    EXPECT_TRUE(done.isComplete);
    EXPECT_TRUE(progressReports.empty());
}

TEST_F(Runner, keepsFiveHundredMatchesOfAFile)
{
    write(QStringLiteral("many.txt"), QByteArray("x ").repeated(700));
    const Progress done = run(QStringLiteral("x"));
    ASSERT_EQ(done.results.size(), 1);
    EXPECT_EQ(done.results.front().matches.size(), 500);
    EXPECT_TRUE(done.hitLimit);
}

TEST_F(Runner, stopsWhenTheMatchesInAllReachTheCap)
{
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
    ProjectSearchRunner::Options options;
    options.maxFiles = 10;
    const Progress done = run(QStringLiteral("x"), {}, options);
    EXPECT_EQ(done.filesScanned, 10);
    EXPECT_TRUE(done.hitLimit);
}

TEST_F(Runner, passesOverLargeAndBinaryFiles)
{
    const qint64 limit = ProjectSearchRunner::Options{}.maxFileSize;
    QByteArray exact(limit, 'a');
    exact.replace(0, 6, "needle");
    write(QStringLiteral("exact.txt"), exact);
    QByteArray over(limit + 1, 'a');
    over.replace(0, 6, "needle");
    write(QStringLiteral("over.txt"), over);
    write(QStringLiteral("zeroEarly.txt"), QByteArray("needle\0", 7));
    QByteArray zeroLate(9000, 'a');
    zeroLate.replace(0, 6, "needle");
    zeroLate[8500] = '\0';
    write(QStringLiteral("zeroLate.txt"), zeroLate);
    const Progress done = run(QStringLiteral("needle"));
    EXPECT_EQ(paths(done), (QStringList{QStringLiteral("exact.txt"), QStringLiteral("zeroLate.txt")}));
    EXPECT_EQ(done.filesScanned, 4);
}

TEST_F(Runner, searchesOpenDocumentsInTheirCurrentText)
{
    const QString open = write(QStringLiteral("open.txt"), "old text\n");
    QByteArray big(ProjectSearchRunner::Options{}.maxFileSize + 10, 'a');
    const QString large = write(QStringLiteral("large.txt"), big);
    write(QStringLiteral(".hidden.txt"), "needle\n");
    write(QStringLiteral(".git/HEAD.txt"), "needle\n");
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
    EXPECT_EQ(progressReports.front().filesScanned, 1);
    EXPECT_FALSE(progressReports.front().isComplete);
    for (size_t i = 1; i < progressReports.size(); ++i)
        EXPECT_GE(progressReports[i].filesScanned, progressReports[i - 1].filesScanned);
    EXPECT_EQ(done.results.size(), 60);
}

TEST_F(Runner, aSupersededSearchReportsNothing)
{
    for (int i = 0; i < 300; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "needle\n");
    int firstCalls = 0;
    runner.search(folder.path(), SearchQuery(QStringLiteral("needle"), false, false, false), {}, {},
                  [&](const Progress&) { ++firstCalls; }, [&](const Progress&) { ++firstCalls; });
    // Nothing of the first search has been delivered yet: whatever it posts
    // from here on must be dropped.
    const Progress second = run(QStringLiteral("needle"));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(second.results.size(), 300);
}

TEST_F(Runner, aCancelledSearchReportsNothing)
{
    for (int i = 0; i < 100; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "needle\n");
    int calls = 0;
    runner.search(folder.path(), SearchQuery(QStringLiteral("needle"), false, false, false), {}, {},
                  [&](const Progress&) { ++calls; }, [&](const Progress&) { ++calls; });
    runner.cancel();
    // A later search on the same serial worker ends after the cancelled one.
    run(QStringLiteral("zzz"));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace morwick::test
