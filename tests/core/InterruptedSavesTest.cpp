// Saves stopped by a crash: a child process saves and is killed at a point
// of the save, then the launch's recovery runs. A rename save leaves its
// document whole and the launch removes its temporary file; a save in place
// keeps the document's hard links and leaves a complete copy of the new text
// whenever the document may be part new and part old.
#include "core/InterruptedSaves.h"

#include "DocumentTestSupport.h"
#include "core/Document.h"
#include "platform/SaveJournal.h"
#include "textmodel/TextStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace morwick;
using Step = SaveJournal::Step;

namespace {

// Lines, so that the text is laid out as an ordinary document; more than
// one piece of an in-place write.
QByteArray manyLines(char fill)
{
    // Each line is 64 bytes with its newline, so the 20,000 lines come to 1,280,000 bytes. Texts
    // made with different fills have the same size, so a half-written document differs from either
    // text only in its bytes, not in its length.
    QByteArray line(63, fill);
    line += '\n';
    return line.repeated(20000);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty. The texts expected in these tests are not empty,
    // so a missing document still fails its comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hard links to one file share an inode number, while a new file renamed over the path brings its
// own. An unchanged number therefore shows that the file was written in place.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

class InterruptedSavesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The files beside the document: the document and its links, and any
    // temporary file.
    QStringList folderFiles() const
    {
        // The hidden filter is needed because the temporary files' names begin with a dot. Sorting
        // by name lets the result be compared with a literal list.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    static QStringList journalFiles()
    {
        // This folder is not inside m_dir, so entries left here don't vanish with the test's
        // directory and would be counted by a later test. Tests must end with it empty.
        return QDir(SaveJournal::standardFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Opens the file, replaces its text with `bytes`, and saves it in a child
    // process that kills itself with SIGKILL when the save reaches the
    // `occurrence`-th `step`. True when the child died so.
    static bool saveAndCrash(const QString& file, const QByteArray& bytes, Step step, int occurrence)
    {
        // The document is loaded and edited before the fork, so the child has only the save left
        // to do, and the parent's copy is never saved.
        auto document = Document::contentsOf(file);
        TextStorage* storage = document->textStorage();
        storage->replaceCharacters(Range(0, storage->length()), QString::fromUtf8(bytes));
        const pid_t child = ::fork();
        if (child == 0) {
            int seen = 0;
            // The observer is set in the child's own copy of the process, so the parent has
            // nothing to undo. `seen` goes up only when the step matches, so occurrence 1 means
            // the first time that step is reached. SIGKILL can't be handled: no destructor or
            // catch block of the save gets to clean up, just as in a real crash.
            SaveJournal::setStepObserver([&](Step reached) {
                if (reached == step && ++seen == occurrence)
                    ::kill(::getpid(), SIGKILL);
            });
            // Getting past the save means the step was not reached often enough, or the save
            // threw. The child must then leave through _exit: returning would run the rest of the
            // tests a second time, and a plain exit would run handlers and flush buffers copied
            // from the parent.
            try {
                document->save(file, Document::CaretLines::trimmed);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return false;
        // A child that finished normally gives false, so a caller's ASSERT_TRUE also proves that
        // the save really reached the wanted step.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    static std::vector<InterruptedSaves::Unfinished> recover()
    {
        // A new object over a new journal is made for each call, so, as at a launch, nothing is
        // carried over from an earlier recovery except what is on disk.
        return InterruptedSaves(SaveJournal(SaveJournal::standardFolder())).recover();
    }

    // Removed with its contents when the fixture is destroyed. GoogleTest makes a new fixture for
    // each test, so each starts with an empty folder.
    QTemporaryDir m_dir;
};

// ---- Rename saves

TEST_F(InterruptedSavesTest, TheTemporaryFileOfACrashedSaveIsRemovedAndTheDocumentIsWhole)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "old\n");
    // The child dies with the new text written beside the document but not yet renamed over it, so
    // the old text is still under the document's name.
    ASSERT_TRUE(saveAndCrash(file, "new\n", Step::temporaryWritten, 1));
    ASSERT_EQ(folderFiles().size(), 2) << folderFiles().join(u' ').toStdString();

    // Nothing is handed back to the caller: the document is whole, so the temporary file and its
    // journal entry can simply go.
    EXPECT_TRUE(recover().empty());
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(contents(file), QByteArray("old\n"));
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST_F(InterruptedSavesTest, TheTemporaryFileOfARunningSaveStays)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "old\n");
    SaveJournal journal(SaveJournal::standardFolder());
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // The entry is held in `running` until the reset at the end. The temporary file's descriptor
    // is closed straight away, so it is the held entry, not an open file, that has to mark this
    // save as running.
    SaveJournal::Temporary running = journal.createTemporary(SaveJournal::Kind::rename, folder, QFile::encodeName(file));
    ASSERT_GE(running.fd, 0);
    ::close(running.fd);
    // A dead save's entry that names the same file changes nothing.
    SaveJournal::Temporary dead = journal.createTemporary(SaveJournal::Kind::rename, folder, QFile::encodeName(file));
    ASSERT_GE(dead.fd, 0);
    ::close(dead.fd);
    ::unlink(dead.path.constData());
    // The temporary file is already unlinked, so recovery meets an entry whose file is gone.
    // `dead` is still in scope during recover(), yet its entry must not be left afterwards, so
    // after keep() it no longer counts as a running save.
    dead.entry->keep();
    QFile entry(QDir(SaveJournal::standardFolder()).filePath(QStringLiteral("Ab12Cd.save")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Written by hand, with no save behind it, this entry points at the running save's temporary
    // file. Removing the file on its word would take it away from a save that still needs it.
    entry.write(SaveJournal::encode({SaveJournal::Kind::rename, SaveJournal::Stage::writingCopy, QFile::encodeName(file), running.path}));
    entry.close();

    EXPECT_TRUE(recover().empty());
    EXPECT_TRUE(QFile::exists(QFile::decodeName(running.path)));
    // Three entries existed before recovery. The one given up with keep() and the handwritten one
    // are cleared.
    EXPECT_EQ(journalFiles().size(), 1); // the running save's own
    running.entry.reset();
    ::unlink(running.path.constData());
}

TEST_F(InterruptedSavesTest, AFileAnEntryNamesIsRemovedOnlyWhenItIsATemporaryFileOfTheDocument)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "kept\n");
    const QString other = path(QStringLiteral("b.txt"));
    writeFile(other, "kept too\n");
    // No save has run in this test, so the folder for the handwritten entries may not exist yet.
    QDir().mkpath(SaveJournal::standardFolder());
    // The lambda returns nothing because ASSERT_TRUE needs a void function, and a failure leaves
    // only the lambda. The entry is flushed and closed when the QFile goes out of scope.
    const auto leave = [](const QString& name, const QByteArray& document, const QByteArray& copy) {
        QFile entry(QDir(SaveJournal::standardFolder()).filePath(name));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(SaveJournal::encode({SaveJournal::Kind::rename, SaveJournal::Stage::writingCopy, document, copy}));
    };
    // The first entry names the document itself as its copy and the second names an unrelated
    // neighbour. Deleting whatever an entry names would lose the user's text in both cases.
    leave(QStringLiteral("Ab12Cd.save"), QFile::encodeName(file), QFile::encodeName(file));
    leave(QStringLiteral("Ef34Gh.save"), QFile::encodeName(file), QFile::encodeName(other));
    // This name has the form of a temporary file, but no entry mentions it. It has to survive, so
    // recovery must work from the journal and not from names found in the folder.
    writeFile(path(QStringLiteral(".a.txt.morwick-Ij56Kl")), "named by no entry\n");

    EXPECT_TRUE(recover().empty());
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral(".a.txt.morwick-Ij56Kl"), QStringLiteral("a.txt"),
                                          QStringLiteral("b.txt")}));
    EXPECT_TRUE(journalFiles().isEmpty());
}

// ---- Saves in place

struct CrashRow {
    const char* name;
    Step step;
    int occurrence;
    // What the document's path should hold after the crash and before recovery: the old text, new
    // text at the front with old text at the end, or the whole new text.
    enum class Document { old, mixed, saved } document;
    // Whether recover() should hand the save back with a complete copy. It is false once the
    // document itself holds all of the new text.
    bool offered;
};

std::ostream& operator<<(std::ostream& out, const CrashRow& row) { return out << row.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class InterruptedInPlaceSave : public InterruptedSavesTest, public testing::WithParamInterface<CrashRow> {};

TEST_P(InterruptedInPlaceSave, KeepsTheHardLinkAndLosesNoText)
{
    const CrashRow& row = GetParam();
    const QString file = path(QStringLiteral("a.txt"));
    const QString link = path(QStringLiteral("b.txt"));
    const QByteArray old = manyLines('o');
    const QByteArray saved = manyLines('n');
    writeFile(file, old);
    // The second link is what calls for a save in place: renaming a new file over a.txt would
    // leave b.txt with the old text.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    const ino_t inode = inodeOf(file);

    ASSERT_TRUE(saveAndCrash(file, saved, row.step, row.occurrence));
    const QByteArray onDisk = contents(file);
    switch (row.document) {
    case CrashRow::Document::old:
        ASSERT_EQ(onDisk, old);
        break;
    case CrashRow::Document::mixed:
        // Only the two ends are checked, since where the write stopped depends on the size of a
        // piece. New text in front and old text behind shows that the document is overwritten from
        // front to back.
        ASSERT_TRUE(onDisk.startsWith(saved.left(1000)) && onDisk.endsWith(old.right(1000)));
        break;
    case CrashRow::Document::saved:
        ASSERT_EQ(onDisk, saved);
        break;
    }

    std::vector<InterruptedSaves::Unfinished> unfinished = recover();
    // An assertion that ends the test, because front() below must not be called on an empty
    // vector.
    ASSERT_EQ(unfinished.size(), row.offered ? 1u : 0u);
    if (row.offered) {
        // Both versions: the document as it is, and the complete new text.
        InterruptedSaves::Unfinished& save = unfinished.front();
        EXPECT_EQ(save.document, QFile::encodeName(file));
        EXPECT_TRUE(save.documentExists);
        EXPECT_EQ(contents(QFile::decodeName(save.copy)), saved);
        EXPECT_EQ(contents(file), onDisk);
        // Until the caller settles it, a later launch still finds it.
        save.keep();
        // Destroying the handle stands for the program ending before the user decides. After
        // keep(), the entry and the copy must outlive it for the second recover() to find them.
        unfinished.clear();
        unfinished = recover();
        ASSERT_EQ(unfinished.size(), 1u);
        // Settling ends the matter: the checks below expect both the copy and the journal entry to
        // be gone.
        unfinished.front().settle();
    }
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(journalFiles().isEmpty());
    // Checked after recovery, so this covers both the interrupted save and the recovery: neither
    // may put a new file in the document's place.
    EXPECT_EQ(inodeOf(file), inode);
    EXPECT_EQ(inodeOf(link), inode);
    EXPECT_EQ(contents(file), onDisk);
}

INSTANTIATE_TEST_SUITE_P(
    InterruptedSaves, InterruptedInPlaceSave,
    testing::Values(CrashRow{"before_the_document_changed", Step::copyComplete, 1, CrashRow::Document::old, true},
                    CrashRow{"with_the_document_part_written", Step::documentPartWritten, 1,
                             CrashRow::Document::mixed, true},
                    CrashRow{"after_the_document_was_written", Step::documentWritten, 1,
                             CrashRow::Document::saved, false}),
    [](const testing::TestParamInfo<CrashRow>& info) { return std::string(info.param.name); });

TEST_F(InterruptedSavesTest, AFinishedSaveInPlaceKeepsTheLinkAndLeavesNoCopy)
{
    const QString file = path(QStringLiteral("a.txt"));
    const QString link = path(QStringLiteral("b.txt"));
    writeFile(file, manyLines('o'));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    auto document = Document::contentsOf(file);
    TextStorage* storage = document->textStorage();
    storage->replaceCharacters(Range(0, storage->length()), QString::fromUtf8(manyLines('n')));
    std::vector<Step> steps;
    // This save runs in the test's own process, so the observer would stay set for later tests and
    // refer to a dead `steps`. Unobserve clears it even when an assertion returns early, and being
    // declared after `steps` it is destroyed first.
    SaveJournal::setStepObserver([&](Step step) { steps.push_back(step); });
    struct Unobserve {
        ~Unobserve() { SaveJournal::setStepObserver({}); }
    } unobserve;
    document->save(file, Document::CaretLines::trimmed);
    // Reading through the other link shows that the shared file was written, not just the name
    // that was saved.
    EXPECT_EQ(contents(link), manyLines('n'));
    EXPECT_EQ(inodeOf(link), inodeOf(file));
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(journalFiles().isEmpty());
    // With the copy complete first and the document written last, at least two reports must come
    // in between, as the text takes more than one piece.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps.front(), Step::copyComplete);
    EXPECT_EQ(steps.back(), Step::documentWritten);
}

TEST_F(InterruptedSavesTest, ComparesFilesByTheirBytes)
{
    writeFile(path(QStringLiteral("a")), manyLines('x'));
    writeFile(path(QStringLiteral("b")), manyLines('x'));
    QByteArray changed = manyLines('x');
    // The last byte is the newline, so this changes the last 'x'. The sizes stay equal and only a
    // comparison that reads to the end finds the difference.
    changed[changed.size() - 2] = 'y';
    writeFile(path(QStringLiteral("c")), changed);
    // One byte shorter and otherwise the same, so comparing only the common length would wrongly
    // find a match.
    writeFile(path(QStringLiteral("d")), manyLines('x').chopped(1));
    const auto same = [&](const char* a, const char* b) {
        return InterruptedSaves::sameBytes(QFile::encodeName(path(QString::fromLatin1(a))),
                                           QFile::encodeName(path(QString::fromLatin1(b))));
    };
    EXPECT_TRUE(same("a", "b"));
    EXPECT_FALSE(same("a", "c"));
    EXPECT_FALSE(same("a", "d"));
    EXPECT_FALSE(same("a", "missing"));
}

} // namespace
