/*
 * These tests run the static functions of SessionStore against real files and folders, then check
 * what is left on disk, what was logged and which failure is reported. A save writes the scratch
 * texts first and the session file after them; a discard only marks a text, and the next whole
 * save deletes its file unless the record still names it. The folder in use, the marks, the last
 * failure and the observer belong to the whole process, so a test that moves the store or sets an
 * observer puts that back before it ends. Full disks and separate processes are covered by a
 * parameterized fixture and by running this test program as a child.
 */
#include "Launching.h"

#include "app/SessionStore.h"
#include "core/TextFormat.h"
#include "support/OwnProcess.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cmath>

using namespace morwick;
using morwick::test::heldTab;

namespace {

using Record = SessionRecord;

// Held as qint64, the type QFileInfo::size() returns, so sums such as 3 * TextFormatLimit + 1 are
// worked out in 64 bits and compare without a change of type.
constexpr qint64 TextFormatLimit = TextFormat::maximumFileSize;

// Collects warning lines while alive.
class LogCapture {
public:
    // The handler is a plain function pointer, so its lambda can capture nothing and has to reach
    // the list through a static function. The list outlives each capture, which is why it is
    // emptied here.
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            // The message type is ignored and nothing is passed on to the previous handler. A
            // debug line from anywhere would therefore count too in the tests that expect an exact
            // number of lines.
            lines().append(message);
        });
    }
    // Puts back the handler found at construction. Captures that overlap must end in reverse
    // order, or an older handler would be installed over a live one.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// Builds one window with one pane and a tab for each identifier, in the order given. An empty list
// still gives a window whose pane has no tabs, which is not the same as Record() with no window at
// all.
Record recordHolding(const QStringList& scratchIDs)
{
    Record::Pane pane;
    for (const QString& id : scratchIDs)
        pane.tabs.append(heldTab(id));
    Record::Window window;
    window.layout = {pane};
    Record record;
    record.windows = {window};
    return record;
}

QString scratchFolder()
{
    return SessionStore::directory() + QStringLiteral("/scratch");
}

// Hidden entries and folders are listed too, so a stray temporary file would make a comparison
// fail. Sorting makes the result independent of the order the file system gives; by character code
// ".hidden" comes before "A.txt", and capitals before small letters. A missing folder gives an
// empty list.
QStringList scratchFiles()
{
    QStringList files = QDir(scratchFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.sort();
    return files;
}

// Makes the parent folders first, since QFile does not create them. A failed ASSERT_TRUE leaves
// only this helper, marking the test as failed while its body runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both come back as an empty array, so tests that care about the
// difference also ask QFileInfo::exists().
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SessionStore, TheUsualFolderIsMorwickInTheDataFolderOfTheEnvironment)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // With the variable unset, the path expected below would shrink to "/Morwick" at the root, so
    // the test stops here instead.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(SessionStore::usualDirectory(), data + QStringLiteral("/Morwick"));
    // Each test has its own (the test start points the store there).
    const QString folder = SessionStore::directory();
    EXPECT_EQ(folder, SessionStore::usualDirectory());
    EXPECT_FALSE(QFileInfo::exists(folder)); // working it out creates nothing
    EXPECT_EQ(SessionStore::sessionFilePath(), folder + QStringLiteral("/session.json"));
}

TEST(SessionStore, ASaveWritesTheTextsAndTheFileAndSweepsOnlyDiscardedTexts)
{
    writeFile(scratchFolder() + QStringLiteral("/OLD.txt"), "left from an earlier run");
    writeFile(scratchFolder() + QStringLiteral("/GONE.txt"), "closed with Don't Save");
    writeFile(scratchFolder() + QStringLiteral("/.hidden"), "");
    // This call leaves GONE.txt in place; the save below is what removes it. OLD.txt differs from
    // it only in never having been discarded.
    SessionStore::discardScratch(QStringLiteral("GONE"));
    const Record record = recordHolding({QStringLiteral("A")});
    // The é takes two bytes in UTF-8, so comparing raw bytes below also checks the encoding of the
    // file, which a round trip through readScratch() would not show.
    SessionStore::save(record, {{QStringLiteral("A"), QStringLiteral("héllo\nworld")}});

    EXPECT_EQ(Record::decode(readFile(SessionStore::sessionFilePath())), record);
    EXPECT_EQ(readFile(SessionStore::scratchFilePath(QStringLiteral("A"))), QStringLiteral("héllo\nworld").toUtf8());
    // A text no record names is still the user's: only the discarded one goes.
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("OLD.txt")}));
}

TEST(SessionStore, ATextNoRecordNamesOutlivesEverySave)
{
    // Writes the text without any session file, the state a crash leaves when it comes between
    // holding a text and saving the record that names it.
    SessionStore::writeScratch({{QStringLiteral("UNNAMED"), QStringLiteral("written before a crash")}});
    SessionStore::save(Record(), {});
    SessionStore::save(recordHolding({QStringLiteral("OTHER")}), {{QStringLiteral("OTHER"), QStringLiteral("t")}});
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("UNNAMED")), QStringLiteral("written before a crash"));
}

// Naming a discarded text in a save must remove its mark, not just spare the file once. Here A is
// marked, then named by the second save, then named by nobody in the third. If the mark had
// survived the second save, the third would delete A.txt.
TEST(SessionStore, ADiscardedTextASaveStillNamesIsTakenBackIntoUse)
{
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    SessionStore::discardScratch(QStringLiteral("A"));
    // No text is passed for A, so nothing rewrites its file: it can only exist afterwards if the
    // discard left it alone.
    SessionStore::save(recordHolding({QStringLiteral("A")}), {});
    EXPECT_TRUE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("A"))));
    SessionStore::save(Record(), {});
    EXPECT_TRUE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("A"))));
}

TEST(SessionStore, ASaveWithoutTextsStillMakesTheScratchFolder)
{
    SessionStore::save(Record(), {});
    EXPECT_TRUE(QFileInfo(scratchFolder()).isDir());
    EXPECT_TRUE(QFileInfo::exists(SessionStore::sessionFilePath()));
}

TEST(SessionStore, WritingNoScratchTextsCreatesNothing)
{
    SessionStore::writeScratch({});
    // Looks at the whole folder of the store, not just scratch: with an empty list even the parent
    // must not appear, unlike a save, which makes both.
    EXPECT_FALSE(QFileInfo::exists(SessionStore::directory()));
}

// A slash in an identifier would otherwise lead into a subfolder. Both "/" and "." become "_", so
// "a/b.c" is held in "a_b_c.txt". The save that follows names the same identifier and must arrive
// at the same file.
TEST(SessionStore, ScratchFileNamesReplaceSlashesAndDots)
{
    SessionStore::writeScratch({{QStringLiteral("a/b.c"), QStringLiteral("text")}});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("a_b_c.txt")});
    EXPECT_FALSE(QFileInfo::exists(SessionStore::sessionFilePath()));
    SessionStore::save(recordHolding({QStringLiteral("a/b.c")}), {});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("a_b_c.txt")});
}

// Each name stands for one case. X is discarded but named by the record, so X.txt stays. Y is
// discarded and unnamed, so Y.txt goes, while Y.bak stays because it is not a .txt file. Z was
// never discarded. "a/b.c" has to go through the naming rule before its file a_b_c.txt can be
// found and deleted.
TEST(SessionStore, TheSweepDeletesOnlyTheTextFilesOfDiscardedTexts)
{
    for (const char* name : {"X.txt", "X.bak", "Y.txt", "Y.bak", "Z.txt", "a_b_c.txt"})
        writeFile(scratchFolder() + QLatin1Char('/') + QLatin1String(name), "x");
    for (const char* id : {"X", "Y", "a/b.c"})
        SessionStore::discardScratch(QString::fromLatin1(id));
    SessionStore::save(recordHolding({QStringLiteral("X")}), {});
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral("X.bak"), QStringLiteral("X.txt"), QStringLiteral("Y.bak"),
                                           QStringLiteral("Z.txt")}));
}

TEST(SessionStore, TheSweepKeepsTheTextsOfClosedWindowsAndTabsWhenNoWindowIsOpen)
{
    // Quitting with every window closed: the texts of the closed ones must
    // outlive the save that records them.
    SessionStore::writeScratch({{QStringLiteral("W"), QStringLiteral("closed window")},
                                {QStringLiteral("T"), QStringLiteral("closed tab")}});
    // The list of open windows stays empty, so W and T are named only through closedWindows and
    // closedTabs.
    Record record;
    record.closedWindows = recordHolding({QStringLiteral("W")}).windows;
    record.closedTabs = QList<Record::Tab>{heldTab(QStringLiteral("T"))};
    SessionStore::save(record, {});
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral("T.txt"), QStringLiteral("W.txt")}));
}

TEST(SessionStore, AHeldTextTakenOverByANewerOneLeavesOneScratchFile)
{
    SessionStore::save(recordHolding({QStringLiteral("FIRST")}), {{QStringLiteral("FIRST"), QStringLiteral("t")}});
    // The discard is what keeps texts from piling up: without it FIRST.txt would stay beside
    // SECOND.txt, as any unnamed text does.
    SessionStore::discardScratch(QStringLiteral("FIRST"));
    SessionStore::save(recordHolding({QStringLiteral("SECOND")}), {{QStringLiteral("SECOND"), QStringLiteral("t")}});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("SECOND.txt")});
}

TEST(SessionStore, AFileWhereTheFolderBelongsFailsTheSaveAndChangesNothing)
{
    // A plain file at the folder's path makes it impossible to create the folder or anything below
    // it. The same obstacle then serves for save() and writeScratch(), which log under different
    // prefixes.
    writeFile(SessionStore::directory(), "not a folder");
    LogCapture log;
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().startsWith(QStringLiteral("Morwick: could not write session — ")));
    EXPECT_EQ(readFile(SessionStore::directory()), QByteArray("not a folder"));

    SessionStore::writeScratch({{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 2);
    EXPECT_TRUE(LogCapture::lines().back().startsWith(QStringLiteral("Morwick: could not hold unsaved text — ")));
    // Frees the path again, so that the store can create its folder there.
    QFile::remove(SessionStore::directory());
}

TEST(SessionStore, AFailedSaveIsToldOnceAndOnlyToTheObserverThereWhenItFailed)
{
    const QString folder = SessionStore::directory();
    // Makes one failure that counts as new. The folder has to be removed before the plain file can
    // take its place, and that file is removed at the end so that the whole save opening the next
    // call can succeed.
    const auto failASave = [&] {
        SessionStore::save(recordHolding({}), {}); // a whole save: the next failure is told
        QDir(folder).removeRecursively();
        writeFile(folder, "not a folder");
        SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
        QFile::remove(folder);
    };
    LogCapture log;
    int heardByFirst = 0;
    int heardByNext = 0;
    SessionStore::setProblemObserver([&](const SessionStore::WriteProblem&) { ++heardByFirst; });
    failASave();
    // Another observer comes before the failure reaches the first.
    SessionStore::setProblemObserver([&](const SessionStore::WriteProblem&) { ++heardByNext; });
    // A failure reaches the observer through the event loop, not inside save(). Without this call
    // both counts would be zero whatever the store did; with it, they show that a failure is
    // dropped once its observer has been replaced.
    QCoreApplication::processEvents();
    EXPECT_EQ(heardByFirst, 0);
    EXPECT_EQ(heardByNext, 0);

    failASave();
    QCoreApplication::processEvents();
    EXPECT_EQ(heardByNext, 1);
    // The observer holds a reference to a local counter, so it must be taken out before this test
    // returns.
    SessionStore::setProblemObserver(nullptr);
}

TEST(SessionStore, AScratchTextThatCannotBeWrittenEndsTheSaveBeforeTheFile)
{
    SessionStore::save(recordHolding({QStringLiteral("KEEP")}), {{QStringLiteral("KEEP"), QStringLiteral("t")}});
    const QByteArray before = readFile(SessionStore::sessionFilePath());
    // A folder named BLOCKED.txt cannot be opened or replaced as a file, whatever rights the
    // process has.
    QDir().mkpath(SessionStore::scratchFilePath(QStringLiteral("BLOCKED"))); // a folder in the file's place
    LogCapture log;
    SessionStore::save(recordHolding({QStringLiteral("BLOCKED")}), {{QStringLiteral("BLOCKED"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().startsWith(QStringLiteral("Morwick: could not write session — ")));
    // The bytes are unchanged, so the session on disk never names a text that could not be
    // written.
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), before);
    EXPECT_TRUE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("KEEP"))));
}

TEST(SessionStore, ARecordThatCannotBeEncodedKeepsThePreviousFileAndItsTexts)
{
    SessionStore::save(recordHolding({QStringLiteral("KEEP")}), {{QStringLiteral("KEEP"), QStringLiteral("t")}});
    const QByteArray before = readFile(SessionStore::sessionFilePath());
    Record broken = recordHolding({QStringLiteral("NEW")});
    // JSON has no way to write NaN, so this one field makes the whole record impossible to encode.
    broken.windows[0].sidebarWidth = std::nan("");
    LogCapture log;
    SessionStore::save(broken, {{QStringLiteral("NEW"), QStringLiteral("t")}});
    EXPECT_EQ(LogCapture::lines().size(), 1);
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), before);
    // NEW.txt is there because the texts are written before the record is encoded. It stays
    // although no session file names it, and KEEP.txt, which the file on disk still names, is
    // untouched.
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral("KEEP.txt"), QStringLiteral("NEW.txt")}));
}

TEST(SessionStore, ClearingDeletesTheFileAndEveryScratchTextQuietly)
{
    LogCapture log;
    // Nothing exists yet at this point, and clearing nothing must not log a warning; the empty
    // capture at the end checks that.
    SessionStore::clear();
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    // B has no file yet, so this leaves only a mark. If clear() kept it, the save of an empty
    // record below would delete the new B.txt.
    SessionStore::discardScratch(QStringLiteral("B"));
    SessionStore::clear();
    EXPECT_FALSE(QFileInfo::exists(SessionStore::sessionFilePath()));
    // What was discarded before is forgotten: a new text of that name stays.
    SessionStore::writeScratch({{QStringLiteral("B"), QStringLiteral("t")}});
    SessionStore::save(Record(), {});
    EXPECT_TRUE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("B"))));
    SessionStore::clear();
    EXPECT_FALSE(QFileInfo::exists(SessionStore::sessionFilePath()));
    EXPECT_FALSE(QFileInfo::exists(scratchFolder()));
    EXPECT_TRUE(QFileInfo(SessionStore::directory()).isDir());
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST(SessionStore, AScratchTextThatIsNotUTF8IsReadWithReplacements)
{
    // The byte E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence. The space after it
    // cannot continue that sequence, so this one byte becomes one U+FFFD and the rest of the text
    // survives.
    writeFile(SessionStore::scratchFilePath(QStringLiteral("BAD")), QByteArray("caf\xe9 au lait"));
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("BAD")), QStringLiteral("caf\uFFFD au lait"));
    // A missing text gives nullopt, which callers can tell apart from a damaged or empty one.
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("MISSING")), std::nullopt);
}

// The disk fills after a save: the next save, with one more character typed,
// fails, says why, and leaves the session and its text as they were; so
// does a first save that meets a full disk, which leaves no session file.
class SessionOnAFullDisk : public testing::TestWithParam<test::FullDisk::Kind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disk.isValid());
        // The disk reports the kind it really is, which may differ from the one asked for.
        // Skipping then avoids passing a test under the name of a kind that never ran. TearDown()
        // still runs after a skip, so it cannot count on the store having been moved.
        if (disk.kind() != GetParam())
            GTEST_SKIP() << "this process may not mount a file system of its own";
        SessionStore::useDirectory(disk.path() + QStringLiteral("/Morwick"));
    }

    void TearDown() override
    {
        // The tests release the disk themselves before their checks, so release() has to bear
        // being called twice. The store goes back to its usual folder because the fixture's disk
        // is about to be destroyed.
        disk.release();
        SessionStore::useDirectory(SessionStore::usualDirectory());
    }

    // gtest sets the parameter before it builds the fixture, so GetParam() already works in a
    // member initializer.
    test::FullDisk disk{GetParam()};
};

TEST_P(SessionOnAFullDisk, KeepsTheLastGoodSessionAndSaysTheSessionCannotKeepTexts)
{
    const QString typed = QStringLiteral("typed before the disk filled");
    ASSERT_TRUE(SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), typed}}));
    EXPECT_EQ(SessionStore::writeFailure(), std::nullopt);
    const QByteArray session = readFile(SessionStore::sessionFilePath());
    ASSERT_FALSE(session.isEmpty());

    disk.fill();
    LogCapture log;
    EXPECT_FALSE(SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), typed + QLatin1Char('!')}}));
    // CLOSED has no earlier file to fall back on, so the right outcome is no file at all, not one
    // cut short where the space ran out.
    EXPECT_FALSE(SessionStore::writeScratch({{QStringLiteral("CLOSED"), QString(5000, QLatin1Char('c'))}}));
    disk.release();

    EXPECT_EQ(readFile(SessionStore::scratchFilePath(QStringLiteral("A"))), typed.toUtf8());
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), session);
    EXPECT_FALSE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("CLOSED"))));
    ASSERT_TRUE(SessionStore::writeFailure());
    // The message ends with the system's own reason, which depends on the kind of disk; refusal()
    // gives the wording for this one.
    EXPECT_TRUE(SessionStore::writeFailure()->endsWith(disk.refusal())) << SessionStore::writeFailure()->toStdString();
    // One line comes from the failed save and one from the failed writeScratch().
    ASSERT_EQ(LogCapture::lines().size(), 2);
    // The next whole save clears the failure.
    EXPECT_TRUE(SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), typed + QLatin1Char('!')}}));
    EXPECT_EQ(SessionStore::writeFailure(), std::nullopt);
}

TEST_P(SessionOnAFullDisk, AFirstSaveOnAFullDiskLeavesNoEmptySessionFile)
{
    // With the scratch folder already there and no text to write, the session file is the first
    // thing that can fail.
    ASSERT_TRUE(QDir().mkpath(scratchFolder()));
    disk.fill();
    EXPECT_FALSE(SessionStore::save(recordHolding({}), {}));
    disk.release();
    EXPECT_FALSE(QFileInfo::exists(SessionStore::sessionFilePath()));
    // Hidden files are included, so a temporary file left beside the session file would show up as
    // well.
    EXPECT_EQ(QDir(SessionStore::directory()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(SessionStore, SessionOnAFullDisk,
                         testing::Values(test::FullDisk::Kind::mountedFileSystem, test::FullDisk::Kind::fileSizeLimit),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in the names of
                             // parameterized tests.
                             return std::string(info.param == test::FullDisk::Kind::mountedFileSystem ? "full_file_system"
                                                                                                      : "file_size_limit");
                         });

TEST(SessionStore, AScratchTextLargerThanTheOpeningLimitInUTF8ComesBack)
{
    // A text that a file at the opening limit can give, but that takes more
    // bytes in UTF-8 than that limit: three bytes per character.
    const qsizetype length = TextFormatLimit / 3 + 1000;
    const QString text(length, QChar(0x6F22));
    SessionStore::writeScratch({{QStringLiteral("CJK"), text}});
    ASSERT_GT(QFileInfo(SessionStore::scratchFilePath(QStringLiteral("CJK"))).size(), TextFormatLimit);
    const std::optional<QString> back = SessionStore::readScratch(QStringLiteral("CJK"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), length);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of this size.
    EXPECT_TRUE(*back == text);
    EXPECT_EQ(SessionStore::takeSetAsideTexts(), QStringList());
}

TEST(SessionStore, AScratchTextOverThreeTimesTheOpeningLimitIsSetAsideAndListed)
{
    const QString path = SessionStore::scratchFilePath(QStringLiteral("HUGE"));
    writeFile(path, "start");
    {
        QFile file(path);
        // WriteOnly alone would truncate the file and lose the "start" that is looked for at the
        // end. The enclosing block closes the file before the store moves it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(3 * TextFormatLimit + 1)); // sparse: quick to make
    }
    LogCapture log;
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("HUGE")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
    const QStringList kept = SessionStore::takeSetAsideTexts();
    ASSERT_EQ(kept.size(), 1);
    // The text moves out of the scratch folder to the one above it, with its contents kept, so it
    // no longer counts among the scratch texts.
    EXPECT_TRUE(kept.front().startsWith(SessionStore::directory() + QStringLiteral("/HUGE.txt.damaged-")));
    EXPECT_TRUE(readFile(kept.front()).startsWith("start"));
    EXPECT_EQ(SessionStore::takeSetAsideTexts(), QStringList()); // told once
}

// A text file in the scratch folder under a name the naming rule does not
// make is listed once, under a new identifier whose file it now is.
TEST(SessionStore, ATextUnderANameTheRuleDoesNotMakeIsListedOnceUnderANewIdentifier)
{
    // The rule turns dots into underscores, so the identifier "my.notes" would lead to
    // my_notes.txt and no identifier leads to this file. It has to be renamed before readScratch()
    // can reach it.
    writeFile(scratchFolder() + QStringLiteral("/my.notes.txt"), "notes with a dot");
    writeFile(scratchFolder() + QStringLiteral("/PLAIN.txt"), "plain");
    writeFile(scratchFolder() + QStringLiteral("/odd.name.bak"), "not a text of the session");
    const QStringList ids = SessionStore::scratchIDsOnDisk();
    ASSERT_EQ(ids.size(), 2);
    ASSERT_TRUE(ids.contains(QStringLiteral("PLAIN")));
    // The order of the listing is left open, so this takes whichever of the two entries is not
    // PLAIN.
    const QString renamed = ids.at(ids.indexOf(QStringLiteral("PLAIN")) == 0 ? 1 : 0);
    EXPECT_EQ(SessionStore::readScratch(renamed), QStringLiteral("notes with a dot"));
    EXPECT_FALSE(QFileInfo::exists(scratchFolder() + QStringLiteral("/my.notes.txt")));
    // Listed again, it is the same identifier: nothing comes back twice.
    QStringList again = SessionStore::scratchIDsOnDisk();
    QStringList first = ids;
    again.sort();
    first.sort();
    EXPECT_EQ(again, first);
    EXPECT_TRUE(QFileInfo::exists(scratchFolder() + QStringLiteral("/odd.name.bak")));
}

// The launch could not use the usual folder: what it holds is copied into
// the folder the session now lives in, and the usual folder is only read.
TEST(SessionStore, BringingOverCopiesTheSessionAndItsTextsAndOnlyReadsTheUsualFolder)
{
    const QString usual = SessionStore::directory();
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("alpha")}});
    // No record names this text, so it can only arrive in the new folder if the scratch folder
    // itself is copied, not just what the session mentions.
    writeFile(usual + QStringLiteral("/scratch/UNNAMED.txt"), "written before a crash");
    const QByteArray session = readFile(SessionStore::sessionFilePath());
    QTemporaryDir fallback;
    ASSERT_TRUE(fallback.isValid());
    SessionStore::useDirectory(fallback.path());

    EXPECT_EQ(SessionStore::bringOver(usual), QStringList());
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), session);
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("A")), QStringLiteral("alpha"));
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("UNNAMED")), QStringLiteral("written before a crash"));
    EXPECT_TRUE(QFileInfo::exists(usual + QStringLiteral("/scratch/A.txt")));

    // Once the folder holds a session of its own, nothing is copied again.
    SessionStore::save(recordHolding({}), {});
    const QByteArray own = readFile(SessionStore::sessionFilePath());
    EXPECT_EQ(SessionStore::bringOver(usual), QStringList());
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), own);
    // The store must leave the temporary folder before QTemporaryDir deletes it at the end of this
    // scope.
    SessionStore::useDirectory(usual);
}

// Run as a child by the next test: writes a session and reports its folder.
TEST(SessionStore, ChildProcessWritesASession)
{
    if (qEnvironmentVariableIsEmpty("MORWICK_SESSION_STORE_CHILD"))
        GTEST_SKIP() << "runs only as the child of TestProcessesKeepTheirOwnFolders";
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_TRUE(QFileInfo::exists(SessionStore::sessionFilePath()));
    // The parent searches its child's output for "folder=" and reads to the end of that line, so
    // both sides must keep this format.
    printf("folder=%s\n", qPrintable(SessionStore::directory()));
}

TEST(SessionStore, TestProcessesKeepTheirOwnFoldersAndRemoveThemAtExit)
{
    QStringList folders;
    for (int run = 0; run < 2; ++run) {
        QProcessEnvironment environment = morwick::test::childTestEnvironment();
        environment.insert(QStringLiteral("MORWICK_SESSION_STORE_CHILD"), QStringLiteral("1"));
        const morwick::test::OwnProcessRun child = morwick::test::runInOwnProcess(
            QStringLiteral("SessionStore.ChildProcessWritesASession"), environment, 60000);
        ASSERT_TRUE(morwick::test::passedOneTest(child));
        const QString output = QString::fromUtf8(child.standardOutput);
        const qsizetype start = output.indexOf(QStringLiteral("folder="));
        ASSERT_GE(start, 0) << output.toStdString();
        // Skips the 7 characters of "folder=" and stops at the line break: "folder=/tmp/a\n[ OK ]"
        // gives "/tmp/a".
        folders.append(output.mid(start + 7).section(QLatin1Char('\n'), 0, 0));
        // The child has ended by now, so its folder must already be gone.
        EXPECT_FALSE(QFileInfo::exists(folders.back()));
    }
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_NE(folders[0], SessionStore::directory());
}

} // namespace
