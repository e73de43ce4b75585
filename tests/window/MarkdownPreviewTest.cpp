// A Markdown tab switched to its rendered preview through the Markdown
// Preview command, in a real window: the preview follows edits, a checkbox
// click toggles its task in the source as one undoable edit, and the
// reading position survives switching and toggling.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "support/Wait.h"
#include "window/MenuLookup.h"
#include "syntax/AssetPreviewView.h"
#include "syntax/MarkdownRenderer.h"
#include "syntax/PreviewTextView.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PanePreview.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace morwick {
namespace {

using test::menuItem;

// Launches the application with one window and works in its focused pane. `controller`, `window`
// and `pane` are plain pointers reached through the delegate, so they are of use only between
// SetUp() and the reset in TearDown().
class MarkdownPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        delegate = morwick::test::launch();
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().front();
        window = controller->window();
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        // The tests send keys and ask for hasFocus(), and a widget has the keyboard focus only
        // while its window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        pane = controller->focusedPane();
    }

    // Ends the application while the temporary folder with the opened files still exists.
    void TearDown() override { delegate.reset(); }

    // The file is closed when `file` goes out of scope, so its bytes are written out before the
    // caller opens the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Opens into the pane taken in SetUp() and returns that pane's active document, which the pane
    // goes on holding.
    Document* openFile(const QString& name, const QByteArray& bytes)
    {
        controller->documentOpener().open(write(name, bytes), std::nullopt, true, OpenPolicy::insertAfterActive);
        return pane->activeDocument();
    }

    PreviewTextView* previewView() { return pane->preview()->view(); }

    QString shown() { return previewView()->document()->toPlainText(); }

    // Both questions are needed: after an edit a refresh is pending before any rendering begins,
    // and in that gap isRendering() alone would let a test read the old text. Tests join this with
    // a check of shown(), since the refresh itself may not have been asked for yet.
    bool rendered() { return !pane->preview()->isRendering() && !pane->preview()->isRefreshPending(); }

    // The viewport point at the middle of the character at `position`.
    QPoint pointOf(int position)
    {
        QTextDocument* text = previewView()->document();
        // A text line counts positions from the start of its block, hence the subtraction of
        // block.position() below. The block's own place in the document is added back through
        // `origin`.
        const QTextBlock block = text->findBlock(position);
        const QPointF origin = text->documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        // The middle lies halfway between the left edges of this character and the next. With
        // edges at 10 and 18 in a block that starts at x 4, the point is at x 4 + 14 = 18.
        const double x = (line.cursorToX(position - block.position()) + line.cursorToX(position - block.position() + 1)) / 2;
        const QPointF inDocument(origin.x() + x, origin.y() + line.y() + line.height() / 2);
        // The layout knows nothing of scrolling, so the scroll bar's value is taken off to get
        // from document to viewport. Only the vertical one is, so the view must not be scrolled
        // sideways.
        return (inDocument - QPointF(0, previewView()->verticalScrollBar()->value())).toPoint();
    }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QWidget* window = nullptr;
    PaneViewController* pane = nullptr;
};

TEST_F(MarkdownPreview, TheCommandSwitchesAMarkdownTabAndIsDisabledElsewhere)
{
    MenuItem* item = menuItem(MainMenu::mainMenu(), QStringLiteral("toggleMarkdownPreview:"));
    ASSERT_NE(item, nullptr);
    openFile(QStringLiteral("plain.txt"), "text\n");
    EXPECT_FALSE(CommandRouter::validate(item, window));
    // Sent by name, the command does not depend on the item being enabled, so the pane itself has
    // to refuse a plain text file.
    CommandRouter::send(QStringLiteral("toggleMarkdownPreview:"), nullptr, window);
    EXPECT_FALSE(pane->isPreviewingActiveTab());

    // The suffix in capitals checks that Markdown is recognised whatever the case of the file
    // name.
    openFile(QStringLiteral("Notes.MD"), "# Title\n\nSome *text*.\n");
    EXPECT_TRUE(CommandRouter::validate(item, window));
    EXPECT_FALSE(item->isChecked());
    QTest::keyClick(pane->activeTab()->textView, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pane->isPreviewingActiveTab());
    // Plain text of the rendered document: the marks are gone and one newline separates the
    // blocks, whatever blank lines the source had.
    ASSERT_EVENTUALLY(rendered() && shown() == u"Title\nSome text.");
    EXPECT_TRUE(previewView()->isVisible());
    EXPECT_FALSE(pane->activeTab()->scrollView->isVisible());
    // The item is validated again before its tick is read, because the validation above was made
    // before the preview was shown.
    EXPECT_TRUE(CommandRouter::validate(item, window));
    EXPECT_TRUE(item->isChecked());
    EXPECT_EVENTUALLY(previewView()->hasFocus());

    // The editor is hidden now, so the same shortcut has to work from the preview, which holds the
    // focus.
    QTest::keyClick(previewView(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(pane->isPreviewingActiveTab());
    EXPECT_TRUE(pane->activeTab()->scrollView->isVisible());
    EXPECT_FALSE(previewView()->isVisible());
}

TEST_F(MarkdownPreview, AnSvgTabSwitchesToItsPictureWhichEditsShowAgain)
{
    MenuItem* item = menuItem(MainMenu::mainMenu(), QStringLiteral("toggleMarkdownPreview:"));
    ASSERT_NE(item, nullptr);
    Document* document = openFile(QStringLiteral("Drawing.SVG"),
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                                   "<rect width='40' height='20' fill='red'/></svg>\n");
    EXPECT_TRUE(CommandRouter::validate(item, window));
    EXPECT_FALSE(item->isChecked());
    QTest::keyClick(pane->activeTab()->textView, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pane->isPreviewingActiveTab());
    AssetPreviewView* picture = pane->loadedAssetPreview();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->shownURL(), document->filePath());
    EXPECT_NE(picture->vectorView(), nullptr);
    EXPECT_FALSE(pane->activeTab()->scrollView->isVisible());
    // An SVG is shown by the asset view, so the text preview must stay out of sight. hasView() is
    // asked first, as this tab gives no reason for a text preview to exist.
    EXPECT_FALSE(pane->preview()->hasView() && previewView()->isVisible());
    EXPECT_TRUE(CommandRouter::validate(item, window));
    EXPECT_TRUE(item->isChecked());
    EXPECT_EVENTUALLY(picture->hasFocus());

    // An edit shows the file again shortly after.
    QPointer<QWidget> drawn(picture->vectorView());
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral(" "));
    // The view follows the edit once the calls of this turn are made.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(pane->preview()->isRefreshPending());
    // `drawn` becomes null when the old drawing widget is destroyed, and the second half asks for
    // a new one. Together they show that the picture was made anew and not just left standing.
    EXPECT_EVENTUALLY(!drawn && picture->vectorView());
    EXPECT_FALSE(pane->preview()->hasView() && previewView()->isVisible());

    CommandRouter::send(QStringLiteral("toggleMarkdownPreview:"), nullptr, window);
    EXPECT_FALSE(pane->isPreviewingActiveTab());
    EXPECT_TRUE(pane->activeTab()->scrollView->isVisible());
    EXPECT_FALSE(picture->isVisible());
}

TEST_F(MarkdownPreview, UntitledTabsCannotPreview)
{
    // A document made this way has no file, so there is no file name to tell its kind. The toggle
    // is called all the same and has to leave the tab in the editor.
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    EXPECT_FALSE(pane->canPreviewActiveTab());
    pane->toggleMarkdownPreview();
    EXPECT_FALSE(pane->isPreviewingActiveTab());
}

TEST_F(MarkdownPreview, EditsRenderAgainShortlyAfterTheLastOne)
{
    Document* document = openFile(QStringLiteral("notes.md"), "# One\n");
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown() == u"One");
    // An empty range inserts: offset 5 is the end of "# One", before its newline, so the source
    // becomes "# One\n\n- two\n".
    document->textStorage()->replaceCharacters(Range(5, 0), QStringLiteral("\n\n- two"));
    // The view follows the edit once the calls of this turn are made.
    QCoreApplication::sendPostedEvents();
    // The edit only marks the preview as behind; the new text is rendered later, which the next
    // line waits for.
    EXPECT_TRUE(pane->preview()->isRefreshPending());
    EXPECT_EVENTUALLY(rendered() && shown() == u"One\n•\ttwo");
}

// Fenced code is coloured (in the preview's colouring process).
TEST_F(MarkdownPreview, FencedCodeIsColoured)
{
    openFile(QStringLiteral("notes.md"), "```cpp\nint main() { return 0; }\n```\n");
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"return"));
    const auto colourAt = [this](const QString& word) {
        QTextCursor cursor(previewView()->document());
        // charFormat() describes the character before the cursor, so the cursor goes one past the
        // start of the word. At the start itself it would report the colour of whatever comes
        // before.
        cursor.setPosition(int(shown().indexOf(word)) + 1);
        return cursor.charFormat().foreground().color();
    };
    // The brace serves as the plain colour to compare with, so the test holds for whatever colours
    // are in use and asks only that a keyword and a number differ from it.
    EXPECT_NE(colourAt(QStringLiteral("return")), colourAt(QStringLiteral("{ ")));
    EXPECT_NE(colourAt(QStringLiteral("0;")), colourAt(QStringLiteral("{ ")));
}

// The preview renders a copy of the text: were the copy to share the
// storage's buffer, the next keystroke would copy the whole file first.
TEST_F(MarkdownPreview, TheRenderedTextSharesNothingWithTheSource)
{
    Document* document = openFile(QStringLiteral("notes.md"), "# One\n\n- [ ] two\n");
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().startsWith(u"One"));
    // isDetached() is true only while no other QString shares the buffer, so a copy that the
    // preview kept by implicit sharing would show up here.
    EXPECT_TRUE(document->textStorage()->string().isDetached());
    document->textStorage()->replaceCharacters(Range(5, 0), QStringLiteral(" more"));
    ASSERT_EVENTUALLY(rendered() && shown().startsWith(u"One more"));
    EXPECT_TRUE(document->textStorage()->string().isDetached());
    // The click still finds the task in the text it was drawn from.
    pane->preview()->toggleTask(int(document->textStorage()->string().indexOf(u"[ ] two")) + 1, false);
    // The words " more" moved the task by five characters, so the toggle has to go by the text as
    // rendered after the edit and not by the first one.
    EXPECT_TRUE(document->textStorage()->string().contains(u"- [x] two"));
}

TEST_F(MarkdownPreview, ACheckboxClickTogglesItsLineAndUndoRestoresIt)
{
    // The source holds lookalikes on purpose: an escaped bracket inside an item, a "- [ ]" line
    // within an HTML block and a "[ ]" in a table cell. None of these is a task, so a toggle that
    // merely counted bracket pairs in the source would hit the wrong one.
    const QByteArray source = "# Tasks\n\n- [ ] \\[not a task]\n- [ ] first\n\n<div>\n- [ ] html\n</div>\n\n"
                              "| a |\n|---|\n| [ ] cell |\n\n- [x] second\n";
    Document* document = openFile(QStringLiteral("tasks.md"), source);
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"second"));
    // "second" is the one ticked task, so the first ☑ found is its box.
    const int second = int(shown().indexOf(u"☑"));
    ASSERT_GE(second, 0);

    QTest::mouseClick(previewView()->viewport(), Qt::LeftButton, {}, pointOf(second));
    // The whole text is compared, which also shows that no other line was touched.
    const QString expected = QString::fromUtf8(source).replace(QStringLiteral("- [x] second"), QStringLiteral("- [ ] second"));
    EXPECT_EQ(document->textStorage()->string(), expected);
    EXPECT_TRUE(document->isDirty());
    ASSERT_EVENTUALLY(rendered() && !shown().contains(u"☑"));

    // Undo goes from the preview to the document.
    MenuItem* undo = menuItem(MainMenu::mainMenu(), QStringLiteral("undo:"));
    ASSERT_NE(undo, nullptr);
    previewView()->setFocus();
    ASSERT_EVENTUALLY(previewView()->hasFocus());
    EXPECT_TRUE(CommandRouter::validate(undo, window));
    // The undo item is named after the action, so the toggle has to be registered as a step of its
    // own under that name.
    EXPECT_EQ(undo->text(), u"Undo Toggle Task");
    CommandRouter::send(QStringLiteral("undo:"), undo, window);
    EXPECT_EQ(document->textStorage()->string(), QString::fromUtf8(source));
    EXPECT_EVENTUALLY(rendered() && shown().contains(u"☑"));

    // The first checkbox belongs to the item whose text is an escaped bracket.
    const int first = int(shown().indexOf(u"☐"));
    QTest::mouseClick(previewView()->viewport(), Qt::LeftButton, {}, pointOf(first));
    // In "- [ ] \\[not a task]" the box has to be ticked and the escaped bracket after it left as
    // it is.
    EXPECT_TRUE(document->textStorage()->string().startsWith(u"# Tasks\n\n- [x] \\[not a task]\n- [ ] first"));
}

// Indented checkboxes are hit where they are drawn.
TEST_F(MarkdownPreview, AClickOnAnIndentedCheckboxTogglesItsLine)
{
    const QByteArray source = "- a\n  - b\n    - [ ] deep\n\n> - [ ] quoted\n";
    Document* document = openFile(QStringLiteral("nested.md"), source);
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"quoted"));
    QTest::mouseClick(previewView()->viewport(), Qt::LeftButton, {}, pointOf(int(shown().indexOf(u"☐"))));
    EXPECT_EQ(document->textStorage()->string(), u"- a\n  - b\n    - [x] deep\n\n> - [ ] quoted\n");
    // With "deep" ticked, one empty box remains, so the search for ☐ below now finds the quoted
    // one. Waiting for the new rendering matters, as pointOf() measures what is currently drawn.
    ASSERT_EVENTUALLY(rendered() && shown().count(u"☐") == 1);
    QTest::mouseClick(previewView()->viewport(), Qt::LeftButton, {}, pointOf(int(shown().indexOf(u"☐"))));
    EXPECT_EQ(document->textStorage()->string(), u"- a\n  - b\n    - [x] deep\n\n> - [x] quoted\n");
}

TEST_F(MarkdownPreview, AClickIsDroppedWhileThePreviewIsBehindTheSource)
{
    Document* document = openFile(QStringLiteral("tasks.md"), "- [ ] a\n");
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown() == u"☐\ta");
    // The preview still shows the old text, in which the brackets of "a" enclose offset 3. In the
    // new source offset 3 lies between the brackets of "new", so a click carried out by old
    // positions would tick the wrong task. No event loop runs before the click, which keeps the
    // preview behind.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("- [ ] new\n"));
    QTest::mouseClick(previewView()->viewport(), Qt::LeftButton, {}, pointOf(0));
    EXPECT_EQ(document->textStorage()->string(), u"- [ ] new\n- [ ] a\n");
}

TEST_F(MarkdownPreview, TheReadingPositionSurvivesAToggleAndTheSwitch)
{
    QByteArray source;
    for (int section = 1; section <= 30; ++section) {
        // Each section takes 14 source lines: the heading, a blank line, and six paragraphs with a
        // blank line after each.
        source += "## Section " + QByteArray::number(section) + "\n\n";
        for (int line = 0; line < 6; ++line)
            source += "Line " + QByteArray::number(line) + " of a section that has some words.\n\n";
    }
    source += "- [ ] last task\n";
    Document* document = openFile(QStringLiteral("long.md"), source);
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"last task"));

    // Section 12's heading at the top of the preview.
    const QList<MarkdownRenderer::Heading> headings = MarkdownRenderer::headings(*previewView()->document());
    ASSERT_EQ(headings.size(), 30);
    // Headings are listed from zero, so index 11 is section 12.
    previewView()->scrollToY(previewView()->characterTop(headings[11].position));
    const int offset = previewView()->verticalScrollBar()->value();
    // At offset zero the later comparisons would hold even if the position were lost.
    ASSERT_GT(offset, 0);

    // A task far below is toggled: the preview keeps its offset.
    const int before = previewView()->verticalScrollBar()->value();
    // The task is named by a source offset, here the character between its brackets, one past the
    // "[" that was searched for.
    pane->preview()->toggleTask(int(document->textStorage()->string().indexOf(u"[ ] last")) + 1, false);
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"☑"));
    EXPECT_EQ(previewView()->verticalScrollBar()->value(), before);

    // Back in the editor, section 12's heading line is at the top.
    pane->toggleMarkdownPreview();
    const double top = PanePreview::topLine(*pane->activeTab()->textView);
    EXPECT_NEAR(top, 12 * 14 - 13, 0.6);

    // And into the preview again: the same heading at the top.
    pane->toggleMarkdownPreview();
    ASSERT_EVENTUALLY(rendered() && shown().contains(u"☑"));
    // The position has travelled through a line of the editor and back, so a few pixels of
    // difference are allowed.
    EXPECT_NEAR(previewView()->verticalScrollBar()->value(), offset, 3);
}

} // namespace
} // namespace morwick
