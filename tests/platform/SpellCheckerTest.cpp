/*
 * Runs a spell checker against the installed dictionary and personal word lists made for each
 * case, checking its answers, what it leaves on disk and the signals it sends. Most tests hand the
 * checker a path in a temporary folder; the sweep test works in the standard place, since the
 * sweep takes no path. The table of strange lists puts a link in the list's place, leading to what
 * a row describes, and compares a fingerprint of it from before the checker exists with one taken
 * after a word is learned. The file helpers look at a path with lstat, so a link is seen as a link
 * and not as what it leads to.
 */
#include "platform/SpellChecker.h"

#include "platform/NativePath.h"
#include "platform/ProcessMemory.h"
#include "support/FifoWatch.h"
#include "support/LinkedFile.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace morwick;

namespace {

// A file that cannot be opened reads as empty, so a list that was never written fails the byte
// comparison instead of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The setup installs the American English dictionary; these tests use it.
TEST(SpellChecker, AsksTheInstalledDictionary)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    ASSERT_TRUE(checker.isAvailable());
    EXPECT_EQ(checker.language(), QStringLiteral("en_US"));
    EXPECT_TRUE(checker.isCorrect(u"hello"));
    EXPECT_TRUE(checker.isCorrect(u"don't"));
    EXPECT_FALSE(checker.isCorrect(u"helo"));
    EXPECT_TRUE(checker.guesses(u"helo").contains(QStringLiteral("hello")));
    // A word that is already right gets no guesses, so an empty list does not mean that the
    // checker found nothing close.
    EXPECT_TRUE(checker.guesses(u"hello").isEmpty());
}

// language() reports the dictionary in use, not the one asked for. The misspelt word shows that
// the fallback really checks words and does not simply accept them.
TEST(SpellChecker, FallsBackToAmericanEnglishForALanguageWithoutADictionary)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("xx_YY"), folder.filePath(QStringLiteral("words.txt")));
    EXPECT_EQ(checker.language(), QStringLiteral("en_US"));
    EXPECT_FALSE(checker.isCorrect(u"helo"));
}

TEST(SpellChecker, LearnedWordsAreKeptInTheWordListAndReadBack)
{
    QTemporaryDir folder;
    // Neither data nor data/Morwick exists yet, so learning the first word has to make the folders
    // too.
    const QString path = folder.filePath(QStringLiteral("data/Morwick/words.txt"));
    {
        // The checker's scope ends before the file is read, so what follows rests on the bytes on
        // disk and not on words this object still holds.
        SpellChecker checker(QStringLiteral("en_US"), path);
        const int before = checker.generation();
        EXPECT_FALSE(checker.isCorrect(u"Morwick"));
        QString error;
        EXPECT_TRUE(checker.learn(QStringLiteral("Morwick"), &error)) << error.toStdString();
        EXPECT_TRUE(checker.learn(QStringLiteral("zqxjü")));
        // Learning a word again succeeds but adds no line: three calls leave two lines in the
        // file.
        EXPECT_TRUE(checker.learn(QStringLiteral("Morwick")));
        EXPECT_GT(checker.generation(), before);
        EXPECT_TRUE(checker.isCorrect(u"Morwick"));
    }
    // The words stand in the order they were learned, one to a line with a newline after the last.
    // The ü is U+00FC, which UTF-8 writes as the two bytes c3 bc.
    EXPECT_EQ(contents(path), QByteArray("Morwick\nzqxj\xc3\xbc\n"));
    // The mask keeps just the read and write bits for other users, and both must be off. The
    // owner's and group's bits are not looked at here.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    SpellChecker again(QStringLiteral("en_US"), path);
    EXPECT_TRUE(again.isCorrect(u"Morwick"));
    EXPECT_TRUE(again.isCorrect(u"zqxjü"));
}

TEST(SpellChecker, IgnoredWordsLastUntilReload)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    checker.ignore(QStringLiteral("frobnicate"));
    EXPECT_TRUE(checker.isCorrect(u"frobnicate"));
    // An ignored word counts as correct, so it gets no guesses either.
    EXPECT_TRUE(checker.guesses(u"frobnicate").isEmpty());
    checker.reload();
    EXPECT_FALSE(checker.isCorrect(u"frobnicate"));
    // Ignoring works in memory alone: words.txt has not been made.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(SpellChecker, AWordListThatCannotBeWrittenSaysSoAndTheWordStillCounts)
{
    QTemporaryDir folder;
    // A file where the list's folder should be.
    QFile blocker(folder.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The list's folder cannot be made while a plain file holds the name data, so there is nowhere
    // to write the list.
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("data/words.txt")));
    QString error;
    // The result tells whether the word was saved, not whether it counts. A caller that gets false
    // has a message to show, while this checker accepts the word all the same.
    EXPECT_FALSE(checker.learn(QStringLiteral("Morwick"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(checker.isCorrect(u"Morwick"));
}

TEST(SpellChecker, AnswersFromSeveralThreadsAtOnce)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock. The vector has its full
    // size before the first thread starts and must not grow while they run.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value, because a reference would see it change, and
        // then end, while the thread runs.
        threads.emplace_back([&checker, &wrong, t] {
            for (int i = 0; i < 200; ++i) {
                if (!checker.isCorrect(u"window") || checker.isCorrect(u"windw"))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counts are read after the joins, when no thread can still be writing them.
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(SpellChecker, ChangedWordsAreHeardOnTheMainThreadInOrderAndNeverByAGoneObserver)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    QStringList heard;
    QList<QThread*> threads;
    QObject first;
    // The context object decides two things: the lambda runs in that object's thread, and the
    // connection ends when the object is destroyed.
    QObject::connect(&checker, &SpellChecker::wordsChanged, &first, [&] {
        heard << QStringLiteral("first");
        threads << QThread::currentThread();
    });
    // Held by pointer so that it can be destroyed between the sending of a signal and its
    // delivery.
    auto gone = std::make_unique<QObject>();
    QObject::connect(&checker, &SpellChecker::wordsChanged, gone.get(), [&] { heard << QStringLiteral("gone"); });
    QObject second;
    QObject::connect(&checker, &SpellChecker::wordsChanged, &second, [&] {
        heard << QStringLiteral("second");
        threads << QThread::currentThread();
    });

    // On the main thread the observers hear it at once.
    checker.ignore(QStringLiteral("zorblax"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first"), QStringLiteral("gone"), QStringLiteral("second")}));
    heard.clear();

    // From another thread it is queued to the main thread; an observer gone
    // before then hears nothing.
    std::unique_ptr<QThread> worker(QThread::create([&checker] { checker.ignore(QStringLiteral("quuxle")); }));
    worker->start();
    // Waiting for the worker blocks the main thread without running its event loop, so the queued
    // calls are still pending when the next line looks.
    worker->wait();
    EXPECT_TRUE(heard.isEmpty());
    // The pending call for this observer goes with it. That leaves two of the three deliveries,
    // the number waited for below.
    gone.reset();
    EXPECT_EVENTUALLY(heard.size() == 2);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The list of threads was not cleared with heard, so it holds four entries: two from the
    // direct signal and two from the queued one.
    for (QThread* thread : std::as_const(threads))
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

// ---- A personal word list that is not a list of words

namespace {

// One case of the table below. A null make stands for the pipe, which the test makes through
// FifoWatch so that it can ask later whether the pipe was opened.
struct StrangeListRow {
    const char* name;
    // Makes what the list's path leads to at `target` (bytes); the list's
    // path is a link to it.
    void (*make)(const QByteArray& target);
    // What the skip says, at its end.
    const char* reason;
    // Where the links lead, when not to the target.
    const char* leadsTo = nullptr;
};

// GoogleTest finds this by its name and argument type, and prints the row's name in place of the
// raw bytes of the struct.
void PrintTo(const StrangeListRow& row, std::ostream* out) { *out << row.name; }

// The asserts need a function that returns void, and a failing one leaves only this helper: the
// calling test is marked as failed but goes on.
void writeBytes(const QByteArray& target, const QByteArray& bytes)
{
    QFile file(NativePath::decode(target));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives 0 when nothing is at the path, which is no file type, so callers can also use it to check
// that a file is gone.
mode_t kindOfFile(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// What is at a path, to compare before and after: its kind and, for a
// regular file, its bytes.
QByteArray fingerprint(const QByteArray& path)
{
    const mode_t kind = kindOfFile(path);
    QByteArray print = QByteArray::number(uint(kind));
    // Nothing but a regular file is opened, since reading a pipe could block and reading /dev/zero
    // would not end. A pipe gives just "4096" and a link "40960", while a file gives "32768:" and
    // its hash.
    if (kind == S_IFREG) {
        QFile file(NativePath::decode(path));
        if (file.open(QIODevice::ReadOnly))
            print += ':' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return print;
}

class StrangeWordList : public ::testing::TestWithParam<StrangeListRow> {};

// Reading any of these comes back at once without growing the memory; the
// list is skipped and said so once; a learned word still counts, and the
// list is neither rewritten nor turned from a link into a file.
TEST_P(StrangeWordList, IsSkippedAtOnceSaidAndNeverRewritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray root = NativePath::encode(folder.path());
    const QByteArray target = root + "/target";
    std::unique_ptr<test::FifoWatch> fifo;
    if (GetParam().make) {
        GetParam().make(target);
    } else {
        fifo = std::make_unique<test::FifoWatch>(target);
        ASSERT_TRUE(fifo->isValid());
    }
    const QByteArray link = root + "/personal-words.txt";
    // In the device row the target is a link as well, so the list's path takes two steps:
    // personal-words.txt to target, then target to /dev/zero.
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0);
    const QByteArray before = fingerprint(target);

    SpellChecker checker(QStringLiteral("en_US"), NativePath::decode(link));
    // The spy hears only signals sent from here on. For the count of one below, the list must be
    // read on the first question and not in the constructor.
    QSignalSpy skipped(&checker, &SpellChecker::wordListSkipped);
    const qint64 memoryBefore = ProcessMemory::anonymousResidentBytes();
    ASSERT_TRUE(checker.isAvailable());
    // The bound of 24 MB lies well under the 60 MB list, so holding that file in memory as a whole
    // would break it.
    EXPECT_LT(ProcessMemory::anonymousResidentBytes() - memoryBefore, qint64(24) * 1024 * 1024);
    // The word must be unknown now, or its being accepted after learn() would prove nothing.
    EXPECT_FALSE(checker.isCorrect(u"Zorblax"));
    ASSERT_EQ(skipped.size(), 1);
    const QString said = skipped.at(0).at(0).toString();
    EXPECT_EQ(said, checker.wordListProblem());
    // The message names the end of the chain of links: /dev/zero in the device row, the target in
    // the others, and not the link the checker was given.
    const QString file = GetParam().leadsTo ? QString::fromUtf8(GetParam().leadsTo) : NativePath::decode(target);
    EXPECT_TRUE(said.startsWith(file + QStringLiteral(": "))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QString::fromUtf8(GetParam().reason))) << said.toStdString();

    QString error;
    // A skipped list is not written to, so learning fails as it does for a list that cannot be
    // written, and the word counts in memory.
    EXPECT_FALSE(checker.learn(QStringLiteral("Zorblax"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(checker.isCorrect(u"Zorblax"));
    EXPECT_EQ(skipped.size(), 1) << "said once";

    EXPECT_EQ(kindOfFile(link), mode_t(S_IFLNK));
    EXPECT_EQ(fingerprint(target), before);
    if (fifo) {
        EXPECT_FALSE(fifo->wasOpened()) << "the pipe was opened";
    }
}

// A link to the system's device serves here, because making a device node would need privileges.
void linkToZeros(const QByteArray& target) { ASSERT_EQ(::symlink("/dev/zero", target.constData()), 0); }

void sixtyMegabytesOfWords(const QByteArray& target)
{
    QByteArray words;
    // 60 * 1024 * 1024 / 8 is 7,864,320 lines of eight bytes, 62,914,560 bytes in all. Each line
    // is a plain word, which leaves the size as the reason to skip the list.
    for (int i = 0; i < 60 * 1024 * 1024 / 8; ++i)
        words += "abcdefg\n";
    writeBytes(target, words);
}

void binaryBytes(const QByteArray& target)
{
    QByteArray bytes;
    // As 37 is odd, any 256 steps in a row give all 256 byte values. The bytes begin 0, 37, 74,
    // 111, 148, and 148 cannot start a UTF-8 character. At 7000 bytes the file is far below the
    // size limit.
    for (int i = 0; i < 7000; ++i)
        bytes += char((i * 37) % 256);
    writeBytes(target, bytes);
}

// Small and valid UTF-8, so the size and encoding reasons do not apply; what rules it out is lines
// of several words, such as the second.
void aLetterOfTheUsers(const QByteArray& target)
{
    writeBytes(target, "Dear Ann,\nthe garden is in bloom.\nYours, Bo\n");
}

// Each row's name becomes the end of its test's name, where GoogleTest takes only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, StrangeWordList,
    ::testing::Values(StrangeListRow{"a_pipe", nullptr, "it is a pipe, not a file"},
                      StrangeListRow{"a_device", linkToZeros, "it is a device, not a file", "/dev/zero"},
                      StrangeListRow{"sixty_megabytes", sixtyMegabytesOfWords, "it is larger than 1 MB"},
                      StrangeListRow{"binary_bytes", binaryBytes, "it is not UTF-8 text"},
                      StrangeListRow{"a_file_of_the_users_that_is_not_a_word_list", aLetterOfTheUsers,
                                     "its lines are not single words"}),
    [](const ::testing::TestParamInfo<StrangeListRow>& info) { return std::string(info.param.name); });

} // namespace

// A list kept with the user's other configuration files, reached through a
// link: its words count, a learned word goes at its end, and the link stays.
TEST(SpellChecker, AWordListReachedThroughALinkIsReadAndAddedToAndStaysALink)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray root = NativePath::encode(folder.path());
    ASSERT_EQ(::mkdir(QByteArray(root + "/dotfiles").constData(), 0700), 0);
    // The last line has no newline. The word must still be read, and learning must end that line
    // first, or the file would hold "QuuxleMorwick".
    writeBytes(QByteArray(root + "/dotfiles/words"), "Zorblax\nQuuxle");
    const QByteArray link = root + "/personal-words.txt";
    // The link is relative, so it is resolved from the folder that holds it and not from the
    // working folder.
    ASSERT_EQ(::symlink("dotfiles/words", link.constData()), 0);

    SpellChecker checker(QStringLiteral("en_US"), NativePath::decode(link));
    QSignalSpy skipped(&checker, &SpellChecker::wordListSkipped);
    EXPECT_TRUE(checker.isCorrect(u"Zorblax"));
    EXPECT_TRUE(checker.isCorrect(u"Quuxle"));
    EXPECT_TRUE(checker.wordListProblem().isEmpty());
    QString error;
    EXPECT_TRUE(checker.learn(QStringLiteral("Morwick"), &error)) << error.toStdString();
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_EQ(kindOfFile(link), mode_t(S_IFLNK));
    EXPECT_EQ(contents(NativePath::decode(QByteArray(root + "/dotfiles/words"))), QByteArray("Zorblax\nQuuxle\nMorwick\n"));
}

// A list with a second name (a backup, a checkout), mode 644, reached
// through a link: Learn adds the word to that very file.
TEST(SpellChecker, AWordListWithASecondNameStaysThatFileWithItsMode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::LinkedFile linked(folder.path(), QStringLiteral("words"), folder.filePath(QStringLiteral("personal-words.txt")),
                            "Zorblax\n");
    ASSERT_TRUE(linked.isValid());
    SpellChecker checker(QStringLiteral("en_US"), linked.link());
    QString error;
    EXPECT_TRUE(checker.learn(QStringLiteral("Quuxle"), &error)) << error.toStdString();
    linked.expectSameFile();
    // Writing a new file and renaming it over the old one would leave "Zorblax" alone under the
    // second name, so the word's being here shows that the shared file itself was added to.
    EXPECT_EQ(linked.secondNameBytes(), QByteArray("Zorblax\nQuuxle\n"));
}

TEST(SpellChecker, InterruptedWritesOfTheWordListAreSweptAndNothingElse)
{
    const QString path = SpellChecker::standardWordListPath();
    // Cuts the path at its last slash to get the folder, as the folder need not exist yet and is
    // made on the next line.
    const QByteArray folder = NativePath::encode(path.left(path.lastIndexOf(QLatin1Char('/'))));
    ASSERT_TRUE(QDir().mkpath(NativePath::decode(folder)));
    const QList<QByteArray> left = {".personal-words.txt.a1B2c3"};
    // Each name misses the swept pattern in one way: the list itself, an ending of three
    // characters, another file's name, and an ending of five characters where the swept one has
    // six.
    const QList<QByteArray> kept = {"personal-words.txt", ".personal-words.txt.bak", ".other.txt.a1B2c3",
                                    ".personal-words.txt.a1B2c"};
    for (const QByteArray& name : left + kept)
        writeBytes(QByteArray(folder + '/' + name), "x\n");
    // The sweep returns the bare names of what it removed, without the folder.
    EXPECT_EQ(SpellChecker::sweepInterruptedWrites(), QStringList{QStringLiteral(".personal-words.txt.a1B2c3")});
    for (const QByteArray& name : left)
        EXPECT_EQ(kindOfFile(QByteArray(folder + '/' + name)), mode_t(0)) << name.toStdString();
    for (const QByteArray& name : kept)
        EXPECT_EQ(kindOfFile(QByteArray(folder + '/' + name)), mode_t(S_IFREG)) << name.toStdString();
}
