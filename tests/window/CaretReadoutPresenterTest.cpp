// The caret readout of a window without the window: a pane set of one
// pane, a status bar and the presenter between them.

#include "core/Document.h"
#include "core/LineIndex.h"
#include "editor/CaretReadout.h"
#include "editor/EditorTextView.h"
#include "base/DeferredCalls.h"
#include "textmodel/TextStorage.h"
#include "support/ManualClock.h"
#include "support/Wait.h"
#include "window/CaretReadoutPresenter.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace morwick {
namespace {

class CaretReadoutPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        panes.add(pane);
        panes.setFocusedPane(pane);
    }

    std::shared_ptr<Document> openFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        std::shared_ptr<Document> document = Document::contentsOf(path);
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
        return document;
    }

    // Moves the clock past the pause the word count waits for, once the
    // readout asked for it.
    void pauseTyping()
    {
        test::runQueuedEvents(2);
        clock.advance(250);
    }

    test::ManualClock clock;
    QTemporaryDir folder;
    PaneSet panes;
    PaneViewController* pane = new PaneViewController; // the set's
    StatusBarView statusBar{nullptr, clock.timers()};
    CaretReadoutPresenter presenter{statusBar, panes, clock.timers()};
};

// The first request of a turn refreshes at the turn's end; the requests
// after it in the same turn ask for nothing more: a readout taken away
// right after that refresh stays away.
TEST_F(CaretReadoutPresenterTest, RequestsWithinOneTurnCostOneRefresh)
{
    openFile(QStringLiteral("main.cpp"), "int a;\nint b;\n");
    pane->activeTab()->textView->setSelectedRange(Range(9, 0));
    bool shownByTheRefresh = false;
    bool turnEnded = false;
    presenter.scheduleUpdate();
    DeferredCalls::post(&statusBar, [&] {
        shownByTheRefresh = statusBar.isCaretShown();
        statusBar.showCaret(std::nullopt);
    });
    presenter.scheduleUpdate();
    presenter.noteActiveDocumentEdited();
    EXPECT_FALSE(statusBar.isCaretShown());
    ASSERT_EVENTUALLY(shownByTheRefresh);
    DeferredCalls::post(&statusBar, [&] { turnEnded = true; });
    ASSERT_EVENTUALLY(turnEnded);
    EXPECT_FALSE(statusBar.isCaretShown());
    presenter.scheduleUpdate();
    ASSERT_EVENTUALLY(statusBar.isCaretShown());
    EXPECT_EQ(statusBar.caretText(), CaretReadout::describe(LineIndex::Position{2, 3}, std::nullopt));
}

TEST_F(CaretReadoutPresenterTest, ProseCountsItsWordsAgainAfterAnEdit)
{
    const std::shared_ptr<Document> document = openFile(QStringLiteral("words.md"), "one two three\n");
    pane->activeTab()->textView->setSelectedRange(Range(0, 0));
    const auto expected = [](qsizetype words) {
        return CaretReadout::describe(LineIndex::Position{1, 1}, CaretReadout::Words{words});
    };
    presenter.scheduleUpdate();
    pauseTyping();
    ASSERT_EVENTUALLY(statusBar.caretText() == expected(3));

    TextStorage* storage = document->textStorage();
    storage->replaceCharacters(Range(int(storage->string().size()), 0), QStringLiteral("four five"));
    presenter.noteActiveDocumentEdited();
    pauseTyping();
    ASSERT_EVENTUALLY(statusBar.caretText() == expected(5));
}

TEST_F(CaretReadoutPresenterTest, WithoutAFocusedPaneTheReadoutHides)
{
    openFile(QStringLiteral("main.cpp"), "int a;\n");
    presenter.scheduleUpdate();
    ASSERT_EVENTUALLY(statusBar.isCaretShown());
    panes.setFocusedPane(nullptr);
    presenter.scheduleUpdate();
    ASSERT_EVENTUALLY(!statusBar.isCaretShown());
}

} // namespace
} // namespace morwick
