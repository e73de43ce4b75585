#include "MarkdownTestStyle.h"

#include "colouring/SyntaxHighlighter.h"
#include "syntax/MarkdownRenderer.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace morwick {
namespace {

using namespace MarkdownRenderer;

// Knows every language, records what it was asked for, and colours the first
// character of each code as a keyword.
struct RecordingColourer {
    QStringList asked;
    Colourer colourer()
    {
        // The second function writes to asked through this, so the RecordingColourer must stay in
        // place and outlive the Colourer it hands out.
        return Colourer{[](const QString&) { return true; },
                        [this](const QString& code, const QString& language) {
                            asked.append(language);
                            // Empty code gets no token, as a run of length 1 would reach past its
                            // end.
                            return code.isEmpty() ? QList<SyntaxToken>{}
                                                  : QList<SyntaxToken>{{0, 1, SyntaxKind::keyword}};
                        }};
    }
};

std::unique_ptr<QTextDocument> rendered(const QString& text)
{
    // The colourer lives only until this function returns, so the colours have to be in the
    // document by then.
    RecordingColourer colourer;
    return render(text, test::markdownTestStyle(), colourer.colourer());
}

// The text as shown: every block on a line of its own, except the empty
// blocks without height that stand between boxes.
QString shown(const QTextDocument& document)
{
    // Each block takes up its text and one separator, so as long as no skipped block comes
    // earlier, an index into the result is also a document position. Several tests pass such an
    // index to formatAt or task.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (block.text().isEmpty() && format.lineHeightType() == QTextBlockFormat::FixedHeight
            && format.lineHeight() == 0)
            continue;
        lines.append(block.text());
    }
    return lines.join(u'\n');
}

QTextCharFormat formatAt(const QTextDocument& document, int position)
{
    // QTextCursor wants a non-const document, but this one only reads. Its charFormat() is that of
    // the character before the cursor, which is why the cursor goes one past the position asked
    // for.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

struct HeadingSize {
    const char* text;
    int level;
    double points;
};

class RenderedHeading : public ::testing::TestWithParam<HeadingSize> {};

TEST_P(RenderedHeading, TakesItsBoldSizeAndMarksItsFirstCharacterOnly)
{
    const auto document = rendered(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(shown(*document), u"Title");
    const QTextCharFormat first = formatAt(*document, 0);
    EXPECT_EQ(first.font().pointSizeF(), GetParam().points);
    EXPECT_TRUE(first.font().bold());
    EXPECT_EQ(first.property(headingProperty).toInt(), GetParam().level);
    // The second character has the heading's size but not the property, so the property tells
    // where a heading starts, not how far it reaches.
    EXPECT_FALSE(formatAt(*document, 1).hasProperty(headingProperty));
    EXPECT_EQ(formatAt(*document, 4).font().pointSizeF(), GetParam().points);
    EXPECT_EQ(headings(*document), (QList<Heading>{{0, GetParam().level}}));
}

// The two underlined forms, "===" and "---", must give the same levels and sizes as "#" and "##".
INSTANTIATE_TEST_SUITE_P(Levels, RenderedHeading,
                         ::testing::Values(HeadingSize{"# Title", 1, 23}, HeadingSize{"## Title", 2, 19},
                                           HeadingSize{"### Title", 3, 16}, HeadingSize{"#### Title", 4, 14},
                                           HeadingSize{"##### Title", 5, 13}, HeadingSize{"###### Title", 6, 12},
                                           HeadingSize{"Title\n===", 1, 23}, HeadingSize{"Title\n---", 2, 19}));

struct ListCase {
    const char* text;
    const char* shown;
    std::optional<bool> checked; // the first character is a checkbox
    // The index of the character between the brackets, in the Markdown source. It is compared only
    // for items with a checkbox, so the others keep -1.
    int sourceOffset = -1;
};

class RenderedListItem : public ::testing::TestWithParam<ListCase> {};

TEST_P(RenderedListItem, StartsWithItsMarker)
{
    const auto document = rendered(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(shown(*document), QString::fromUtf8(GetParam().shown));
    const std::optional<Task> found = task(0, *document);
    // Once both are known to agree on having a value, the two optionals can be read below.
    ASSERT_EQ(found.has_value(), GetParam().checked.has_value());
    if (found) {
        EXPECT_EQ(found->isChecked, *GetParam().checked);
        EXPECT_EQ(found->ordinal, 0);
        EXPECT_EQ(found->sourceOffset, GetParam().sourceOffset);
    }
}

// Bullets change with depth up to the third level, and the fourth repeats the third's. A checkbox
// takes the place of a bullet or a number, as in "2) [x] e", where the x is at offset 4. A quote
// mark shifts the offset too: 5 in "> - [ ] quoted". Brackets with no space after them, in code or
// escaped, stay text, and the item keeps its bullet.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderedListItem,
    ::testing::Values(ListCase{"- one", "•\tone", std::nullopt}, ListCase{"3. three", "3.\tthree", std::nullopt},
                      ListCase{"- a\n  - b\n    - c\n      - d", "•\ta\n◦\tb\n▪\tc\n▪\td", std::nullopt},
                      ListCase{"- [x] done", "☑\tdone", true, 3}, ListCase{"- [X] done", "☑\tdone", true, 3},
                      ListCase{"* [ ] open", "☐\topen", false, 3}, ListCase{"- [ ]", "☐\t", false, 3},
                      ListCase{"2) [x] e", "☑\te", true, 4}, ListCase{"> - [ ] quoted", "☐\tquoted", false, 5},
                      ListCase{"- [x]done", "•\t[x]done", std::nullopt},
                      ListCase{"- `[x]` code", "•\t\u00A0[x]\u00A0 code", std::nullopt},
                      ListCase{"- \\[x] escaped", "•\t[x] escaped", std::nullopt}));

TEST(MarkdownRenderer, ACheckedTaskIsDimmedButItsLinksKeepTheirColour)
{
    const Style style = test::markdownTestStyle();
    const auto document = rendered(QStringLiteral("- [x] done [here](https://example.com)"));
    // Positions 0 and 1 are the checkbox and the tab, so 2 is the first letter of the item's text.
    EXPECT_EQ(formatAt(*document, 2).foreground().color(), style.colors.secondary);
    const int link = int(shown(*document).indexOf(u"here"));
    EXPECT_EQ(formatAt(*document, link).foreground().color(), style.colors.link);
    EXPECT_EQ(formatAt(*document, link).anchorHref(), u"https://example.com");
}

TEST(MarkdownRenderer, TasksAreNumberedInTextOrderAndOnlyCheckboxesAreTasks)
{
    const QString source = QStringLiteral("- [ ] a\n- [x] b\n\ntext\n\n1. [ ] c\n");
    const auto document = rendered(source);
    const QString text = shown(*document);
    const int third = int(text.lastIndexOf(u"☐"));
    const std::optional<Task> found = task(third, *document);
    ASSERT_TRUE(found);
    // Ordinals start at 0 and run on across lists: the paragraph and the change to a numbered list
    // do not restart them.
    EXPECT_EQ(found->ordinal, 2);
    EXPECT_FALSE(found->isChecked);
    EXPECT_EQ(source[found->sourceOffset], u' ');
    EXPECT_EQ(source.mid(found->sourceOffset - 1, 3), u"[ ]");
    // The unit after the box is the tab, which is no task although it belongs to the same item.
    // Positions outside the document give nothing as well.
    EXPECT_FALSE(task(third + 1, *document));
    EXPECT_FALSE(task(-1, *document));
    EXPECT_FALSE(task(int(text.size()) + 5, *document));
}

TEST(MarkdownRenderer, TaskOffsetsCountUtf16UnitsAfterWideCharacters)
{
    // With each accented letter one unit and the emoji two, the blank between the brackets is at
    // offset 20. Counted in UTF-8 bytes it would be 26, and in code points 19, so either mistake
    // would miss the brackets.
    const QString source = QStringLiteral("Ünïcödé 😀 text\n\n- [ ] after");
    const auto document = rendered(source);
    const int box = int(shown(*document).indexOf(u"☐"));
    const std::optional<Task> found = task(box, *document);
    ASSERT_TRUE(found);
    EXPECT_EQ(source.mid(found->sourceOffset - 1, 3), u"[ ]");
}

TEST(MarkdownRenderer, FenceLanguagesAreLowerCasedAndMappedThroughTheSynonyms)
{
    RecordingColourer colourer;
    render(QStringLiteral("```ZSH\necho hi\n```\n\n```ruby title=x\nputs 1\n```\n\n```Objective-C\nx\n```\n\n```\nplain\n```"),
           test::markdownTestStyle(), colourer.colourer());
    // Only the first word after the fence counts, so "title=x" is dropped. The fence without a
    // language is not asked about at all, which is why four fences give three entries.
    EXPECT_EQ(colourer.asked, (QStringList{"bash", "ruby", "objectivec"}));
}

TEST(MarkdownRenderer, AZshFenceIsColouredAsBashByTheHighlighter)
{
    const Style style = test::markdownTestStyle();
    // RecordingColourer would colour the first character as a keyword in any language. Only the
    // real highlighter shows that the name "zsh" is mapped to is one it supports, and that "if" is
    // a keyword there.
    const Colourer highlighter{
        [](const QString& language) { return SyntaxHighlighter::shared().supports(language); },
        [](const QString& code, const QString& language) { return SyntaxHighlighter::shared().tokens(code, language); }};
    const auto document = render(QStringLiteral("```zsh\nif true; then echo hi; fi\n```"), style, highlighter);
    EXPECT_EQ(shown(*document), u"if true; then echo hi; fi");
    EXPECT_EQ(formatAt(*document, 0).foreground().color(), style.colors.keyword);
    EXPECT_EQ(formatAt(*document, 0).font().pointSizeF(), 12);
}

TEST(MarkdownRenderer, CodeIsColouredWithinItsBudgetOnly)
{
    const QString block = QStringLiteral("```c\n") + QString(60000, u'a') + QStringLiteral("\n```\n\n");
    RecordingColourer colourer;
    const Style style = test::markdownTestStyle();
    const auto document = render(block + block + block, style, colourer.colourer());
    // The first two blocks, 120,000 units together, are coloured. The third would bring the total
    // to 180,000: it is not even passed to the colourer, and its text keeps the plain colour.
    EXPECT_EQ(colourer.asked.size(), 2);
    QList<QColor> firsts;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        // The length picks out the three long code lines and leaves out the short blocks around
        // them.
        if (b.length() > 1000)
            firsts.append(formatAt(*document, b.position()).foreground().color());
    }
    EXPECT_EQ(firsts, (QList<QColor>{style.colors.keyword, style.colors.keyword, style.colors.text}));
}

struct ItemText {
    const char* text;
    const char* item;
};

class ListItemText : public ::testing::TestWithParam<ItemText> {};

// The text after the marker starts where the item's wrapped lines do, at
// every depth.
TEST_P(ListItemText, StartsAtTheLeftEdgeOfItsParagraph)
{
    const auto document = rendered(QString::fromUtf8(GetParam().text));
    document->setPageSize(QSizeF(600, -1));
    // Asking for the size makes the layout run to its end; the line looked up below exists only
    // after that.
    document->documentLayout()->documentSize();
    const int at = int(document->toPlainText().indexOf(QString::fromUtf8(GetParam().item)));
    ASSERT_GE(at, 0);
    const QTextBlock block = document->findBlock(at);
    // QTextLine counts positions from the start of its block, not of the document.
    const int inBlock = at - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    ASSERT_TRUE(line.isValid());
    // Wrapped lines begin at the left margin, while the marker hangs to the left of it and a tab
    // leads on to the text. Half a unit allows for rounding.
    EXPECT_NEAR(line.cursorToX(inBlock), block.blockFormat().leftMargin(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Depths, ListItemText,
                         ::testing::Values(ItemText{"- outer", "outer"}, ItemText{"- a\n  - inner", "inner"},
                                           ItemText{"- a\n  - b\n    - deep", "deep"},
                                           ItemText{"1. one\n   1. sub", "sub"},
                                           ItemText{"- [ ] task\n  - [x] subtask", "subtask"},
                                           ItemText{"> - quoted\n>   - nested", "nested"}));

struct AfterBox {
    const char* text;
    const char* lastInBox;
    const char* next;
    double gap; // at least, in points of the 13-point base font
};

class BlockAfterABox : public ::testing::TestWithParam<AfterBox> {};

TEST_P(BlockAfterABox, KeepsItsSpaceAbove)
{
    const auto document = rendered(QString::fromUtf8(GetParam().text));
    document->setPageSize(QSizeF(600, -1));
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    layout->documentSize();
    const QString text = document->toPlainText();
    const QTextBlock last = document->findBlock(int(text.indexOf(QString::fromUtf8(GetParam().lastInBox))));
    const QTextBlock next = document->findBlock(int(text.lastIndexOf(QString::fromUtf8(GetParam().next))));
    ASSERT_TRUE(last.isValid() && next.isValid());
    // The distance is taken between the laid-out rectangles, so it counts what is really shown,
    // whatever blocks or margins make it up.
    EXPECT_GE(layout->blockBoundingRect(next).top() - layout->blockBoundingRect(last).bottom(), GetParam().gap);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BlockAfterABox,
                         ::testing::Values(AfterBox{"| a |\n|---|\n| cell |\n\nafter", "cell", "after", 0.7 * 13},
                                           AfterBox{"```\ncode\n```\nafter", "code", "after", 0.7 * 13},
                                           AfterBox{"| a |\n|---|\n| cell |\n\n# Title", "cell", "Title", 1.7 * 13},
                                           AfterBox{"```\ncode\n```\n- item", "code", "item", 0.7 * 13},
                                           AfterBox{"| a |\n|---|\n| cell |\n\n---", "cell", "─", 0.5 * 13}));

TEST(MarkdownRenderer, CodeBlocksLoseTheirTrailingLineBreaksAndKeepOneParagraphPerLine)
{
    const auto document = rendered(QStringLiteral("```\none\n\ntwo\n\n\n```"));
    // The blank line between the two words stays a paragraph with a height of its own; without
    // one, shown() would leave it out.
    EXPECT_EQ(shown(*document), u"one\n\ntwo");
}

TEST(MarkdownRenderer, TablesAreCompletedWithEmptyCells)
{
    const Style style = test::markdownTestStyle();
    const auto document = rendered(QStringLiteral("| a | b | c |\n|---|:-:|--:|\n| 1 |\n|  | 5 | 6 |\n\nafter"));
    QTextTable* table = nullptr;
    // The table is a child frame of the root frame. The cast gives null for frames of other kinds,
    // so table is still null after the loop if there is none.
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    const auto cellText = [&](int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        // Moving with KeepAnchor leaves the anchor at the cell's start, so the selection covers
        // the cell's content.
        cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), u"a");
    EXPECT_EQ(cellText(1, 0), u"1");
    EXPECT_EQ(cellText(1, 1), u" ");
    EXPECT_EQ(cellText(1, 2), u" ");
    EXPECT_EQ(cellText(2, 1), u"5");
    EXPECT_TRUE(table->cellAt(0, 2).firstCursorPosition().charFormat().font().bold());
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), style.colors.tableHeaderFill);
    EXPECT_EQ(table->cellAt(1, 0).format().background().style(), Qt::NoBrush);
    // Row 1 has only its first cell in the source. The cells filled in after it still take their
    // column's alignment, here the centring from ":-:".
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(table->cellAt(2, 2).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_TRUE(shown(*document).endsWith(u"after"));
    // A paragraph after a box has at least 0.7 P above it.
    EXPECT_GE(document->lastBlock().blockFormat().topMargin(), 0.7 * 13);
}

TEST(MarkdownRenderer, InlineCodeIsPaddedAndMarked)
{
    const auto document = rendered(QStringLiteral("a `x` b"));
    EXPECT_EQ(shown(*document), u"a \u00A0x\u00A0 b");
    // Positions 2 to 4 are the no-break space, the x and the other no-break space: the padding
    // carries the code's mark and font, while the ordinary space at 5 does not.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_TRUE(formatAt(*document, i).boolProperty(inlineCodeProperty)) << i;
        EXPECT_EQ(formatAt(*document, i).font().pointSizeF(), 12);
    }
    EXPECT_FALSE(formatAt(*document, 5).boolProperty(inlineCodeProperty));
}

TEST(MarkdownRenderer, EmptyRuleAndOversizedTexts)
{
    EXPECT_TRUE(shown(*rendered(QString())).isEmpty());
    EXPECT_EQ(shown(*rendered(QStringLiteral("***"))), QString(200, QChar(0x2500)));
    // The heading line takes 4 units, so this text is exactly plainTextLimit long and is still
    // parsed as Markdown.
    const QString parsed = QStringLiteral("# H\n") + QString(plainTextLimit - 4, u'a');
    EXPECT_EQ(headings(*rendered(parsed)).size(), 1);
    // One unit over the limit turns parsing off: there is no heading, and the "# " is shown as it
    // was typed.
    const QString plain = parsed + u'a';
    const auto document = rendered(plain);
    EXPECT_TRUE(headings(*document).isEmpty());
    EXPECT_EQ(shown(*document), plain);
}

TEST(MarkdownRenderer, PreviewCodeFontIsNineTenthsOfTheCodeFontAndAtLeastEight)
{
    QFont code(QStringLiteral("DejaVu Sans Mono"));
    code.setPointSizeF(13);
    // Nine tenths of 13 is 11.7, which is rounded to 12. For 8 it would be 7.2, so the minimum of
    // 8 applies.
    EXPECT_EQ(previewCodeFont(code).pointSizeF(), 12);
    code.setPointSizeF(8);
    EXPECT_EQ(previewCodeFont(code).pointSizeF(), 8);
}

TEST(MarkdownRenderer, MarkdownExtensionsAreKnownInAnyCase)
{
    EXPECT_TRUE(isMarkdownPath(QStringLiteral("/a/notes.MD")));
    EXPECT_TRUE(isMarkdownPath(QStringLiteral("/a/notes.mkd")));
    // Only the file name's own extension counts, not one in the name of a folder.
    EXPECT_FALSE(isMarkdownPath(QStringLiteral("/a.md/notes")));
    EXPECT_FALSE(isMarkdownPath(QStringLiteral("/a/notes.txt")));
}

} // namespace
} // namespace morwick
