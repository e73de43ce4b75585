/*
 * Checks the commands that act at every caret against a table of marked texts. The commands come
 * from StandardCommands, and each becomes two cases, one from a bare caret and one from a
 * selection. A test parses the starting text into plain text and offsets, runs the command on a
 * fresh view, and compares the result with the command's row in the same notation. A second test
 * does this with two carets in a doubled text, so one row serves both.
 */
#include "TextViewFixture.h"

#include "textview/StandardCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <map>
#include <optional>
#include <string>

using namespace morwick;
using namespace morwick::test;

namespace command_table_test {

// A text with one caret: "|" is the caret (the head of a selection), "^"
// the anchor of a selection.
struct OneCaret {
    QString text;
    CaretSet::Caret caret;
};

// Splits a marked text into plain text and offsets. Marks aren't copied, so a mark's offset is the
// size of the text gathered so far: in caretBefore the first line takes 14 characters with its
// newline and "one t" five more, which puts the head at 19. The text needs a "|", or the head
// keeps the value it has in a new Caret. If a mark occurs twice, the last one counts.
OneCaret parseOneCaret(const QString& marked)
{
    OneCaret out;
    // An offset can't be -1, so this tells a missing "^" from one at the very start, which gives
    // 0.
    int anchor = -1;
    for (const QChar c : marked) {
        if (c == u'|')
            out.caret.head = int(out.text.size());
        else if (c == u'^')
            anchor = int(out.text.size());
        else
            out.text += c;
    }
    // A bare caret is a selection of no length, with the anchor on the head.
    out.caret.anchor = anchor < 0 ? out.caret.head : anchor;
    return out;
}

// The inverse of parseOneCaret. The text is taken by value because insert() changes it in place.
QString printOneCaret(QString text, const CaretSet::Caret& caret)
{
    if (caret.anchor == caret.head)
        return text.insert(caret.head, u'|');
    // The mark further along goes in first, so that it isn't shifted by the other. With the anchor
    // at 18 and the head at 14, "^" goes in at 18 and then "|" at 14; the other way round, "^"
    // would land one character early.
    if (caret.anchor > caret.head)
        return text.insert(caret.anchor, u'^').insert(caret.head, u'|');
    // Here the head is the later one, as in selectionBefore: "|" at 21 first, then "^" at 18.
    return text.insert(caret.head, u'|').insert(caret.anchor, u'^');
}

// Where every row starts: a caret in "two" on the middle line, or "two"
// selected from its start.
const char* const caretBefore = "one two three\none t|wo three\none two three\n";
// The head is at the end of "two", so a command that extends the selection moves that end and
// leaves the anchor at 18. One step left gives "^tw|o", and going to the start of the line gives
// "|one ^two", with the head now before the anchor.
const char* const selectionBefore = "one two three\none ^two| three\none two three\n";

// What each command that acts at every caret leaves, from the caret and
// from the selection; the clipboard holds "xy".
struct Expected {
    const char* fromCaret;
    const char* fromSelection;
};

// A selection changes more than the starting offset. The deleting rows remove just the selected
// "two", whatever the command would take at a caret, and the inserting rows put their text in its
// place. Plain moves start from the edge they head for: moveRight: stops at the selection's end,
// moveUp: goes up from its start, and moveWordLeft: steps from its start at 18 to 14.
const std::map<QString, Expected>& expectedAfter()
{
    // Built at the first call and shared after that, so the iterators after() gets from two calls
    // belong to the same map and may be compared.
    static const std::map<QString, Expected> table{
        {QStringLiteral("deleteBackward:"),
         {"one two three\none |wo three\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("deleteForward:"),
         {"one two three\none t|o three\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("deleteToBeginningOfLine:"),
         {"one two three\n|wo three\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("deleteToEndOfLine:"),
         {"one two three\none t|\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("deleteWordBackward:"),
         {"one two three\none |wo three\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("deleteWordForward:"),
         {"one two three\none t| three\none two three\n",
          "one two three\none | three\none two three\n"}},
        {QStringLiteral("insertLineBreak:"),
         {"one two three\none t\u2028|wo three\none two three\n",
          "one two three\none \u2028| three\none two three\n"}},
        {QStringLiteral("insertNewline:"),
         {"one two three\none t\n|wo three\none two three\n",
          "one two three\none \n| three\none two three\n"}},
        {QStringLiteral("insertTab:"),
         {"one two three\none t\t|wo three\none two three\n",
          "one two three\none \t| three\none two three\n"}},
        {QStringLiteral("moveDown:"),
         {"one two three\none two three\none t|wo three\n",
          "one two three\none two three\none two| three\n"}},
        {QStringLiteral("moveDownAndModifySelection:"),
         {"one two three\none t^wo three\none t|wo three\n",
          "one two three\none ^two three\none two| three\n"}},
        {QStringLiteral("moveLeft:"),
         {"one two three\none |two three\none two three\n",
          "one two three\none |two three\none two three\n"}},
        {QStringLiteral("moveLeftAndModifySelection:"),
         {"one two three\none |t^wo three\none two three\n",
          "one two three\none ^tw|o three\none two three\n"}},
        {QStringLiteral("moveRight:"),
         {"one two three\none tw|o three\none two three\n",
          "one two three\none two| three\none two three\n"}},
        {QStringLiteral("moveRightAndModifySelection:"),
         {"one two three\none t^w|o three\none two three\n",
          "one two three\none ^two |three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfDocument:"),
         {"|one two three\none two three\none two three\n",
          "|one two three\none two three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfDocumentAndModifySelection:"),
         {"|one two three\none t^wo three\none two three\n",
          "|one two three\none ^two three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfLine:"),
         {"one two three\n|one two three\none two three\n",
          "one two three\n|one two three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfLineAndModifySelection:"),
         {"one two three\n|one t^wo three\none two three\n",
          "one two three\n|one ^two three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfParagraph:"),
         {"one two three\n|one two three\none two three\n",
          "one two three\n|one two three\none two three\n"}},
        {QStringLiteral("moveToBeginningOfParagraphAndModifySelection:"),
         {"one two three\n|one t^wo three\none two three\n",
          "one two three\n|one ^two three\none two three\n"}},
        {QStringLiteral("moveToEndOfDocument:"),
         {"one two three\none two three\none two three\n|",
          "one two three\none two three\none two three\n|"}},
        {QStringLiteral("moveToEndOfDocumentAndModifySelection:"),
         {"one two three\none t^wo three\none two three\n|",
          "one two three\none ^two three\none two three\n|"}},
        {QStringLiteral("moveToEndOfLine:"),
         {"one two three\none two three|\none two three\n",
          "one two three\none two three|\none two three\n"}},
        {QStringLiteral("moveToEndOfLineAndModifySelection:"),
         {"one two three\none t^wo three|\none two three\n",
          "one two three\none ^two three|\none two three\n"}},
        {QStringLiteral("moveToEndOfParagraph:"),
         {"one two three\none two three|\none two three\n",
          "one two three\none two three|\none two three\n"}},
        {QStringLiteral("moveToEndOfParagraphAndModifySelection:"),
         {"one two three\none t^wo three|\none two three\n",
          "one two three\none ^two three|\none two three\n"}},
        {QStringLiteral("moveUp:"),
         {"one t|wo three\none two three\none two three\n",
          "one |two three\none two three\none two three\n"}},
        {QStringLiteral("moveUpAndModifySelection:"),
         {"one t|wo three\none t^wo three\none two three\n",
          "one two| three\none ^two three\none two three\n"}},
        {QStringLiteral("moveWordLeft:"),
         {"one two three\none |two three\none two three\n",
          "one two three\n|one two three\none two three\n"}},
        {QStringLiteral("moveWordLeftAndModifySelection:"),
         {"one two three\none |t^wo three\none two three\n",
          "one two three\none |two three\none two three\n"}},
        {QStringLiteral("moveWordRight:"),
         {"one two three\none two| three\none two three\n",
          "one two three\none two three|\none two three\n"}},
        {QStringLiteral("moveWordRightAndModifySelection:"),
         {"one two three\none t^wo| three\none two three\n",
          "one two three\none ^two three|\none two three\n"}},
        {QStringLiteral("pageDown:"),
         {"one two three\none two three\none two three\n|",
          "one two three\none two three\none two three\n|"}},
        {QStringLiteral("pageDownAndModifySelection:"),
         {"one two three\none t^wo three\none two three\n|",
          "one two three\none ^two three\none two three\n|"}},
        {QStringLiteral("pageUp:"),
         {"|one two three\none two three\none two three\n",
          "|one two three\none two three\none two three\n"}},
        {QStringLiteral("pageUpAndModifySelection:"),
         {"|one two three\none t^wo three\none two three\n",
          "|one two three\none ^two three\none two three\n"}},
        {QStringLiteral("paste:"),
         {"one two three\none txy|wo three\none two three\n",
          "one two three\none xy| three\none two three\n"}},
    };
    return table;
}

// The parameter of one test: a command, and which of the two starting texts it runs on.
struct CaretsCase {
    QString selector;
    bool selecting = false;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside CaretsCase.
// Without it a failure would not name the command in readable form.
void PrintTo(const CaretsCase& c, std::ostream* os)
{
    *os << c.selector.toStdString() << (c.selecting ? " selecting" : "");
}

// Takes the commands from StandardCommands rather than from the table, so a command newly classed
// as Carets::each gets its two cases at once and fails until expectedAfter() has a row for it.
std::vector<CaretsCase> eachCaretCommands()
{
    std::vector<CaretsCase> cases;
    QStringList names = StandardCommands::names();
    // Sorted so that the order of the cases doesn't depend on how names() lists them.
    names.sort();
    for (const QString& name : std::as_const(names)) {
        if (StandardCommands::carets(name) != StandardCommands::Carets::each)
            continue;
        cases.push_back(CaretsCase{name, false});
        cases.push_back(CaretsCase{name, true});
    }
    return cases;
}

class EachCaretCommand : public testing::TestWithParam<CaretsCase> {
protected:
    // The clipboard is shared beyond a single test, so it is filled again before every case; the
    // paste: row counts on exactly "xy".
    void SetUp() override { QApplication::clipboard()->setText(QStringLiteral("xy")); }

    QString before() const { return QString::fromUtf8(GetParam().selecting ? selectionBefore : caretBefore); }

    // The row's text after the command, or none for a command without one.
    std::optional<QString> after() const
    {
        // A missing row isn't an error here: the tests turn the empty result into a failure that
        // names the command.
        const auto found = expectedAfter().find(GetParam().selector);
        if (found == expectedAfter().end())
            return std::nullopt;
        return QString::fromUtf8(GetParam().selecting ? found->second.fromSelection : found->second.fromCaret);
    }
};

// The command does what its row says at one caret, and changes the text or
// the caret: a command that did nothing would fail here.
TEST_P(EachCaretCommand, LeavesItsRowsTextAndCaret)
{
    const std::optional<QString> expected = after();
    ASSERT_TRUE(expected) << "the table has no row for " << GetParam().selector.toStdString();
    EXPECT_NE(*expected, before());
    SharedText doc;
    auto view = doc.makeView();
    const OneCaret start = parseOneCaret(before());
    // The text goes in before the carets, since their offsets and the length passed with them
    // refer to it.
    view->textStorage()->setString(start.text);
    view->setCarets(CaretSet({start.caret}, int(start.text.size())));

    view->doCommand(GetParam().selector);

    // Stops the test if the count is wrong, because first() below needs a list that isn't empty.
    ASSERT_EQ(view->carets().carets().size(), 1);
    EXPECT_EQ(printOneCaret(view->string(), view->carets().carets().first()), *expected);
}

// At two carets standing at the same place in two copies of the text, the
// command does at each what its row says: the text becomes two copies of
// the row's, and the carets stand at the row's place in each (or become one
// where the command takes both to the same place, as the document's ends
// and a page away do).
TEST_P(EachCaretCommand, DoesItsRowAtEveryCaret)
{
    const std::optional<QString> expected = after();
    ASSERT_TRUE(expected) << "the table has no row for " << GetParam().selector.toStdString();
    const OneCaret start = parseOneCaret(before());
    // Parsed as well, since the expected text has to be doubled without its marks.
    const OneCaret end = parseOneCaret(*expected);
    // One copy is 42 characters long, so the second caret stands at 19 + 42 = 61, and the second
    // selection runs from 60 to 63.
    const int half = int(start.text.size());
    SharedText doc;
    auto view = doc.makeView();
    view->textStorage()->setString(start.text + start.text);
    view->setCarets(CaretSet({start.caret, CaretSet::Caret{start.caret.anchor + half, start.caret.head + half}},
                             2 * half));

    view->doCommand(GetParam().selector);

    EXPECT_EQ(view->string(), end.text + end.text);
    const QList<CaretSet::Caret>& carets = view->carets().carets();
    // A single caret can't be compared with the row: moveToEndOfDocument: ends at 84 in the
    // doubled text, where the row has 42. So the kind of command is checked instead, and carets
    // merged by any other command fail the test.
    if (carets.size() == 1) {
        const QString& selector = GetParam().selector;
        EXPECT_TRUE(selector.contains(QLatin1String("Document")) || selector.startsWith(QLatin1String("page")))
            << selector.toStdString();
        return;
    }
    ASSERT_EQ(carets.size(), 2);
    // The copies are now as long as the row's text, not the starting one. deleteBackward: leaves
    // 41 characters in each, with the carets at 18 and 59.
    const int size = int(end.text.size());
    EXPECT_EQ(printOneCaret(end.text, carets[0]), *expected);
    EXPECT_EQ(carets[1].anchor, carets[0].anchor + size);
    EXPECT_EQ(carets[1].head, carets[0].head + size);
}

INSTANTIATE_TEST_SUITE_P(Table, EachCaretCommand, testing::ValuesIn(eachCaretCommands()),
                         [](const testing::TestParamInfo<CaretsCase>& info) {
                             // Test names have to be unique and may not contain a colon, so
                             // "moveUp:" gives "moveUp" and "moveUp_selecting".
                             QString name = info.param.selector;
                             name.remove(u':');
                             return name.toStdString() + (info.param.selecting ? "_selecting" : "");
                         });

} // namespace command_table_test
