// The find bar over a real editor view of a document: searching, stepping,
// the count and tone, highlights around the visible part, replacing, and a
// long text searched off the main thread.

#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "search/FindBarView.h"
#include "support/ManualClock.h"
#include "search/FindPushButton.h"
#include "widgets/ChromeButton.h"
#include "widgets/RoundedFieldBox.h"
#include "search/FindToggleButton.h"
#include "platform/AnnouncementView.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace morwick::test {
namespace {

using Attribute = LayoutManager::TemporaryAttribute;

// Each test gets its own document, with a find bar above a scrolling editor view in a window that
// is really shown. Most tests go through setText, then search, then drive the bar and read its
// count, the view's text or the layout's temporary attributes. The order matters: setText empties
// the undo stack, so what a test later finds there is its own doing.
class FindBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<Document>();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new FindBarView(window.get());
        // With the bar's height fixed and the scroll view given the stretch, the editor takes the
        // rest of the 420 pixels, so the visible part stays small beside the long texts.
        bar->setFixedHeight(76);
        layout->addWidget(bar);
        view = EditorTextView::make(*document);
        ASSERT_NE(view, nullptr);
        layout->addWidget(EditorTextView::makeScrollView(view), 1);
        window->resize(640, 420);
        window->show();
        // The tests on scrolling, painting and focus need a window that is on screen, so a test
        // goes no further until it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window takes the bar and the editor view with it. The view was made from a reference
        // to the document, so the document has to go last.
        window.reset();
        document.reset();
    }

    // Replaces the text in the storage directly, not by typing, and puts a bare caret where the
    // next search is to start.
    void setText(const QString& text, int caret = 0)
    {
        document->textStorage()->setString(text);
        view->setSelectedRange(Range(caret, 0));
        QCoreApplication::processEvents();
        // Emptied only after the pending events have run, so that anything they add to the undo
        // stack goes too.
        document->undoManager()->removeAllActions();
    }

    // Sets the query before the view and then runs the search itself, so short texts have their
    // matches on return without waiting for the typing pause. The regex box is set on each call,
    // but the match case and whole word boxes stay as the test left them.
    void search(const QString& text, bool regex = false)
    {
        bar->regexButton()->setChecked(regex);
        bar->searchField()->setText(text);
        bar->setTextView(view);
        bar->runSearch(false);
    }

    QString count() const { return bar->countLabel()->text(); }

    ManualClock clock; // outlives the bar's timer
    std::unique_ptr<Document> document;
    std::unique_ptr<QWidget> window;
    // Belongs to the window as its Qt parent, so this pointer is good only until TearDown resets
    // the window.
    FindBarView* bar = nullptr;
    EditorTextView* view = nullptr;
};

TEST_F(FindBar, startsAtTheCaretAndStepsWithWrapAround)
{
    // The matches start at 0, 3 and 6. Caret 4 is inside the second, and a search takes the first
    // match that starts at or after the caret, so it picks the one at 6.
    setText(QStringLiteral("ab ab ab"), 4);
    search(QStringLiteral("ab"));
    EXPECT_EQ(count(), QStringLiteral("3 of 3")); // the one after the caret, not the one holding it
    bar->findNext();
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));
    bar->findPrevious();
    EXPECT_EQ(count(), QStringLiteral("3 of 3"));
    bar->findPrevious();
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    EXPECT_EQ(view->selectedRange(), Range(4, 0)); // stepping never selects
}

TEST_F(FindBar, aMovedCaretAnchorsTheNextStep)
{
    // The matches start at 0, 3, 6 and 9. The first step goes on from the current match, since the
    // caret has not moved since the search.
    setText(QStringLiteral("ab ab ab ab"), 0);
    search(QStringLiteral("ab"));
    bar->findNext();
    EXPECT_EQ(count(), QStringLiteral("2 of 4"));
    // Caret 7 is inside the third match, 6 to 8. The next step starts from there and not from
    // match 2, so it reaches the fourth at 9.
    view->setSelectedRange(Range(7, 0));
    bar->findNext();
    EXPECT_EQ(count(), QStringLiteral("4 of 4"));
    view->setSelectedRange(Range(7, 0));
    // Only the last place of the caret counts. Place 5 is the end of the second match, 3 to 5, and
    // a match ending right at the caret is the previous one.
    view->setSelectedRange(Range(5, 0));
    bar->findPrevious();
    EXPECT_EQ(count(), QStringLiteral("2 of 4"));
}

// One query against the fixed text of the test, with everything the bar should show for it.
struct ToneCase {
    const char* name;
    QString query;
    bool regex;
    // The whole text of the label, which holds the pattern's error in place of a count when the
    // regex is invalid.
    QString count;
    RoundedFieldBox::Tone tone;
    // Whether there are matches to act on, checked through the Replace All button.
    bool navigates;
};

class FindBarCount : public FindBar, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(FindBarCount, showsCountToneAndButtons)
{
    const ToneCase& c = GetParam();
    setText(QStringLiteral("f(x) = g(x)"));
    search(c.query, c.regex);
    EXPECT_EQ(count(), c.count);
    EXPECT_EQ(bar->searchBox()->tone(), c.tone);
    EXPECT_EQ(bar->replaceAllButton()->isEnabled(), c.navigates);
    if (c.tone == RoundedFieldBox::Tone::invalid) {
        EXPECT_FALSE(view->layoutManager()->temporaryAttribute(Attribute::Background, 0).isValid());
    }
}

// In "f(x) = g(x)" both "(x)" and a literal "(" occur twice, at 1 and 8, hence "1 of 2" from caret
// 0. The same "(" as a regex is an unclosed group and gets the invalid tone. An empty field is not
// a failed search: it keeps the plain tone and an empty label, while "zz" gets the empty tone and
// "No results".
INSTANTIATE_TEST_SUITE_P(
    Table, FindBarCount,
    ::testing::Values(ToneCase{"emptyField", "", false, "", RoundedFieldBox::Tone::plain, false},
                      ToneCase{"found", "(x)", false, "1 of 2", RoundedFieldBox::Tone::plain, true},
                      ToneCase{"invalidPattern", "(", true, "unclosed (", RoundedFieldBox::Tone::invalid, false},
                      ToneCase{"literalParenthesis", "(", false, "1 of 2", RoundedFieldBox::Tone::plain, true},
                      ToneCase{"nothingFound", "zz", false, "No results", RoundedFieldBox::Tone::empty, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindBar, keysOfTheFields)
{
    setText(QStringLiteral("ab ab ab"));
    bar->setTextView(view);
    // Focus may arrive only after some events, so the test waits for it before sending keys to the
    // field.
    bar->activate(std::nullopt);
    ASSERT_EVENTUALLY(bar->searchField()->hasFocus());
    QTest::keyClicks(bar->searchField(), QStringLiteral("ab"));
    // The search from caret 0 makes the first match current, and the same key press then steps to
    // the second, which gives "2 of 3".
    QTest::keyClick(bar->searchField(), Qt::Key_Return); // runs the waiting search, then steps
    EXPECT_EQ(count(), QStringLiteral("2 of 3"));
    QTest::keyClick(bar->searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));
    QTest::keyClick(bar->searchField(), Qt::Key_Tab);
    EXPECT_FALSE(bar->replaceField()->hasFocus()); // only while the replace row shows
    bar->setReplaceShown(true, false);
    // Puts the focus back in the search field, so that the Tab below is tested from the same start
    // as the one before the row was shown.
    bar->searchField()->setFocus();
    QTest::keyClick(bar->searchField(), Qt::Key_Tab);
    EXPECT_TRUE(bar->replaceField()->hasFocus());
    QTest::keyClicks(bar->replaceField(), QStringLiteral("X"));
    // Return in the replace field replaces the current match, the first after the step back. Two
    // are left, and the one now at 2 becomes "1 of 2".
    QTest::keyClick(bar->replaceField(), Qt::Key_Return);
    EXPECT_EQ(view->string(), QStringLiteral("X ab ab"));
    EXPECT_EQ(count(), QStringLiteral("1 of 2"));
    bool dismissed = false;
    bar->onDismiss = [&] { dismissed = true; };
    QTest::keyClick(bar->replaceField(), Qt::Key_Escape);
    EXPECT_TRUE(dismissed);
}

// Tab walks the search row as it shows, the "Replace" box among them, so
// the keyboard alone reaches the box that shows the replace row.
TEST_F(FindBar, tabWalksTheSearchRowAsItShows)
{
    setText(QStringLiteral("ab ab ab"));
    bar->setTextView(view);
    bar->activate(std::nullopt);
    ASSERT_EVENTUALLY(bar->searchField()->hasFocus());
    QTest::keyClicks(bar->searchField(), QStringLiteral("ab"));
    QTest::keyClick(bar->searchField(), Qt::Key_Return); // with matches, previous and next take the keyboard
    // The order of this list is the Tab order that is asked for, starting after the search field.
    const std::vector<std::pair<const char*, QWidget*>> row{
        {"match case", bar->caseButton()},  {"whole word", bar->wordButton()}, {"regular expression", bar->regexButton()},
        {"Replace", bar->replaceToggle()},  {"previous", bar->prevButton()},   {"next", bar->nextButton()},
        {"done", bar->closeButton()}};
    for (const auto& [name, control] : row) {
        // The key goes to whichever widget has the focus now, so each round starts where the last
        // one ended, and one wrong stop shifts those after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control) << "Tab should reach " << name;
    }
}

TEST_F(FindBar, typingSearchesAfterAPauseAndScrollsToTheMatch)
{
    QString text;
    // Four hundred lines put the needle far below what the window shows, so the match can be
    // visible at the end only if the bar scrolled to it.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    text += QStringLiteral("needle\n");
    setText(text);
    // The manual clock has to be in place before the first key is typed. The pause then passes
    // only when the test advances it, however slowly the test runs.
    bar->useTimers(clock.timers());
    bar->setTextView(view);
    bar->searchField()->setFocus();
    QTest::keyClicks(bar->searchField(), QStringLiteral("need"));
    // One millisecond short of the pause, so no search may have run yet; the single millisecond
    // after it sets the search off.
    clock.advance(FindBarView::debounceMilliseconds - 1);
    EXPECT_TRUE(bar->matches().empty()); // waits for the pause
    clock.advance(1);
    ASSERT_EVENTUALLY(count() == QStringLiteral("1 of 1"));
    const QRectF match = view->layoutManager()->boundingRect(bar->matches().front());
    // The match's rectangle is in the layout's coordinates. Adding the container's origin brings
    // it into the view's, where it can be compared with the visible part.
    EXPECT_TRUE(view->visibleRect().intersects(match.translated(view->textContainerOrigin())));
}

TEST_F(FindBar, paintsOnlyAroundTheVisiblePartAndTheCurrentMatchApart)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("match %1\n").arg(i);
    setText(text);
    search(QStringLiteral("match"));
    // The limits are loose because the number of lines that fit depends on the font. They show
    // that more than a handful and far fewer than the thousand matches are painted.
    const int painted = int(bar->paintedMatches().size());
    EXPECT_GT(painted, 10);
    EXPECT_LT(painted, 200);
    LayoutManager* layout = view->layoutManager();
    // The search from caret 0 makes the match at 0 current. It has the emphasized colour in place
    // of the ordinary one, not both, while its neighbour has the ordinary one.
    EXPECT_TRUE(layout->temporaryAttribute(Attribute::EmphasizedBackground, 0).isValid());
    EXPECT_FALSE(layout->temporaryAttribute(Attribute::Background, 0).isValid());
    EXPECT_TRUE(layout->temporaryAttribute(Attribute::Background, bar->matches()[1].loc).isValid());
    const int last = bar->matches().back().loc;
    EXPECT_FALSE(layout->temporaryAttribute(Attribute::Background, last).isValid());

    // Wrapping backwards makes the far last match current: painted at once.
    bar->findPrevious();
    EXPECT_TRUE(layout->temporaryAttribute(Attribute::EmphasizedBackground, last).isValid());
    view->enclosingScrollView()->scrollToPoint(QPointF(0, view->documentSize().height()));
    // Painting follows the scroll with some delay, hence the wait. Match 1 has lost its colour
    // once the end shows, and match 990, the tenth from the end, has gained it.
    ASSERT_EVENTUALLY(!layout->temporaryAttribute(Attribute::Background, bar->matches()[1].loc).isValid());
    EXPECT_TRUE(layout->temporaryAttribute(Attribute::Background, bar->matches()[990].loc).isValid());

    bar->clearHighlights();
    EXPECT_FALSE(layout->temporaryAttribute(Attribute::EmphasizedBackground, last).isValid());
    // Scrolling after the highlights are cleared must not bring them back, even once the pending
    // events have run.
    view->enclosingScrollView()->scrollToPoint(QPointF(0, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->paintedMatches().isEmpty());
    EXPECT_FALSE(document->undoManager()->canUndo()); // colours never reach the text
}

TEST_F(FindBar, replaceAllIsOneUndoStep)
{
    setText(QStringLiteral("ab ab ab"));
    search(QStringLiteral("ab"));
    // The replacement holds the query twice, so a pass that searched its own output would never
    // finish or would grow the text. Each of the three old matches is replaced once.
    bar->replaceField()->setText(QStringLiteral("abab"));
    bar->replaceAll();
    EXPECT_EQ(view->string(), QStringLiteral("abab abab abab"));
    // Takes only the third word of "N of 6", since which match is current does not matter here.
    // Three replacements with two matches each make six.
    EXPECT_EQ(count().section(QLatin1Char(' '), 2), QStringLiteral("6"));
    QCoreApplication::processEvents();
    // A single undo has to take back all three replacements.
    document->undoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("ab ab ab"));
}

// Undoing a Replace All gives back the saved text, and the document knows
// it: it is clean again, and the redo makes it changed once more.
TEST_F(FindBar, undoingAReplaceAllGivesBackASavedDocumentClean)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    setText(QStringLiteral("ab ab ab"));
    // Saved after setText has emptied the undo stack, so the clean state is the one with nothing
    // to undo. The file goes with the temporary folder.
    document->save(folder.filePath(QStringLiteral("saved.txt")), Document::CaretLines::trimmed);
    ASSERT_FALSE(document->isDirty());
    search(QStringLiteral("ab"));
    bar->replaceField()->setText(QStringLiteral("x"));
    bar->replaceAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->isDirty());
    document->undoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("ab ab ab"));
    EXPECT_FALSE(document->isDirty());
    document->undoManager()->redo();
    EXPECT_TRUE(document->isDirty());
    document->undoManager()->undo();
    EXPECT_FALSE(document->isDirty());
    // Typing after the undo leaves the saved text behind for good: undoing
    // the typing comes back to it, but redoing the Replace All no longer can.
    view->setSelectedRange(Range(0, 0));
    // A new edit after an undo drops what could be redone, here the Replace All, which is why one
    // undo later the redo count is 1 and not 2.
    view->insertText(QStringLiteral("y"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->isDirty());
    document->undoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("ab ab ab"));
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(document->undoManager()->redoCount(), 1); // the typing alone
}

TEST_F(FindBar, replaceAllEndsEditingAtManyCaretsWithTheFirst)
{
    setText(QStringLiteral("ab ab ab"));
    search(QStringLiteral("ab"));
    // The carets stand at the ends of the first two matches. Once the first "ab" has become "x",
    // the first caret moves from 2 to 1, and it is the only one left.
    view->setCaretRanges({Range(2, 0), Range(5, 0)});
    ASSERT_EQ(view->carets().size(), 2);
    bar->replaceField()->setText(QStringLiteral("x"));
    bar->replaceAll();
    EXPECT_EQ(view->string(), QStringLiteral("x x x"));
    EXPECT_EQ(view->caretRanges(), QList<Range>{Range(1, 0)});
}

TEST_F(FindBar, regularExpressionTemplatesAreExpandedOnlyInRegexMode)
{
    setText(QStringLiteral("one two, red blue"));
    // The pattern matches "one two" and "red blue", and the template swaps the two groups within
    // each match. The comma lies between the matches and stays.
    search(QStringLiteral("(\\w+) (\\w+)"), true);
    bar->replaceField()->setText(QStringLiteral("$2 $1"));
    bar->replaceAll();
    EXPECT_EQ(view->string(), QStringLiteral("two one, blue red"));

    setText(QStringLiteral("me=1"));
    // Whole word does not turn the query into a regex for the user: "$1" must go in as typed. This
    // half uses replaceCurrent, so both ways of replacing are covered.
    bar->wordButton()->setChecked(true);
    search(QStringLiteral("me"), false);
    bar->replaceField()->setText(QStringLiteral("$1"));
    bar->replaceCurrent();
    EXPECT_EQ(view->string(), QStringLiteral("$1=1"));
}

TEST_F(FindBar, replaceAfterAnEditOnlyRefreshesFirst)
{
    setText(QStringLiteral("ab ab"));
    search(QStringLiteral("ab"));
    // The edit goes around the bar, so the ranges it found belong to the old text. Replacing by
    // them could hit the wrong characters, so the first call only searches again, and the second
    // one replaces.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("ab "));
    bar->replaceField()->setText(QStringLiteral("X"));
    bar->replaceCurrent();
    EXPECT_EQ(view->string(), QStringLiteral("ab ab ab"));
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));
    bar->replaceCurrent();
    EXPECT_EQ(view->string(), QStringLiteral("X ab ab"));
}

TEST_F(FindBar, aLongTextIsSearchedOffTheMainThreadAndCountedWhole)
{
    // Each line is 7 characters long. Rounding down in the division loses at most 6, and the extra
    // 1000 lines add 7000, so the text is longer than the limit whatever its value.
    const int lines = int(FindBarView::InlineSearchLimit / 7) + 1000;
    QString text;
    text.reserve(lines * 7);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("e line\n");
    setText(text);
    search(QStringLiteral("e"));
    EXPECT_TRUE(bar->isSearching());
    bar->findNext(); // waits for the matches, then steps
    ASSERT_EVENTUALLY(!bar->isSearching());
    // Each "e line" holds two matches, hence twice the lines. The step asked for during the search
    // is kept and moves from the first match to the second.
    EXPECT_EQ(count(), QStringLiteral("2 of %1").arg(2 * lines));
}

TEST_F(FindBar, replaceRowShowsAndHides)
{
    int heightChanges = 0;
    bar->onHeightChange = [&](bool) { ++heightChanges; };
    EXPECT_FALSE(bar->isReplaceShown());
    // isVisibleTo asks about the field's own state inside the bar, whatever the state of the
    // window around it.
    EXPECT_FALSE(bar->replaceField()->isVisibleTo(bar));
    bar->replaceToggle()->click();
    EXPECT_TRUE(bar->isReplaceShown());
    EXPECT_TRUE(bar->replaceField()->isVisibleTo(bar));
    // One click must report exactly one change of height, so that a listener does not lay out
    // twice.
    EXPECT_EQ(heightChanges, 1);
}

// A screen reader names each field as the placeholder does for the eye.
TEST_F(FindBar, theFieldsAreNamedByTheirPlaceholders)
{
    for (const auto& [field, name] : {std::pair{bar->searchField(), QStringLiteral("Find")},
                                      std::pair{bar->replaceField(), QStringLiteral("Replace with")}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }
}

// A screen reader's toggle action on the "Replace" box shows the replace
// row as a click does, and toggling it again hides it.
TEST_F(FindBar, theReplaceBoxsToggleActionShowsTheRow)
{
    AccessibleEventRecorder recorder;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(bar->replaceToggle());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->actionInterface(), nullptr);
    // Goes through the interface that assistive tools use, with no mouse or key event, so the row
    // has to follow the box's state and not a click.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(bar->replaceToggle()->isChecked());
    EXPECT_TRUE(bar->isReplaceShown());
    EXPECT_TRUE(bar->replaceField()->isVisibleTo(bar));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(bar->isReplaceShown());
    EXPECT_FALSE(bar->replaceField()->isVisibleTo(bar));
}

// Replace All from its button, clicked from the replace field: a reader
// hears how many were replaced, and the focus ends where keys are taken (the
// field, or the editor), not on the bar, whether matches are left (case
// folded) or not, so the next letter typed lands in text.
struct ReplaceAllFocusCase {
    // Names the case in the test's output.
    const char* name;
    const char* replacement;
    // What "a banana" becomes once its four matches, at 0, 3, 5 and 7, are replaced.
    const char* result;
    // Where the click left the focus: the replace field, or a container
    // of the window that takes no keys.
    bool fromContainer;
};

class FindBarReplaceAllFocus : public FindBar, public ::testing::WithParamInterface<ReplaceAllFocusCase> {};

TEST_P(FindBarReplaceAllFocus, theReaderHearsTheCountAndKeysStillLand)
{
    AccessibleEventRecorder recorder;
    setText(QStringLiteral("a banana"));
    bar->setReplaceShown(true, false);
    search(QStringLiteral("a"));
    bar->replaceField()->setText(QString::fromUtf8(GetParam().replacement));
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // checks below depend on this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* start = bar->replaceField();
    if (GetParam().fromContainer) {
        // The bare window can hold the focus but does nothing with a letter, so leaving the focus
        // there would lose the next key.
        start = window.get();
        start->setFocusPolicy(Qt::ClickFocus);
    }
    start->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), start);
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(view->string(), QString::fromUtf8(GetParam().result));

    // Make::never keeps the test from creating the announcer itself, so finding one shows that
    // Replace All did.
    const AnnouncementView* announcer = AnnouncementView::of(window.get(), AnnouncementView::Make::never);
    ASSERT_NE(announcer, nullptr);
    EXPECT_EQ(announcer->text(), QStringLiteral("Replaced 4 matches"));

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus == bar->replaceField() || focus == view) << focus->metaObject()->className();
    const QString before = focus == view ? view->string() : bar->replaceField()->text();
    QTest::keyClick(focus, Qt::Key_Z);
    const QString after = focus == view ? view->string() : bar->replaceField()->text();
    // The text grows by exactly one letter only if nothing was selected: a "z" typed over a
    // selected "o" would leave the length at 1.
    EXPECT_EQ(after.size(), before.size() + 1);
}

// Replace All pressed from its button moves the editor's caret (the text
// before it shrinks) while the button has the keyboard, and then the editor
// takes the keyboard: its caret is told only once the keyboard is there. A
// caret move told before would pass for the focus arriving, and a reader
// would pass over the focus when it does arrive, saying nothing.
TEST_F(FindBar, replaceAllTellsTheEditorsCaretOnlyOnceTheEditorHasTheKeyboard)
{
    AccessibleEventRecorder recorder;
    setText(QStringLiteral("banana banana end"));
    // Place 17 is the end of the text. Each "banana" that becomes "kiwi" takes away two
    // characters, so the caret has to move to 13 although nobody touched it.
    view->setSelectedRange(Range(17, 0));
    bar->setReplaceShown(true, false);
    search(QStringLiteral("banana"));
    bar->replaceField()->setText(QStringLiteral("kiwi"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    bar->replaceAllButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), bar->replaceAllButton());
    // Events from the setup, such as the caret placed above, come before this mark and are left
    // out of the check.
    const std::size_t beforePress = recorder.events().size();
    QTest::keyClick(bar->replaceAllButton(), Qt::Key_Space);
    ASSERT_EQ(view->string(), QStringLiteral("kiwi kiwi end"));
    ASSERT_EQ(QApplication::focusWidget(), view);

    const auto& events = recorder.events();
    bool focused = false;
    for (std::size_t i = beforePress; i < events.size(); ++i) {
        if (events[i].object != view)
            continue;
        if (events[i].type == QAccessible::Focus)
            focused = true;
        if (events[i].type == QAccessible::TextCaretMoved) {
            EXPECT_TRUE(focused) << "the editor's caret was told before the editor had the keyboard";
        }
    }
    // Without this, a run in which the editor never reported the focus could pass.
    EXPECT_TRUE(focused);
}

// "A" still matches "a" with case ignored, so matches are left; "o" leaves none, and a bar without
// matches disables Replace All, so the focus cannot stay on that button. The third case repeats
// the second with the focus outside the fields.
INSTANTIATE_TEST_SUITE_P(FindBar, FindBarReplaceAllFocus,
                         ::testing::Values(ReplaceAllFocusCase{"matchesLeft", "A", "A bAnAnA", false},
                                           ReplaceAllFocusCase{"noMatchesLeft", "o", "o bonono", false},
                                           ReplaceAllFocusCase{"fromAContainer", "o", "o bonono", true}),
                         [](const ::testing::TestParamInfo<ReplaceAllFocusCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick::test
