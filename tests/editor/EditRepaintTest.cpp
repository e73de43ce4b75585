// An edit repaints only the rows it changed (and the caret's places); what is
// on screen afterwards must be exactly what a full repaint draws. A view kept
// off screen by its pane is coloured when it is first shown.
#include "EditorViewFixture.h"
#include "support/PaintedRegion.h"
#include "editor/SyntaxColouringPart.h"
#include "platform/commands/ActionName.h"

#include "core/AppSettings.h"
#include "core/SyntaxLanguage.h"
#include "editor/LineNumberRulerView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <string>

using namespace morwick;
using namespace morwick::test;

namespace {

// One edit to try: the name of its test, the text to open with its carets marked, and the change
// itself. The edit is handed both the view and the document, so a case can type as a user would or
// change the text storage behind the view's back.
struct EditCase {
    const char* name;
    const char* marked;
    std::function<void(EditorTextView*, Document*)> edit;
};

class EditRepaint : public EditorViewTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // What the window shows now: its backing store, as painted so far.
    QImage onScreen() const
    {
        // Pending paint events must be delivered before the grab, or the image would show the
        // window as it was before the edit.
        QCoreApplication::processEvents();
        return window->screen()->grabWindow(window->winId()).toImage();
    }

    QImage afterFullRepaint() const
    {
        // repaint() paints at once, where update() would only queue it. The gutter is a widget of
        // its own and is repainted separately, if the scroll view has one.
        view->repaint();
        if (auto* gutter = scrollView->verticalRuler())
            gutter->repaint();
        return onScreen();
    }
};

// Builds 40 lines in groups of five: "block {", two indented calls, a blank line and another
// indented call. For i from 0 to 4 that is the block, inner(1), inner(2), the blank line and
// inner(4).
QString codeLines()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += i % 5 == 0 ? QStringLiteral("block {\n") : (i % 5 == 3 ? QStringLiteral("\n") : QStringLiteral("    inner(%1);\n").arg(i));
    return text;
}

// Grabs the window twice after the same edit, first with only what the edit caused to be painted,
// then after painting everything. A row that the edit changed but did not repaint makes the two
// images differ.
TEST_P(EditRepaint, LeavesNothingStaleOnScreen)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("code.cpp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(codeLines().toUtf8());
    file.close();
    // Each case writes <code> where the generated lines belong, so that its own short text has
    // many rows below or above it that an edit may move.
    openFile(path, QString::fromUtf8(GetParam().marked).replace(QStringLiteral("<code>"), codeLines()));
    // Done before either grab, so both images are of a view without keyboard focus.
    view->clearFocus();
    nextTurn();
    (void)onScreen();
    // The grab thrown away just above has already delivered the paints left over from opening the
    // text. What is painted from here on is due to the edit.
    GetParam().edit(view, document.get());
    // Has to be taken before the full repaint, which paints over the very rows that might be
    // stale.
    const QImage partial = onScreen();
    EXPECT_TRUE(partial == afterFullRepaint());
}

// The function at the end names each test after its case, so a case name must be unique and made
// of letters, digits or underscores, as GoogleTest requires. The cases cover edits that stay in
// one row, edits that move or wrap rows, right-to-left text, combining marks and glyphs taller
// than a plain row.
INSTANTIATE_TEST_SUITE_P(
    EditorView, EditRepaint,
    ::testing::Values(
        EditCase{"TypingInALine", "    in|ner();\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("xyz")); }},
        EditCase{"NewLineMovesTheRowsBelow", "block {\n    in|ner();\n<code>",
                 [](EditorTextView* view, Document*) { view->doCommand(ActionName::insertNewline); }},
        EditCase{"JoiningLines", "block {\n|    inner();\n<code>",
                 [](EditorTextView* view, Document*) { view->doCommand(ActionName::deleteBackward); }},
        EditCase{"TypingThatWrapsTheLine", "    inner();|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QString(120, u'w')); }},
        EditCase{"IndentingMovesTheGuidesOfBlankLines", "block {\n|inner();\n\n\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("        ")); }},
        EditCase{"TypingOverASelection", "    [inner();\nblock] {\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("q")); }},
        EditCase{"UndoOfATypedWord", "    inner|();\n<code>",
                 [](EditorTextView* view, Document*) {
                     view->insertText(QStringLiteral("abc"));
                     // Events run between typing and undo so that the typed word can reach the
                     // screen first. Without this the undo could cancel the change before it was
                     // painted, and there would be nothing stale to find.
                     QCoreApplication::processEvents();
                     QCoreApplication::processEvents();
                     view->doCommand(ActionName::undo);
                 }},
        EditCase{"TypingFarAlongALine", "    inner(first, second, third);|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("x")); }},
        EditCase{"TypingBeforeATab", "    alpha beta gamma delta|\tepsilon\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("x")); }},
        EditCase{"TypingInARightToLeftLine", "    value = \u05D0\u05D1\u05D2 + other|;\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("x")); }},
        EditCase{"RemovingTheOnlyRightToLeftLetter", "    (((((((((((((((((((((( \u05D0|\n<code>",
                 [](EditorTextView* view, Document*) { view->doCommand(ActionName::deleteBackward); }},
        EditCase{"ACombiningMark", "    written as cafe|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("\u0301")); }},
        EditCase{"CaretsOnTwoRows", "    first line of the text|\n    the second line of it|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("xy")); }},
        EditCase{"UndoOfAPaste", "    inner(first, second, third)|;\n<code>",
                 [](EditorTextView* view, Document*) {
                     view->insertText(QStringLiteral(", one, \u05D0\u05D1\u05D2, two"));
                     // As with the typed word, the pasted text gets its chance to be painted
                     // before it is undone. It holds right-to-left letters, so the undo also takes
                     // the line back to plain left-to-right text.
                     QCoreApplication::processEvents();
                     QCoreApplication::processEvents();
                     view->doCommand(ActionName::undo);
                 }},
        EditCase{"ComposingText", "    inner(first, second, third)|;\n<code>",
                 [](EditorTextView* view, Document*) {
                     // Each preedit string replaces the one before it, so the view shows "n", then
                     // "ni", then "nih", and not the three joined. Events run after each, so every
                     // stage can be painted over the last.
                     for (const QString& preedit : {QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("nih")}) {
                         QInputMethodEvent event(preedit, {});
                         QCoreApplication::sendEvent(view, &event);
                         QCoreApplication::processEvents();
                     }
                     // This event has an empty preedit string, so sending it ends the composition
                     // and puts the committed character in its place.
                     QInputMethodEvent commit;
                     commit.setCommitString(QStringLiteral("\u4F60"));
                     QCoreApplication::sendEvent(view, &commit);
                 }},
        EditCase{"TypingMovesTheWrapPoint",
                 "    abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd ab|cd abcd abcd abcd abcd abcd abcd abcd "
                 "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("xxxxxxxxxxxx")); }},
        EditCase{"TypingBetweenRowsOfTallGlyphs",
                 "    \U0001F600\u00C5\u0301\u0323 g_y \u4F60\u0E14\u0E49\u0E33\n    in|ner();\n    \u0644\u064E\u0651 \u00C5\u0302 g_y\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("x")); }},
        EditCase{"TypingTallGlyphsBetweenPlainRows", "    first(row);\n    in|ner();\n    third(row);\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("\U0001F600\u00C5\u0301\u0323 g_y \u4F60\u0E14\u0E49\u0E33 \u0644\u064E\u0651 \u00C5\u0302")); }},
        EditCase{"RemovingTallGlyphsBetweenPlainRows", "    first(row);\n    in\U0001F600\u00C5\u0301\u0323 \u4F60\u0E14\u0E49\u0E33 \u0644\u064E\u0651 \u00C5\u0302|ner();\n    third(row);\n<code>",
                 [](EditorTextView* view, Document*) {
                     const QString& text = view->textStorage()->string();
                     const int end = view->selectedRange().loc;
                     // The first row takes 16 characters with its newline, so "in" on the second
                     // row is found at 20 and the selection starts at 22, just after it. It ends
                     // at the marked caret before "ner".
                     const int start = int(text.indexOf(QStringLiteral("in"), 12)) + 2;
                     // Selecting the tall glyphs lets one backward delete remove them all, so the
                     // row shrinks back in a single edit.
                     view->setSelectedRanges({Range::fromBounds(start, end)});
                     view->doCommand(ActionName::deleteBackward);
                 }},
        EditCase{"TypingAtTheEndOfALine", "    inner(first, second);|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("W")); }},
        EditCase{"TypingABracketAtTheEndOfALine", "block {\n    inner(first, second|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral(")")); }},
        EditCase{"TypingAtTheEndOfAShortLine", "x|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("yz")); }},
        EditCase{"TypingAtTheEndOfAShortRightToLeftLine", "\u05D0\u05D1 ab|\n<code>",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral("\u05D2x")); }},
        EditCase{"TypingAWordAtTheEndOfTheText", "<code>    last|",
                 [](EditorTextView* view, Document*) { view->insertText(QStringLiteral(" jiffy")); }},
        EditCase{"EditByTheDocumentAboveTheView", "<code>|",
                 [](EditorTextView*, Document* document) {
                     // The caret is at the end of the text while a line is added at offset 0
                     // through the storage, not through the view. The view has to notice a change
                     // it did not make, far from its caret.
                     document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("top\n"));
                 }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Measures how little is painted, where the parameterised tests above check that enough is. Both
// are needed: repainting everything would pass those tests and fail these.
class EditorRepaintEconomy : public EditorViewTest {
protected:
    // What the view paints while `text` is typed into it.
    QRegion paintedWhileTyping(const QString& text)
    {
        // Recording has to begin before the typing, and the region is read while the recorder
        // still exists.
        PaintedRegion painted(view);
        type(text);
        return painted.region();
    }
};

TEST_F(EditorRepaintEconomy, TypingInALineRepaintsItsRowAndNotTheGutter)
{
    open(QStringLiteral("first\nsec|ond\nthird\nfourth"));
    nextTurn();
    auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
    ASSERT_NE(gutter, nullptr);
    (void)gutter->grab();
    nextTurn();
    // Read after the gutter has been grabbed and a turn has passed, so that its first drawing is
    // not counted against the typing.
    const int redraws = gutter->redrawCount();
    const QRegion painted = paintedWhileTyping(QStringLiteral("x"));
    EXPECT_EQ(gutter->redrawCount(), redraws);
    ASSERT_FALSE(painted.isEmpty());
    // Only the typed row is painted: the rows beside it are not drawn again.
    const qreal row = view->layoutManager()->rowHeight();
    // The caret is on the second line, so its row starts one row height below the container's
    // origin, less what is scrolled off the top.
    const qreal top = view->textContainerOrigin().y() + row - view->visibleRect().top();
    EXPECT_GE(painted.boundingRect().top(), top);
    // QRect::bottom() is the last pixel inside the rectangle, hence the 1 taken off: a row of 20
    // pixels that starts at 4 ends at 23.
    EXPECT_LE(painted.boundingRect().bottom(), top + row - 1);
    EXPECT_EQ(marked(), QStringLiteral("first\nsecx|ond\nthird\nfourth"));
}

TEST_F(EditorRepaintEconomy, TypingAtTheEndOfALineRepaintsNoFurtherRightThanItTyped)
{
    open(QStringLiteral("first\nsecond|\nthird"));
    nextTurn();
    const QRegion painted = paintedWhileTyping(QStringLiteral("x"));
    ASSERT_FALSE(painted.isEmpty());
    const qreal row = view->layoutManager()->rowHeight();
    // Taken after the typing, so this is the caret's place behind the new character.
    const QRectF caret = view->insertionPointRect(view->selectedRange().loc);
    // The paint may pass the caret by a row height and two pixels at most. The check on half the
    // width below would also catch a repaint of the whole row.
    EXPECT_LE(painted.boundingRect().right(), caret.right() + row + 2);
    EXPECT_LT(painted.boundingRect().width(), view->width() / 2);
    EXPECT_EQ(marked(), QStringLiteral("first\nsecondx|\nthird"));
}

TEST_F(EditorRepaintEconomy, ASidewaysScrollLeavesTheGutterAsItIs)
{
    // With wrapping on, the 400 characters would be broken into rows and there would be nothing to
    // scroll sideways.
    AppSettings::setWordWrap(false);
    open(QString(400, QLatin1Char('x')) + QStringLiteral("|\nsecond\nthird"));
    nextTurn();
    auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
    ASSERT_NE(gutter, nullptr);
    (void)gutter->grab();
    nextTurn();
    QScrollBar* sideways = scrollView->horizontalScrollBar();
    // Without a range to scroll, setValue() would change nothing and the checks on the gutter
    // would pass for no reason.
    ASSERT_GT(sideways->maximum(), 0);
    const int redraws = gutter->redrawCount();
    bool gutterPainted = false;
    // Notes whether a paint event reached the gutter. The flag stays set once raised, and
    // returning false lets each event go on to the gutter as usual.
    struct Catcher : QObject {
        bool* painted;
        explicit Catcher(bool* painted) : painted(painted) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *painted = *painted || event->type() == QEvent::Paint;
            return false;
        }
    } catcher(&gutterPainted);
    gutter->installEventFilter(&catcher);
    sideways->setValue(sideways->maximum() / 2);
    nextTurn();
    EXPECT_FALSE(gutterPainted);
    EXPECT_EQ(gutter->redrawCount(), redraws);
    // Typing past the right edge scrolls sideways too.
    sideways->setValue(0);
    // The scroll back to 0 is watched as well, since the filter is still installed and the flag is
    // never reset.
    nextTurn();
    // The caret is still after the 400 characters, so the view has to scroll right again to show
    // what is typed there.
    type(QStringLiteral("y"));
    nextTurn();
    EXPECT_GT(sideways->value(), 0);
    EXPECT_FALSE(gutterPainted);
    gutter->removeEventFilter(&catcher);
}

// Follows a view from creation to its first showing: while its pane is hidden it must only wait,
// and showing the pane must colour it exactly once.
TEST_F(EditorRepaintEconomy, ABackgroundViewIsColouredWhenFirstShown)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("hidden.cpp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int x = 42; // note\n");
    file.close();
    std::unique_ptr<Document> hidden = Document::contentsOf(path);
    EditorTextView* background = EditorTextView::make(*hidden);
    ASSERT_NE(background, nullptr);
    // Set before any events are run, so colouring cannot start before the view knows it has to
    // wait.
    background->colouring().setOnlyWhenShown(true);
    std::unique_ptr<EditorScrollView> pane(EditorTextView::makeScrollView(background));
    // The spy is connected before the first turn, so a colouring that came too early would be
    // counted.
    QSignalSpy applied(background, &EditorTextView::syntaxHighlightingApplied);
    nextTurn();
    EXPECT_TRUE(background->colouring().isWaitingToBeShown());
    EXPECT_FALSE(background->colouring().isColoured());
    EXPECT_EQ(applied.count(), 0);
    pane->resize(400, 300);
    pane->show();
    // Colouring may finish some time after show(), so the test waits for the signal, for up to
    // 30000 milliseconds, before it looks at the state.
    ASSERT_EVENTUALLY_WITHIN(applied.count() == 1, 30000);
    EXPECT_TRUE(background->colouring().isColoured());
    EXPECT_FALSE(background->colouring().isWaitingToBeShown());
    // The pane is destroyed here, while the document its view was made from is still alive.
    pane.reset();
}

} // namespace
