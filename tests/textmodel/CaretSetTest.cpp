/*
 * Checks CaretSet in three tables: how its carets move when the text changes, how a raw list of
 * carets is put in order, and which selections a finished set reports. In the first and last,
 * expected carets appear as marks in the text: parse() splits a marked string into text and
 * offsets, and print() writes the marks back, so one string comparison covers text, positions and
 * direction. The mapping test edits a copy of the text while it describes the same edits as a
 * TextChange. The normalising table uses plain numbers, because its input may lie outside a text.
 */
#include "textmodel/CaretSet.h"
#include "textmodel/TextEdit.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

using namespace morwick;

namespace {

using Caret = CaretSet::Caret;

// Text with its carets marked: "|" an empty caret, "[…]" a selection made
// forward (its head at "]"), "{…}" one made backward (its head at "{").
struct MarkedCarets {
    QString text;
    QList<Caret> carets;
};

// Offsets count the UTF-16 units of the text without marks, since a mark adds nothing to it.
// "a[bc]d" gives "abcd" with anchor 1 and head 3; "a{bc}d" gives the same span with anchor 3 and
// head 1.
MarkedCarets parse(const QString& marked)
{
    MarkedCarets out;
    // One pending start is enough because marked selections do not nest; a second opening mark
    // would replace the first.
    int open = -1;
    // The five mark characters cannot stand for themselves, so a row's text must not contain them.
    for (QChar c : marked) {
        const int at = int(out.text.size());
        if (c == u'|')
            out.carets.append(Caret{at, at});
        else if (c == u'[' || c == u'{')
            open = at;
        else if (c == u']')
            out.carets.append(Caret{open, at});
        else if (c == u'}')
            out.carets.append(Caret{at, open});
        else
            out.text += c;
    }
    return out;
}

// Visits each offset and writes the marks that belong there before the character at that offset,
// which undoes parse().
QString print(const QString& text, const CaretSet& set)
{
    QString out;
    // Runs one step past the last character, since a caret or a selection's end may sit at the end
    // of the text. For an empty text that is the only step.
    for (int i = 0; i <= text.size(); ++i) {
        // Ends are written before starts at the same offset, so selections 0 to 2 and 2 to 4 of
        // "abcd" print as "[ab][cd]", whatever their order in the set.
        for (const Caret& c : set.carets()) {
            if (c.anchor != c.head && c.range().end() == i)
                out += c.isBackward() ? u'}' : u']';
        }
        for (const Caret& c : set.carets()) {
            // An empty caret starts and ends at one offset and gets its single mark here, which is
            // why the loop above passes over it.
            if (c.anchor == c.head && c.head == i)
                out += u'|';
            else if (c.anchor != c.head && c.range().loc == i)
                out += c.isBackward() ? u'{' : u'[';
        }
        if (i < text.size())
            out += text.at(i);
    }
    return out;
}

// The name becomes part of the gtest test name, so it must be unique within its table and hold
// only letters, digits and underscores.
struct RowName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

// A failing row is named, not dumped as bytes.
template <class Row>
    requires requires(const Row& row) { row.name; }
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the row
// types. The constraint keeps it from taking over the printing of types without a name.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// ---- Carried through a change

struct MapRow {
    const char* name;
    QString before;
    QList<TextEdit> edits; // ascending, disjoint, in the text before
    QString after;
};

class CaretSetMapping : public testing::TestWithParam<MapRow> {};

TEST_P(CaretSetMapping, CarriesEveryCaretThroughTheChange)
{
    const MapRow& row = GetParam();
    const MarkedCarets before = parse(row.before);
    const CaretSet set(before.carets, int(before.text.size()));
    // Stops the row if building the set merged or reordered its carets, because the result would
    // then be compared from a different starting point than the row shows.
    ASSERT_EQ(print(before.text, set), row.before) << "the row's carets are not normalised";

    TextChange change;
    QString text = before.text;
    // How far the edits made so far have moved the text behind them; negative once more was
    // removed than inserted.
    int shift = 0;
    for (const TextEdit& e : row.edits) {
        const int newLength = int(e.replacement.size());
        // A piece pairs the old offset and length with the new ones. Inserting ">" at 0, 3 and 6
        // gives new offsets 0, 4 and 8, as the shift is 0, 1 and 2 by then. This needs the edits
        // in ascending order.
        change.pieces.push_back(TextChange::Piece{e.range.loc, e.range.len, e.range.loc + shift, newLength});
        text.replace(e.range.loc + shift, e.range.len, e.replacement);
        shift += newLength - e.range.len;
    }
    // The length passed is that of the edited text, in which the mapped carets lie.
    EXPECT_EQ(print(text, set.mapped(change, int(text.size()))), row.after);
}

// An insertion right at a caret leaves the caret before the new text, but a caret at the end of a
// replaced range moves to the end of the replacement: in "ab|", replacing "b" with "BCD" takes it
// from 2 to 4. A caret strictly inside a replaced range goes to the start of that range.
INSTANTIATE_TEST_SUITE_P(Table, CaretSetMapping, testing::Values(
    MapRow{"insert_before_a_caret_shifts_it", QStringLiteral("ab|c"), {{Range(0, 0), QStringLiteral("X")}},
           QStringLiteral("Xab|c")},
    MapRow{"insert_at_a_caret_goes_after_it", QStringLiteral("ab|c"), {{Range(2, 0), QStringLiteral("X")}},
           QStringLiteral("ab|Xc")},
    MapRow{"insert_after_a_caret_leaves_it", QStringLiteral("a|bc"), {{Range(2, 0), QStringLiteral("X")}},
           QStringLiteral("a|bXc")},
    MapRow{"delete_across_a_caret_puts_it_at_the_start", QStringLiteral("ab|cd"), {{Range(1, 2), QString()}},
           QStringLiteral("a|d")},
    MapRow{"carets_in_removed_text_meet_and_merge", QStringLiteral("ab|cd|ef"), {{Range(1, 4), QString()}},
           QStringLiteral("a|f")},
    MapRow{"replacement_of_a_caret_s_text_puts_it_before", QStringLiteral("a|bc"),
           {{Range(0, 3), QStringLiteral("xyz")}}, QStringLiteral("|xyz")},
    MapRow{"selection_grows_with_text_inserted_inside", QStringLiteral("a[bc]d"),
           {{Range(2, 0), QStringLiteral("X")}}, QStringLiteral("a[bXc]d")},
    MapRow{"selection_inside_removed_text_collapses", QStringLiteral("a[bc]d"), {{Range(0, 4), QString()}},
           QStringLiteral("|")},
    MapRow{"selection_keeps_its_direction", QStringLiteral("a{bc}d"), {{Range(0, 0), QStringLiteral("X")}},
           QStringLiteral("Xa{bc}d")},
    MapRow{"caret_that_reaches_a_selection_merges_into_it", QStringLiteral("ab[cd]e|f"),
           {{Range(4, 1), QString()}}, QStringLiteral("ab[cd]f")},
    MapRow{"caret_merging_into_a_backward_selection_keeps_it_backward", QStringLiteral("a|bc{de}f"),
           {{Range(1, 2), QString()}}, QStringLiteral("a{de}f")},
    MapRow{"touching_selections_stay_apart", QStringLiteral("[ab]X[cd]"), {{Range(2, 1), QString()}},
           QStringLiteral("[ab][cd]")},
    MapRow{"every_piece_of_a_change_set_moves_the_carets_after_it", QStringLiteral("a|b\nc|d\ne|f"),
           {{Range(0, 0), QStringLiteral(">")}, {Range(3, 0), QStringLiteral(">")}, {Range(6, 0), QStringLiteral(">")}},
           QStringLiteral(">a|b\n>c|d\n>e|f")},
    MapRow{"an_edit_between_carets_moves_only_those_after_it", QStringLiteral("|ab|cd|"),
           {{Range(1, 0), QStringLiteral("XY")}}, QStringLiteral("|aXYb|cd|")},
    // A surrogate pair is two units: the caret after it moves back by both.
    MapRow{"removed_surrogate_pair_moves_the_caret_by_two_units", QStringLiteral("a\U0001F600|b"),
           {{Range(1, 2), QString()}}, QStringLiteral("a|b")},
    MapRow{"text_typed_into_an_empty_document", QStringLiteral("|"), {{Range(0, 0), QStringLiteral("abc")}},
           QStringLiteral("|abc")},
    MapRow{"caret_at_the_end_follows_an_append", QStringLiteral("ab|"), {{Range(1, 1), QStringLiteral("BCD")}},
           QStringLiteral("aBCD|")}
), RowName());

// ---- Normalised when built

struct NormalRow {
    const char* name;
    // May be unsorted, overlapping or out of range, which marked text could not express.
    QList<Caret> input;
    // The highest offset allowed, itself included: with 10, a caret at 20 ends up at 10.
    int length;
    const char* expected; // "anchor>head" per caret
};

QString printCarets(const QList<Caret>& carets)
{
    QStringList parts;
    for (const Caret& c : carets)
        parts.append(QStringLiteral("%1>%2").arg(c.anchor).arg(c.head));
    return parts.join(u' ');
}

class CaretSetNormalizing : public testing::TestWithParam<NormalRow> {};

// Calls normalized() directly, so that an empty result stays visible; fromRanges() would give one
// caret at 0 for an empty list.
TEST_P(CaretSetNormalizing, SortsClampsAndMerges)
{
    const NormalRow& row = GetParam();
    EXPECT_EQ(printCarets(CaretSet::normalized(row.input, row.length)), QString::fromUtf8(row.expected));
}

constexpr int NotFound = Range::NotFound;

// Selections merge when they overlap, not when they only touch, while an empty caret merges with a
// selection at either edge. The merged span takes the direction of the first selection by start:
// 5>2 and 4>7 cover 2 to 7 and become 7>2. An empty caret has no direction to give, so 2>2 with
// 4>2 stays 4>2.
INSTANTIATE_TEST_SUITE_P(Table, CaretSetNormalizing, testing::Values(
    NormalRow{"empty_list_stays_empty", {}, 10, ""},
    NormalRow{"sorted_by_start", {{5, 5}, {1, 1}}, 10, "1>1 5>5"},
    NormalRow{"equal_starts_shorter_first", {{2, 6}, {2, 2}}, 10, "2>6"},
    NormalRow{"two_empty_carets_at_one_offset_merge", {{3, 3}, {3, 3}}, 10, "3>3"},
    NormalRow{"caret_at_selection_start_merges", {{2, 2}, {2, 5}}, 10, "2>5"},
    NormalRow{"caret_at_selection_end_merges", {{2, 5}, {5, 5}}, 10, "2>5"},
    NormalRow{"touching_selections_stay_apart", {{2, 5}, {5, 7}}, 10, "2>5 5>7"},
    NormalRow{"overlapping_selections_merge", {{2, 5}, {4, 7}}, 10, "2>7"},
    NormalRow{"backward_first_makes_merge_backward", {{5, 2}, {4, 7}}, 10, "7>2"},
    NormalRow{"empty_then_backward_merges_backward", {{2, 2}, {4, 2}}, 10, "4>2"},
    NormalRow{"not_found_is_dropped", {{NotFound, 1}, {3, NotFound}, {4, 4}}, 10, "4>4"},
    NormalRow{"out_of_range_is_clamped", {{-5, -5}, {20, 20}}, 10, "0>0 10>10"}
), RowName());

// ---- What a set reports

struct ReportRow {
    const char* name;
    QList<Range> ranges;
    bool selecting; // built as a selection (CaretSet::selecting) rather than as carets
    QString carets; // the set, marked in "abcdefgh"
    QString selected; // selectedRanges(), marked
    // The set cut down to its first caret, which keeps its extent if it is a selection.
    QString collapsed;
};

class CaretSetReporting : public testing::TestWithParam<ReportRow> {};

TEST_P(CaretSetReporting, ShowsTheSelectionsOrThePrimaryCaret)
{
    const ReportRow& row = GetParam();
    const QString text = QStringLiteral("abcdefgh");
    const int length = int(text.size());
    const CaretSet set = row.selecting ? CaretSet::selecting(row.ranges, length) : CaretSet::fromRanges(row.ranges, length);
    EXPECT_EQ(print(text, set), row.carets);
    // A Range has no direction, so going through fromRanges() prints each selection as a forward
    // one.
    EXPECT_EQ(print(text, CaretSet::fromRanges(set.selectedRanges(), length)), row.selected);
    // The primary selection has to be the first range reported, even when a bare caret stands
    // before it in the set.
    EXPECT_EQ(set.selectedRanges().first(), set.selected().range());
    EXPECT_EQ(print(text, set.collapsed()), row.collapsed);
}

// With a caret at 1 and a selection from 4 to 6, the selected ranges hold just the selection, yet
// collapsing keeps the caret at 1, as it comes first. Without a selection, the first caret by
// offset is reported, not the first one passed in: 5 and 2 give 2.
INSTANTIATE_TEST_SUITE_P(Table, CaretSetReporting, testing::Values(
    ReportRow{"no_range_is_one_caret_at_the_start", {}, false, QStringLiteral("|abcdefgh"),
              QStringLiteral("|abcdefgh"), QStringLiteral("|abcdefgh")},
    ReportRow{"carets_only_show_the_first", {Range(5, 0), Range(2, 0)}, false, QStringLiteral("ab|cde|fgh"),
              QStringLiteral("ab|cdefgh"), QStringLiteral("ab|cdefgh")},
    ReportRow{"carets_and_a_selection_show_the_selection", {Range(1, 0), Range(4, 2)}, false,
              QStringLiteral("a|bcd[ef]gh"), QStringLiteral("abcd[ef]gh"), QStringLiteral("a|bcdefgh")},
    ReportRow{"a_selection_drops_its_bare_carets", {Range(1, 0), Range(4, 2), Range(7, 1)}, true,
              QStringLiteral("abcd[ef]g[h]"), QStringLiteral("abcd[ef]g[h]"), QStringLiteral("abcd[ef]gh")},
    ReportRow{"a_selection_of_carets_keeps_them", {Range(6, 0), Range(1, 0)}, true, QStringLiteral("a|bcdef|gh"),
              QStringLiteral("a|bcdefgh"), QStringLiteral("a|bcdefgh")},
    ReportRow{"ranges_past_the_end_are_clamped", {Range(6, 9)}, true, QStringLiteral("abcdef[gh]"),
              QStringLiteral("abcdef[gh]"), QStringLiteral("abcdef[gh]")}
), RowName());

} // namespace
