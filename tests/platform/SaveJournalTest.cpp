// The save journal: entries written whole before their files, held by the
// saving process, found again when the process is gone.
#include "platform/SaveJournal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;
using JournalKind = SaveJournal::Kind;
using Stage = SaveJournal::Stage;

namespace {

// Each test gets a temporary directory of its own, deleted with its contents when the fixture
// goes. The "saves" path inside it isn't made up front, so a test can let the journal make the
// folder, fill it with left entries, or block it with a plain file.
class SaveJournalTest : public testing::Test {
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("saves")); }
    QByteArray folderBytes() const { return QFile::encodeName(folder()); }

    // An entry as a process that died leaves it: whole, held by nobody.
    void leaveEntry(const QByteArray& name, const QByteArray& bytes) const
    {
        // Succeeds when the folder is already there, so one test can leave several entries.
        QDir().mkpath(folder());
        QFile file(folder() + QLatin1Char('/') + QFile::decodeName(name));
        // An ASSERT here returns from this helper only. The test is marked as failed but runs on
        // without the entry.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes as the helper returns, which flushes the bytes and leaves no open
        // descriptor that could pass for a holder.
        file.write(bytes);
    }

    QStringList files() const
    {
        // Hidden is needed because unfinished entries have names starting with a dot. Without it,
        // a check for an empty folder would pass with one still there.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
};

struct CodingRow {
    const char* name;
    SaveJournal::Record record;
};

std::ostream& operator<<(std::ostream& out, const CodingRow& row) { return out << row.name; }

class SaveJournalCoding : public testing::TestWithParam<CodingRow> {};

TEST_P(SaveJournalCoding, AnEntryReadsBackAsItWasWritten)
{
    // decode gives an optional, which equals a plain record only if it holds one with the same
    // values, so a refused entry fails here too.
    EXPECT_EQ(SaveJournal::decode(SaveJournal::encode(GetParam().record)), GetParam().record);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    SaveJournal, SaveJournalCoding,
    testing::Values(CodingRow{"rename", {JournalKind::rename, Stage::writingCopy, "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd"}},
                    CodingRow{"in_place_copy_complete",
                              {JournalKind::inPlace, Stage::copyComplete, "/d/a.txt", "/s/.a.txt.morwick-Ab12Cd"}},
                    // Any byte but NUL may be in a path, a line break too.
                    CodingRow{"paths_of_any_bytes",
                              {JournalKind::inPlace, Stage::writingCopy, "/d/\xff\n b.txt", "/d/.\xff\n b.txt.morwick-x"}}),
    [](const testing::TestParamInfo<CodingRow>& info) { return std::string(info.param.name); });

TEST(SaveJournal, RefusesWhatIsNotAWholeEntry)
{
    const QByteArray whole = SaveJournal::encode({JournalKind::inPlace, Stage::copyComplete, "/d/a.txt", "/d/.a.txt.morwick-x"});
    // The untouched bytes must read first, or the refusals below would prove nothing. The copy's
    // one-letter suffix is no obstacle: decode judges the entry's form, while isTemporaryOf judges
    // names.
    EXPECT_TRUE(SaveJournal::decode(whole));
    EXPECT_FALSE(SaveJournal::decode(QByteArray()));
    // A single lost byte at the end is enough to refuse the entry.
    EXPECT_FALSE(SaveJournal::decode(whole.chopped(1)));
    EXPECT_FALSE(SaveJournal::decode(whole.left(whole.size() / 2)));
    EXPECT_FALSE(SaveJournal::decode(whole + "more\n"));
    QByteArray stage = whole;
    // "stage " is six characters long, so this is the first byte of the stage's value. The length
    // stays the same, so only the content can give the change away.
    stage[stage.indexOf("stage ") + 6] = 'x';
    EXPECT_FALSE(SaveJournal::decode(stage));
    QByteArray path = whole;
    path.replace("document ", "document !");
    EXPECT_FALSE(SaveJournal::decode(path));
}

TEST_F(SaveJournalTest, ARunningSavesEntryIsHeldAndGoesWhenTheSaveEnds)
{
    SaveJournal journal(folder());
    const SaveJournal::Record record{JournalKind::rename, Stage::writingCopy, "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd"};
    {
        // The optional sets how long the save lasts: leaving the inner block destroys the entry,
        // and that alone must delete its file.
        std::optional<SaveJournal::Entry> entry = journal.begin(record);
        ASSERT_TRUE(entry);
        // Hidden files are counted, so this also shows that no unfinished entry stays beside the
        // whole one.
        ASSERT_EQ(files().size(), 1);
        QFile file(QFile::decodeName(entry->path()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(SaveJournal::decode(file.readAll()), record);
        // The hold must count even within the process that has it. The entry therefore shows up
        // through its copy in liveCopies and not as something left to recover.
        const SaveJournal::Scan scan = journal.scan();
        EXPECT_TRUE(scan.left.empty());
        EXPECT_EQ(scan.liveCopies, QList<QByteArray>{record.copy});
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveJournalTest, TheStageMovesOnInTheEntryItself)
{
    SaveJournal journal(folder());
    std::optional<SaveJournal::Entry> entry =
        journal.begin({JournalKind::inPlace, Stage::writingCopy, "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd"});
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->noteCopyComplete());
    QFile file(QFile::decodeName(entry->path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read from disk and not asked of the entry object, because a later launch has only the file
    // to go by.
    const std::optional<SaveJournal::Record> record = SaveJournal::decode(file.readAll());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->stage, Stage::copyComplete);
}

TEST_F(SaveJournalTest, AnEntryNobodyHoldsIsLeftForTheLaunchHeldWhileItIsHandled)
{
    const SaveJournal::Record record{JournalKind::inPlace, Stage::copyComplete, "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd"};
    leaveEntry("Qw34Er.save", SaveJournal::encode(record));
    leaveEntry("Zx56Cv.save", "not an entry");
    SaveJournal journal(folder());
    SaveJournal::Scan scan = journal.scan();
    // The unreadable entry is returned as well, without a record, so whoever handles the scan can
    // still keep or remove it.
    ASSERT_EQ(scan.left.size(), 2u);
    EXPECT_TRUE(scan.liveCopies.isEmpty());
    // Counting avoids relying on the order of the scan: exactly one of the two entries must carry
    // a record.
    int read = 0;
    for (const SaveJournal::Scan::Left& left : scan.left) {
        if (left.record) {
            ++read;
            EXPECT_EQ(*left.record, record);
        }
    }
    EXPECT_EQ(read, 1);
    // A second look while the first holds them sees them as taken.
    EXPECT_TRUE(journal.scan().left.empty());
    // Either entry may come first, and the result is the same: of two files, keep leaves one in
    // place and remove deletes the other.
    scan.left.front().entry.keep();
    scan.left.back().entry.remove();
    EXPECT_EQ(files().size(), 1);
}

TEST_F(SaveJournalTest, AnEntryADeadProcessNeverFinishedWritingIsRemoved)
{
    // Unlike a broken ".save" entry, which is reported without a record, a ".pending-" file nobody
    // holds is deleted by the scan itself and not reported.
    leaveEntry(".pending-Ab12Cd", "morwick-sa");
    SaveJournal journal(folder());
    EXPECT_TRUE(journal.scan().left.empty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveJournalTest, ATemporaryFileIsNamedInTheJournalBeforeItIsMade)
{
    SaveJournal journal(folder());
    const QByteArray documentFolder = QFile::encodeName(m_dir.path());
    const QByteArray document = documentFolder + QByteArray("/a.txt");
    SaveJournal::Temporary made = journal.createTemporary(JournalKind::rename, documentFolder, document);
    // The descriptor is the caller's to close. Closing it doesn't end the save: the entry is held
    // separately, and the copy still counts as live below.
    ASSERT_GE(made.fd, 0);
    ::close(made.fd);
    ASSERT_TRUE(made.entry);
    EXPECT_TRUE(made.path.startsWith(QByteArray(documentFolder + "/.a.txt.morwick-")));
    EXPECT_TRUE(SaveRecovery::isTemporaryOf(document, made.path, journal.folder()));
    struct stat info {};
    ASSERT_EQ(::stat(made.path.constData(), &info), 0);
    // The mask drops the file type bits. The file takes a document's text, so only its owner may
    // read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(journal.scan().liveCopies, QList<QByteArray>{made.path});
    ::unlink(made.path.constData());
}

// A rename save leaves the document whole until the end, so going without an entry risks no more
// than a stray temporary file. An in-place save writes over the document, and without an entry a
// later launch couldn't find the whole copy.
TEST_F(SaveJournalTest, AnInPlaceSaveNeedsItsEntryARenameSaveDoesNot)
{
    // A file where the journal's folder would be: no entry can be written.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SaveJournal journal(folder());
    const QByteArray documentFolder = QFile::encodeName(m_dir.path());
    const QByteArray document = documentFolder + QByteArray("/a.txt");
    SaveJournal::Temporary rename = journal.createTemporary(JournalKind::rename, documentFolder, document);
    ASSERT_GE(rename.fd, 0);
    ::close(rename.fd);
    ::unlink(rename.path.constData());
    EXPECT_FALSE(rename.entry);
    SaveJournal::Temporary inPlace = journal.createTemporary(JournalKind::inPlace, documentFolder, document);
    EXPECT_LT(inPlace.fd, 0);
    EXPECT_NE(inPlace.error, 0);
    // A refused save must not leave a temporary file behind, since no entry would lead to it.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(inPlace.path)));
}

} // namespace
