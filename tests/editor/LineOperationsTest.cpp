/*
 * Checks the line commands as rules that take a list of carets and a text and return an edit plan,
 * or no plan when there is nothing to do. Most of the tests are tables: a row gives the marked
 * text before and after, expectRow parses it, runs the rule, applies the plan and compares the
 * printed result. In the marks, | is a caret and [ ] a selection. Rows that need a further
 * argument derive from LineRow, and the test body passes it on in a lambda. Plain tests cover the
 * shuffling and the helpers, where the exact ranges matter.
 */
#include "MarkedText.h"

#include "editor/LineOperations.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <map>

using namespace morwick;
using namespace morwick::LineOperations;

namespace {

// One row of a rule table: the marked text before, the marked text after (or
// "(nothing)"), and the undo action name when there is a plan.
struct LineRow {
    const char* name;
    const char* before;
    const char* after;
    // Left empty in rows that expect "(nothing)", since expectRow compares the name only when a
    // plan came back.
    const char* action = "";
};

// Runs one row through a rule of the common form, carets and text in, optional plan out. A missing
// plan prints as "(nothing)", so one comparison covers both a wrong edit and an edit that should
// or shouldn't have happened. The strings are UTF-8 and become UTF-16 here, so offsets count code
// units.
void expectRow(const LineRow& row, const std::function<std::optional<EditPlan>(const QList<Range>&, const QString&)>& rule)
{
    const MarkedText input = parseMarked(QString::fromUtf8(row.before));
    const auto plan = rule(input.carets, input.text);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8(row.after));
    if (plan) {
        EXPECT_EQ(plan->actionName, QString::fromUtf8(row.action));
    }
}

// --- Move Line Up / Down ---

struct MoveRow : LineRow {
    // The rows initialise the LineRow base in inner braces and this member after them, so the
    // types must stay plain aggregates.
    Direction direction;
};

class MoveLines : public testing::TestWithParam<MoveRow> {};

TEST_P(MoveLines, MovesBlocks)
{
    const MoveRow& row = GetParam();
    expectRow(row, [&](const QList<Range>& r, const QString& t) { return moveLines(r, t, row.direction); });
}

// Carets on neighbouring lines form one block, while a line between them makes two blocks that
// move separately. A block at the edge of the text stays put without holding back the others: in
// "a|\nb\nc|" the first line can't go up, but "c" still does. A selection that ends at a line's
// start doesn't take that line along. When the last line has no break, the swap moves the break
// between the lines, so the text neither gains nor loses one.
INSTANTIATE_TEST_SUITE_P(Table, MoveLines, testing::Values(
    MoveRow{{"up_on_first_line_does_nothing", "a|b\ncd", "(nothing)"}, Direction::up},
    MoveRow{{"down_on_last_line_does_nothing", "ab\nc|d", "(nothing)"}, Direction::down},
    MoveRow{{"down_on_last_line_before_final_break_does_nothing", "ab\nc|d\n", "(nothing)"}, Direction::down},
    MoveRow{{"empty_document_does_nothing", "|", "(nothing)"}, Direction::up},
    MoveRow{{"up_swaps_with_line_above", "a\nb|b\nc", "b|b\na\nc", "Move Line Up"}, Direction::up},
    MoveRow{{"down_swaps_with_line_below", "a|a\nb\nc", "b\na|a\nc", "Move Line Down"}, Direction::down},
    MoveRow{{"down_onto_last_line_without_break_keeps_no_final_break", "a|b\ncd", "cd\na|b", "Move Line Down"}, Direction::down},
    MoveRow{{"up_of_last_line_without_break", "ab\nc|d", "c|d\nab", "Move Line Up"}, Direction::up},
    MoveRow{{"empty_last_line_moves_up_and_caret_stays_on_it", "ab\n|", "|\nab", "Move Line Up"}, Direction::up},
    MoveRow{{"carets_on_adjacent_lines_move_as_one_block", "a\nb|\nc|\nd", "b|\nc|\na\nd", "Move Line Up"}, Direction::up},
    MoveRow{{"carets_a_line_apart_move_separately", "a\nb|\nc\nd|\ne", "b|\na\nd|\nc\ne", "Move Line Up"}, Direction::up},
    MoveRow{{"first_line_caret_stays_while_lower_one_moves", "a|\nb\nc|", "a|\nc|\nb", "Move Line Up"}, Direction::up},
    MoveRow{{"two_carets_on_one_line_move_together", "x\na|b|", "a|b|\nx", "Move Line Up"}, Direction::up},
    MoveRow{{"selection_ending_at_line_start_leaves_that_line", "[a\n]b\nc", "b\n[a\n]c", "Move Line Down"}, Direction::down},
    MoveRow{{"surrogate_pair_line_keeps_caret_after_it", "\xF0\x9F\x98\x80|\nx", "x\n\xF0\x9F\x98\x80|", "Move Line Down"}, Direction::down}),
    RowName());

TEST(LineMove, UpOfBlockEndingWithBreakTakesNeighbourAfterIt)
{
    const QString text = QStringLiteral("a\nbc\nd");
    const auto move = lineMove(Range(2, 3), text, Direction::up);
    ASSERT_TRUE(move);
    // Range(2, 3) is "bc\n". Moving it up replaces the five characters "a\nbc\n" with "bc\na\n",
    // and the carets shift by -2, the length of the line "a\n" that is now below them.
    EXPECT_EQ(*move, (LineMove{Range(0, 5), QStringLiteral("bc\na\n"), -2}));
}

// --- Duplicate Line ---

class DuplicateLines : public testing::TestWithParam<LineRow> {};

TEST_P(DuplicateLines, CopiesLinesAndSelections)
{
    expectRow(GetParam(), [](const QList<Range>& r, const QString& t) { return duplicateLines(r, t); });
}

// A caret lands on the lower copy at its old column: in "a|b\ncd" it goes from offset 1 to 4. A
// selection is repeated right after itself, without a line break. Where a line copy and a
// selection copy meet, as in "|a[\n]b", the caret's copy "a\n" comes first and the repeated "\n"
// after it, which gives caret offset 2 and a selection at 4.
INSTANTIATE_TEST_SUITE_P(Table, DuplicateLines, testing::Values(
    LineRow{"caret_mid_line_moves_onto_copy_at_same_column", "a|b\ncd", "ab\na|b\ncd", "Duplicate Line"},
    LineRow{"last_line_without_break_gets_break_then_copy", "ab\nc|d", "ab\ncd\nc|d", "Duplicate Line"},
    LineRow{"empty_last_line_appends_one_line_feed", "ab\n|", "ab\n\n|", "Duplicate Line"},
    LineRow{"empty_document_gets_a_line_feed", "|", "\n|", "Duplicate Line"},
    LineRow{"selection_is_repeated_and_repeat_selected", "a[bc]d", "abc[bc]d", "Duplicate Line"},
    LineRow{"two_carets_on_one_line_copy_it_once", "a|b|c\nx", "abc\na|b|c\nx", "Duplicate Line"},
    LineRow{"carets_on_two_lines_each_copy_their_line", "a|\nb|", "a\na|\nb\nb|", "Duplicate Line"},
    LineRow{"caret_and_selection_copies_at_one_place_keep_their_order", "|a[\n]b", "a\n|a\n[\n]b", "Duplicate Line"},
    LineRow{"combining_mark_line_keeps_caret_after_the_mark", "e\xCC\x81|x", "e\xCC\x81x\ne\xCC\x81|x", "Duplicate Line"},
    LineRow{"surrogate_pair_line_copied_whole", "\xF0\x9F\x98\x80|", "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80|", "Duplicate Line"}),
    RowName());

// --- Indent / Unindent ---

struct ShiftRow : LineRow {
    Shift shift;
    // What indenting inserts, four spaces unless a row says otherwise. The tab row is the one that
    // does.
    const char* unit = "    ";
};

class ShiftLines : public testing::TestWithParam<ShiftRow> {};

TEST_P(ShiftLines, ShiftsTouchedLines)
{
    const ShiftRow& row = GetParam();
    expectRow(row, [&](const QList<Range>& r, const QString& t) {
        // The final 4 is the most spaces that unindent takes from a line, so six leading spaces
        // lose four and keep two.
        return shiftLines(r, t, row.shift, QString::fromUtf8(row.unit), 4);
    });
}

// At a line's start an empty caret moves behind the inserted unit, but a selection keeps its start
// and grows over it. Empty lines get no indent, while lines of blanks do. Unindent removes either
// a run of spaces or one tab, not both: "  \ta" loses its two spaces and keeps the tab. A caret
// inside the removed part goes to the line's start, as in "  |  a", where it moves from 2 to 0.
INSTANTIATE_TEST_SUITE_P(Table, ShiftLines, testing::Values(
    ShiftRow{{"selection_grows_over_indent_of_every_line", "[ab\ncd]", "[    ab\n    cd]", "Indent"}, Shift::indent},
    ShiftRow{{"empty_middle_line_is_left_alone", "[a\n\nb]", "[    a\n\n    b]", "Indent"}, Shift::indent},
    ShiftRow{{"whitespace_only_line_is_indented", "[  \na]", "[      \n    a]", "Indent"}, Shift::indent},
    ShiftRow{{"caret_at_line_start_moves_after_unit", "|ab", "    |ab", "Indent"}, Shift::indent},
    ShiftRow{{"tab_unit", "a|", "\ta|", "Indent"}, Shift::indent, "\t"},
    ShiftRow{{"two_carets_on_one_line_indent_it_once", "a|b|", "    a|b|", "Indent"}, Shift::indent},
    ShiftRow{{"selection_ending_at_line_start_leaves_that_line", "[a\n]b", "[    a\n]b", "Indent"}, Shift::indent},
    ShiftRow{{"empty_document_does_nothing", "|", "(nothing)"}, Shift::indent},
    ShiftRow{{"unindent_removes_up_to_width_spaces", "  |ab", "|ab", "Unindent"}, Shift::unindent},
    ShiftRow{{"unindent_removes_one_unit_of_many_spaces", "      a|", "  a|", "Unindent"}, Shift::unindent},
    ShiftRow{{"unindent_removes_one_tab", "\t\t|a", "\t|a", "Unindent"}, Shift::unindent},
    ShiftRow{{"unindent_spaces_before_tab_go_alone", "  \ta|", "\ta|", "Unindent"}, Shift::unindent},
    ShiftRow{{"unindent_caret_inside_indent_lands_at_line_start", "  |  a", "|a", "Unindent"}, Shift::unindent},
    ShiftRow{{"unindent_with_nothing_to_remove_does_nothing", "a|b\n  \n", "(nothing)"}, Shift::unindent},
    ShiftRow{{"unindent_mixed_lines", "[  a\n\tb\nc]", "[a\nb\nc]", "Unindent"}, Shift::unindent}),
    RowName());

// --- Insert Line After / Before ---

struct OpenRow : LineRow {
    Side side;
};

class OpenLines : public testing::TestWithParam<OpenRow> {};

TEST_P(OpenLines, OpensIndentedLines)
{
    const OpenRow& row = GetParam();
    expectRow(row, [&](const QList<Range>& r, const QString& t) { return openLines(r, t, row.side); });
}

// The new line repeats the leading blanks of the caret's line, and the caret goes after them. The
// line isn't split: in "  a|b" the "b" stays where it was. For a selection, "after" goes by its
// last line and "before" by its first, again without a line that the selection merely ends at. Two
// carets on one line open a single line and become one caret.
INSTANTIATE_TEST_SUITE_P(Table, OpenLines, testing::Values(
    OpenRow{{"after_mid_line_repeats_indent_and_leaves_rest", "  a|b\nc", "  ab\n  |\nc", "Insert Line After"}, Side::after},
    OpenRow{{"after_last_line_without_break_appends", "a|b", "ab\n|", "Insert Line After"}, Side::after},
    OpenRow{{"after_keeps_tab_indent", "\t|x", "\tx\n\t|", "Insert Line After"}, Side::after},
    OpenRow{{"after_selection_opens_below_its_last_line", "[a\nb\nc]\nd", "a\nb\nc\n|\nd", "Insert Line After"}, Side::after},
    OpenRow{{"after_selection_ending_at_line_start_opens_below_line_before", "[a\n]b", "a\n|\nb", "Insert Line After"}, Side::after},
    OpenRow{{"after_two_carets_on_one_line_open_one_line", "a|b|", "ab\n|", "Insert Line After"}, Side::after},
    OpenRow{{"after_carets_on_two_lines_open_two", "a|\nb|", "a\n|\nb\n|", "Insert Line After"}, Side::after},
    OpenRow{{"after_in_empty_document", "|", "\n|", "Insert Line After"}, Side::after},
    OpenRow{{"before_repeats_indent_above", "  a|b", "  |\n  ab", "Insert Line Before"}, Side::before},
    OpenRow{{"before_selection_opens_above_its_first_line", "x\n[a\nb]", "x\n|\na\nb", "Insert Line Before"}, Side::before},
    OpenRow{{"before_in_empty_document", "|", "|\n", "Insert Line Before"}, Side::before}),
    RowName());

// --- Sort, reverse, unique ---

struct RearrangeRow : LineRow {
    // Held in the row so that one table can cover sorting, reversing and removing duplicates.
    std::function<std::optional<EditPlan>(const QList<Range>&, const QString&)> rule;
};

// Fixes the case sensitivity so that sortLines fits the two-argument form of a rule; reverseLines
// and uniqueLines fit as they are.
std::optional<EditPlan> sortInsensitive(const QList<Range>& r, const QString& t)
{
    return sortLines(r, t, CaseSensitivity::insensitive);
}
std::optional<EditPlan> sortSensitive(const QList<Range>& r, const QString& t)
{
    return sortLines(r, t, CaseSensitivity::sensitive);
}

class RearrangeLines : public testing::TestWithParam<RearrangeRow> {};

TEST_P(RearrangeLines, RewritesSelectedBlocks)
{
    expectRow(GetParam(), GetParam().rule);
}

// These rules work on whole lines touched by non-empty selections; carets alone give no plan, and
// a caret beside a selection is dropped. Selections on touching lines become one block, those with
// a line between them stay apart. Lines that compare the same keep their order, so "a" stays
// before "A" when case is ignored. When a block shrinks, later selections move with the text:
// dropping one "a\n" takes the selection of "y" from offset 6 to 4.
INSTANTIATE_TEST_SUITE_P(Table, RearrangeLines, testing::Values(
    RearrangeRow{{"sort_keeps_final_break_outside_selection", "[b\na\n]c", "[a\nb]\nc", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_inside_one_line_does_nothing", "x [ba] y", "(nothing)"}, sortInsensitive},
    RearrangeRow{{"sort_with_only_empty_carets_does_nothing", "b|\na|", "(nothing)"}, sortInsensitive},
    RearrangeRow{{"sort_orders_digit_runs_by_value", "[item10\nitem9]", "[item9\nitem10]", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_case_sensitive_orders_digit_runs_by_value", "[item10\nitem9]", "[item9\nitem10]", "Sort Lines"}, sortSensitive},
    RearrangeRow{{"sort_ignores_case", "[Banana\napple]", "[apple\nBanana]", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_case_sensitive_puts_capitals_first", "[apple\nBanana\nZ\na]", "[Banana\nZ\na\napple]", "Sort Lines"}, sortSensitive},
    RearrangeRow{{"sort_keeps_order_of_lines_that_compare_same", "[b\na\nA]", "[a\nA\nb]", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_merges_selections_on_touching_lines", "[b]\n[a]", "[a\nb]", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_blocks_apart_sort_separately", "[b\na]\nx\n[d\nc]", "[a\nb]\nx\n[c\nd]", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_drops_empty_caret_beside_selection", "[b\na]\n|x", "[a\nb]\nx", "Sort Lines"}, sortInsensitive},
    RearrangeRow{{"sort_surrogate_pair_line", "[\xF0\x9F\x98\x80\na]", "[a\n\xF0\x9F\x98\x80]", "Sort Lines"}, sortSensitive},
    RearrangeRow{{"reverse_block", "[a\nb\nc]", "[c\nb\na]", "Reverse Lines"}, reverseLines},
    RearrangeRow{{"reverse_one_line_does_nothing", "[abc]", "(nothing)"}, reverseLines},
    RearrangeRow{{"unique_keeps_first_occurrences", "[a\nb\na\nc\nb]", "[a\nb\nc]", "Unique Lines"}, uniqueLines},
    RearrangeRow{{"unique_shrinks_block_and_moves_later_selection_up", "[a\na]\nx\n[y]", "[a]\nx\n[y]", "Unique Lines"}, uniqueLines},
    RearrangeRow{{"unique_keeps_lines_differing_in_case_or_trailing_space", "[a\nA\na \na]", "[a\nA\na ]", "Unique Lines"}, uniqueLines},
    // Precomposed and decomposed é are different lines: exact code units.
    RearrangeRow{{"unique_compares_code_units_not_normal_forms", "[\xC3\xA9\ne\xCC\x81\n\xC3\xA9]", "[\xC3\xA9\ne\xCC\x81]", "Unique Lines"}, uniqueLines}),
    RowName());

TEST(RearrangeLines, NormalisationOnlyChangeCountsAsChange)
{
    // A transform that only swaps é for its decomposed spelling is an edit.
    const MarkedText input = parseMarked(QString::fromUtf8("[\xC3\xA9\nx]"));
    const auto plan = rearrangeLines(input.carets, input.text, QStringLiteral("Test"), [](QStringList lines) {
        // One code unit becomes two, "e" and a combining accent. The lines still look alike, so
        // the rule has to compare code units to see an edit, and the selection grows from three
        // units to four.
        lines[0] = QString::fromUtf8("e\xCC\x81");
        return lines;
    });
    ASSERT_TRUE(plan);
    EXPECT_EQ(printAfter(input.text, plan), QString::fromUtf8("[e\xCC\x81\nx]"));
}

TEST(ShuffleLines, PermutesTheBlockWithTheGivenGenerator)
{
    // A fixed seed gives the same sequence on each run, so the test can't fail by chance.
    QRandomGenerator generator(7);
    const MarkedText input = parseMarked(QStringLiteral("[1\n2\n3\n4\n5\n6\n7\n8]\n"));
    const auto plan = shuffleLines(input.carets, input.text, generator);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->actionName, QStringLiteral("Shuffle Lines"));
    QStringList lines = applyEdits(input.text, plan->edits).split(u'\n');
    // The final break lies outside the block and must still end the text, so the last piece of the
    // split is empty.
    EXPECT_EQ(lines.takeLast(), QString());
    // Sorting undoes the shuffle, which shows that no line was lost or doubled without tying the
    // test to one order.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines.join(u','), QStringLiteral("1,2,3,4,5,6,7,8"));
    // Eight digits and the seven breaks between them make 15 characters, so the selection still
    // stops before the final break.
    EXPECT_EQ(plan->caretsAfter(), QList<Range>{Range(0, 15)});
}

TEST(ShuffleLines, EveryOrderIsEquallyLikely)
{
    QRandomGenerator generator(42);
    std::map<QString, int> seen;
    for (int i = 0; i < 6000; ++i)
        ++seen[shuffled({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, generator).join(QString())];
    // Three items have six orders, each expected about 1000 times in 6000 rounds. The bounds below
    // allow 150 either way, roughly five standard deviations, so an even shuffle passes while a
    // clear bias doesn't.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        EXPECT_GT(count, 850) << order.toStdString();
        EXPECT_LT(count, 1150) << order.toStdString();
    }
}

// --- Trim Trailing Whitespace ---

class TrimTrailingWhitespace : public testing::TestWithParam<LineRow> {};

TEST_P(TrimTrailingWhitespace, RemovesRunsAtLineEnds)
{
    expectRow(GetParam(), [](const QList<Range>& r, const QString& t) { return trimTrailingWhitespace(r, t); });
}

// The whole text is trimmed, not just the lines with carets. A run consists of spaces and tabs, so
// a no-break space stops it: only the space behind it goes. Carets inside a removed run move to
// its start.
INSTANTIATE_TEST_SUITE_P(Table, TrimTrailingWhitespace, testing::Values(
    LineRow{"removes_spaces_and_tabs_on_caret_lines_too", "a \t\nb  |", "a\nb|", "Trim Trailing Whitespace"},
    LineRow{"caret_inside_run_moves_to_its_start", "a | \nb", "a|\nb", "Trim Trailing Whitespace"},
    LineRow{"whitespace_only_line_becomes_empty", "  \t\nx|", "\nx|", "Trim Trailing Whitespace"},
    LineRow{"leading_indent_stays", "  a  |", "  a|", "Trim Trailing Whitespace"},
    LineRow{"no_break_space_ends_the_run", "a \xC2\xA0 |", "a \xC2\xA0|", "Trim Trailing Whitespace"},
    LineRow{"selection_shrinks_with_removed_runs", "[a \nb ]", "[a\nb]", "Trim Trailing Whitespace"},
    LineRow{"nothing_to_trim", "a|\nb", "(nothing)"},
    LineRow{"empty_document", "|", "(nothing)"}),
    RowName());

TEST(TrailingWhitespaceRuns, SparesLinesHoldingOffsets)
{
    const QString text = QStringLiteral("a \nb \nc ");
    EXPECT_EQ(trailingWhitespaceRuns(text, {}), (QList<Range>{Range(1, 1), Range(4, 1), Range(7, 1)}));
    // Offset 4 is in the second line, which runs from 3 to 5, so the run of that line is left out.
    EXPECT_EQ(trailingWhitespaceRuns(text, {4}), (QList<Range>{Range(1, 1), Range(7, 1)}));
    // At or past the end: the last line, which has no break.
    EXPECT_EQ(trailingWhitespaceRuns(text, {99}), (QList<Range>{Range(1, 1), Range(4, 1)}));
    // Past the end of a text ending with a break: the empty last line, so nothing.
    EXPECT_EQ(trailingWhitespaceRuns(QStringLiteral("a \n"), {3}), QList<Range>{Range(1, 1)});
    EXPECT_TRUE(trailingWhitespaceRuns(QString(), {}).isEmpty());
}

// --- Shared helpers ---

TEST(TouchedLines, ListsEachLineOnceInOrder)
{
    // The text is "ab\nc\nd\ne\n", with carets at 1, 2 and 9 and a selection from 3 to 7. Offset 7
    // is the start of "e", which therefore isn't touched.
    const MarkedText input = parseMarked(QStringLiteral("a|b|\n[c\nd\n]e\n|"));
    const auto lines = touchedLines(input.carets, input.text);
    using Line = Indentation::Line;
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QList<Line>{Line(0, 2)});
    // There is one entry for each caret, in order. The second caret is on a line the first has
    // already listed, so its entry is empty rather than left out.
    EXPECT_TRUE(lines[1].isEmpty());
    // A line is given by its start and its end without the break, so "c" is 3 to 4.
    EXPECT_EQ(lines[2], (QList<Line>{Line(3, 4), Line(5, 6)}));
    EXPECT_EQ(lines[3], QList<Line>{Line(9, 9)});
}

TEST(SpansMultipleLines, CountsOnlyLinesNotListedBefore)
{
    const MarkedText one = parseMarked(QStringLiteral("[ab]\nc"));
    EXPECT_FALSE(spansMultipleLines(one.carets, one.text));
    const MarkedText two = parseMarked(QStringLiteral("[a\nb]"));
    EXPECT_TRUE(spansMultipleLines(two.carets, two.text));
    const MarkedText toLineStart = parseMarked(QStringLiteral("[a\n]b"));
    // The selection includes the break but ends at the start of "b", so it counts as one line.
    EXPECT_FALSE(spansMultipleLines(toLineStart.carets, toLineStart.text));
}

TEST(LeadingIndent, StopsAtFirstOtherCharacterOrPosition)
{
    const QString text = QStringLiteral("x\n \t y");
    // The second line starts at offset 2 and has blanks at 2, 3 and 4, so from 6 the scan stops at
    // "y". From 3 it sees just the first blank, and from 2 none. Offset 99 lies past the end and
    // gives the same as 6.
    EXPECT_EQ(leadingIndent(6, text), QStringLiteral(" \t "));
    EXPECT_EQ(leadingIndent(3, text), QStringLiteral(" "));
    EXPECT_EQ(leadingIndent(2, text), QString());
    EXPECT_EQ(leadingIndent(99, text), QStringLiteral(" \t "));
}

TEST(Split, SeparatesContentFromBreak)
{
    const QString text = QStringLiteral("ab\r\ncd");
    // The two characters of "\r\n" count as one break, and a last line without a break gives an
    // empty second part.
    EXPECT_EQ(split(Range(0, 4), text), std::make_pair(QStringLiteral("ab"), QStringLiteral("\r\n")));
    EXPECT_EQ(split(Range(4, 2), text), std::make_pair(QStringLiteral("cd"), QString()));
}

} // namespace
