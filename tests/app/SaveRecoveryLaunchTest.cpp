// The launch after a crash that interrupted saves: a temporary file a dead
// rename save left goes quietly; a document whose rewrite in place did not
// finish opens as it is on disk, with the complete text that was being saved
// beside it as an unsaved tab, and an alert naming the file.
#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "platform/Prompter.h"
#include "platform/SaveJournal.h"
#include "textmodel/TextStorage.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;

namespace {

// Each test plants on disk what an interrupted save would leave, a document, a copy beside it and
// one journal entry, and then calls launch(). It judges the result by the prompts collected, the
// documents open in the windows and the files left behind. The prompt script is set before any
// launch, so that alerts raised during startup land in m_prompts. The journal folder comes from
// SaveJournal::standardFolder(), not from m_dir, so an entry is not tied to the life of one
// fixture.
class SaveRecoveryLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The script only records each pending prompt and answers none. It captures the fixture,
        // so TearDown has to take it out again.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { m_prompts.append(pending); });
    }

    void TearDown() override
    {
        // The delegate goes first, while the script is still set: a prompt raised during its
        // destruction still reaches a live list, which is emptied next.
        m_delegate.reset();
        m_prompts.clear();
        Prompter::setScript({});
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // The journal entry of a save whose process died.
    static void leaveEntry(SaveJournal::Kind kind, SaveJournal::Stage stage, const QString& document, const QString& copy)
    {
        QDir().mkpath(SaveJournal::standardFolder());
        // The name is fixed, so a second call replaces the first entry instead of adding one. Both
        // paths are stored as file-system bytes.
        write(QDir(SaveJournal::standardFolder()).filePath(QStringLiteral("Ab12Cd.save")),
              SaveJournal::encode({kind, stage, QFile::encodeName(document), QFile::encodeName(copy)}));
    }

    static QStringList journalFiles()
    {
        // Hidden and system entries count too, so an empty list also rules out dot files left
        // behind.
        return QDir(SaveJournal::standardFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void launch()
    {
        m_delegate = morwick::test::launch();
    }

    QList<std::shared_ptr<Document>> documents() const
    {
        QList<std::shared_ptr<Document>> all;
        for (MorwickWindowController* controller : m_delegate->windowControllers())
            all += controller->allDocuments();
        return all;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppDelegate> m_delegate;
    QList<std::shared_ptr<Prompter::Pending>> m_prompts;
};

TEST_F(SaveRecoveryLaunch, AnUnfinishedRewriteOpensBothVersionsAndSaysSo)
{
    const QString file = path(QStringLiteral("notes.txt"));
    const QString link = path(QStringLiteral("linked.txt"));
    const QString copy = path(QStringLiteral(".notes.txt.morwick-Qw12Er"));
    write(file, "new first half\nold second half\n");
    // A second hard link to the same inode. Replacing notes.txt by a rename would give it a new
    // inode and leave linked.txt on the old one, which the comparison at the end would show.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    write(copy, "new first half\nnew second half\n");
    leaveEntry(SaveJournal::Kind::inPlace, SaveJournal::Stage::copyComplete, file, copy);

    launch();

    // Fatal on a wrong count, because front() needs a non-empty list.
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_TRUE(m_prompts.front()->alert().messageText.contains(QStringLiteral("“notes.txt”")));
    std::shared_ptr<Document> onDisk;
    std::shared_ptr<Document> saved;
    for (const std::shared_ptr<Document>& document : documents()) {
        if (document->filePath() == file)
            onDisk = document;
        else if (!document->filePath() && document->isDirty())
            saved = document;
    }
    ASSERT_TRUE(onDisk);
    ASSERT_TRUE(saved);
    EXPECT_EQ(onDisk->textStorage()->string(), QStringLiteral("new first half\nold second half\n"));
    // The half-rewritten text equals what is on disk, so this tab has nothing to save.
    EXPECT_FALSE(onDisk->isDirty());
    EXPECT_EQ(saved->textStorage()->string(), QStringLiteral("new first half\nnew second half\n"));
    // The text is in a tab now: the copy and the entry are gone, the
    // document and its link are as they were.
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(journalFiles().isEmpty());
    struct stat fileInfo {};
    struct stat linkInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &fileInfo), 0);
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &linkInfo), 0);
    EXPECT_EQ(fileInfo.st_ino, linkInfo.st_ino);
}

TEST_F(SaveRecoveryLaunch, ACopyThatCannotBeReadStaysForTheNextLaunch)
{
    const QString file = path(QStringLiteral("notes.txt"));
    const QString copy = path(QStringLiteral(".notes.txt.morwick-Qw12Er"));
    write(file, "mixed\n");
    // Bytes no text encoding reads.
    write(copy, QByteArray("\x00\x01\x02\x03\xff\xfe\x00\x00", 8).repeated(512));
    // Same kind and stage as for the unfinished rewrite, but the copy is 8 × 512 = 4096 unreadable
    // bytes.
    leaveEntry(SaveJournal::Kind::inPlace, SaveJournal::Stage::copyComplete, file, copy);

    launch();

    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_TRUE(m_prompts.front()->alert().informativeText.contains(copy));
    EXPECT_TRUE(QFile::exists(copy));
    // The entry is what names the copy, so the two have to stay together.
    EXPECT_EQ(journalFiles().size(), 1);
}

TEST_F(SaveRecoveryLaunch, AFinishedRewriteOrARenameSaveLeavesNothingToSay)
{
    const QString file = path(QStringLiteral("notes.txt"));
    const QString copy = path(QStringLiteral(".notes.txt.morwick-Qw12Er"));
    write(file, "whole\n");
    write(copy, "partly writ");
    // At this stage of a rename save the document is still untouched, so the cut-off copy can go
    // without an alert.
    leaveEntry(SaveJournal::Kind::rename, SaveJournal::Stage::writingCopy, file, copy);

    launch();

    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(journalFiles().isEmpty());
    QFile document(file);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_EQ(document.readAll(), QByteArray("whole\n"));
}

} // namespace
