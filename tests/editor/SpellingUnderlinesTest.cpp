/*
 * Tests the underlines that checking while typing puts on a real editor view. The check does not
 * finish within the call that causes it, so a test opens or edits a text, waits until the
 * underlines are up to date or show the expected words, and then compares. Results are read as
 * ranges, as words, as painted pixels or as a screen reader gets them. The last test holds the
 * underlines kept up through a series of edits against a check of the whole text.
 */
#include "EditorViewFixture.h"
#include "editor/SyntaxColouringPart.h"
#include "editor/FoldingPart.h"
#include "editor/SpellingPart.h"

#include "core/SpellingWords.h"
#include "editor/SpellingUnderlines.h"
#include "platform/SpellChecker.h"
#include "textmodel/TextEdit.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>

namespace morwick::test {
namespace {

// The editor view with checking spelling while typing on, against the
// American English dictionary the setup installs.
class SpellingUnderlinesTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        ASSERT_TRUE(SpellChecker::shared().isAvailable()) << "no dictionary: the setup installs hunspell-en-us";
        // Each test starts with the setting on; one that needs it off at first, like the test on
        // folding, turns it off itself.
        AppSettings::setContinuousSpellChecking(true);
    }

    SpellingUnderlines& spelling() { return view->spelling().underlines(); }

    // Opens a file of that name holding the marked text.
    void openNamed(const QString& name, const QString& marked)
    {
        // The file is created empty only so that it exists; the text comes from the marked string.
        // An ASSERT that fails here leaves this helper but not the test that called it.
        const QString path = QDir::home().filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openFile(path, marked);
    }

    // Asks for the whole document, but text that has not been checked yet, such as lines far out
    // of view, simply has no underlines in the answer.
    QList<Range> underlines() { return spelling().underlines(Range(0, view->textStorage()->length())); }

    // The underlined words, joined by "|".
    QString underlinedWords()
    {
        // The words come in the order of the underlines, so comparing the joined string checks
        // their order and number as well.
        QStringList words;
        for (const Range word : underlines())
            words << view->string().mid(word.loc, word.len);
        return words.join(QLatin1Char('|'));
    }

    // What a check of the whole text from nothing finds.
    QList<Range> freshCheck()
    {
        // Goes past the view and knows nothing of carets, folds or kinds of file. It can equal
        // underlines() only for plain prose that is wholly checked, with no misspelled word at the
        // caret.
        const QString& text = view->string();
        return SpellingWords::misspellings(text, Range(0, int(text.size())), SpellChecker::shared());
    }

    // Up to date does not mean that each misspelling is underlined: the word being typed is held
    // back, and text out of view or folded away is left out.
    void waitUntilChecked() { ASSERT_EVENTUALLY(spelling().isUpToDate()); }

    // Whether the view, painted, shows the underline's red in `box`
    // (document coordinates).
    bool showsRedIn(const QRectF& box)
    {
        const QImage image = view->grab().toImage();
        // Taking off the scroll offset turns document coordinates into the view's own. The area is
        // rounded outwards to whole pixels and then cut to the image, so that no pixel outside it
        // is read.
        const QRect area = box.translated(-view->scrollOffset()).toAlignedRect().intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Antialiased against the white surface: still far redder
                // than green or blue.
                if (c.red() - c.green() > 60 && c.red() - c.blue() > 60)
                    return true;
            }
        }
        return false;
    }

    QRectF wordBox(const QString& word)
    {
        // Finds the first occurrence only, so the word should appear once in the text. A word out
        // of view gives an empty box, which the caller has to check for.
        const int at = int(view->string().indexOf(word));
        const QList<QRectF> rects = view->rangeRects(Range(at, int(word.size())), view->visibleRect());
        return rects.isEmpty() ? QRectF() : rects.front();
    }
};

// Which words count, by kind of file: all of prose, comments and strings of
// source code, Markdown less its fenced code.
struct KindCase {
    const char* name;
    const char* fileName;
    // Whether the words to check come from the colouring.
    bool coloured;
    const char16_t* text;
    const char* underlined;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a gtest class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SpellingUnderlinesByKind : public SpellingUnderlinesTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SpellingUnderlinesByKind, UnderlinesTheMisspelledWordsThatCount)
{
    const KindCase& c = GetParam();
    openNamed(QString::fromUtf8(c.fileName), QString::fromUtf16(c.text));
    if (c.coloured) {
        // In source code the words that count are known only once comments and strings have been
        // coloured. Without this wait the underlines could be read before there is anything to
        // check.
        ASSERT_EVENTUALLY_WITHIN(view->colouring().isColoured(), 30000);
    }
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QString::fromUtf8(c.underlined));
}

// Each text starts with the caret at its first character, away from the misspelled words, so none
// is held back as being typed. The misspelled names in code, such as "wrongg" and "functoin", are
// there to show that they are not underlined.
INSTANTIATE_TEST_SUITE_P(Table, SpellingUnderlinesByKind,
    ::testing::Values(
        KindCase{"prose", "notes.txt", false,
                 u"|The quik brown fox jumpd over teh lazy dog.\nAll is well here.\n", "quik|jumpd|teh"},
        KindCase{"plain_text_without_a_language", "NOTES", false,
                 u"|Nothing wrng with this, or with thiss.\n", "wrng|thiss"},
        KindCase{"source_comments_and_strings", "sum.cpp", true,
                 u"|// A commnet with a mistaek.\n"
                 u"int wrongg = 0;\n"
                 u"const char* s = \"speling here\";\n"
                 u"void functoin() {}\n",
                 "commnet|mistaek|speling"},
        KindCase{"markdown_less_fenced_code", "read.md", false,
                 u"|# A titel\n"
                 u"\n"
                 u"Some prose with a mispeled word.\n"
                 u"\n"
                 u"```cpp\n"
                 u"int wrongg = 0; // commnet\n"
                 u"```\n"
                 u"\n"
                 u"After the fense.\n",
                 "titel|mispeled|fense"},
        // Inline code and link targets are code too; link text and titles
        // are prose.
        KindCase{"markdown_less_inline_code_and_link_targets", "read.md", false,
                 u"|Run `badcodeword --flagg` to see a [lnik](http://exmaple.org/wrold \"A titel\").\n"
                 u"See <https://exmaple.org/agian> or www.exmaple.org/nott, and ![pictur](imgg.png).\n"
                 u"[reff]: https://exmaple.org/refrence\n"
                 u"A lsat line.\n",
                 "lnik|titel|pictur|reff|lsat"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// A screen reader reads an underlined word as invalid spelling, with the
// word's bounds, and the text around it with no attribute.
TEST_F(SpellingUnderlinesTest, AnUnderlinedWordIsInvalidSpellingToAReader)
{
    open(QStringLiteral("Hello wrold and more|"));
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("wrold"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(element, nullptr);
    QAccessibleTextInterface* text = element->textInterface();
    ASSERT_NE(text, nullptr);
    int start = -1;
    int end = -1;
    // "wrold" covers 6 to 11, and any offset inside it, here 8, must give the whole word as the
    // run.
    EXPECT_EQ(text->attributes(8, &start, &end), QStringLiteral("invalid:spelling;"));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    EXPECT_EQ(text->attributes(2, &start, &end), QString());
    // Only the edge next to the word is fixed. Where the plain run begins is left open, as is the
    // end of the one after the word.
    EXPECT_LE(start, 2);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(text->attributes(13, &start, &end), QString());
    EXPECT_EQ(start, 11);
    EXPECT_GT(end, 13);
}

TEST_F(SpellingUnderlinesTest, AWordIsUnderlinedOnceItIsNoLongerBeingTyped)
{
    open(QStringLiteral("Hello |"));
    waitUntilChecked();
    type(QStringLiteral("wrold"));
    waitUntilChecked();
    // The word at the caret is still being typed.
    EXPECT_EQ(underlinedWords(), QString());
    // The space puts the caret behind the word instead of at its end, so the word is no longer
    // held back.
    type(QStringLiteral(" "));
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("wrold"));

    type(QStringLiteral("agian"));
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QStringLiteral("wrold"));
    // Moving the caret away ends the word.
    press(Qt::Key_Home);
    // Read without a wait: the word must be underlined as soon as the caret has left it.
    EXPECT_EQ(underlinedWords(), QStringLiteral("wrold|agian"));
}

TEST_F(SpellingUnderlinesTest, AMisspellingTypedIntoACommentIsUnderlined)
{
    openNamed(QStringLiteral("main.cpp"), QStringLiteral("int main() { return 0; } // all good |\nint wrongg;\n"));
    ASSERT_EVENTUALLY_WITHIN(view->colouring().isColoured(), 30000);
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QString());
    // The typed text ends with a space, so the caret does not touch "wrold". The caret is inside
    // the comment, while "wrongg" on the next line is code and must stay without an underline.
    type(QStringLiteral("the wrold is "));
    // Waits for the words themselves, which covers both the colouring of the longer comment and
    // the check that depends on it.
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("wrold"));
}

TEST_F(SpellingUnderlinesTest, LearningAWordRemovesItsUnderline)
{
    open(QStringLiteral("|The zorblax met the flibbertok at dawn.\n"));
    waitUntilChecked();
    ASSERT_EQ(underlinedWords(), QStringLiteral("zorblax|flibbertok"));
    // The text is not edited here, so the underline can go only if the view takes notice of the
    // learned word.
    ASSERT_TRUE(SpellChecker::shared().learn(QStringLiteral("zorblax")));
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("flibbertok"));
    waitUntilChecked();
    // The wait above ends at the first moment the words match; this makes sure that they still do
    // once the check has finished.
    EXPECT_EQ(underlinedWords(), QStringLiteral("flibbertok"));
}

TEST_F(SpellingUnderlinesTest, TheWaveIsPaintedUnderTheWordAndGoesWithTheSetting)
{
    open(QStringLiteral("|A sentance with one error.\n"));
    waitUntilChecked();
    ASSERT_EQ(underlinedWords(), QStringLiteral("sentance"));
    // Both boxes are measured now, so that the same spot can be looked at again after the setting
    // is off.
    const QRectF misspelled = wordBox(QStringLiteral("sentance"));
    const QRectF correct = wordBox(QStringLiteral("error"));
    ASSERT_FALSE(misspelled.isEmpty());
    EXPECT_TRUE(showsRedIn(misspelled));
    // A correct word on the same line shows that the red comes from the underline and not from the
    // text or its background.
    EXPECT_FALSE(showsRedIn(correct));
    // With MORWICK_SCREENSHOT_DIR set, the picture is also written there as
    // "misspelled.png" to be looked at.
    const QString folder = qEnvironmentVariable("MORWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(view->grab().toImage().save(QDir(folder).filePath(QStringLiteral("misspelled.png"))));
    }

    AppSettings::setContinuousSpellChecking(false);
    // At once, without waiting for anything.
    EXPECT_TRUE(underlines().isEmpty());
    EXPECT_FALSE(showsRedIn(misspelled));

    AppSettings::setContinuousSpellChecking(true);
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("sentance"));
}

TEST_F(SpellingUnderlinesTest, TextScrolledIntoViewIsChecked)
{
    QString text = QStringLiteral("|");
    // Enough lines to push the last one well out of view.
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("Line %1 is spelled right.\n").arg(i);
    text += QStringLiteral("The last line has a mistaik.\n");
    open(text);
    waitUntilChecked();
    // The check counts as finished although the last line has a mistake, because that line has not
    // come near the view yet.
    EXPECT_EQ(underlinedWords(), QString());
    // Two before the end is still on the last line of text; the end itself is on the empty line
    // after the final break. The caret stays where it is, so scrolling alone must start the check.
    view->scrollRangeToVisible(Range(view->textStorage()->length() - 2, 0));
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("mistaik"));
}

TEST_F(SpellingUnderlinesTest, AFenceOpenedOrClosedChangesWhichWordsCount)
{
    openNamed(QStringLiteral("read.md"), QStringLiteral("|Befor the code.\n"
                                                        "```\n"
                                                        "int wrongg;\n"
                                                        "```\n"
                                                        "Aftr the code.\n"));
    waitUntilChecked();
    ASSERT_EQ(underlinedWords(), QStringLiteral("Befor|Aftr"));
    TextStorage* storage = document->textStorage();
    // Without its closing fence the block runs to the end.
    const int closing = int(view->string().indexOf(QStringLiteral("```\nAftr")));
    // The search text included "Aftr" to find the closing fence and not the opening one. Four
    // characters are the three backticks and their break.
    storage->replaceCharacters(Range(closing, 4), QString());
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QStringLiteral("Befor"));
    // Without its opening fence too, everything is prose.
    storage->replaceCharacters(Range(int(view->string().indexOf(QStringLiteral("```"))), 4), QString());
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QStringLiteral("Befor|wrongg|Aftr"));
    // A fence typed back opens a block to the end again.
    storage->replaceCharacters(Range(int(view->string().indexOf(QStringLiteral("int"))), 0), QStringLiteral("~~~\n"));
    waitUntilChecked();
    // A fence of tildes counts like one of backticks. As nothing closes it, "Aftr" falls inside
    // the block along with "wrongg".
    EXPECT_EQ(underlinedWords(), QStringLiteral("Befor"));
}

// A backtick typed or taken out changes which words of its line are code.
TEST_F(SpellingUnderlinesTest, ABacktickTypedOrTakenOutChangesWhichWordsCount)
{
    openNamed(QStringLiteral("read.md"), QStringLiteral("|Run badcodeword now, wrold.\n"));
    waitUntilChecked();
    ASSERT_EQ(underlinedWords(), QStringLiteral("badcodeword|wrold"));
    TextStorage* storage = document->textStorage();
    storage->replaceCharacters(Range(4, 0), QStringLiteral("`"));
    // "badcodeword" covers 4 to 15 at first. The backtick put in before it moves its end to 16,
    // where the closing one goes.
    storage->replaceCharacters(Range(16, 0), QStringLiteral("`"));
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QStringLiteral("wrold"));
    // This takes out the closing backtick. One that is never closed is plain text, so the word
    // counts again.
    storage->replaceCharacters(Range(16, 1), QString());
    waitUntilChecked();
    EXPECT_EQ(underlinedWords(), QStringLiteral("badcodeword|wrold"));
}

TEST_F(SpellingUnderlinesTest, FoldedWordsAreUnderlinedOnceUnfolded)
{
    // Off while the text is opened and folded, so that the first check already meets the fold and
    // cannot have underlined the hidden words before.
    AppSettings::setContinuousSpellChecking(false);
    open(QStringLiteral("|A heading line\n    with an indented wrold\n    and a secnd line\nThe end, wiht a typo.\n"));
    ASSERT_TRUE(view->folding().applyFold(0).has_value());
    AppSettings::setContinuousSpellChecking(true);
    waitUntilChecked();
    // "wrold" and "secnd" are inside the fold and must be missing here; unfolding has to bring
    // them in without an edit.
    EXPECT_EQ(underlinedWords(), QStringLiteral("wiht"));
    view->folding().unfoldAll();
    ASSERT_EVENTUALLY(underlinedWords() == QStringLiteral("wrold|secnd|wiht"));
}

// Edits move the underlines found before them; only the words around an
// edit are asked about again, and the result is what a check of the whole
// text from nothing finds.
TEST_F(SpellingUnderlinesTest, EditsMoveTheUnderlinesToWhereAFreshCheckFindsThem)
{
    QString text;
    const QStringList lines{
        QStringLiteral("Ths first line has an eror in it."),
        QStringLiteral("The second line is fine."),
        QStringLiteral("Recieve the pakage tomorow, please."),
        QStringLiteral("Nothing to see on this one."),
        QStringLiteral("Definately the last of the firsst block."),
    };
    for (int i = 0; i < 6; ++i)
        text += lines.join(QLatin1Char('\n')) + u'\n';
    // The selected "end" keeps the caret away from the misspelled words, so none is held back and
    // the underlines can equal a fresh check.
    open(text + QStringLiteral("[end]"));
    waitUntilChecked();
    ASSERT_EQ(underlines(), freshCheck());
    // Two empty lists would be equal as well, and the comparison would then prove nothing.
    ASSERT_FALSE(underlines().isEmpty());

    TextStorage* storage = document->textStorage();
    // Looks in the text as it is when called and gives the first occurrence. The block of lines is
    // repeated six times, so a step changes the earliest copy that is left.
    const auto at = [this](const char* needle) { return int(view->string().indexOf(QString::fromUtf8(needle))); };
    const auto replace = [storage](int loc, int length, const char* text) {
        storage->replaceCharacters(Range(loc, length), QString::fromUtf8(text));
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    // The steps run one after another on the same text, so their order matters: each looks for
    // words that the steps before it have left in place.
    const QList<Step> steps{
        {"a line inserted at the top", [&] { replace(0, 0, "A neww line.\n"); }},
        {"a word shortened", [&] { replace(at("second") + 2, 2, ""); }},
        {"a misspelling mended", [&] { replace(at("Recieve"), 7, "Receive"); }},
        {"two lines joined", [&] { replace(at("fine.") + 5, 1, " "); }},
        {"a word split", [&] { replace(at("Nothing") + 4, 0, " "); }},
        {"a letter typed onto a word", [&] { replace(at("see") + 3, 0, "x"); }},
        {"edits at three places at once", [&] {
             // The three positions are looked up while the list is built, so all of them refer to
             // the text before any of these edits.
             storage->replaceCharacters(QList<TextEdit>{
                 TextEdit{Range(at("first"), 0), QStringLiteral("zz")},
                 TextEdit{Range(at("tomorow"), 7), QStringLiteral("tomorrow")},
                 TextEdit{Range(at("block"), 0), QStringLiteral("qq ")},
             });
         }},
        {"a block removed", [&] { replace(0, at("Definately"), ""); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read before the edit, so that the difference counts only the characters checked because
        // of this step.
        const qint64 before = spelling().checkedCharacterCount();
        step.edit();
        waitUntilChecked();
        EXPECT_EQ(underlines(), freshCheck());
        // Only the words around the edit were checked again.
        EXPECT_LT(spelling().checkedCharacterCount() - before, 200);
    }
}

} // namespace
} // namespace morwick::test
