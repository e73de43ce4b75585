// Check Document Now and correcting spelling as typing ends a word, through
// a real editor view and the American English dictionary the setup installs.

#include "EditorViewFixture.h"
#include "platform/commands/ActionName.h"
#include "editor/SpellingPart.h"
#include "support/AccessibleEventLog.h"

#include "editor/SpellingScope.h"
#include "platform/Appearance.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace morwick::test {

namespace {

// Adds to the plain editor fixture what spelling tests need: a dictionary that must be there, a
// counted beep and a folder for files whose names choose the language.
class EditorSpelling : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // A failed assertion in SetUp makes googletest skip the test body, so a missing dictionary
        // shows up as this message and not as a string of wrong selections.
        ASSERT_TRUE(SpellChecker::shared().isAvailable()) << "the setup installs an English dictionary";
        Workspace::Desktop desktop;
        // The beep becomes a counter, so a test can tell that a search found nothing from one that
        // selected a word.
        desktop.beep = [this] { ++beeps; };
        Workspace::setDesktop(desktop);
    }

    // Returns the path of the new file. The checks are EXPECT because googletest's ASSERT macros
    // return without a value and cannot stand in a function that returns one. The file is closed
    // as `file` goes out of scope, before a document reads it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Sends Check Document Now as the menu does and waits for its answer.
    void checkDocument()
    {
        // The command only starts the search. The selection is settled once the view no longer
        // reports a search, so a test that reads it earlier could see the old one.
        view->perform(QStringLiteral("checkSpelling:"), nullptr);
        ASSERT_EVENTUALLY(!view->spelling().isFindingMisspelling());
    }

    // Waits until the view's colouring has marked comments or strings.
    void waitForColours() { ASSERT_EVENTUALLY(!view->spelling().runs().isEmpty()); }

    // The folder and its files are deleted with the fixture, so two tests can both write a
    // "main.cpp".
    QTemporaryDir folder;
    int beeps = 0;
};

} // namespace

TEST_F(EditorSpelling, CheckDocumentNowSelectsTheNextMisspellingAndWrapsRound)
{
    // The caret stands after "Thsi", so the first check goes forward to "wrold", the second passes
    // the end and finds "Thsi", and the third moves on to "wrold" again.
    open(QStringLiteral("Thsi text is fine. |The wrold is big, the sea is wide."));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("Thsi text is fine. The [wrold] is big, the sea is wide."));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("[Thsi] text is fine. The wrold is big, the sea is wide."));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("Thsi text is fine. The [wrold] is big, the sea is wide."));
    EXPECT_EQ(beeps, 0);
}

TEST_F(EditorSpelling, AWordThatHoldsTheCaretComesLast)
{
    // The word around the caret is the sole misspelling here. It is still selected, once the
    // search has gone round the rest of the text.
    open(QStringLiteral("The wr|old and the sea."));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("The [wrold] and the sea."));
}

TEST_F(EditorSpelling, WithNoMisspellingLeftTheViewBeepsAndSaysSo)
{
    // The log is set up before the document opens and the check runs, so that it is listening when
    // the announcement comes.
    AccessibleEventLog log;
    Appearance::setAssistiveTechnologyActive(true);
    open(QStringLiteral("All of these words are |right."));
    checkDocument();
    EXPECT_EVENTUALLY(beeps == 1);
    EXPECT_EQ(marked(), QStringLiteral("All of these words are |right."));
    bool said = false;
    // Other names may change in the meantime, so the message is looked for among the logged
    // changes and not expected at a fixed place.
    for (const AccessibleEventLog::Entry& entry : log.of({QAccessible::NameChanged}))
        said = said || entry.name == QStringLiteral("No misspelled words");
    EXPECT_TRUE(said);
}

TEST_F(EditorSpelling, InASourceFileOnlyCommentsAndStringsAreChecked)
{
    // The file can be empty: its name makes the document a C++ one, and openFile then puts the
    // marked text in.
    const QString path = writeFile(QStringLiteral("main.cpp"), QByteArray());
    openFile(path, QStringLiteral("|int wrold = grnd(2);\n// a commment here\nconst char* s = \"a misteak\";\n"));
    // Were the whole text covered, the first check would stop at "wrold" in the code and the rest
    // of the test would say nothing about comments and strings.
    ASSERT_FALSE(view->spelling().coversWholeText());
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("int wrold = grnd(2);\n// a [commment] here\nconst char* s = \"a misteak\";\n"));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("int wrold = grnd(2);\n// a commment here\nconst char* s = \"a [misteak]\";\n"));
    // Wrapping round passes over "wrold" and "grnd" in the first line again and lands on the
    // comment.
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("int wrold = grnd(2);\n// a [commment] here\nconst char* s = \"a misteak\";\n"));
}

// The counterpart of the source file test: the same kind of statement is checked as prose because
// the file is a .txt.
TEST_F(EditorSpelling, APlainTextFileIsCheckedWhole)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), QByteArray());
    openFile(path, QStringLiteral("|int wrold = 2;\n"));
    EXPECT_TRUE(view->spelling().coversWholeText());
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("int [wrold] = 2;\n"));
}

TEST_F(EditorSpelling, AMarkdownFileIsCheckedOutsideItsFencedCode)
{
    const QString path = writeFile(QStringLiteral("notes.md"), QByteArray());
    openFile(path, QStringLiteral("|Some text.\n```\nint wrold = 2;\n```\nThe lsat line.\n"));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("Some text.\n```\nint wrold = 2;\n```\nThe [lsat] line.\n"));
    // "lsat" is the one misspelling outside the fence, so a second check goes all the way round,
    // skips "wrold" in the code once more and comes back to it.
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("Some text.\n```\nint wrold = 2;\n```\nThe [lsat] line.\n"));
}

TEST_F(EditorSpelling, AMarkdownFileIsCheckedOutsideItsInlineCodeAndLinkTargets)
{
    const QString path = writeFile(QStringLiteral("notes.md"), QByteArray());
    // The backslashes keep the link's brackets as text, since bare brackets mark a selection.
    // "exmaple" and "wrold" in the target and the word in backquotes must all be passed over to
    // reach "lsat".
    openFile(path, QStringLiteral("|Use `badcodeword` and \\[a link\\](http://exmaple.org/wrold) in the lsat line.\n"));
    checkDocument();
    EXPECT_EQ(marked(), QStringLiteral("Use `badcodeword` and \\[a link\\](http://exmaple.org/wrold) in the [lsat] line.\n"));
}

// A large document is read by a worker: the command returns before the word
// is found, and the window goes on taking events meanwhile.
TEST_F(EditorSpelling, ALargeDocumentIsSearchedOffTheWindowsThread)
{
    QString text;
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog again and again.\n");
    // The sentence has 61 characters, so the loop stops at 85949 copies, 5242889 characters, just
    // past the limit of 5242880.
    while (text.size() < 5 * 1024 * 1024)
        text += sentence;
    open(QStringLiteral("|"));
    // The text goes straight into the storage, past the mark parser. The selection is then put at
    // the start, so the whole text lies between it and the misspelling.
    document->textStorage()->setString(text + QStringLiteral("A lasst word.\n"));
    view->setSelectedRange(Range(0, 0));
    view->perform(QStringLiteral("checkSpelling:"), nullptr);
    // Checked without letting the event loop run: the command has returned, the search is still
    // going on and the selection has not moved.
    EXPECT_TRUE(view->spelling().isFindingMisspelling());
    EXPECT_EQ(view->selectedRange(), Range(0, 0));
    ASSERT_TRUE(waitUntil([this] { return !view->spelling().isFindingMisspelling(); }, 300000));
    // "lasst" is five characters long and follows the two characters of "A " after the correct
    // sentences.
    EXPECT_EQ(view->selectedRange(), Range(int(text.size()) + 2, 5));
}

TEST_F(EditorSpelling, AnEditWhileTheSearchRunsIsFollowed)
{
    open(QStringLiteral("|One wrold here."));
    view->perform(QStringLiteral("checkSpelling:"), nullptr);
    // Seven characters go in ahead of the word while the search is under way, which moves "wrold"
    // from 4 to 11. A result applied at its old place would select other letters.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("Hello. "));
    ASSERT_EVENTUALLY(!view->spelling().isFindingMisspelling());
    EXPECT_EQ(view->string().mid(view->selectedRange().loc, view->selectedRange().len), QStringLiteral("wrold"));
}

// ---- Correcting as typing ends a word

struct EndingCase {
    // Names the case in the test's name and in failure messages, so it may hold letters, digits
    // and underscores only.
    const char* name;
    // Qt::Key_unknown means that `typed` is typed as text; another value is pressed as a key.
    Qt::Key key;
    const char* typed;
    // The marked text expected right after the word has ended.
    const char* corrected;
};

// googletest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class CorrectingAsTyped : public EditorSpelling, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(CorrectingAsTyped, TheWordIsCorrectedAndOneUndoBringsItBack)
{
    AppSettings::setAutomaticSpellingCorrection(true);
    open(QStringLiteral("I saw |"));
    type(QStringLiteral("teh"));
    if (GetParam().key == Qt::Key_unknown)
        type(QString::fromUtf8(GetParam().typed));
    else
        press(GetParam().key);
    EXPECT_EQ(marked(), QString::fromUtf8(GetParam().corrected));
    // One undo takes back both the correction and the character that ended the word, and leaves
    // "teh" selected. The second removes the typed word itself.
    undo();
    EXPECT_EQ(marked(), QStringLiteral("I saw [teh]"));
    undo();
    EXPECT_EQ(marked(), QStringLiteral("I saw |"));
}

// Return is pressed as a key and leaves `typed` empty; the other cases go in as text. In each the
// ending character stays after the corrected word.
INSTANTIATE_TEST_SUITE_P(Table, CorrectingAsTyped,
    ::testing::Values(EndingCase{"space", Qt::Key_unknown, " ", "I saw the |"},
                      EndingCase{"full_stop", Qt::Key_unknown, ".", "I saw the.|"},
                      EndingCase{"comma", Qt::Key_unknown, ",", "I saw the,|"},
                      EndingCase{"return", Qt::Key_Return, "", "I saw the\n|"}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(EditorSpelling, CorrectingIsOffUnlessTurnedOn)
{
    // The setting is left alone here, unlike in the other correcting tests.
    open(QStringLiteral("I saw |"));
    type(QStringLiteral("teh "));
    EXPECT_EQ(marked(), QStringLiteral("I saw teh |"));
}

TEST_F(EditorSpelling, EveryCaretIsCorrectedInOneStep)
{
    AppSettings::setAutomaticSpellingCorrection(true);
    open(QStringLiteral("a |\nb |"));
    type(QStringLiteral("teh"));
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringLiteral("a the |\nb the |"));
    undo();
    // A single undo restores the misspelling at both carets and takes both blanks away. The plain
    // string is compared, so the carets left by undo do not matter.
    EXPECT_EQ(view->string(), QStringLiteral("a teh\nb teh"));
}

TEST_F(EditorSpelling, SplittingAWordOrPastingCorrectsNothing)
{
    AppSettings::setAutomaticSpellingCorrection(true);
    open(QStringLiteral("x tehn|"));
    // The caret moves between "teh" and "n", so the blank leaves a misspelling on its left that
    // was made by splitting a word and not by typing one.
    press(Qt::Key_Left);
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringLiteral("x teh |n"));
    // The pasted text holds the word and the blank that would end it, yet it has to arrive
    // unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("teh "));
    setMarked(QStringLiteral("y |"));
    view->doCommand(ActionName::paste);
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("y teh |"));
}

// A word typed at the start of a line's text is corrected as the blank
// after it goes in, though the line's text follows it.
TEST_F(EditorSpelling, AWordTypedBeforeALinesTextIsCorrected)
{
    AppSettings::setAutomaticSpellingCorrection(true);
    // While the word is typed, it touches the text after it: the line reads "tehsecond line" until
    // the blank parts them.
    open(QStringLiteral("first line\n|second line\n"));
    type(QStringLiteral("teh"));
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringLiteral("first line\nthe |second line\n"));
}

TEST_F(EditorSpelling, InASourceFileOnlyCommentsAreCorrected)
{
    AppSettings::setAutomaticSpellingCorrection(true);
    const QString path = writeFile(QStringLiteral("main.cpp"), QByteArray());
    openFile(path, QStringLiteral("int x = 1;\n// note: |\n"));
    // Which parts are comments is known from the colouring, and that arrives after the text.
    // Typing before it could have the word judged without its comment.
    waitForColours();
    type(QStringLiteral("teh"));
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringLiteral("int x = 1;\n// note: the |\n"));
    // The new text has a comment of its own, so that there is a coloured run to wait for, while
    // the caret stands in code.
    setMarked(QStringLiteral("// note\nint |\n"));
    waitForColours();
    type(QStringLiteral("teh"));
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringLiteral("// note\nint teh |\n"));
}

} // namespace morwick::test
