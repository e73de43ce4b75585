// A launch never loses an unsaved text the session held, whatever shape the
// session folder is in: each row damages a saved session of two windows and
// a closed tab, launches, saves the session again and checks that every text
// is still on disk and named by the new session, so it comes back.

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "app/Session.h"
#include "app/SessionStore.h"
#include "core/Document.h"
#include "core/TextFormat.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;

namespace {

using Record = SessionRecord;

const QString alphaText = QStringLiteral("alpha, in the first window");
const QString betaText = QStringLiteral("beta, in the second window");
const QString gammaText = QStringLiteral("gamma, a closed tab");

Record::Tab heldTab(const QString& documentID, const QString& scratchID, qint64 selection = 0)
{
    Record::Tab tab;
    tab.documentID = documentID;
    tab.scratchID = scratchID;
    tab.selectionLocation = selection;
    return tab;
}

Record::Window window(QList<Record::Tab> tabs)
{
    Record::Window window;
    window.frame = {10, 10, 600, 400};
    window.layout = {Record::Pane{std::move(tabs), 0}};
    return window;
}

// Window 1 holds "A", window 2 holds "B" with its caret at 24, and one
// closed tab holds "C".
Record savedSession()
{
    Record record;
    record.windows = {window({heldTab(QStringLiteral("A"), QStringLiteral("A"))}),
                      window({heldTab(QStringLiteral("B"), QStringLiteral("B"), 24)})};
    record.closedTabs = QList<Record::Tab>{heldTab(QStringLiteral("C"), QStringLiteral("C"))};
    return record;
}

QString sessionPath()
{
    return SessionStore::sessionFilePath();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void replaceBy(const QString& path, const std::function<void(const QByteArray&)>& make)
{
    ASSERT_TRUE(QFile::remove(path));
    make(QFile::encodeName(path));
}

void changeOneValueToAString()
{
    QByteArray json = readBytes(sessionPath());
    ASSERT_TRUE(json.contains("\"selectionLocation\":24"));
    writeBytes(sessionPath(), json.replace("\"selectionLocation\":24", "\"selectionLocation\":\"24\""));
}

void truncateTheFile()
{
    const QByteArray json = readBytes(sessionPath());
    writeBytes(sessionPath(), json.left(json.size() / 2));
}

void makeTheFileAPipe()
{
    replaceBy(sessionPath(), [](const QByteArray& path) { ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); });
}

void linkTheFileToDevZero()
{
    replaceBy(sessionPath(), [](const QByteArray& path) { ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0); });
}

void growTheFilePastTheLimit()
{
    QFile file(sessionPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(65 * 1024 * 1024)); // sparse: quick to make
}

void writeVersion2()
{
    QByteArray json = readBytes(sessionPath());
    writeBytes(sessionPath(), json.replace("\"version\":1", "\"version\":2"));
}

// A scratch file of the session that is no text file at all.
void makeAScratchFileAPipe()
{
    replaceBy(SessionStore::scratchFilePath(QStringLiteral("A")), [](const QByteArray& path) {
        ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    });
}

void linkAScratchFileToDevZero()
{
    replaceBy(SessionStore::scratchFilePath(QStringLiteral("A")), [](const QByteArray& path) {
        ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0);
    });
}

// Two records of one document naming different scratch texts.
void giveTwoRecordsOfOneDocumentDifferentTexts()
{
    Record record = savedSession();
    std::get<Record::Pane>(record.windows[1].layout.value).tabs[0].documentID = QStringLiteral("A");
    SessionStore::save(record, {});
}

// A held text whose file is now an image: the text must not give way to a
// preview, nor be written over the image.
void pointATextAtAnImage()
{
    const QString image = SessionStore::directory() + QStringLiteral("/picture.png");
    writeBytes(image, "\x89PNG\r\n\x1a\n");
    Record record = savedSession();
    std::get<Record::Pane>(record.windows[0].layout.value).tabs[0].path = image;
    SessionStore::save(record, {});
}

struct DamageRow {
    const char* name;
    std::function<void()> damage;
    bool setsAside;
    QStringList texts; // every text that must still be reachable
};

std::ostream& operator<<(std::ostream& out, const DamageRow& row) { return out << row.name; }

class DamagedSession : public testing::TestWithParam<DamageRow> {
protected:
    void SetUp() override
    {
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { m_prompts.append(pending); });
        SessionStore::save(savedSession(), {{QStringLiteral("A"), alphaText}, {QStringLiteral("B"), betaText},
                                            {QStringLiteral("C"), gammaText}});
    }

    void TearDown() override
    {
        m_delegate.reset();
        m_prompts.clear();
        Prompter::setScript({});
    }

    void launch()
    {
        m_delegate = morwick::test::launch();
    }

    // The texts of the open tabs of every window.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const MorwickWindowController* controller : m_delegate->windowControllers()) {
            for (const PaneViewController* pane : controller->panes()) {
                for (const PaneViewController::Tab& tab : pane->tabs())
                    texts.append(tab.document->textStorage()->string());
            }
        }
        return texts;
    }

    // The texts the saved session names, read back from their scratch files.
    static QStringList namedTexts()
    {
        QStringList texts;
        const std::optional<Record> saved = Session::savedSession();
        if (!saved)
            return texts;
        for (const QString& id : saved->referencedScratchIDs())
            texts.append(SessionStore::readScratch(id).value_or(QString()));
        return texts;
    }

    static QStringList setAsideFiles()
    {
        return QDir(SessionStore::directory()).entryList({QStringLiteral("session.json.damaged-*")}, QDir::System | QDir::Files);
    }

    std::unique_ptr<AppDelegate> m_delegate;
    QList<std::shared_ptr<Prompter::Pending>> m_prompts;
};

TEST_P(DamagedSession, KeepsEveryUnsavedTextOnDiskAndReachable)
{
    const DamageRow& row = GetParam();
    row.damage();

    launch();
    ASSERT_FALSE(m_delegate->windowControllers().isEmpty());
    EXPECT_EQ(setAsideFiles().size(), row.setsAside ? 1 : 0);
    EXPECT_EQ(m_prompts.size(), row.setsAside ? 1 : 0);

    Session::capture(m_delegate->windowControllers());
    const QStringList named = namedTexts();
    const QStringList shown = shownTexts();
    for (const QString& text : row.texts) {
        EXPECT_TRUE(named.contains(text)) << text.toStdString() << " is not named by the saved session";
        if (text != gammaText) { // the closed tab stays closed
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " is not shown in a tab";
        }
    }
    // The next launch finds a sound session.
    EXPECT_TRUE(Session::sessionForLaunch().record.has_value());
    EXPECT_FALSE(Session::sessionForLaunch().wasDamaged);
}

const QStringList allTexts{alphaText, betaText, gammaText};

INSTANTIATE_TEST_SUITE_P(
    Session, DamagedSession,
    testing::Values(DamageRow{"sound", [] {}, false, allTexts},
                    DamageRow{"value_of_the_wrong_type", changeOneValueToAString, true, allTexts},
                    DamageRow{"truncated", truncateTheFile, true, allTexts},
                    DamageRow{"a_pipe", makeTheFileAPipe, true, allTexts},
                    DamageRow{"a_link_to_dev_zero", linkTheFileToDevZero, true, allTexts},
                    DamageRow{"over_the_size_limit", growTheFilePastTheLimit, true, allTexts},
                    DamageRow{"another_version", writeVersion2, true, allTexts},
                    DamageRow{"a_scratch_file_that_is_a_pipe", makeAScratchFileAPipe, false, {betaText, gammaText}},
                    DamageRow{"a_scratch_file_linked_to_dev_zero", linkAScratchFileToDevZero, false, {betaText, gammaText}},
                    DamageRow{"a_held_text_whose_path_names_an_image", pointATextAtAnImage, false, allTexts},
                    DamageRow{"duplicate_scratch_ids", giveTwoRecordsOfOneDocumentDifferentTexts, false, allTexts}),
    [](const auto& info) { return std::string(info.param.name); });

// A scratch text larger than any the editor holds from a file: set aside,
// never swept, and the window says where it went.
TEST_F(DamagedSession, AScratchTextOverTheSizeLimitIsSetAsideNotSweptAndTheWindowSaysWhere)
{
    const QString path = SessionStore::scratchFilePath(QStringLiteral("A"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(3 * TextFormat::maximumFileSize + 1)); // sparse: quick to make
    }
    launch();
    Session::capture(m_delegate->windowControllers());
    EXPECT_TRUE(namedTexts().contains(betaText));
    EXPECT_FALSE(QFileInfo::exists(path));
    const QStringList kept = QDir(SessionStore::directory()).entryList({QStringLiteral("A.txt.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = SessionStore::directory() + QLatin1Char('/') + kept.front();
    EXPECT_TRUE(readBytes(keptPath).startsWith(alphaText.toUtf8()));

    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0]->alert().messageText, QStringLiteral("An unsaved text is too large to open again."));
    EXPECT_TRUE(m_prompts[0]->alert().informativeText.contains(QStringLiteral("\u201C") + keptPath + QStringLiteral("\u201D")))
        << m_prompts[0]->alert().informativeText.toStdString();
    EXPECT_EQ(m_prompts[0]->window(), m_delegate->windowControllers().front()->window());
}

} // namespace
