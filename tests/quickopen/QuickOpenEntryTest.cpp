// Quick open's candidates: the open documents first, then the folder's
// files in walk order, each file once; the walk off the main thread hands
// over exactly the files of a walk done in place, in the same order.

#include "core/Document.h"
#include "platform/NativePath.h"
#include "quickopen/QuickOpenEntry.h"
#include "quickopen/QuickOpenFileWalk.h"
#include "support/ByteNamedFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace morwick;

namespace {

// The fixture writes real files into a temporary folder, and its tests compare the entries made
// from them with the list quick open should show. Paths from write() and root() both go through
// Document::standardizedPath, so a test can hand them to build() or compare them with an entry's
// detail directly. Most tests use the list build() returns in one call. The last two start a
// QuickOpenFileWalk instead, whose results come later through callbacks, so they wait for its end
// before checking anything.
class QuickOpenEntries_ : public ::testing::Test {
protected:
    // Parent folders are made first because QFile::open creates only the file. The check is
    // EXPECT_TRUE since a fatal assertion cannot stand in a function that returns a value. The
    // bytes reach the disk when `file` is destroyed on return.
    QString write(const QString& name, const QByteArray& bytes = "text\n")
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Document::standardizedPath(path);
    }
    QString root() const { return Document::standardizedPath(folder.path()); }

    QTemporaryDir folder;
};

// Keeps order and repeats, so callers can check both the sequence and how often a file is listed.
QStringList details(const QList<QuickOpenEntry>& entries)
{
    QStringList result;
    for (const QuickOpenEntry& entry : entries)
        result << entry.detail;
    return result;
}

TEST_F(QuickOpenEntries_, openDocumentsComeFirstAndFilesOnce)
{
    const QString inside = write("src/app/server.js");
    write("README.md");
    write(".env.md");
    write(".git/config.md");
    QTemporaryDir elsewhere;
    const QString outsidePath = elsewhere.filePath("notes.txt");
    QFile outside(outsidePath);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("x");
    // Closing flushes the buffered byte before contentsOf() opens the same path below.
    outside.close();

    std::shared_ptr<Document> open = Document::contentsOf(inside);
    std::shared_ptr<Document> far = Document::contentsOf(outsidePath);
    auto untitled = std::make_shared<Document>();
    // The documents are passed in the order expected at entries 0, 1 and 2. The folder holds four
    // files, far below 5000, so the limit flag must stay false.
    const QuickOpenEntries::Built built = QuickOpenEntries::build(root(), {untitled, open, far}, 5000);

    // Fatal, because the at() calls below would index past the end of a shorter list.
    ASSERT_GE(built.entries.size(), 3);
    EXPECT_EQ(built.entries.at(0).name, QStringLiteral("untitled"));
    EXPECT_EQ(built.entries.at(0).detail, QString());
    EXPECT_FALSE(built.entries.at(0).path);
    EXPECT_EQ(built.entries.at(1).detail, QStringLiteral("src/app/server.js"));
    // Compares identity: the entry must lead to the document already open, not to a second one for
    // the same file.
    EXPECT_EQ(built.entries.at(1).document.lock(), open);
    // This file lies outside the root, so its detail is the whole path instead of a relative one.
    EXPECT_EQ(built.entries.at(2).detail, Document::standardizedPath(outsidePath));
    const QStringList all = details(built.entries);
    EXPECT_EQ(all.count(QStringLiteral("src/app/server.js")), 1);
    EXPECT_TRUE(all.contains(QStringLiteral("README.md")));
    // A dot file is listed; the skipped folder's contents are not.
    EXPECT_TRUE(all.contains(QStringLiteral(".env.md")));
    EXPECT_FALSE(all.contains(QStringLiteral(".git/config.md")));
    EXPECT_FALSE(built.hitFileScanLimit);
}

TEST_F(QuickOpenEntries_, aNameThatIsNotUtf8ShowsAsReadAndKeepsItsBytes)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, but here `n` or `.` follows it, so each
    // one decodes to a single U+FFFD. Neither character is a hex digit, which is why the \xe9
    // escapes end where they should.
    const QByteArray rootBytes = NativePath::encode(root());
    const morwick::test::EmptiedAtEnd emptied{rootBytes};
    ASSERT_EQ(::mkdir(QByteArray(rootBytes + "/p\xe9n").constData(), 0755), 0);
    ASSERT_TRUE(morwick::test::writeNamed(QByteArray(rootBytes + "/p\xe9n/caf\xe9.txt")));
    const QuickOpenEntries::Built built = QuickOpenEntries::build(root(), {}, 5000);
    ASSERT_EQ(built.entries.size(), 1);
    const QuickOpenEntry& entry = built.entries.front();
    EXPECT_EQ(entry.name, QStringLiteral("caf\uFFFD.txt"));
    EXPECT_EQ(entry.detail, QStringLiteral("p\uFFFDn/caf\uFFFD.txt"));
    ASSERT_TRUE(entry.path);
    // The shown name has lost the original byte, so only the entry's path can still reach the
    // file.
    EXPECT_EQ(NativePath::encode(*entry.path), QByteArray(rootBytes + "/p\xe9n/caf\xe9.txt"));
}

TEST_F(QuickOpenEntries_, theWalkStopsAtItsLimit)
{
    const QString first = write("a.txt");
    write("b.txt");
    write("c.txt");
    // Three files against a limit of 2: two entries come back and the flag is set.
    const QuickOpenEntries::Built walked = QuickOpenEntries::build(root(), {}, 2);
    EXPECT_TRUE(walked.hitFileScanLimit);
    EXPECT_EQ(walked.entries.size(), 2);
    // An open file the walk meets counts toward the limit but is listed once.
    std::shared_ptr<Document> open = Document::contentsOf(first);
    const QuickOpenEntries::Built withOpen = QuickOpenEntries::build(root(), {open}, 2);
    EXPECT_TRUE(withOpen.hitFileScanLimit);
    // The open document adds one entry ahead of the walk's two. If a.txt is among those two it is
    // not added again, giving 2 entries; otherwise there are 3.
    EXPECT_LE(withOpen.entries.size(), 3);
    EXPECT_EQ(details(withOpen.entries).count(QStringLiteral("a.txt")), 1);
    // A limit equal to the number of files cuts nothing off, so it does not count as hit.
    EXPECT_FALSE(QuickOpenEntries::build(root(), {}, 3).hitFileScanLimit);
}

TEST(QuickOpenEntry, fileScoreFavoursTheName)
{
    const QuickOpenEntry byName{"fm.txt", "x/y", std::nullopt, {}};
    // The same match is worth 7 in the detail below; in the name it is doubled and 10 is added,
    // giving 24.
    EXPECT_EQ(QuickOpenEntry::score("fm", byName), 2 * 7 + 10);
    const QuickOpenEntry byDetail{"zzz", "fm/zzz", std::nullopt, {}};
    EXPECT_EQ(QuickOpenEntry::score("fm", byDetail), 7);
    const QuickOpenEntry neither{"zzz", "zzz", std::nullopt, {}};
    // No match is nullopt rather than 0, which keeps it apart from a weak match.
    EXPECT_EQ(QuickOpenEntry::score("fm", neither), std::nullopt);
    // A name scoring 0 still gets 10 and beats a detail-only match below 10.
    const QuickOpenEntry weakName{"xfxxxxxxxxxxxxxm", "", std::nullopt, {}};
    EXPECT_EQ(QuickOpenEntry::score("fm", weakName), 10);
    EXPECT_GT(*QuickOpenEntry::score("fm", weakName), *QuickOpenEntry::score("fm", byDetail));
}

TEST_F(QuickOpenEntries_, theBackgroundWalkDeliversTheSameFilesInTheSameOrder)
{
    // Spreads the files over seven folders, so that 8 becomes d1/f8.txt. With 1200 files and a
    // limit of 1000, both walks are cut short and must also choose the same 1000.
    for (int i = 0; i < 1200; ++i)
        write(QStringLiteral("d%1/f%2.txt").arg(i % 7).arg(i));
    const QuickOpenEntries::Built inPlace = QuickOpenEntries::build(root(), {}, 1000);

    QuickOpenFileWalk walk;
    // Kept outside the callback so that it carries over from one batch to the next.
    QSet<QString> seen;
    QList<QuickOpenEntry> arrived;
    // Empty until the walk reports its end, which tells "still running" from "ended below the
    // limit".
    std::optional<bool> hitLimit;
    int batches = 0;
    walk.start(
        root(), 1000,
        [&](const QStringList& paths) {
            ++batches;
            for (const QString& path : paths) {
                if (auto entry = QuickOpenEntries::fromFile(root(), path, seen))
                    arrived.append(*entry);
            }
        },
        [&](bool hit) { hitLimit = hit; });
    ASSERT_EVENTUALLY_WITHIN(hitLimit.has_value(), 60000);
    EXPECT_TRUE(*hitLimit);
    EXPECT_TRUE(inPlace.hitFileScanLimit);
    EXPECT_EQ(details(arrived), details(inPlace.entries));
    EXPECT_GE(batches, 1);
    EXPECT_FALSE(walk.isRunning());
}

TEST_F(QuickOpenEntries_, aCancelledWalkDeliversNothingMore)
{
    for (int i = 0; i < 300; ++i)
        write(QStringLiteral("f%1.txt").arg(i));
    QuickOpenFileWalk walk;
    int delivered = 0;
    bool finished = false;
    walk.start(root(), 5000, [&](const QStringList&) { ++delivered; }, [&](bool) { finished = true; });
    // Called before the test lets the event loop run, so nothing of this walk may have been
    // delivered yet.
    walk.cancel();
    // A later walk of the same object runs to its end; the first never reports.
    bool secondDone = false;
    // A separate object, untouched by the cancel. Waiting for its end also gives the cancelled
    // walk time to report, if it still would.
    QuickOpenFileWalk other;
    other.start(root(), 5000, [](const QStringList&) {}, [&](bool) { secondDone = true; });
    ASSERT_EVENTUALLY_WITHIN(secondDone, 60000);
    // Runs what is still queued, so a late delivery would be counted before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(finished);
}

} // namespace
