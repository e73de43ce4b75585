// Find in folder in a real window: showing and hiding the panel, opening a
// result, and replacing in every listed file, including one that another
// window has open with unsaved edits.

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "textmodel/UndoManager.h"
#include "search/FindToggleButton.h"
#include "search/ProjectSearchPanelView.h"
#include "search/SearchQuery.h"
#include "window/StatusBarView.h"
#include "window/WindowFixture.h"
#include "window/FolderSearch.h"
#include "window/FolderSearchPresenter.h"
#include "window/SidebarPresenter.h"

#include <functional>

#include <QCheckBox>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace morwick::test {
namespace {

class ProjectSearchWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        // Set before the base set-up, which uses services. The lambda looks at both windows when
        // it is called, so it may be installed before either exists.
        services->openDocuments = [this] {
            QList<std::shared_ptr<Document>> all = controller->allDocuments();
            // The second window is missing until the end of SetUp() and again after the reset in
            // TearDown(), and the list can be asked for in between.
            if (other)
                all += other->allDocuments();
            return all;
        };
        WindowFixture::SetUp();
        // Shares services with the first window, so both work from the same list of open
        // documents. That is how a search in one finds unsaved text in the other.
        other = std::make_unique<MorwickWindowController>(false, services);
    }

    void TearDown() override
    {
        // Released first, while the first window and the shared services are still there.
        other.reset();
        WindowFixture::TearDown();
    }

    // Shows the panel on the folder and searches for `text` to the end.
    ProjectSearchPanelView* searchFor(const QString& text)
    {
        // The search has finished when this returns, so tests can read the results and the summary
        // at once.
        return morwick::test::searchFolder(*controller, folder.path(), text);
    }

    std::shared_ptr<Document> documentOf(const QString& path) const
    {
        // Looks through the first window only. Null therefore means that the file is not open
        // there, even if the other window has it.
        for (const std::shared_ptr<Document>& document : controller->allDocuments()) {
            if (document->filePath() == Document::standardizedPath(path))
                return document;
        }
        return nullptr;
    }

    std::unique_ptr<MorwickWindowController> other;
};

TEST_F(ProjectSearchWindow, withoutAFolderItBeepsAndSaysSo)
{
    // No folder has been applied to the window, so the command must not even create a panel.
    controller->perform(QStringLiteral("showProjectSearch:"), nullptr);
    EXPECT_EQ(controller->folderSearch().projectSearchPanel(), nullptr);
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Open a folder to search"));
}

TEST_F(ProjectSearchWindow, showsOnePanelAndHidesItAgain)
{
    write(QStringLiteral("a.txt"), "needle\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(controller->folderSearch().isProjectSearchShown());
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_EQ(panel->summaryText(), QStringLiteral("1 match in 1 file"));
    controller->perform(QStringLiteral("showProjectSearch:"), nullptr);
    // Showing the panel a second time gives the same object, not a second panel.
    EXPECT_EQ(controller->folderSearch().projectSearchPanel(), panel);
    controller->perform(QStringLiteral("hideProjectSearch:"), nullptr);
    EXPECT_FALSE(controller->folderSearch().isProjectSearchShown());
}

TEST_F(ProjectSearchWindow, escapeInTheFieldClosesThePanel)
{
    write(QStringLiteral("a.txt"), "needle\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    // The key goes to the search field and not to the panel, since that is where the keyboard is
    // while somebody types.
    QTest::keyClick(panel->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(controller->folderSearch().isProjectSearchShown());
}

TEST_F(ProjectSearchWindow, returnOpensTheSelectedResultAtItsMatch)
{
    const QString path = write(QStringLiteral("a.txt"), "first\nsecond needle\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel->searchField(), Qt::Key_Down); // the file row
    QTest::keyClick(panel->searchField(), Qt::Key_Down); // its match
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    const std::shared_ptr<Document> document = documentOf(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(pane()->activeTab());
    EXPECT_EQ(pane()->activeDocument(), document.get());
    // The line "first" with its line break takes 6 characters and "second " another 7, so the
    // match starts at 13.
    EXPECT_EQ(pane()->activeTab()->textView->selectedRange().loc, 13);
}

TEST_F(ProjectSearchWindow, replacesInEveryFileAsOneUndoStepEach)
{
    // The three files hold 5 matches: two in a.txt, one in c.txt, and two in b.txt, of which one
    // is on disk and one in its unsaved text.
    const QString a = write(QStringLiteral("a.txt"), "foo and foo\n");
    const QString b = write(QStringLiteral("b.txt"), "foo on disk\n");
    const QString c = write(QStringLiteral("sub/c.txt"), "more foo\n");
    // b is open in the other window with unsaved edits.
    const std::shared_ptr<Document> dirty = other->documentOpener().open(b, std::nullopt, true,
                                                                         OpenPolicy::insertAfterActive);
    ASSERT_NE(dirty, nullptr);
    // The text goes in at the end, after "foo on disk", and makes the document differ from its
    // file.
    type(*dirty, QStringLiteral("unsaved foo\n"));
    ASSERT_TRUE(dirty->isDirty());

    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->results().size(), 3);
    // Results are ordered by path, so index 1 is b.txt, between a.txt and sub/c.txt.
    EXPECT_TRUE(panel->results()[1].isOpenDocument);
    EXPECT_EQ(panel->summaryText(), QStringLiteral("5 matches in 3 files"));

    panel->replaceField()->setText(QStringLiteral("bar"));
    // Only asks the question; nothing is replaced until the prompt is answered below.
    panel->requestReplaceAll();
    const std::shared_ptr<Prompter::Pending> question = nextPrompt();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->alert().messageText, QStringLiteral("Replace 5 occurrences in 3 files?"));
    ASSERT_TRUE(question->answerButton(QStringLiteral("Replace All")));
    // The files are changed in later turns of the event loop, so the report marks the end of the
    // work. The texts must not be read before it.
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("Replaced 5 occurrences in 3 files"));

    EXPECT_EQ(documentOf(a)->textStorage()->string(), QStringLiteral("bar and bar\n"));
    EXPECT_EQ(documentOf(c)->textStorage()->string(), QStringLiteral("more bar\n"));
    // The dirty file is changed in its one open document, unsaved edits kept.
    EXPECT_EQ(documentOf(b), dirty);
    EXPECT_EQ(dirty->textStorage()->string(), QStringLiteral("bar on disk\nunsaved bar\n"));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("Replaced 5 occurrences in 3 files"));
    // Nothing is written.
    EXPECT_EQ(read(a), QByteArray("foo and foo\n"));
    EXPECT_EQ(read(b), QByteArray("foo on disk\n"));

    // Every document, whether it was open before or opened by the replacement, ends with this one
    // named step on top of its undo stack and with unsaved changes.
    for (const std::shared_ptr<Document>& document : {documentOf(a), dirty, documentOf(c)}) {
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Replace All in Folder"));
        EXPECT_TRUE(document->isDirty());
    }
    // One undo brings back both matches in this document and keeps the line typed earlier, because
    // the replacement is a step of its own.
    dirty->undoManager()->undo();
    EXPECT_EQ(dirty->textStorage()->string(), QStringLiteral("foo on disk\nunsaved foo\n"));
    // Undoing in one document leaves the others replaced; each has its own undo manager.
    EXPECT_EQ(documentOf(a)->textStorage()->string(), QStringLiteral("bar and bar\n"));
    documentOf(a)->undoManager()->undo();
    EXPECT_EQ(documentOf(a)->textStorage()->string(), QStringLiteral("foo and foo\n"));
}

TEST_F(ProjectSearchWindow, dontAskAgainIsStoredOnlyWhenConfirmed)
{
    write(QStringLiteral("a.txt"), "foo\n");
    write(QStringLiteral("b.txt"), "foo\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    panel->requestReplaceAll();
    std::shared_ptr<Prompter::Pending> question = nextPrompt();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->alert().suppressionText, QStringLiteral("Don't ask again"));
    // The second argument ticks the box. Ticked together with Cancel, it must leave the setting
    // alone.
    ASSERT_TRUE(question->answerButton(QStringLiteral("Cancel"), true));
    // Gives a store or a replacement that comes late the chance to happen, so that the checks
    // below would notice it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(AppSettings::confirmsProjectReplace());
    // A replacement opens the files it changes, so a.txt not being open shows that Cancel changed
    // nothing.
    EXPECT_EQ(documentOf(folder.filePath(QStringLiteral("a.txt"))), nullptr);

    panel->requestReplaceAll();
    question = nextPrompt();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->answerButton(QStringLiteral("Replace All"), true));
    // The answer is handled after answerButton() returns, so the stored setting is waited for.
    ASSERT_EVENTUALLY(!AppSettings::confirmsProjectReplace());
}

TEST_F(ProjectSearchWindow, aDeletedFileIsSkippedAndReported)
{
    const QString a = write(QStringLiteral("a.txt"), "foo\n");
    // Turns the question off, so the next prompt can only be the report about skipped files.
    Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
    write(QStringLiteral("b.txt"), "foo\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    // Removed after the search: the results still list the file, and the replacement finds it
    // gone.
    ASSERT_TRUE(QFile::remove(a));
    controller->folderSearch().performReplaceAll(panel->results(),
                                                 SearchQuery(QStringLiteral("foo"), false, false, false),
                                                 QStringLiteral("x"));
    const std::shared_ptr<Prompter::Pending> sheet = nextPrompt();
    ASSERT_NE(sheet, nullptr);
    // Counts b.txt alone; the skipped file adds neither an occurrence nor a file.
    EXPECT_EQ(panel->summaryText(), QStringLiteral("Replaced 1 occurrence in 1 file"));
    EXPECT_EQ(sheet->alert().messageText, QStringLiteral("1 file was skipped"));
    // The name is followed by a reason whose wording is left open here.
    EXPECT_TRUE(sheet->alert().informativeText.startsWith(QStringLiteral("a.txt — ")));
}

TEST_F(ProjectSearchWindow, onlyOpenFilesWithUnsavedChangesAreTaggedUnsaved)
{
    const QString clean = write(QStringLiteral("clean.txt"), "needle\n");
    const QString dirty = write(QStringLiteral("dirty.txt"), "needle\n");
    write(QStringLiteral("closed.txt"), "needle\n");
    // Opened but not edited. This is the case that separates an open file from one with unsaved
    // changes.
    ASSERT_NE(controller->documentOpener().open(clean, std::nullopt, true, OpenPolicy::insertAfterActive), nullptr);
    const std::shared_ptr<Document> edited = controller->documentOpener().open(dirty, std::nullopt, true,
                                                                               OpenPolicy::insertAfterActive);
    ASSERT_NE(edited, nullptr);
    type(*edited, QStringLiteral("another needle\n"));
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    QStringList rows;
    // Joins path and tag into one string per row, so a single comparison covers the order, the
    // files and the tags.
    for (const SearchFileResult& row : panel->results())
        rows << row.displayPath + (row.hasUnsavedChanges ? QStringLiteral(" unsaved") : QString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("clean.txt"), QStringLiteral("closed.txt"),
                                 QStringLiteral("dirty.txt unsaved")}));
    // clean.txt is known to be open although it carries no tag.
    EXPECT_TRUE(panel->results()[0].isOpenDocument);
}

// What the user does next in the panel after a replacement.
struct PanelAction {
    // Used as the test's name and in failure messages, so it has to be unique and made of letters
    // and digits.
    const char* name;
    std::function<void(ProjectSearchPanelView*)> act;
};

// GoogleTest finds this through the namespace of PanelAction. Without it, a failing test would
// print the parameter as raw bytes.
void PrintTo(const PanelAction& action, std::ostream* os)
{
    *os << action.name;
}

class ReplacementReport : public ProjectSearchWindow, public ::testing::WithParamInterface<PanelAction> {};

TEST_P(ReplacementReport, staysAfterTheSearchAgainUntilTheUserActs)
{
    // With the question turned off, Return in the replace field goes straight to the replacement.
    Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
    write(QStringLiteral("a.txt"), "foo\n");
    write(QStringLiteral("b.txt"), "foo foo\n");
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    // Opens the replace row; the hidingTheReplaceRow action clicks the same button again to close
    // it.
    panel->replaceToggle()->click();
    panel->replaceField()->setText(QStringLiteral("bar"));
    QTest::keyClick(panel->replaceField(), Qt::Key_Return);
    // One match in a.txt and two in b.txt make 3 occurrences in 2 files.
    const QString report = QStringLiteral("Replaced 3 occurrences in 2 files");
    ASSERT_EVENTUALLY(panel->summaryText() == report);
    // The panel searches the changed texts again; the report outlasts that
    // search and its results.
    ASSERT_EVENTUALLY(!panel->isSearching());
    // Lets any summary update that is still queued arrive, so one that overwrote the report would
    // be caught here.
    QCoreApplication::processEvents();
    // Every foo has become bar, so the second search finds nothing. Its own summary would have
    // said so in place of the report.
    EXPECT_TRUE(panel->results().isEmpty());
    EXPECT_EQ(panel->summaryText(), report);
    // Asks whether the label would show if the panel did, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(panel->summaryLabel()->isVisibleTo(panel));

    GetParam().act(panel);
    // Not searching may hold even before the action has taken effect, so the changed summary is
    // waited for along with it.
    ASSERT_EVENTUALLY(!panel->isSearching() && panel->summaryText() != report);
    // Checks the label as well, since that is the text the user sees.
    EXPECT_NE(panel->summaryLabel()->text(), report);
}

// Each action stands for the user moving on: typing in either field, changing an option, searching
// again or closing the replace row. Any one of them must be enough to end the report.
INSTANTIATE_TEST_SUITE_P(
    Actions, ReplacementReport,
    ::testing::Values(
        PanelAction{"typingInTheSearchField",
                    [](ProjectSearchPanelView* panel) { QTest::keyClicks(panel->searchField(), QStringLiteral("x")); }},
        PanelAction{"typingInTheReplaceField",
                    [](ProjectSearchPanelView* panel) { QTest::keyClicks(panel->replaceField(), QStringLiteral("x")); }},
        PanelAction{"togglingAnOption", [](ProjectSearchPanelView* panel) { panel->caseButton()->click(); }},
        PanelAction{"searchingWithReturn",
                    [](ProjectSearchPanelView* panel) {
                        // The replacement put bar into both files, so this search has matches and
                        // a summary of its own.
                        panel->searchField()->setText(QStringLiteral("bar"));
                        QTest::keyClick(panel->searchField(), Qt::Key_Return);
                    }},
        PanelAction{"hidingTheReplaceRow", [](ProjectSearchPanelView* panel) { panel->replaceToggle()->click(); }}),
    [](const ::testing::TestParamInfo<PanelAction>& info) { return std::string(info.param.name); });

TEST_F(ProjectSearchWindow, replacingGoesFileByFileThroughTheEventLoop)
{
    Defaults::store().setBool(AppSettings::confirmsProjectReplaceKey, false);
    // The files hold 1, 2, 2 and 1 matches, which gives the 6 occurrences in 4 files expected
    // below.
    const QStringList paths{write(QStringLiteral("a.txt"), "foo\n"), write(QStringLiteral("b.txt"), "x foo foo\n"),
                            write(QStringLiteral("c.txt"), "foo\nfoo\n"), write(QStringLiteral("d.txt"), "foo!\n")};
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("foo"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->results().size(), 4);
    // Counts the files done so far: a replaced file is open in the first window with unsaved
    // changes, while one still waiting is not open and gives null.
    const auto replaced = [&] {
        int files = 0;
        for (const QString& path : paths) {
            const std::shared_ptr<Document> document = documentOf(path);
            files += document && document->isDirty() ? 1 : 0;
        }
        return files;
    };
    // Only starts the work and returns; the results are handed over directly, so no question comes
    // in between.
    controller->folderSearch().performReplaceAll(panel->results(),
                                                 SearchQuery(QStringLiteral("foo"), false, false, false),
                                                 QStringLiteral("bar"));
    // Nothing is done before the event loop turns.
    EXPECT_EQ(replaced(), 0);
    // A timer of the event loop sees the files change one after another.
    QList<int> seen;
    QTimer tick;
    // An interval of 0 fires whenever the event loop has nothing else queued, which is often
    // enough to look in between two files.
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Notes a count only when it differs from the last one, so a full run may read 0, 1, 2, 3,
        // 4 however often the timer fires.
        if (seen.isEmpty() || seen.back() != replaced())
            seen.append(replaced());
    });
    tick.start();
    // Waiting runs the event loop, which drives both the replacement and the timer.
    ASSERT_EVENTUALLY(panel->summaryText() == QStringLiteral("Replaced 6 occurrences in 4 files"));
    tick.stop();
    // Stops here if the timer never fired, because front() and back() need a list that is not
    // empty.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 4);
    // Replacing all files in a single turn could show no more than 0 and 4. A third value proves
    // that the loop ran with the work half done.
    EXPECT_GT(seen.size(), 2) << "no turn of the event loop between two files";
    EXPECT_EQ(documentOf(paths[0])->textStorage()->string(), QStringLiteral("bar\n"));
    EXPECT_EQ(documentOf(paths[1])->textStorage()->string(), QStringLiteral("x bar bar\n"));
    EXPECT_EQ(documentOf(paths[2])->textStorage()->string(), QStringLiteral("bar\nbar\n"));
    // Only the match itself is replaced; the exclamation mark next to it stays.
    EXPECT_EQ(documentOf(paths[3])->textStorage()->string(), QStringLiteral("bar!\n"));
}

// Renders the window with the panel and its results; with
// MORWICK_PROJECT_SEARCH_SCREENSHOT set to a path the picture is written
// there for a person to look at.
TEST_F(ProjectSearchWindow, pictureOfThePanelWithResults)
{
    write(QStringLiteral("README.md"), "# Notes\n\nSee the needle in the haystack.\n");
    write(QStringLiteral("src/main.cpp"), "int main()\n{\n    return needle(1);\n}\n");
    write(QStringLiteral("src/needle.h"), "int needle(int);\n// needle: finds it\n");
    // Puts 480 characters in front of the last part, 40 times 12, so the picture shows how a match
    // far along a long line is presented.
    write(QStringLiteral("docs/guide/intro.md"), QByteArray("A long line ").repeated(40) + "with a needle in it\n");
    const QString open = write(QStringLiteral("notes.txt"), "nothing yet\n");
    const std::shared_ptr<Document> document = controller->documentOpener().open(open, std::nullopt, true,
                                                                                 OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);
    // The match in notes.txt exists only in the unsaved text, so the picture includes a row for an
    // edited document.
    type(*document, QStringLiteral("an unsaved needle\n"));
    controller->window()->resize(1000, 640);
    controller->sidebarPresenter().setSidebarWidth(340);
    ProjectSearchPanelView* panel = searchFor(QStringLiteral("needle"));
    ASSERT_NE(panel, nullptr);
    panel->replaceToggle()->click();
    // Fills the field for the picture without starting a replacement.
    panel->replaceField()->setText(QStringLiteral("pin"));
    // README.md, main.cpp, intro.md and notes.txt have one match each and needle.h has two, so 6
    // in 5 files. The name needle.h itself is not counted.
    EXPECT_EQ(panel->summaryText(), QStringLiteral("6 matches in 5 files"));
    // Lets the pending layout and updates happen before the window is drawn into the image.
    QCoreApplication::processEvents();
    const QImage picture = controller->window()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // An unset variable reads as an empty string, so an ordinary run writes no file. When a path
    // is given, Qt picks the image format from its suffix, and a picture that cannot be saved
    // fails the test.
    if (const QString path = qEnvironmentVariable("MORWICK_PROJECT_SEARCH_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
} // namespace morwick::test
