// How a screen reader reads a text view by lines, paragraphs, sentences,
// words and characters: a line is a row the view shows (a wrapped paragraph
// is several), a paragraph ends at a line break, and sentences, words and
// characters are what Qt's boundary finder finds in the whole text.

#include "TextViewFixture.h"

#include "support/AccessibleEventRecorder.h"

#include "textview/TextViewAccessible.h"

#include <gtest/gtest.h>

#include <QAccessible>

using namespace morwick;
using namespace morwick::test;

namespace {

// Sixty words in one paragraph: several rows in a view 400 pixels wide.
QString sixtyWords()
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

struct Unit {
    QString text;
    int start = -1;
    int end = -1;
};

enum class Side { before, at, after };

Unit unit(QAccessibleTextInterface* text, Side side, int offset, QAccessible::TextBoundaryType type)
{
    Unit u;
    switch (side) {
    case Side::before:
        u.text = text->textBeforeOffset(offset, type, &u.start, &u.end);
        break;
    case Side::at:
        u.text = text->textAtOffset(offset, type, &u.start, &u.end);
        break;
    case Side::after:
        u.text = text->textAfterOffset(offset, type, &u.start, &u.end);
        break;
    }
    return u;
}

class TextViewAccessibleBoundaries : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = doc.makeView(400, 300);
        view->setWrapsLines(true);
        view->show();
        accessible = QAccessible::queryAccessibleInterface(view.get());
        ASSERT_NE(accessible, nullptr);
        text = accessible->textInterface();
        ASSERT_NE(text, nullptr);
    }

    // The y of the row that shows the character at `offset`.
    qreal rowTop(int offset) { return view->layoutManager()->lineFragmentRect(offset).top(); }

    SharedText doc;
    std::unique_ptr<TextView> view;
    QAccessibleInterface* accessible = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

} // namespace

// A paragraph of sixty words wraps to several rows: the line at offsets 0,
// 70 and 140 is the row each stands in, not the whole paragraph.
TEST_F(TextViewAccessibleBoundaries, ALineIsTheRowTheOffsetStandsIn)
{
    const QString paragraph = sixtyWords();
    setMarked(*view, QStringLiteral("|") + paragraph + QStringLiteral("\nnext line"));
    const int paragraphLength = int(paragraph.size()) + 1;

    QList<qreal> tops;
    for (int offset : {0, 70, 140}) {
        const Unit line = unit(text, Side::at, offset, QAccessible::LineBoundary);
        SCOPED_TRACE(offset);
        EXPECT_LE(line.start, offset);
        EXPECT_GT(line.end, offset);
        EXPECT_LT(line.end - line.start, paragraphLength);
        EXPECT_EQ(line.text, view->string().mid(line.start, line.end - line.start));
        // Every character of the line stands in the same row.
        for (int i = line.start; i < line.end; ++i)
            ASSERT_EQ(rowTop(i), rowTop(offset)) << i;
        if (line.start > 0) {
            EXPECT_NE(rowTop(line.start - 1), rowTop(offset));
        }
        tops << rowTop(offset);
    }
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);

    // The rows, walked forwards with "after" and back with "before", tile
    // the text and meet each other.
    QList<Unit> forwards{unit(text, Side::at, 0, QAccessible::LineBoundary)};
    for (int guard = 0; guard < 100; ++guard) {
        const Unit next = unit(text, Side::after, forwards.last().start, QAccessible::LineBoundary);
        if (next.start < 0)
            break;
        forwards << next;
    }
    ASSERT_GE(forwards.size(), 4);
    EXPECT_EQ(forwards.first().start, 0);
    for (qsizetype i = 1; i < forwards.size(); ++i)
        EXPECT_EQ(forwards[i].start, forwards[i - 1].end);
    EXPECT_EQ(forwards.last().text, QStringLiteral("next line"));
    EXPECT_EQ(forwards.last().end, int(view->string().size()));
    for (qsizetype i = forwards.size() - 1; i > 0; --i) {
        const Unit previous = unit(text, Side::before, forwards[i].start, QAccessible::LineBoundary);
        EXPECT_EQ(previous.start, forwards[i - 1].start);
        EXPECT_EQ(previous.end, forwards[i - 1].end);
    }
    EXPECT_EQ(unit(text, Side::before, 0, QAccessible::LineBoundary).start, -1);

    // A paragraph is still the whole paragraph, line break included.
    const Unit wholeParagraph = unit(text, Side::at, 140, QAccessible::ParagraphBoundary);
    EXPECT_EQ(wholeParagraph.start, 0);
    EXPECT_EQ(wholeParagraph.end, paragraphLength);
}

// Without wrapping a paragraph is one row; a line that ends the text with a
// line break is followed by the empty last row, which holds only the end.
TEST_F(TextViewAccessibleBoundaries, UnwrappedLinesAndTheEmptyLastRow)
{
    view->setWrapsLines(false);
    setMarked(*view, QStringLiteral("|") + sixtyWords() + QStringLiteral("\nb\n"));
    const int length = int(view->string().size());
    const Unit first = unit(text, Side::at, 140, QAccessible::LineBoundary);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(first.end, length - 2);
    const Unit second = unit(text, Side::after, 140, QAccessible::LineBoundary);
    EXPECT_EQ(second.text, QStringLiteral("b\n"));
    const Unit last = unit(text, Side::at, length, QAccessible::LineBoundary);
    EXPECT_EQ(last.start, length);
    EXPECT_EQ(last.end, length);
    EXPECT_EQ(unit(text, Side::after, length - 2, QAccessible::LineBoundary).start, length);
}

// Sentences, words and characters come from the paragraphs around the
// offset: the same answers as the search over the whole text, for every
// offset, also where a run of blanks and line breaks crosses paragraphs.
TEST_F(TextViewAccessibleBoundaries, SentencesWordsAndCharactersAreWhatTheWholeTextGives)
{
    const QString whole = QStringLiteral("First sentence here. Second one, with \u00e9 and \U0001F600!\n"
                                         "\n"
                                         "Another paragraph. Its words: one two.\n"
                                         "   \n"
                                         "Last line without end");
    setMarked(*view, QStringLiteral("|") + whole);
    const QList<std::pair<Side, TextViewAccessible::Side>> sides{
        {Side::before, TextViewAccessible::Side::before},
        {Side::at, TextViewAccessible::Side::at},
        {Side::after, TextViewAccessible::Side::after}};
    for (QAccessible::TextBoundaryType type :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
        for (const auto& [side, wholeSide] : sides) {
            for (int offset = 0; offset <= whole.size(); ++offset) {
                const Unit fast = unit(text, side, offset, type);
                const std::optional<Range> slow = TextViewAccessible::boundaryUnit(whole, offset, type, wholeSide);
                const std::string where =
                    "type " + std::to_string(int(type)) + " side " + std::to_string(int(side)) + " at " + std::to_string(offset);
                ASSERT_EQ(fast.start, slow ? slow->loc : -1) << where;
                ASSERT_EQ(fast.end, slow ? slow->end() : -1) << where;
                ASSERT_EQ(fast.text, slow ? whole.mid(slow->loc, slow->len) : QString()) << where;
            }
        }
    }
    // Words are what the boundary finder takes for words; blanks and
    // punctuation between them are one unit.
    EXPECT_EQ(unit(text, Side::at, 2, QAccessible::WordBoundary).text, QStringLiteral("First"));
    EXPECT_EQ(unit(text, Side::after, 2, QAccessible::WordBoundary).text, QStringLiteral(" "));
    EXPECT_EQ(unit(text, Side::at, 50, QAccessible::WordBoundary).text, QStringLiteral("Another"));
    EXPECT_EQ(unit(text, Side::before, 49, QAccessible::WordBoundary).text, QStringLiteral(" \U0001F600!\n\n"));
    EXPECT_EQ(unit(text, Side::at, 22, QAccessible::SentenceBoundary).text, QStringLiteral("Second one, with \u00e9 and \U0001F600!\n"));
}
