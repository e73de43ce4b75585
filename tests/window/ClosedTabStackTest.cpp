/*
 * Tabs are closed and reopened here through a real window controller, and each step is checked
 * against the entries the closed-tab stack then holds. Files are written to a temporary folder,
 * opened through the document opener, closed through the document closer, and the stack is read
 * back from the opener. Two settings decide whether closing a tab keeps its unsaved text: the
 * fixture turns both on before it creates the window, and tests that need them off switch them
 * before closing the tabs concerned. The two tests at the end use a stack alone, without a window,
 * to pin its bound and its exchange with the scratch store.
 */
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "support/TextFiles.h"
#include "support/Wait.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace morwick {
namespace {

// Both keys change together, so the tests see text kept or not kept and never a half-set pair.
// SetUp turns them on again for each test, so a test that turned them off does not affect the
// next.
void keepUnsavedText(bool on)
{
    Defaults::store().setBool(AppSettings::restoresSessionKey, on);
    Defaults::store().setBool(AppSettings::keepsUnsavedChangesKey, on);
}

class ClosedTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        keepUnsavedText(true);
        controller = std::make_unique<MorwickWindowController>(false);
    }

    // The default text is two lines of nine characters each, line breaks included, so offset 6
    // lies in the first line.
    QString file(const QString& name, const QString& text = QStringLiteral("line one\nline two\n"))
    {
        const QString path = folder.filePath(name);
        test::writeText(path, text);
        return path;
    }

    std::shared_ptr<Document> open(const QString& path)
    {
        return controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    PaneViewController* pane() const { return controller->focusedPane(); }
    EditorTextView* activeView() const { return pane()->activeTab()->textView; }
    // Closes whichever tab is active in the focused pane at the moment of the call, so a test must
    // select or open the tab it means first.
    void closeActive() { controller->documentCloser().requestCloseTab(pane(), pane()->activeIndex()); }

    // Declared before the controller, so it is destroyed after it: the files stay on disk until
    // the window is gone.
    QTemporaryDir folder;
    std::unique_ptr<MorwickWindowController> controller;
};

TEST_F(ClosedTabs, ReopeningAFileBringsItBackAfterTheActiveTabWithItsCaret)
{
    keepUnsavedText(false);
    const QString a = file(QStringLiteral("a.txt"));
    open(file(QStringLiteral("first.txt")));
    open(a);
    // The selection starts at 6 and is 3 long. The entry records both numbers, yet the reopened
    // tab gets only a caret at 6, with length 0.
    activeView()->setSelectedRange(Range(6, 3));
    closeActive();
    ASSERT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
    const ClosedTabStack::Entry entry = controller->documentOpener().closedTabs().entries().first();
    EXPECT_EQ(entry.path, a);
    EXPECT_FALSE(entry.scratchID);
    EXPECT_EQ(entry.selectionLocation, 6);
    EXPECT_EQ(entry.selectionLength, 3);
    EXPECT_EQ(entry.documentID.size(), 36);
    // Sent by action name through the window, so this also covers the way a menu item or key would
    // take. first.txt stays at index 0 and the reopened file lands at index 1.
    controller->perform(QStringLiteral("reopenClosedTab:"), nullptr);
    ASSERT_EQ(pane()->tabs().size(), 2);
    EXPECT_EQ(pane()->activeIndex(), 1);
    EXPECT_EQ(pane()->activeTab()->document->filePath(), a);
    EXPECT_EQ(activeView()->selectedRange(), Range(6, 0));
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
}

TEST_F(ClosedTabs, ReopeningKeptTextGivesAnUnsavedDocumentWithItsTextAndCaret)
{
    const QString a = file(QStringLiteral("a.txt"));
    std::shared_ptr<Document> document = open(a);
    // The insertion changes only the text in memory. The file keeps its two lines, so the word
    // "unsaved" can come back only from the text kept at closing.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("unsaved "));
    activeView()->setSelectedRange(Range(4, 0));
    closeActive();
    ASSERT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
    EXPECT_TRUE(controller->documentOpener().closedTabs().entries().first().scratchID);
    // Gives up the test's own reference, so the document does not live on just because the test
    // holds it while the entry is reopened.
    document.reset();
    controller->documentOpener().reopenClosedTab();
    const std::optional<PaneViewController::Tab> tab = pane()->activeTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->document->filePath(), a);
    EXPECT_EQ(tab->document->textStorage()->string(), QStringLiteral("unsaved line one\nline two\n"));
    EXPECT_TRUE(tab->document->isDirty());
    EXPECT_EQ(activeView()->selectedRange(), Range(4, 0));
}

TEST_F(ClosedTabs, UntitledTabsAreRecordedOnlyWithTextThatTheSessionKeeps)
{
    // With neither a path nor any text there is nothing to bring back, so closing this tab leaves
    // the stack empty even though keeping is on.
    auto empty = std::make_shared<Document>();
    pane()->open(empty, nullptr, true, OpenPolicy::insertAfterActive);
    closeActive();
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());

    auto draft = std::make_shared<Document>();
    draft->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("draft"));
    // Marked as having no unsaved changes, the draft is still recorded: for an untitled document
    // the text itself counts, not the dirty flag.
    draft->setDirty(false);
    pane()->open(draft, nullptr, true, OpenPolicy::insertAfterActive);
    closeActive();
    ASSERT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
    EXPECT_FALSE(controller->documentOpener().closedTabs().entries().first().path);

    // The same draft is closed again with keeping off. The count stays at 1, which is the entry
    // from the first closing.
    keepUnsavedText(false);
    pane()->open(draft, nullptr, true, OpenPolicy::insertAfterActive);
    closeActive();
    EXPECT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
}

TEST_F(ClosedTabs, ATabStillShownInAnotherPaneIsNotRecorded)
{
    open(file(QStringLiteral("a.txt")));
    // After the split a.txt is shown in both panes. Closing it in the last pane records nothing,
    // because the first pane still shows it; closing that one too makes the entry.
    controller->split(pane(), true);
    controller->documentCloser().requestCloseTab(controller->panes().last(), 0);
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
    controller->documentCloser().requestCloseTab(controller->panes().first(), 0);
    EXPECT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
}

TEST_F(ClosedTabs, ClosingAPanePushesItsTabsLastFirst)
{
    open(file(QStringLiteral("keep.txt")));
    controller->split(pane(), true);
    PaneViewController* second = controller->panes().last();
    controller->focusPane(second);
    // The new pane starts with keep.txt. Removing it leaves just x and y to be closed with the
    // pane, while the first pane still shows keep.txt.
    second->removeTab(0, false);
    const QString x = file(QStringLiteral("x.txt"));
    const QString y = file(QStringLiteral("y.txt"));
    open(x);
    open(y);
    second->selectTab(0);
    controller->documentCloser().closePane();
    ASSERT_EVENTUALLY(controller->panes().size() == 1);
    ASSERT_EQ(controller->documentOpener().closedTabs().entries().size(), 2);
    // The last entry is the newest. y is pushed before x, so x ends on top and the first reopen
    // would bring back the pane's leftmost tab.
    EXPECT_EQ(controller->documentOpener().closedTabs().entries().last().path, x);
}

TEST_F(ClosedTabs, ClosingTheSameFileAgainLeavesOneEntryWhenNeitherKeepsText)
{
    keepUnsavedText(false);
    const QString a = file(QStringLiteral("a.txt"));
    open(a);
    closeActive();
    // Without kept text the two entries would differ in nothing worth saving, so the second
    // closing replaces the first entry instead of adding to it.
    open(a);
    closeActive();
    EXPECT_EQ(controller->documentOpener().closedTabs().entries().size(), 1);
}

TEST_F(ClosedTabs, ClosingAFileAgainKeepsTheTextAnEarlierEntryHolds)
{
    // Dropping the earlier entry would lose the only copy of its text.
    const QString a = file(QStringLiteral("a.txt"));
    open(a)->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("kept "));
    closeActive();
    open(a);
    closeActive();
    ASSERT_EQ(controller->documentOpener().closedTabs().entries().size(), 2);
    // The newest entry goes first: the second closing, which had no edits, so the file comes back
    // as it is on disk.
    controller->documentOpener().reopenClosedTab();
    EXPECT_FALSE(pane()->activeTab()->document->isDirty());
    // The older entry holds the edited text, but its file is open again by now. The text therefore
    // arrives in a document of its own, and the loop looks through all documents for it.
    controller->documentOpener().reopenClosedTab();
    bool found = false;
    for (const std::shared_ptr<Document>& document : controller->allDocuments())
        found = found || document->textStorage()->string() == QStringLiteral("kept line one\nline two\n");
    EXPECT_TRUE(found);
}

TEST_F(ClosedTabs, ReopeningKeptTextOfAFileOpenAgainKeepsTheTextBesideIt)
{
    // The open file is shown as it is; the kept text comes back untitled
    // instead of being thrown away.
    const QString a = file(QStringLiteral("a.txt"));
    open(a)->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("kept "));
    closeActive();
    // The edit never reached the disk, so this document shows the original two lines and must
    // still do so after the reopen.
    const std::shared_ptr<Document> again = open(a);
    controller->documentOpener().reopenClosedTab();
    ASSERT_EQ(controller->allDocuments().size(), 2);
    const std::shared_ptr<Document> restored = pane()->activeTab()->document;
    EXPECT_NE(restored, again);
    EXPECT_FALSE(restored->filePath());
    EXPECT_EQ(restored->textStorage()->string(), QStringLiteral("kept line one\nline two\n"));
    EXPECT_TRUE(restored->isDirty());
    EXPECT_EQ(again->textStorage()->string(), QStringLiteral("line one\nline two\n"));
}

TEST_F(ClosedTabs, OneCommandSkipsDeletedFilesToTheNewestThatExists)
{
    keepUnsavedText(false);
    const QString older = file(QStringLiteral("older.txt"));
    QStringList gone;
    open(older);
    closeActive();
    // Three newer entries end up above older.txt. The files are deleted only after all the closing
    // is done, so each of them is recorded first.
    for (const char* name : {"g1.txt", "g2.txt", "g3.txt"}) {
        gone << file(QString::fromLatin1(name));
        open(gone.last());
        closeActive();
    }
    for (const QString& path : std::as_const(gone))
        QFile::remove(path);
    controller->documentOpener().reopenClosedTab();
    EXPECT_EQ(pane()->activeTab()->document->filePath(), older);
    // The entries of the deleted files were dropped on the way, not just passed over; otherwise
    // three would remain.
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
}

// One way of having nothing to reopen: an empty stack, or a stack whose one file has been deleted.
// Each has its own status message.
struct NothingCase {
    const char* name;
    bool withDeletedEntry;
    const char* message;
};

// Adds the parameter to the existing fixture. Deriving from TestWithParam instead would bring in
// the Test base a second time.
class NothingToReopen : public ClosedTabs, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToReopen, BeepsAndSaysWhy)
{
    keepUnsavedText(false);
    if (GetParam().withDeletedEntry) {
        const QString path = file(QStringLiteral("gone.txt"));
        open(path);
        closeActive();
        QFile::remove(path);
    }
    controller->documentOpener().reopenClosedTab();
    EXPECT_EQ(controller->statusBar()->messageText(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(controller->statusBar()->lastMessageDuration(), 1.5);
    EXPECT_TRUE(controller->documentOpener().closedTabs().isEmpty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NothingToReopen,
                         ::testing::Values(NothingCase{"emptyStack", false, "Nothing to reopen"},
                                           NothingCase{"fileGone", true, "Closed file no longer exists"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosedTabStack, EntriesWithoutTextBeyondTheBoundGoOldestFirstEntriesWithTextStay)
{
    ClosedTabStack stack;
    stack.push(QStringLiteral("/tmp/kept.txt"), 0, 0, QStringLiteral("only copy"));
    for (int i = 0; i < ClosedTabStack::limit + 10; ++i)
        stack.push(QStringLiteral("/tmp/f%1.txt").arg(i), 0, 0, std::nullopt);
    // One entry with text and 60 without make 61 pushes against a limit of 50. The 11 oldest
    // without text, f0 to f10, are dropped, leaving kept.txt and f11 to f59. The entry with text
    // counts towards the limit but is not dropped, though it is the oldest of all.
    ASSERT_EQ(stack.entries().size(), ClosedTabStack::limit);
    EXPECT_EQ(stack.entries().first().path, QStringLiteral("/tmp/kept.txt"));
    EXPECT_EQ(stack.entries()[1].path, QStringLiteral("/tmp/f11.txt"));
    EXPECT_EQ(stack.entries().last().path, QStringLiteral("/tmp/f59.txt"));
    EXPECT_EQ(stack.takeKeptText(stack.entries().first()), QStringLiteral("only copy"));
}

TEST(ClosedTabStack, KeptTextsGoToTheScratchStoreAndComeBackFromIt)
{
    // Stands in for the disk. Both lambdas hold a reference to it, so it is declared before the
    // stacks that call them and outlives them.
    QHash<QString, QString> written;
    WindowServices::ScratchStore store;
    store.write = [&written](const QHash<QString, QString>& texts) {
        written.insert(texts);
        return true;
    };
    // An unknown id gives no value rather than an empty string, which keeps missing text apart
    // from text that is empty.
    store.read = [&written](const QString& id) -> std::optional<QString> {
        if (!written.contains(id))
            return std::nullopt;
        return written.value(id);
    };
    ClosedTabStack stack(store);
    stack.push(std::nullopt, 2, 0, QStringLiteral("draft"));
    const ClosedTabStack::Entry entry = stack.entries().first();
    ASSERT_TRUE(entry.scratchID);
    EXPECT_EQ(*entry.scratchID, entry.documentID);
    EXPECT_EQ(written.value(entry.documentID), QStringLiteral("draft"));

    // A restored stack holds no texts in memory: they come from the store.
    ClosedTabStack restored(store);
    restored.setEntries(stack.entries());
    EXPECT_EQ(restored.takeKeptText(entry), QStringLiteral("draft"));
}

} // namespace
} // namespace morwick
