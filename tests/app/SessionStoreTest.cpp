#include "app/SessionStore.h"
#include "support/ChildTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>

using namespace morwick;

namespace {

using Record = SessionRecord;

// Collects warning lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            lines().append(message);
        });
    }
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

Record::Tab heldTab(const QString& scratchID)
{
    Record::Tab tab;
    tab.documentID = scratchID;
    tab.scratchID = scratchID;
    return tab;
}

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

QStringList scratchFiles()
{
    QStringList files = QDir(scratchFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.sort();
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SessionStore, TheUsualFolderIsMorwickInTheDataFolderOfTheEnvironment)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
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
    SessionStore::discardScratch(QStringLiteral("GONE"));
    const Record record = recordHolding({QStringLiteral("A")});
    SessionStore::save(record, {{QStringLiteral("A"), QStringLiteral("héllo\nworld")}});

    EXPECT_EQ(Record::decode(readFile(SessionStore::sessionFilePath())), record);
    EXPECT_EQ(readFile(SessionStore::scratchFilePath(QStringLiteral("A"))), QStringLiteral("héllo\nworld").toUtf8());
    // A text no record names is still the user's: only the discarded one goes.
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("OLD.txt")}));
}

TEST(SessionStore, ATextNoRecordNamesOutlivesEverySave)
{
    SessionStore::writeScratch({{QStringLiteral("UNNAMED"), QStringLiteral("written before a crash")}});
    SessionStore::save(Record(), {});
    SessionStore::save(recordHolding({QStringLiteral("OTHER")}), {{QStringLiteral("OTHER"), QStringLiteral("t")}});
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("UNNAMED")), QStringLiteral("written before a crash"));
}

TEST(SessionStore, ADiscardedTextASaveStillNamesIsTakenBackIntoUse)
{
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    SessionStore::discardScratch(QStringLiteral("A"));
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
    EXPECT_FALSE(QFileInfo::exists(SessionStore::directory()));
}

TEST(SessionStore, ScratchFileNamesReplaceSlashesAndDots)
{
    SessionStore::writeScratch({{QStringLiteral("a/b.c"), QStringLiteral("text")}});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("a_b_c.txt")});
    EXPECT_FALSE(QFileInfo::exists(SessionStore::sessionFilePath()));
    SessionStore::save(recordHolding({QStringLiteral("a/b.c")}), {});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("a_b_c.txt")});
}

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
    Record record;
    record.closedWindows = recordHolding({QStringLiteral("W")}).windows;
    record.closedTabs = QList<Record::Tab>{heldTab(QStringLiteral("T"))};
    SessionStore::save(record, {});
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral("T.txt"), QStringLiteral("W.txt")}));
}

TEST(SessionStore, AHeldTextTakenOverByANewerOneLeavesOneScratchFile)
{
    SessionStore::save(recordHolding({QStringLiteral("FIRST")}), {{QStringLiteral("FIRST"), QStringLiteral("t")}});
    SessionStore::discardScratch(QStringLiteral("FIRST"));
    SessionStore::save(recordHolding({QStringLiteral("SECOND")}), {{QStringLiteral("SECOND"), QStringLiteral("t")}});
    EXPECT_EQ(scratchFiles(), QStringList{QStringLiteral("SECOND.txt")});
}

TEST(SessionStore, AFileWhereTheFolderBelongsFailsTheSaveAndChangesNothing)
{
    writeFile(SessionStore::directory(), "not a folder");
    LogCapture log;
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().startsWith(QStringLiteral("Morwick: could not write session — ")));
    EXPECT_EQ(readFile(SessionStore::directory()), QByteArray("not a folder"));

    SessionStore::writeScratch({{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 2);
    EXPECT_TRUE(LogCapture::lines().back().startsWith(QStringLiteral("Morwick: could not hold unsaved text — ")));
    QFile::remove(SessionStore::directory());
}

TEST(SessionStore, AScratchTextThatCannotBeWrittenEndsTheSaveBeforeTheFile)
{
    SessionStore::save(recordHolding({QStringLiteral("KEEP")}), {{QStringLiteral("KEEP"), QStringLiteral("t")}});
    const QByteArray before = readFile(SessionStore::sessionFilePath());
    QDir().mkpath(SessionStore::scratchFilePath(QStringLiteral("BLOCKED"))); // a folder in the file's place
    LogCapture log;
    SessionStore::save(recordHolding({QStringLiteral("BLOCKED")}), {{QStringLiteral("BLOCKED"), QStringLiteral("t")}});
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().startsWith(QStringLiteral("Morwick: could not write session — ")));
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), before);
    EXPECT_TRUE(QFileInfo::exists(SessionStore::scratchFilePath(QStringLiteral("KEEP"))));
}

TEST(SessionStore, ARecordThatCannotBeEncodedKeepsThePreviousFileAndItsTexts)
{
    SessionStore::save(recordHolding({QStringLiteral("KEEP")}), {{QStringLiteral("KEEP"), QStringLiteral("t")}});
    const QByteArray before = readFile(SessionStore::sessionFilePath());
    Record broken = recordHolding({QStringLiteral("NEW")});
    broken.windows[0].sidebarWidth = std::nan("");
    LogCapture log;
    SessionStore::save(broken, {{QStringLiteral("NEW"), QStringLiteral("t")}});
    EXPECT_EQ(LogCapture::lines().size(), 1);
    EXPECT_EQ(readFile(SessionStore::sessionFilePath()), before);
    EXPECT_EQ(scratchFiles(), (QStringList{QStringLiteral("KEEP.txt"), QStringLiteral("NEW.txt")}));
}

TEST(SessionStore, ClearingDeletesTheFileAndEveryScratchTextQuietly)
{
    LogCapture log;
    SessionStore::clear();
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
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
    writeFile(SessionStore::scratchFilePath(QStringLiteral("BAD")), QByteArray("caf\xe9 au lait"));
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("BAD")), QStringLiteral("caf\uFFFD au lait"));
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("MISSING")), std::nullopt);
}

// Run as a child by the next test: writes a session and reports its folder.
TEST(SessionStore, ChildProcessWritesASession)
{
    if (qEnvironmentVariableIsEmpty("MORWICK_SESSION_STORE_CHILD"))
        GTEST_SKIP() << "runs only as the child of TestProcessesKeepTheirOwnFolders";
    SessionStore::save(recordHolding({QStringLiteral("A")}), {{QStringLiteral("A"), QStringLiteral("t")}});
    ASSERT_TRUE(QFileInfo::exists(SessionStore::sessionFilePath()));
    printf("folder=%s\n", qPrintable(SessionStore::directory()));
}

TEST(SessionStore, TestProcessesKeepTheirOwnFoldersAndRemoveThemAtExit)
{
    QStringList folders;
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        QProcessEnvironment environment = morwick::test::childTestEnvironment();
        environment.insert(QStringLiteral("MORWICK_SESSION_STORE_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SessionStore.ChildProcessWritesASession")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype start = output.indexOf(QStringLiteral("folder="));
        ASSERT_GE(start, 0) << output.toStdString();
        folders.append(output.mid(start + 7).section(QLatin1Char('\n'), 0, 0));
        EXPECT_FALSE(QFileInfo::exists(folders.back()));
    }
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_NE(folders[0], SessionStore::directory());
}

} // namespace
