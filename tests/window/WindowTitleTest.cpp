/*
 * Drives a whole window through its controller and checks the text a user reads from it: the title
 * and the caret readout in the status bar. The tests write files under the fixture's folder, open
 * them as tabs, edit the document directly and then compare title() or caretText(). Changes that
 * may arrive through the event loop are polled for, while the word count's delay is stepped by
 * hand on a test clock.
 */
#include "WindowFixture.h"

#include "core/LineIndex.h"
#include "editor/CaretReadout.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "support/Wait.h"
#include "window/CaretReadoutPresenter.h"
#include "window/DocumentSaver.h"
#include "window/StatusBarView.h"

namespace morwick {
namespace {

using test::WindowFixture;

// One row of the title table. The expected text is UTF-8, because the dash between file and folder
// is not ASCII.
struct TitleCase {
    const char* name;
    const char* file;     // empty: an untitled tab; null: no tab
    bool withFolder;
    const char* expected;
};

class WindowTitle : public WindowFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitle, NamesTheActiveDocumentAndTheFolder)
{
    const TitleCase& c = GetParam();
    // Made even when the case opens no folder, since the file is written inside it.
    // FileWithoutFolder thus shows that the title takes its folder from the one opened, not from
    // the file's parent directory.
    QDir(folder.path()).mkpath(QStringLiteral("Projects"));
    if (c.withFolder)
        controller->documentOpener().openFolder(folder.filePath(QStringLiteral("Projects")));
    // The null test must come before the dereference. "notes.md" opens a file, "" opens a new tab,
    // and null opens neither.
    if (c.file && *c.file)
        controller->documentOpener().open(write(QStringLiteral("Projects/") + QLatin1String(c.file), "# Notes\n"),
                                          std::nullopt, true, OpenPolicy::insertAfterActive);
    else if (c.file)
        controller->documentOpener().newTab();
    EXPECT_EQ(title(), QString::fromUtf8(c.expected));
    EXPECT_FALSE(controller->window()->isWindowModified());
    const bool hasFile = c.file && *c.file;
    EXPECT_EQ(controller->window()->windowFilePath().isEmpty(), !hasFile);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowTitle,
    ::testing::Values(TitleCase{"FileInFolder", "notes.md", true, "notes.md — Projects"},
                      TitleCase{"UntitledInFolder", "", true, "untitled — Projects"},
                      TitleCase{"NothingAtAll", nullptr, false, "Morwick"},
                      TitleCase{"FolderOnly", nullptr, true, "Projects"},
                      TitleCase{"FileWithoutFolder", "notes.md", false, "notes.md"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowFixture, EditingSetsTheEditedMarkInTheTitleAndSavingClearsIt)
{
    QDir(folder.path()).mkpath(QStringLiteral("Projects"));
    controller->documentOpener().openFolder(folder.filePath(QStringLiteral("Projects")));
    const QString path = write(QStringLiteral("Projects/a.txt"), "a\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    EXPECT_EQ(title(), QStringLiteral("a.txt — Projects"));
    type(*document, QStringLiteral("b"));
    ASSERT_EVENTUALLY(title() == QStringLiteral("a.txt* — Projects"));
    controller->documentSaver().saveDocument();
    ASSERT_EVENTUALLY(title() == QStringLiteral("a.txt — Projects"));
    // The typed "b" lands after the final newline, and saving adds no newline of its own.
    EXPECT_EQ(read(path), QByteArray("a\nb"));
}

// Qt takes "[*]" in a window title as the place for the modified mark, so a file name holding it
// must be shown literally while the real mark still follows the name.
TEST_F(WindowFixture, ANameHoldingTheMarkPlaceholderIsShownAsWritten)
{
    const QString path = write(QStringLiteral("odd[*].txt"), "a\n");
    const auto document = controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    EXPECT_EQ(title(), QStringLiteral("odd[*].txt"));
    type(*document, QStringLiteral("b"));
    ASSERT_EVENTUALLY(title() == QStringLiteral("odd[*].txt*"));
}

// A window whose status bar waits on the test's clock.
class ClockedWindow : public WindowFixture {
protected:
    bool runsOnTheTestClock() const override { return true; }
};

TEST_F(ClockedWindow, ProseShowsItsWordCountAQuarterSecondAfterTheLastEditAndCodeNever)
{
    constexpr int quarterSecond = 250;
    const QString prose = write(QStringLiteral("words.md"), "one two three\n");
    const auto document = controller->documentOpener().open(prose, std::nullopt, true, OpenPolicy::insertAfterActive);
    // Builds the text with the readout's own formatter, so the test pins the position and the
    // count, not the wording.
    const auto expected = [](qsizetype words) {
        return CaretReadout::describe(LineIndex::Position{1, 1}, CaretReadout::Words{words});
    };
    pane()->activeTab()->textView->setSelectedRange(Range(0, 0));
    test::runQueuedEvents(2);
    // One step short of the delay: at 249 the count must not show yet, and the single step below
    // completes 250.
    clock.advance(quarterSecond - 1);
    test::runQueuedEvents(2);
    EXPECT_NE(controller->statusBar()->caretText(), expected(3));
    clock.advance(1);
    ASSERT_EVENTUALLY(controller->statusBar()->caretText() == expected(3));

    // The text ends in a newline, so "four" starts a new word instead of joining "three". The
    // caret stays at the start, keeping the expected position valid.
    document->textStorage()->replaceCharacters(Range(int(document->textStorage()->string().size()), 0),
                                               QStringLiteral("four"));
    test::runQueuedEvents(2);
    clock.advance(quarterSecond - 1);
    // Typing on before the count ran: the count waits for the pause.
    document->textStorage()->replaceCharacters(Range(int(document->textStorage()->string().size()), 0),
                                               QStringLiteral(" five"));
    test::runQueuedEvents(2);
    // By now 498 has passed since "four" but only 249 since " five", so a delay that did not
    // restart on each edit would already have changed the count.
    clock.advance(quarterSecond - 1);
    test::runQueuedEvents(2);
    // The old count stays on show until the count runs again.
    EXPECT_EQ(controller->statusBar()->caretText(), expected(3));
    clock.advance(1);
    ASSERT_EVENTUALLY(controller->statusBar()->caretText() == expected(5));

    // The clock is not advanced for this file: the readout must drop the word part without waiting
    // for the delay.
    const QString code = write(QStringLiteral("main.cpp"), "int one two three;\n");
    controller->documentOpener().open(code, std::nullopt, true, OpenPolicy::insertAfterActive);
    pane()->activeTab()->textView->setSelectedRange(Range(0, 0));
    ASSERT_EVENTUALLY(controller->statusBar()->caretText()
                      == CaretReadout::describe(LineIndex::Position{1, 1}, std::nullopt));
}

TEST_F(WindowFixture, SeveralCaretsReadAsSelectionRegionsWithoutGrouping)
{
    controller->documentOpener().newTab();
    Document* document = pane()->activeDocument();
    // 1500 newlines give every offset from 0 to 1499 its own line, and the count is large enough
    // that digit grouping would show as a separator.
    type(*document, QString(1500, QLatin1Char('\n')));
    QList<Range> ranges;
    for (int i = 0; i < 1500; ++i)
        ranges << Range(i, 0);
    pane()->activeTab()->textView->setCaretRanges(ranges);
    controller->caretReadout().scheduleUpdate();
    // EXPECT rather than ASSERT, because a failed ASSERT would return at once and skip the
    // collapse to one caret below.
    EXPECT_EVENTUALLY(controller->statusBar()->caretText() == QStringLiteral("1500 selection regions"));
    // Tearing a focused view with many carets down trips the editor's
    // focus-out, so go back to one caret first.
    pane()->activeTab()->textView->setCarets(pane()->activeTab()->textView->carets().collapsed());
}

} // namespace
} // namespace morwick
