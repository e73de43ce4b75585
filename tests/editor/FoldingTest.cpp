/*
 * Checks folding on two levels: first the pure rules on strings and ranges, then the same rules at
 * work in live editor views. The rule tests are tables covering which lines head a fold, how far
 * it reaches, how edits shift or drop folds, and which characters are hidden. The view tests fold,
 * move the caret, click or type, and compare the folded ranges, the selection, the text and the
 * rows in the layout. Folds belong to one view and leave the text alone, so another view of the
 * document and a saved file still have the full text.
 */
#include "EditorViewFixture.h"
#include "editor/FoldingPart.h"

#include "core/LineIndex.h"
#include "editor/CaretReadout.h"
#include "editor/Folding.h"
#include "textview/LayoutManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace morwick;
using namespace morwick::test;

namespace {

// ---- Rules

struct HeadingRow {
    std::string name;
    QString line;
    // Empty when the line is not a heading.
    std::optional<int> level;
};

class HeadingLevel : public testing::TestWithParam<HeadingRow> {};

TEST_P(HeadingLevel, OfTheLine)
{
    // Just the line at offset 0 is judged. The row that begins with a break is therefore an empty
    // line, although a heading follows it.
    EXPECT_EQ(Folding::headingLevel(0, GetParam().line), GetParam().level);
}

// One to six hashes followed by a space, a tab or the end of the line make a heading; a seventh
// hash, or a letter directly after the hashes, does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, HeadingLevel,
    testing::Values(HeadingRow{"level_one", "# Title\nx", 1}, HeadingRow{"level_six_with_tab", "######\tT", 6},
                    HeadingRow{"only_hashes_is_a_heading", "##", 2}, HeadingRow{"seven_hashes", "####### T", {}},
                    HeadingRow{"hash_then_letter", "#tag", {}}, HeadingRow{"empty_line", "\n# A", {}},
                    HeadingRow{"text", "Title", {}}),
    RowName());

// A fold is written as the text with the folded part in braces.
QString printFold(const QString& text, const std::optional<Range>& fold)
{
    if (!fold)
        return QStringLiteral("(none)");
    QString s = text;
    // The closing brace goes in first, because an opening brace inserted earlier would shift the
    // fold's end by one.
    s.insert(fold->end(), u'}');
    s.insert(fold->loc, u'{');
    return s;
}

struct FoldRow {
    std::string name;
    QString text;
    int offset;
    bool markdown;
    QString expected;
};

class FoldRange : public testing::TestWithParam<FoldRow> {};

TEST_P(FoldRange, HeadedByTheLine)
{
    const FoldRow& row = GetParam();
    // The 4 is the tab width. In the row with a tab after two spaces, the tab runs from column 2
    // to 4, so that line is deeper than the header's 3 and is folded.
    const auto fold = Folding::foldRange(row.offset, row.text, 4, row.markdown);
    EXPECT_EQ(printFold(row.text, fold), row.expected);
    EXPECT_EQ(Folding::isFoldable(row.offset, row.text, 4, row.markdown), fold.has_value());
}

// A fold starts at the header's line break and stops before the break of its last line, so the
// next visible line keeps its own row. In the first row it covers 3 to 9: the header's break, the
// text and its break, but not the blank line's break at 9. Blank lines inside an indented block do
// not end it, while those after it stay outside.
INSTANTIATE_TEST_SUITE_P(
    Rows, FoldRange,
    testing::Values(
        // The blank line's break stays, so the next heading is the next visible line.
        FoldRow{"markdown_section_keeps_last_blank_break", "# A\ntext\n\n# B", 0, true, "# A{\ntext\n}\n# B"},
        FoldRow{"deeper_heading_is_part_of_the_section", "# A\n## a\nx\n# B", 1, true, "# A{\n## a\nx}\n# B"},
        FoldRow{"same_rank_heading_next_folds_nothing", "# A\n# B\nx", 0, true, "(none)"},
        FoldRow{"heading_on_the_last_line", "x\n# A", 3, true, "(none)"},
        FoldRow{"section_runs_to_the_end", "## A\nx\n### b\ny", 0, true, "## A{\nx\n### b\ny}"},
        FoldRow{"markdown_text_line_folds_by_indent", "a\n  b\nc", 0, true, "a{\n  b}\nc"},
        FoldRow{"hashes_mean_nothing_outside_markdown", "# A\nx", 0, false, "(none)"},
        FoldRow{"indent_block_with_blank_lines_inside", "f {\n  a\n\n  \t\n  b\n\n}", 0, false,
                "f {{\n  a\n\n  \t\n  b}\n\n}"},
        FoldRow{"first_line_not_deeper_folds_nothing", "a\nb\n  c", 0, false, "(none)"},
        FoldRow{"whitespace_line_heads_nothing", "  \n    x", 0, false, "(none)"},
        FoldRow{"tab_after_two_spaces_is_width_four", "   x\n  \ty\nz", 0, false, "   x{\n  \ty}\nz"},
        FoldRow{"caret_inside_the_line_folds_its_block", "a\n  b\n    c\n  d", 3, false, "a\n  b{\n    c}\n  d"},
        FoldRow{"empty_text", "", 0, false, "(none)"}),
    RowName());

struct AdjustRow {
    std::string name;
    // The range the new text occupies after the edit; change is the difference in length. The old
    // range thus had the length minus change: (9, 0) with -1 means that one unit at 9 was deleted.
    Range edited;
    int change;
    QList<Range> expected;
};

class AdjustFolds : public testing::TestWithParam<AdjustRow> {};

// Folds (10, 5) and (30, 5).
TEST_P(AdjustFolds, AfterAnEdit)
{
    const AdjustRow& row = GetParam();
    EXPECT_EQ(Folding::adjusted({Range(10, 5), Range(30, 5)}, row.edited, row.change).folds, row.expected);
}

// Inserting exactly at a fold's start or end does not touch the fold: at 10 the fold moves along,
// at 15 it stays. An edit that reaches inside drops it, such as the one over 13 to 17, which
// crosses the end at 15, while a later fold is still shifted by the change.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdjustFolds,
    testing::Values(AdjustRow{"typing_before_moves_both", Range(10, 1), 1, {Range(11, 5), Range(31, 5)}},
                    AdjustRow{"deleting_before_moves_back", Range(9, 0), -1, {Range(9, 5), Range(29, 5)}},
                    AdjustRow{"insertion_at_a_fold_end_keeps_it", Range(15, 2), 2, {Range(10, 5), Range(32, 5)}},
                    AdjustRow{"typing_inside_drops_it", Range(12, 1), 1, {Range(31, 5)}},
                    AdjustRow{"replace_across_an_end_drops_it", Range(13, 4), 0, {Range(30, 5)}},
                    AdjustRow{"edit_after_both_keeps_both", Range(40, 3), 3, {Range(10, 5), Range(30, 5)}}),
    RowName());

TEST(FoldSet, InsertionRefusesSameStartAndPartialOverlap)
{
    // The existing fold covers 10 to 20. Folds may nest or lie apart, but 5 to 15 and 15 to 25
    // each cross one of its ends. The result is the place that keeps the list sorted by start: 0
    // for the enclosing 5 to 25, 1 for the nested 12 to 15.
    const QList<Range> folds{Range(10, 10)};
    EXPECT_EQ(Folding::insertionIndex(Range(10, 4), folds), std::nullopt);
    EXPECT_EQ(Folding::insertionIndex(Range(5, 10), folds), std::nullopt);
    EXPECT_EQ(Folding::insertionIndex(Range(15, 10), folds), std::nullopt);
    EXPECT_EQ(Folding::insertionIndex(Range(5, 20), folds), 0);
    EXPECT_EQ(Folding::insertionIndex(Range(12, 3), folds), 1);
    EXPECT_EQ(Folding::insertionIndex(Range(20, 3), folds), 1); // touching is allowed
}

TEST(FoldSet, HiddenCharactersFollowTheCeilings)
{
    // An outer fold with a nested one, then a later fold.
    const QList<Range> folds{Range(2, 20), Range(5, 3), Range(30, 4)};
    // A ceiling is the largest end so far: ends 22, 8 and 34 give 22, 22 and 34. The last fold to
    // start before character 10 ends at 8, but its ceiling of 22 tells that an earlier one still
    // covers 10.
    const QList<int> ceilings = Folding::endCeilings(folds);
    EXPECT_EQ(ceilings, (QList<int>{22, 22, 34}));
    EXPECT_FALSE(Folding::isHidden(1, folds, ceilings));
    EXPECT_TRUE(Folding::isHidden(2, folds, ceilings));
    EXPECT_TRUE(Folding::isHidden(10, folds, ceilings)); // after the inner fold, inside the outer
    EXPECT_FALSE(Folding::isHidden(22, folds, ceilings));
    EXPECT_TRUE(Folding::isHidden(33, folds, ceilings));
    EXPECT_EQ(Folding::foldsMeeting(Range(9, 2), folds, ceilings), (QList<Range>{Range(2, 20)}));
    EXPECT_EQ(Folding::foldsMeeting(Range(20, 12), folds, ceilings), (QList<Range>{Range(2, 20), Range(30, 4)}));
    // This takes a caret place between characters, unlike isHidden(), which takes a character, so
    // the edges are reversed: character 2 is hidden but a caret at 2 shows, and character 22 is
    // visible but a caret at 22 is not.
    EXPECT_EQ(Folding::outermostFold(6, folds), Range(2, 20));
    EXPECT_EQ(Folding::outermostFold(2, folds), std::nullopt); // a fold's start is visible
    EXPECT_EQ(Folding::outermostFold(22, folds), Range(2, 20)); // its end is hidden
}

// ---- Views

class EditorFolding : public EditorViewTest {
protected:
    void openMarkdown(const QString& marked)
    {
        // An empty file is enough, since the text comes from the marked string. The last check
        // makes sure that the heading rules apply at all.
        const QString path = QDir::home().filePath(QStringLiteral("notes.md"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openFile(path, marked);
        ASSERT_TRUE(view->folding().isMarkdownDocument());
    }

    // The top of the row showing the character.
    qreal rowOf(EditorTextView* v, int index) { return v->layoutManager()->lineFragmentRect(index).top(); }
};

TEST_F(EditorFolding, MarkdownSectionHidesItsLinesAndKeepsTheBlankLinesBreak)
{
    openMarkdown(QStringLiteral("# A|\ntext\n\n# B"));
    const qreal secondHeadingBefore = rowOf(view, 10);
    view->folding().foldAtCaret();
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(3, 6)}));
    EXPECT_EQ(marked(), QStringLiteral("# A|\ntext\n\n# B"));
    // The heading's break, both ends of the text and the text's break are hidden. The blank line's
    // break at 9 stays and ends the heading's row, which puts the second heading, at 10, directly
    // below.
    for (int hidden : {3, 4, 7, 8})
        EXPECT_TRUE(view->folding().isHiddenCharacter(hidden)) << hidden;
    EXPECT_FALSE(view->folding().isHiddenCharacter(9));
    // The heading is now the second visible row.
    const qreal row = view->layoutManager()->rowHeight();
    EXPECT_EQ(rowOf(view, 10), rowOf(view, 0) + row);
    EXPECT_LT(rowOf(view, 10), secondHeadingBefore);
    EXPECT_TRUE(view->folding().hasFold(1));
    view->folding().unfoldAtCaret();
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    EXPECT_EQ(rowOf(view, 10), secondHeadingBefore);
}

TEST_F(EditorFolding, InnerThenOuterFoldNestAndUnfoldingTheOuterKeepsTheInner)
{
    open(QStringLiteral("a\n  b\n    c\n  d\ne"));
    ASSERT_TRUE(view->folding().applyFold(3)); // "  b" heads "    c"
    ASSERT_TRUE(view->folding().applyFold(0)); // "a" heads everything up to "  d"
    // Listed by start, not in the order of folding. The outer fold covers 1 to 15 and the inner
    // one 5 to 11, and the inner one is kept while the outer hides it.
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(1, 14), Range(5, 6)}));
    EXPECT_EQ(view->folding().applyFold(0), std::nullopt); // already folded
    view->setSelectedRange(Range(0, 0));
    view->folding().unfoldAtCaret();
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(5, 6)}));
    view->folding().unfoldAll();
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
}

TEST_F(EditorFolding, EditInsideAFoldRemovesItAndAnEditBeforeMovesIt)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    view->folding().foldAtCaret();
    // The fold covers 1 to 9. A letter typed at 1 is inserted before it and moves it to 2; the
    // insertion at 5 further down falls inside and removes it.
    ASSERT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(1, 8)}));
    type(QStringLiteral("x")); // at the end of the header, before the fold
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(2, 8)}));
    press(Qt::Key_Backspace);
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(1, 8)}));
    // An edit inside the folded text (from another caret placement) unfolds it.
    document->textStorage()->replaceCharacters(Range(5, 0), QStringLiteral("!"));
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    nextTurn();
    EXPECT_FALSE(view->folding().isHiddenCharacter(5));
    EXPECT_EQ(view->layoutManager()->lineFragmentRect(5).top(), view->layoutManager()->rowHeight());
}

TEST_F(EditorFolding, FoldInOneViewLeavesAnotherViewOfTheDocumentUnfolded)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    EditorTextView* second = EditorTextView::make(*document);
    ASSERT_NE(second, nullptr);
    std::unique_ptr<EditorScrollView> secondScroll(EditorTextView::makeScrollView(second));
    secondScroll->resize(400, 300);
    view->folding().foldAtCaret();
    ASSERT_EQ(view->folding().foldedRanges().size(), 1);
    EXPECT_TRUE(second->folding().foldedRanges().isEmpty());
    EXPECT_TRUE(view->folding().isHiddenCharacter(4));
    EXPECT_FALSE(second->folding().isHiddenCharacter(4));
    // Offset 10 is the d on the fourth line. It is on the fourth row here and on the second in the
    // folded view, because each view has its own layout.
    EXPECT_EQ(second->layoutManager()->lineFragmentRect(10).top(), 3 * second->layoutManager()->rowHeight());
    EXPECT_EQ(view->layoutManager()->lineFragmentRect(10).top(), view->layoutManager()->rowHeight());
    // An edit in the other view shifts this view's fold and its selection.
    second->setSelectedRange(Range(0, 0));
    second->insertText(QStringLiteral(">> "));
    nextTurn();
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(4, 8)}));
    EXPECT_EQ(view->selectedRange(), Range(4, 0));
    EXPECT_TRUE(second->folding().foldedRanges().isEmpty());
}

TEST_F(EditorFolding, TypingAboveAFoldInALongDocumentLaysOutOnlyAFewLines)
{
    QString text;
    // A block is 6 + 10 + 10 = 26 units, so i * 2000 * 26 is the header of every 2000th block. Its
    // fold starts at 5, the header's break, and is 20 long; the typed x moves it to 6.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("block\n    inner\n    inner\n");
    open(QStringLiteral("|") + text);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(view->folding().applyFold(i * 2000 * 26));
    nextTurn();
    view->layoutManager()->resetLayoutCount();
    type(QStringLiteral("x"));
    EXPECT_EQ(view->folding().foldedRanges().size(), 50);
    EXPECT_EQ(view->folding().foldedRanges().first(), Range(6, 20));
    EXPECT_EQ(view->folding().foldedRanges().last(), Range(49 * 2000 * 26 + 6, 20));
    EXPECT_LT(view->layoutManager()->layoutCount(), 40);
}

TEST_F(EditorFolding, ClickIntoFoldedTextPutsTheCaretAtTheFoldsStart)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    view->folding().foldAtCaret();
    // Far right of the header's row: the hidden text is behind it.
    const QPointF point(300, view->textContainerOrigin().y() + view->layoutManager()->rowHeight() / 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetPoint(point).toPoint());
    nextTurn();
    // The row continues invisibly up to 9, but the caret goes to 1, where the visible text ends,
    // and the fold stays closed.
    EXPECT_EQ(view->selectedRange(), Range(1, 0));
    EXPECT_EQ(view->folding().foldedRanges().size(), 1);
}

TEST_F(EditorFolding, KeyboardCaretIntoFoldedTextOpensTheFold)
{
    open(QStringLiteral("a\n  b\n  c\nd|"));
    ASSERT_TRUE(view->folding().applyFold(0));
    // Place 6 lies within the fold from 1 to 9, where a caret could not be seen, so the fold has
    // to open.
    view->setSelectedRange(Range(6, 0));
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
}

TEST_F(EditorFolding, NothingToFoldOrUnfoldChangesNothing)
{
    open(QStringLiteral("a|\nb"));
    view->folding().foldAtCaret();
    view->folding().unfoldAtCaret();
    view->folding().unfoldAll();
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    EXPECT_EQ(marked(), QStringLiteral("a|\nb"));
    EXPECT_FALSE(view->folding().isFoldable(0));
}

TEST_F(EditorFolding, FoldCommandsArriveByActionName)
{
    open(QStringLiteral("a|\n  b\nc"));
    ASSERT_TRUE(view->respondsTo(QStringLiteral("foldAtCaret:")));
    view->perform(QStringLiteral("foldAtCaret:"), nullptr);
    EXPECT_EQ(view->folding().foldedRanges().size(), 1);
    view->perform(QStringLiteral("unfoldAll:"), nullptr);
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
}

// ---- Carets at the end of a folded header

// The header "def foo():" (22…32) heads the fold (32, 23), which hides the
// header's line break and the two indented lines up to "return x".
const QString FoldedFunction = QStringLiteral(
    "# a longer line above\n"
    "def foo():\n"
    "    x = 1\n"
    "    return x\n"
    "zzzzzzzzzzzzzzzzzzzzzzzz\n");
constexpr int HeaderStart = 22;
// The header's break, 9 units, a break and 12 units make 23, so the fold ends at 55. The z line
// starts at 56 and ends at 80.
const Range FunctionFold(32, 23);

struct CaretMoveRow {
    std::string name;
    int caret; // before the move
    // A key, or (with no key) a click far right on the header's row.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Range selected; // after the move
    QList<Range> folds; // after the move
    QString typed; // the text after typing "Q" over the selection
    QList<Range> foldsAfterTyping;
};

class CaretAtAFoldedHeader : public EditorViewTest, public testing::WithParamInterface<CaretMoveRow> {};

// A move that would end where the fold ends, behind the hidden text, stops
// at the end of the header's visible text, where the caret is drawn, and
// what is typed goes there; a move into the hidden text opens the fold.
TEST_P(CaretAtAFoldedHeader, MoveStopsWhereTheHeaderShowsAndTypingGoesThere)
{
    const CaretMoveRow& row = GetParam();
    open(FoldedFunction);
    ASSERT_EQ(view->folding().applyFold(HeaderStart), FunctionFold);
    view->setSelectedRange(Range(row.caret, 0));
    // The starting caret has to be at a visible place, or the fold would be open before the move
    // under test.
    ASSERT_EQ(view->folding().foldedRanges(), QList<Range>{FunctionFold});
    if (row.key != Qt::Key_unknown) {
        press(row.key, row.modifiers);
    } else {
        const qreal rowHeight = view->layoutManager()->rowHeight();
        // One and a half rows down is the middle of the second row, where the header is, close to
        // the view's right edge.
        const QPointF point(view->width() - 20, view->textContainerOrigin().y() + 1.5 * rowHeight);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetPoint(point).toPoint());
        nextTurn();
    }
    EXPECT_EQ(view->selectedRange(), row.selected);
    EXPECT_EQ(view->folding().foldedRanges(), row.folds);
    type(QStringLiteral("Q"));
    EXPECT_EQ(view->string(), row.typed);
    EXPECT_EQ(view->folding().foldedRanges(), row.foldsAfterTyping);
}

// Replaces the units from one offset up to another; with equal offsets it inserts.
// QString::replace() takes a length, hence the subtraction.
QString replaced(int from, int to, const QString& with)
{
    QString text = FoldedFunction;
    return text.replace(from, to - from, with);
}

// The header's row really ends at 55, behind the hidden text, so moves that would land there are
// brought back to 32. The folds after typing follow from the edit: Q inserted at 32 moves the fold
// to 33, while Q in place of the ten header units gives 32 - 10 + 1 = 23.
INSTANTIATE_TEST_SUITE_P(
    Moves, CaretAtAFoldedHeader,
    testing::Values(
        CaretMoveRow{"end", HeaderStart, Qt::Key_End, Qt::NoModifier, Range(32, 0), {FunctionFold},
                     replaced(32, 32, QStringLiteral("Q")), {Range(33, 23)}},
        CaretMoveRow{"shift_end", HeaderStart, Qt::Key_End, Qt::ShiftModifier, Range(22, 10), {FunctionFold},
                     replaced(22, 32, QStringLiteral("Q")), {Range(23, 23)}},
        CaretMoveRow{"down_from_the_line_above", 21, Qt::Key_Down, Qt::NoModifier, Range(32, 0), {FunctionFold},
                     replaced(32, 32, QStringLiteral("Q")), {Range(33, 23)}},
        CaretMoveRow{"up_from_the_line_below", 80, Qt::Key_Up, Qt::NoModifier, Range(32, 0), {FunctionFold},
                     replaced(32, 32, QStringLiteral("Q")), {Range(33, 23)}},
        CaretMoveRow{"left_from_the_line_below", 56, Qt::Key_Left, Qt::NoModifier, Range(32, 0), {FunctionFold},
                     replaced(32, 32, QStringLiteral("Q")), {Range(33, 23)}},
        CaretMoveRow{"delete_to_end_of_line_takes_only_the_header", HeaderStart, Qt::Key_Delete,
                     Qt::ControlModifier | Qt::ShiftModifier, Range(22, 0), {Range(22, 23)},
                     replaced(22, 32, QStringLiteral("Q")), {Range(23, 23)}},
        CaretMoveRow{"click_right_of_the_badge", HeaderStart, Qt::Key_unknown, Qt::NoModifier, Range(32, 0), {FunctionFold},
                     replaced(32, 32, QStringLiteral("Q")), {Range(33, 23)}},
        // Right at the header's end goes into the hidden text: the fold opens.
        CaretMoveRow{"right_at_the_header_end_opens_the_fold", 32, Qt::Key_Right, Qt::NoModifier, Range(33, 0), {},
                     replaced(33, 33, QStringLiteral("Q")), {}}),
    RowName());

TEST_F(EditorFolding, EndOnAFoldedFunctionThenTypingSavesTheLetterOnTheHeader)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("module.py"));
    {
        // The inner scope closes the file, so its contents are written out before the document
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("def foo():\n    x = 1\n    return x\n\nz = 2\n");
    }
    openFile(path, QStringLiteral("def foo():\n    x = 1\n    return x\n\nz = 2\n|"));
    press(Qt::Key_Home, Qt::ControlModifier);
    view->perform(QStringLiteral("foldAtCaret:"), nullptr);
    ASSERT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(10, 23)}));
    press(Qt::Key_End);
    type(QStringLiteral("Q"));
    const QString& text = view->string();
    // The caret is at 11 after the Q, and the readout counts from 1, hence column 12. At the
    // fold's hidden end it would have reported a line further down.
    EXPECT_EQ(CaretReadout::describe(LineIndex::position(view->selectedRange().loc, text, LineIndex::starts(text)),
                                     std::nullopt),
              QStringLiteral("Line 1, Column 12"));
    EXPECT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(11, 23)}));
    document->save(path, Document::CaretLines::spared);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("def foo():Q\n    x = 1\n    return x\n\nz = 2\n"));
}

struct HiddenEditRow {
    std::string name;
    // Puts the caret at the fold's end (33) without a caret move.
    std::function<void(EditorTextView*)> reach;
    QString text; // after typing "Q"
};

class EditAtAFoldsEnd : public EditorViewTest, public testing::WithParamInterface<HiddenEditRow> {};

// An edit where the fold hides the caret, at its end, opens the fold first:
// what is typed there is seen.
TEST_P(EditAtAFoldsEnd, OpensTheFoldFirst)
{
    const HiddenEditRow& row = GetParam();
    open(QStringLiteral("def foo():\n    x = 1\n    return x\n\nz = 2\n"));
    ASSERT_EQ(view->folding().applyFold(0), Range(10, 23));
    row.reach(view);
    nextTurn();
    // Confirms that the caret is at the hidden end of the fold, so the next key tests the edit and
    // not a move.
    ASSERT_EQ(view->selectedRange(), Range(33, 0));
    type(QStringLiteral("Q"));
    EXPECT_EQ(view->string(), row.text);
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
    EXPECT_FALSE(view->folding().isHiddenCharacter(30));
}

// Both ways end at 33, just after the folded return x. In the second, 34 is the start of the blank
// line; Backspace deletes the break at 33, which leaves the caret there and one break fewer before
// the z line.
INSTANTIATE_TEST_SUITE_P(
    Ways, EditAtAFoldsEnd,
    testing::Values(HiddenEditRow{"set_there", [](EditorTextView* v) { v->setSelectedRange(Range(33, 0)); },
                                  QStringLiteral("def foo():\n    x = 1\n    return xQ\n\nz = 2\n")},
                    HiddenEditRow{"backspace_joins_the_next_line_to_the_folded_one",
                                  [](EditorTextView* v) {
                                      v->setSelectedRange(Range(34, 0));
                                      QTest::keyClick(v, Qt::Key_Backspace);
                                  },
                                  QStringLiteral("def foo():\n    x = 1\n    return xQ\nz = 2\n")}),
    RowName());

} // namespace
