#include "platform/SpellChecker.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace morwick;

namespace {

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
    EXPECT_TRUE(checker.guesses(u"hello").isEmpty());
}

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
    const QString path = folder.filePath(QStringLiteral("data/Morwick/words.txt"));
    {
        SpellChecker checker(QStringLiteral("en_US"), path);
        const int before = checker.generation();
        EXPECT_FALSE(checker.isCorrect(u"Morwick"));
        QString error;
        EXPECT_TRUE(checker.learn(QStringLiteral("Morwick"), &error)) << error.toStdString();
        EXPECT_TRUE(checker.learn(QStringLiteral("zqxjü")));
        EXPECT_TRUE(checker.learn(QStringLiteral("Morwick")));
        EXPECT_GT(checker.generation(), before);
        EXPECT_TRUE(checker.isCorrect(u"Morwick"));
    }
    EXPECT_EQ(contents(path), QByteArray("Morwick\nzqxj\xc3\xbc\n"));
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
    EXPECT_TRUE(checker.guesses(u"frobnicate").isEmpty());
    checker.reload();
    EXPECT_FALSE(checker.isCorrect(u"frobnicate"));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(SpellChecker, AWordListThatCannotBeWrittenSaysSoAndTheWordStillCounts)
{
    QTemporaryDir folder;
    // A file where the list's folder should be.
    QFile blocker(folder.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("data/words.txt")));
    QString error;
    EXPECT_FALSE(checker.learn(QStringLiteral("Morwick"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(checker.isCorrect(u"Morwick"));
}

TEST(SpellChecker, AnswersFromSeveralThreadsAtOnce)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&checker, &wrong, t] {
            for (int i = 0; i < 200; ++i) {
                if (!checker.isCorrect(u"window") || checker.isCorrect(u"windw"))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(SpellChecker, ChangedWordsAreHeardOnTheMainThreadInOrderAndNeverByAGoneObserver)
{
    QTemporaryDir folder;
    SpellChecker checker(QStringLiteral("en_US"), folder.filePath(QStringLiteral("words.txt")));
    QStringList heard;
    QList<QThread*> threads;
    QObject first;
    QObject::connect(&checker, &SpellChecker::wordsChanged, &first, [&] {
        heard << QStringLiteral("first");
        threads << QThread::currentThread();
    });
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
    worker->wait();
    EXPECT_TRUE(heard.isEmpty());
    gone.reset();
    EXPECT_EVENTUALLY(heard.size() == 2);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    for (QThread* thread : std::as_const(threads))
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}
