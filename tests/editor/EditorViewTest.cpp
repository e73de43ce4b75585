/*
 * Drives a live editor view through the shared fixture and checks carets, focus, blinking,
 * wrapping, syntax colouring and layout cost. A test opens text in which | marks a caret and
 * brackets a selection, sends keys or changes a setting, then reads back the marked text, the
 * layout's colours or a counter. Colouring passes finish later, so those tests wait on a signal
 * spy or on the colour itself, while the removal of colours is checked without a wait. Tests of
 * blinking and of the colouring delay swap in a clock that they advance themselves.
 */
#include "EditorViewFixture.h"
#include "editor/SyntaxColouringPart.h"

#include "core/Theme.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/Responder.h"
#include "textview/LayoutManager.h"
#include "core/Defaults.h"
#include "colouring/SyntaxHighlighter.h"
#include "core/SyntaxLanguage.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace morwick;
using namespace morwick::test;

namespace {

// Stands in for the window controller: records the actions it is sent.
class RecordingController final : public Responder {
public:
    bool respondsTo(const QString& action) const override { return action == QLatin1String("hideFindBar:"); }
    void perform(const QString& action, QObject*) override { performed.append(action); }
    QStringList performed;
};

class EditorView : public EditorViewTest {};

TEST_F(EditorView, EscapeWithThreeCaretsKeepsTheFirstAndSendsNothing)
{
    open(QStringLiteral("a[b]c|d|e"));
    RecordingController controller;
    CommandRouter::setWindowResponder(window.get(), &controller);
    press(Qt::Key_Escape);
    EXPECT_EQ(marked(), QStringLiteral("a[b]cde"));
    EXPECT_FALSE(view->cursors().isBlinking());
    EXPECT_TRUE(controller.performed.isEmpty());
    // The controller is a local while the window belongs to the fixture, so the window must forget
    // it before the test returns. The checks above are EXPECTs, which carry on after a failure, so
    // this line is still reached.
    CommandRouter::setWindowResponder(window.get(), nullptr);
}

TEST_F(EditorView, EscapeWithOneCaretAsksTheWindowToHideTheFindBar)
{
    open(QStringLiteral("ab|c"));
    RecordingController controller;
    CommandRouter::setWindowResponder(window.get(), &controller);
    press(Qt::Key_Escape);
    EXPECT_EQ(controller.performed, QStringList{QStringLiteral("hideFindBar:")});
    EXPECT_EQ(marked(), QStringLiteral("ab|c"));
    CommandRouter::setWindowResponder(window.get(), nullptr);
}

TEST_F(EditorView, LosingFocusWithinTheWindowKeepsTheFirstCaret)
{
    open(QStringLiteral("|a|b|c"));
    // Guards the premise: if the view did not hold the focus, moving it to the line edit would
    // prove nothing.
    ASSERT_TRUE(view->isFirstResponderOfWindow());
    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY_WITHIN(other->hasFocus(), 5000);
    EXPECT_EQ(marked(), QStringLiteral("|abc"));
}

TEST_F(EditorView, SelectionFromOutsideDropsExtraCaretsButCommandsKeepThem)
{
    open(QStringLiteral("|a|b|c"));
    // Typing goes to each caret: abc becomes xaxbxc with carets at 1, 3 and 5. The selection set
    // from outside then leaves just the one at 1.
    type(QStringLiteral("x"));
    EXPECT_EQ(view->carets().size(), 3);
    view->setSelectedRange(Range(1, 0));
    EXPECT_EQ(marked(), QStringLiteral("x|axbxc"));
}

TEST_F(EditorView, TextChangeOutsideAReplayEndsMultiCaretEditing)
{
    open(QStringLiteral("|a|b"));
    view->replaceText(Range(0, 0), QStringLiteral("z"), QString(), Range(1, 0));
    EXPECT_EQ(view->carets().size(), 1);
}

TEST_F(EditorView, ReportsFocusAndSelectionChanges)
{
    open(QStringLiteral("ab|c"));
    int focused = 0;
    int selections = 0;
    // The handlers are set after open(), so focus taken while opening is not counted and the
    // counter reaches 1 on the return from the line edit.
    view->onDidBecomeFocused = [&] { ++focused; };
    view->onSelectionChange = [&] { ++selections; };
    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY_WITHIN(other->hasFocus(), 5000);
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY_WITHIN(focused == 1, 5000);
    press(Qt::Key_Left);
    EXPECT_GE(selections, 1);
}

TEST_F(EditorView, TheCaretBlinksEveryHalfFlashWhileFocusedAndShowsAtOnceWhenItMoves)
{
    open(QStringLiteral("ab|c"));
    view->useTimers(clock.timers());
    // Qt's flash time is the full cycle of on and off, so the caret flips after each half: with
    // 1000 it goes off at 500 and on at 1000. Zero or less means no flashing, and the next line
    // stops there.
    const int half = QApplication::cursorFlashTime() / 2;
    ASSERT_GT(half, 0);
    ASSERT_TRUE(view->caretBlink().isBlinking());
    ASSERT_TRUE(view->caretBlink().isOn());
    clock.advance(half - 1);
    EXPECT_TRUE(view->caretBlink().isOn());
    clock.advance(1);
    EXPECT_FALSE(view->caretBlink().isOn());
    clock.advance(half);
    EXPECT_TRUE(view->caretBlink().isOn());
    // Leaves the caret in its off phase, without which the key press below could not be seen to
    // turn it on.
    clock.advance(half);
    EXPECT_FALSE(view->caretBlink().isOn());

    // A moved caret shows, and is on for a whole half again.
    press(Qt::Key_Left);
    EXPECT_TRUE(view->caretBlink().isOn());
    clock.advance(half - 1);
    EXPECT_TRUE(view->caretBlink().isOn());
    clock.advance(1);
    EXPECT_FALSE(view->caretBlink().isOn());

    // Without the keyboard the caret stops blinking.
    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY_WITHIN(other->hasFocus(), 5000);
    EXPECT_FALSE(view->caretBlink().isBlinking());
    const bool shown = view->caretBlink().isOn();
    clock.advance(4 * half);
    EXPECT_EQ(view->caretBlink().isOn(), shown);
}

TEST_F(EditorView, ScrollViewFollowsTheWrapSetting)
{
    open(QStringLiteral("|abc"));
    EXPECT_TRUE(view->wrapsLines());
    EXPECT_FALSE(scrollView->hasHorizontalScroller());
    AppSettings::setWordWrap(false);
    EXPECT_FALSE(view->wrapsLines());
    EXPECT_TRUE(scrollView->hasHorizontalScroller());
    AppSettings::setWordWrap(true);
}

// Turning wrapping off or on moves the caret's row: a caret in sight
// stays in sight.
TEST_F(EditorView, TheCaretStaysInSightWhenWrappingChanges)
{
    // A line is 300 letters, a space, 40 z and a break, 342 units. Wrapped it fills several rows,
    // unwrapped one, so the caret's row changes greatly with the setting.
    QString text;
    for (int line = 0; line < 120; ++line)
        text += QString(300, QChar(u'a' + line % 26)) + QLatin1Char(' ') + QString(40, u'z') + QLatin1Char('\n');
    open(text);
    const int caret = int(text.indexOf(u'\n', 100 * 342)); // the end of a line far down
    view->setSelectedRange(Range(caret, 0));
    view->scrollRangeToVisible(Range(caret, 0));
    const auto inSight = [this, caret] {
        return view->visibleRect().contains(view->insertionPointRect(caret).center());
    };
    ASSERT_TRUE(inSight());
    AppSettings::setWordWrap(false);
    EXPECT_TRUE(inSight());
    AppSettings::setWordWrap(true);
    EXPECT_TRUE(inSight());
}

TEST_F(EditorView, ViewWithoutDocumentTakesTheProseFontAndSettingsTabWidth)
{
    open(QStringLiteral("|"));
    AppSettings::setTabWidth(3);
    auto* layout = new LayoutManager;
    document->textStorage()->addListener(layout);
    EditorTextView loose(layout);
    // The view becomes the layout's Qt parent, so the layout is destroyed with the view at the end
    // of the scope.
    layout->setParent(&loose);
    loose.configureForMorwick();
    EXPECT_EQ(loose.typingAttributes().font, AppSettings::font(AppSettings::FontCategory::prose));
    EXPECT_EQ(loose.indentationStyle().width, 3);
}

// ---- Syntax colouring

class EditorColouring : public EditorViewTest {
protected:
    // The order matters: the spy has to exist before setSyntax() starts the first pass, or a
    // signal sent early would be missed and a wait for a count of 1 would run into its timeout.
    void openCpp(const QString& marked)
    {
        open(marked);
        spy = std::make_unique<QSignalSpy>(view, &EditorTextView::syntaxHighlightingApplied);
        document->setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("cpp")));
    }

    // As painted: 8 bits per channel.
    QRgb colourAt(int offset) const
    {
        // An offset without a colour gives an invalid colour, whose rgba() is still a number.
        // Tests for a missing colour therefore ask the attribute for isValid() and do not use
        // this.
        return view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, offset).rgba();
    }

    static QRgb painted(const DynamicColor& colour) { return colour.current().rgba(); }

    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(EditorColouring, ColoursTheLayoutNotTheText)
{
    openCpp(QStringLiteral("int x = 42; // note|"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    EXPECT_TRUE(view->colouring().isColoured());
    // In this text int starts at 0 and 42 at 8, and 13 is the second slash of the comment. Offset
    // 4 is the x, a plain name that is given no colour.
    EXPECT_EQ(colourAt(0), painted(Theme::Syntax::type()));
    EXPECT_EQ(colourAt(8), painted(Theme::Syntax::number()));
    EXPECT_EQ(colourAt(13), painted(Theme::Syntax::comment()));
    EXPECT_FALSE(view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 4).isValid());
    EXPECT_FALSE(document->undoManager()->canUndo());

    // Plain text removes every colour at once.
    document->setSyntax(SyntaxLanguage::Choice::plainText());
    EXPECT_FALSE(view->colouring().isColoured());
    EXPECT_FALSE(view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 0).isValid());
}

TEST_F(EditorColouring, ReColoursOnceAfterTheLastOfSeveralQuickEdits)
{
    openCpp(QStringLiteral("int x = 1;\n|"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    spy->clear();

    view->useTimers(clock.timers());
    for (const char* key : {"i", "n", "t", " ", "y"}) {
        // Each key, with the once-per-turn work after it, starts the delay
        // again just before it would have run out.
        QTest::keyClicks(view, QString::fromLatin1(key));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(view->colouring().isPending());
        // Five waits of one tick less than the delay add up to far more than one delay, so still
        // pending means that each key started it again.
        clock.advance(SyntaxColouringPart::delayMilliseconds - 1);
        EXPECT_TRUE(view->colouring().isPending()) << "the delay ran out inside the burst, at " << key;
    }
    runQueuedEvents(2);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(view->colouring().isPending());
    // The last tick ends the delay. That clears isPending() at once, while the colours arrive
    // later with the signal.
    clock.advance(1);
    // Nothing else is scheduled: the burst re-coloured once.
    EXPECT_FALSE(view->colouring().isPending());
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    EXPECT_EQ(colourAt(11), painted(Theme::Syntax::type()));
}

// A key typed inside the first of two here-documents leaves the code after
// it coloured as code (the word that closes it belongs to the document).
TEST_F(EditorColouring, AKeyInAHereDocumentLeavesTheCodeAfterItCode)
{
    QString text;
    for (int i = 0; i < 14; ++i)
        text += QStringLiteral("echo \"filler line %1\"\n").arg(i, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("cat <<EOF\nfirst body line 1\nsecond body line|\nEOF\necho \"after the first heredoc\"\n"
                           "if true; then echo yes; fi\ncat <<END\nother text\nEND\necho \"tail\"\n");
    open(text);
    spy = std::make_unique<QSignalSpy>(view, &EditorTextView::syntaxHighlightingApplied);
    document->setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("bash")));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    // Offsets are searched for on each call, because the typed X shifts what follows by one. If
    // the highlighter lost track of where the first document ends, code and body could trade
    // colours, so commands are checked as keywords and the second body as a string.
    const auto codeAfterTheDocument = [this] {
        const QString now = view->string();
        EXPECT_EQ(colourAt(int(now.indexOf(QStringLiteral("echo \"after")))), painted(Theme::Syntax::keyword()));
        EXPECT_EQ(colourAt(int(now.indexOf(QStringLiteral("if true")))), painted(Theme::Syntax::keyword()));
        EXPECT_EQ(colourAt(int(now.indexOf(QStringLiteral("\"after")))), painted(Theme::Syntax::string()));
        EXPECT_EQ(colourAt(int(now.indexOf(QStringLiteral("other text")))), painted(Theme::Syntax::string()));
    };
    codeAfterTheDocument();

    type(QStringLiteral("X"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 2, 30000);
    ASSERT_TRUE(view->string().contains(QStringLiteral("second body lineX\nEOF")));
    codeAfterTheDocument();
}

TEST_F(EditorColouring, PlainDocumentIsNeverColoured)
{
    open(QStringLiteral("int x = 1;|"));
    QSignalSpy applied(view, &EditorTextView::syntaxHighlightingApplied);
    view->applySyntaxHighlighting();
    type(QStringLiteral("x"));
    view->applySyntaxHighlighting();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_FALSE(view->colouring().isColoured());
}

} // namespace

namespace {

TEST_F(EditorColouring, TurningHighlightingOffClearsAtOnce)
{
    openCpp(QStringLiteral("int x = 42;|"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    AppSettings::setSyntaxHighlighting(false);
    EXPECT_FALSE(view->colouring().isColoured());
    EXPECT_FALSE(view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 0).isValid());
    AppSettings::setSyntaxHighlighting(true);
}

TEST_F(EditorColouring, AppearanceChangePaintsTheOtherAppearancesColours)
{
    openCpp(QStringLiteral("int x = 42;|"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    // Names the light appearance outright; painted() follows the current appearance and would pass
    // in either one.
    ASSERT_EQ(colourAt(0), Theme::Syntax::type().resolved(ColorScheme::light).rgba());
    Defaults::store().setString(QStringLiteral("MorwickTheme"), QStringLiteral("dark"));
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(view, &change);
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 2, 30000);
    EXPECT_EQ(colourAt(0), Theme::Syntax::type().resolved(ColorScheme::dark).rgba());
    Defaults::store().setString(QStringLiteral("MorwickTheme"), QString());
}

// A C++ file far longer than the window: 4,000 lines of 20 units.
// Each edit is re-coloured in place: only where the new colours differ
// from those on screen is anything painted again. Whatever the edit, the
// colours then are those of a colouring from scratch of the same text.
struct InPlaceEdit {
    const char* what;
    const char* marked; // the text and its carets
    const char* keys;   // typed; '\b' deletes backwards
};

// Adds just the parameter interface, because EditorColouring already brings in the gtest base
// class and TestWithParam would bring in a second one.
class EditorColouringInPlace : public EditorColouring, public testing::WithParamInterface<InPlaceEdit> {
protected:
    std::vector<QRgb> colours() const
    {
        std::vector<QRgb> all;
        for (int i = 0; i < view->string().size(); ++i)
            all.push_back(colourAt(i));
        return all;
    }
    void recolour()
    {
        // Taken before the request, so a pass that reports immediately is still noticed. Waiting
        // for more, not for exactly one more, also allows for a delayed pass started by the key
        // itself.
        const qsizetype before = spy->count();
        view->applySyntaxHighlighting();
        ASSERT_EVENTUALLY_WITHIN(spy->count() > before, 30000);
    }
};

TEST_P(EditorColouringInPlace, MatchesAColouringFromScratch)
{
    const InPlaceEdit& edit = GetParam();
    openCpp(QString::fromUtf8(edit.marked));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    // After each key the same text is coloured twice, first over the colours already there and
    // then from nothing. The second result stays and is the starting point for the next key.
    for (const char* key = edit.keys; *key; ++key) {
        if (*key == '\b')
            press(Qt::Key_Backspace);
        else
            type(QString(QLatin1Char(*key)));
        recolour();
        const std::vector<QRgb> inPlace = colours();
        // Colouring from scratch: plain text clears every colour first.
        document->setSyntax(SyntaxLanguage::Choice::plainText());
        // If colours were left here, the pass below would be another one in place and the
        // comparison would show nothing.
        ASSERT_FALSE(view->colouring().isColoured());
        const qsizetype before = spy->count();
        document->setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("cpp")));
        ASSERT_EVENTUALLY_WITHIN(spy->count() > before, 30000);
        EXPECT_EQ(inPlace, colours()) << edit.what << ", after key " << (key - edit.keys);
    }
}

const InPlaceEdit inPlaceEdits[] = {
    {"a comment opened and closed again", "|int a = 1; // x\nchar* s = \"t\";\nreturn 42;\n", "/*\b\b"},
    {"a string opened in the middle", "int a = 1;\nint b = |2;\nreturn 42;\n", "\"x"},
    {"a keyword typed and taken back letter by letter", "int a = 1;\n|\nint b = 2;\n", "return\b\b\b"},
    {"typing at the end of a word that becomes a keyword", "int a = 1;\nretur|\n", "n 7;"},
    {"many carets", "|int a;\n|int b;\n|int c;\n", "// "},
};

INSTANTIATE_TEST_SUITE_P(Edits, EditorColouringInPlace, testing::ValuesIn(inPlaceEdits));

// Equal lines make offsets easy to compute: the statement is 14 units, and five spaces and the
// break make it 20, so the text has 80000. Within a line the type is at 0 and the number at 12.
QString longCpp()
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("int v%1 = 1;").arg(i, 4, 10, QChar(u'0')) + QString(5, u' ') + u'\n';
    return text;
}

TEST_F(EditorColouring, LongFileColoursWhatIsShownFirstAndTheEndOnceScrolledTo)
{
    openCpp(u'|' + longCpp());
    ASSERT_EVENTUALLY_WITHIN(spy->count() >= 1, 30000);
    const int lastLine = view->textStorage()->length() - 20;
    EXPECT_EQ(colourAt(0), painted(Theme::Syntax::type()));
    // The end is far beyond the window: not coloured yet.
    EXPECT_FALSE(view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, lastLine).isValid());

    view->scrollRangeToVisible(Range(lastLine, 0));
    ASSERT_EVENTUALLY_WITHIN(colourAt(lastLine) == painted(Theme::Syntax::type()), 30000);
    EXPECT_EQ(colourAt(lastLine + 12), painted(Theme::Syntax::number()));
}

TEST_F(EditorColouring, EditFarBelowTheColouredPartIsColoured)
{
    openCpp(u'|' + longCpp());
    ASSERT_EVENTUALLY_WITHIN(spy->count() >= 1, 30000);
    press(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("int z = 7;"));
    const int end = view->textStorage()->length();
    // The typed text is 10 units long, so its int starts at end - 10 and its 7 stands at end - 2.
    ASSERT_EVENTUALLY_WITHIN(colourAt(end - 10) == painted(Theme::Syntax::type()), 30000);
    EXPECT_EQ(colourAt(end - 2), painted(Theme::Syntax::number()));
}

TEST_F(EditorColouring, EditAtTheTopKeepsTheColoursOfTheEndOnceColoured)
{
    openCpp(u'|' + longCpp());
    ASSERT_EVENTUALLY_WITHIN(spy->count() >= 1, 30000);
    const int lastLine = view->textStorage()->length() - 20;
    view->scrollRangeToVisible(Range(lastLine, 0));
    ASSERT_EVENTUALLY_WITHIN(colourAt(lastLine) == painted(Theme::Syntax::type()), 30000);

    // Scrolling leaves the caret at 0, so the text typed next lands at the top while the end is
    // out of sight.
    view->scrollRangeToVisible(Range(0, 0));
    spy->clear();
    type(QStringLiteral("/* x */ "));
    ASSERT_EVENTUALLY_WITHIN(spy->count() >= 1, 30000);
    EXPECT_EQ(colourAt(0), painted(Theme::Syntax::comment()));
    // The comment and its space are 8 units, and the last line's colours have to move with its
    // text by as much.
    EXPECT_EQ(colourAt(lastLine + 8), painted(Theme::Syntax::type()));
}

TEST_F(EditorColouring, TextOverTheHighlighterLimitIsShownUncoloured)
{
    openCpp(QStringLiteral("int x = 42;|"));
    ASSERT_EVENTUALLY_WITHIN(spy->count() == 1, 30000);
    document->textStorage()->setString(QString(int(SyntaxHighlighter::maximumLength) + 1, u'1'));
    view->applySyntaxHighlighting();
    EXPECT_FALSE(view->colouring().isColoured());
}

TEST_F(EditorView, LineNumbersFollowTheSetting)
{
    open(QStringLiteral("|"));
    EXPECT_TRUE(scrollView->rulersVisible());
    AppSettings::setLineNumbers(false);
    EXPECT_FALSE(scrollView->rulersVisible());
    AppSettings::setLineNumbers(true);
}

TEST_F(EditorView, TypingIntoALongDocumentLaysOutOnlyAFewLines)
{
    open(QStringLiteral("|"));
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("    line\n");
    document->textStorage()->setString(text);
    view->setCaretRanges({Range(9 * 100000 + 8, 0), Range(9 * 100001 + 8, 0)});
    // Lets work queued by the large replacement finish before the counter is reset, so that the
    // three keys alone are measured.
    nextTurn();
    view->layoutManager()->resetLayoutCount();
    type(QStringLiteral("("));
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    // The closing bracket was not typed: the view added it for the opening one, and Return and Tab
    // moved it to an indented line of its own.
    EXPECT_EQ(view->string().mid(9 * 100000, 24), QStringLiteral("    line(\n      )\n    li"));
    EXPECT_LT(view->layoutManager()->layoutCount(), 40);
}

} // namespace
