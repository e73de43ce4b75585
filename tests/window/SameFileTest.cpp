// One file is one document in a window, whatever path reached it: a
// symbolic link, a chain of them or a hard link. Opening, find and replace
// in folder, saving and renames all meet the document already open.

#include "WindowFixture.h"
#include "FolderSearch.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "search/ProjectSearchPanelView.h"
#include "search/SearchQuery.h"
#include "window/DiskChangeReview.h"
#include "window/DocumentCloser.h"
#include "window/DocumentSaver.h"
#include "window/FolderSearchPresenter.h"

#include <QFileInfo>
#include <QLineEdit>

#include <unistd.h>

namespace morwick {
namespace {

using test::WindowFixture;
using test::waitUntil;

class SameFile : public WindowFixture {
protected:
    // A symbolic link `name` in the folder leading to `target` (relative to
    // the link, as a user would make it).
    QString link(const QString& target, const QString& name)
    {
        const QString path = folder.filePath(name);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        return path;
    }

    QString hardLink(const QString& target, const QString& name)
    {
        const QString path = folder.filePath(name);
        EXPECT_EQ(::link(QFile::encodeName(folder.filePath(target)).constData(), QFile::encodeName(path).constData()),
                  0);
        return path;
    }

    std::shared_ptr<Document> open(const QString& path)
    {
        return controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    // Shows find in folder on the folder and searches for `text` to the end.
    ProjectSearchPanelView* searchFor(const QString& text)
    {
        return morwick::test::searchFolder(*controller, folder.path(), text);
    }

    // Runs one poll for changes on disk over this window's documents; the
    // prompts it raises are left in `prompts`.
    void pollForChangesOnDisk()
    {
        DiskChangeReview::DiskProbes probes;
        for (const std::shared_ptr<Document>& document : controller->allDocuments()) {
            probes.insert(document.get(),
                          Document::probe({*document->filePath(), document->diskStamp(),
                                           !document->ignoresExternalChanges(), document->isMissingOnDisk()}));
        }
        DiskChangeReview& review = controller->diskChangeReview();
        review.promptForExternalChanges(review.applyExternalChanges(probes), [] {});
        QCoreApplication::processEvents();
    }

    bool anyPromptWaiting()
    {
        while (!prompts.empty() && prompts.front()->isAnswered())
            prompts.pop_front();
        return !prompts.empty();
    }
};

struct OpeningCase {
    const char* name;
    const char* first;
    const char* second;
};

void PrintTo(const OpeningCase& row, std::ostream* out)
{
    *out << row.name;
}

class OpeningOneFileTwice : public SameFile, public ::testing::WithParamInterface<OpeningCase> {};

// The second path shows the document of the first, in the tab opened by the
// first path, without reading the file again.
TEST_P(OpeningOneFileTwice, GivesOneTabAndDocumentUnderTheFirstPath)
{
    write(QStringLiteral("a.txt"), "on disk\n");
    link(QStringLiteral("a.txt"), QStringLiteral("link.txt"));
    link(QStringLiteral("link.txt"), QStringLiteral("chain.txt"));
    hardLink(QStringLiteral("a.txt"), QStringLiteral("hard.txt"));
    const QString first = folder.filePath(QString::fromLatin1(GetParam().first));
    const std::shared_ptr<Document> opened = open(first);
    ASSERT_NE(opened, nullptr);
    type(*opened, QStringLiteral("unsaved\n"));

    const std::shared_ptr<Document> again = open(folder.filePath(QString::fromLatin1(GetParam().second)));
    EXPECT_EQ(again, opened);
    EXPECT_EQ(controller->allDocuments().size(), 1);
    EXPECT_EQ(pane()->tabs().size(), 1);
    EXPECT_EQ(opened->filePath(), Document::standardizedPath(first));
    EXPECT_EQ(opened->textStorage()->string(), QStringLiteral("on disk\nunsaved\n"));
}

INSTANTIATE_TEST_SUITE_P(Paths, OpeningOneFileTwice,
                         ::testing::Values(OpeningCase{"link_then_target", "link.txt", "a.txt"},
                                           OpeningCase{"target_then_link", "a.txt", "link.txt"},
                                           OpeningCase{"chain_then_link", "chain.txt", "link.txt"},
                                           OpeningCase{"hard_link_then_target", "hard.txt", "a.txt"},
                                           OpeningCase{"hard_link_then_chain", "hard.txt", "chain.txt"}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(SameFile, DifferentFilesWithTheSameTextStayTwoDocuments)
{
    const QString a = write(QStringLiteral("a.txt"), "same\n");
    const QString b = write(QStringLiteral("b.txt"), "same\n");
    const std::shared_ptr<Document> first = open(a);
    const std::shared_ptr<Document> second = open(b);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(controller->allDocuments().size(), 2);
}

TEST_F(SameFile, FindInFolderSearchesTheUnsavedTextOfAFileOpenThroughALink)
{
    const QString target = write(QStringLiteral("a.txt"), "on disk\n");
    const std::shared_ptr<Document> document = open(link(QStringLiteral("a.txt"), QStringLiteral("link.txt")));
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("unsaved needle\n"));

    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->results().size(), 1);
    EXPECT_EQ(panel->results()[0].path, target);
    EXPECT_TRUE(panel->results()[0].isOpenDocument);
    ASSERT_EQ(panel->results()[0].matches.size(), 1);
}

// The replacement lands in the open document, which is saved to the file;
// the next look at the disk finds nothing changed behind its back.
TEST_F(SameFile, ReplaceAllInFolderEditsTheDocumentOpenThroughALinkAndItsSaveRaisesNoPrompt)
{
    const QString target = write(QStringLiteral("a.txt"), "foo on disk\n");
    const std::shared_ptr<Document> document = open(link(QStringLiteral("a.txt"), QStringLiteral("link.txt")));
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("unsaved foo\n"));

    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->results().size(), 1);
    controller->folderSearch().performReplaceAll(panel->results(),
                                                 SearchQuery(QStringLiteral("foo"), false, false, false),
                                                 QStringLiteral("barbaz"));
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("Replaced 2 occurrences in 1 file"));
    EXPECT_FALSE(anyPromptWaiting());
    EXPECT_EQ(controller->allDocuments().size(), 1);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("barbaz on disk\nunsaved barbaz\n"));
    EXPECT_EQ(pane()->activeDocument(), document.get());
    EXPECT_EQ(read(target), QByteArray("foo on disk\n"));

    controller->documentSaver().saveDocument();
    ASSERT_EVENTUALLY(!document->isDirty());
    EXPECT_EQ(read(target), QByteArray("barbaz on disk\nunsaved barbaz\n"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("link.txt"))).isSymLink());
    pollForChangesOnDisk();
    EXPECT_FALSE(anyPromptWaiting());
    for (const std::shared_ptr<Document>& each : controller->allDocuments()) {
        EXPECT_FALSE(each->isDirty());
        EXPECT_EQ(each->textStorage()->string(), QStringLiteral("barbaz on disk\nunsaved barbaz\n"));
    }
}

// Both names of a hard-linked file are listed, with the open text, and the
// one document is changed once.
TEST_F(SameFile, ReplaceAllInFolderChangesAFileListedUnderTwoHardLinksOnce)
{
    write(QStringLiteral("a.txt"), "foo on disk\n");
    hardLink(QStringLiteral("a.txt"), QStringLiteral("hard.txt"));
    const std::shared_ptr<Document> document = open(folder.filePath(QStringLiteral("hard.txt")));
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("unsaved foo\n"));

    ProjectSearchPanelView* panel = searchFor(QStringLiteral("unsaved"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->results().size(), 2);
    for (const SearchFileResult& result : panel->results())
        EXPECT_TRUE(result.isOpenDocument) << result.path.toStdString();

    Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
    controller->folderSearch().performReplaceAll(panel->results(),
                                                 SearchQuery(QStringLiteral("foo"), false, false, false),
                                                 QStringLiteral("foo!"));
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("Replaced 2 occurrences in 1 file"));
    EXPECT_FALSE(anyPromptWaiting());
    EXPECT_EQ(controller->allDocuments().size(), 1);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("foo! on disk\nunsaved foo!\n"));
}

// Text kept from a closed tab of the link comes back beside the file open
// again through its target, never bound to the same file a second time.
TEST_F(SameFile, ReopeningKeptTextOfALinkWhoseFileIsOpenAgainKeepsItUntitled)
{
    Defaults::store().setBool(AppSettings::restoresSessionKey, true);
    Defaults::store().setBool(AppSettings::keepsUnsavedChangesKey, true);
    const QString target = write(QStringLiteral("a.txt"), "on disk\n");
    const std::shared_ptr<Document> closed = open(link(QStringLiteral("a.txt"), QStringLiteral("link.txt")));
    ASSERT_NE(closed, nullptr);
    type(*closed, QStringLiteral("kept\n"));
    controller->documentCloser().requestCloseTab(pane(), pane()->activeIndex());
    ASSERT_FALSE(controller->allDocuments().contains(closed));
    const std::shared_ptr<Document> again = open(target);
    ASSERT_NE(again, nullptr);

    controller->documentOpener().reopenClosedTab();
    const std::shared_ptr<Document> restored = pane()->activeTab()->document;
    EXPECT_NE(restored, again);
    EXPECT_FALSE(restored->filePath());
    EXPECT_EQ(restored->textStorage()->string(), QStringLiteral("on disk\nkept\n"));
    EXPECT_EQ(again->textStorage()->string(), QStringLiteral("on disk\n"));
}

// Renaming the file a link leads to leaves the link leading nowhere: the
// document follows the file to its new name instead of losing it.
TEST_F(SameFile, RenamingTheTargetOfALinkCarriesTheDocumentToTheNewName)
{
    const QString target = write(QStringLiteral("a.txt"), "on disk\n");
    const std::shared_ptr<Document> document = open(link(QStringLiteral("a.txt"), QStringLiteral("link.txt")));
    ASSERT_NE(document, nullptr);
    type(*document, QStringLiteral("unsaved\n"));
    const QString renamed = folder.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile::rename(target, renamed));
    controller->documentOpener().noteFileMoved(target, renamed);
    EXPECT_EQ(document->filePath(), Document::standardizedPath(renamed));

    controller->documentSaver().saveDocument();
    ASSERT_EVENTUALLY(!document->isDirty());
    EXPECT_EQ(read(renamed), QByteArray("on disk\nunsaved\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A link renamed keeps leading to its file; a document open through the
// other name is left as it is.
TEST_F(SameFile, RenamingALinkLeavesTheDocumentOpenUnderTheTargetAlone)
{
    const QString target = write(QStringLiteral("a.txt"), "on disk\n");
    const QString linkPath = link(QStringLiteral("a.txt"), QStringLiteral("link.txt"));
    const std::shared_ptr<Document> document = open(target);
    ASSERT_NE(document, nullptr);
    const QString renamed = folder.filePath(QStringLiteral("other-link.txt"));
    ASSERT_TRUE(QFile::rename(linkPath, renamed));
    controller->documentOpener().noteFileMoved(linkPath, renamed);
    EXPECT_EQ(document->filePath(), Document::standardizedPath(target));
}

} // namespace
} // namespace morwick
