/*
 * Checks how a caret or selection is carried to its new place when indentation is rewritten or
 * runs of text are deleted. The edits and runs are given in offsets of the old text, in ascending
 * order, and the expected ranges in offsets of the new one.
 */
#include "core/EditCarrying.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

using namespace morwick;

struct CarryCase {
    const char* name;
    Range range;
    Range expected;
    friend void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }
};

class CarryingThroughEdits : public ::testing::TestWithParam<CarryCase> {};

// "x\n\tb\n        c\n": the tab becomes four spaces, the eight spaces two tabs.
TEST_P(CarryingThroughEdits, FollowsTheLineEdits)
{
    const QString text = QStringLiteral("x\n\tb\n        c\n");
    const QList<IndentEdit> edits{{2, 1, QStringLiteral("    ")}, {5, 8, QStringLiteral("\t\t")}};
    EXPECT_EQ(EditCarrying::throughEdits(GetParam().range, edits, text), GetParam().expected);
}

// The first edit adds 3 characters and the second removes 6. A caret at 13 thus lands at 13 + 3 -
// 6 = 10, and one at 9, inside the shrunken spaces, goes to that line's new start, 5 + 3 = 8. At
// offset 2 a caret moves to 5, but a selection keeps its start there and grows from 2 to 5.
INSTANTIATE_TEST_SUITE_P(Ranges, CarryingThroughEdits,
    ::testing::Values(
        CarryCase{"caret_before_the_edits", Range(1, 0), Range(1, 0)},
        CarryCase{"caret_at_an_insertion_moves_past_it", Range(2, 0), Range(5, 0)},
        CarryCase{"caret_inside_removed_indentation_lands_at_the_line_start", Range(9, 0), Range(8, 0)},
        CarryCase{"caret_after_both_edits", Range(13, 0), Range(10, 0)},
        CarryCase{"selection_starting_at_an_insertion_covers_it", Range(2, 2), Range(2, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditCarrying, ThroughDeletions)
{
    const QList<Range> runs{Range(1, 2), Range(5, 1)};
    EXPECT_EQ(EditCarrying::throughDeletions(Range(0, 0), runs), Range(0, 0));
    EXPECT_EQ(EditCarrying::throughDeletions(Range(2, 0), runs), Range(1, 0)); // inside: to the run's start
    EXPECT_EQ(EditCarrying::throughDeletions(Range(3, 0), runs), Range(1, 0)); // at its end
    // The selection spans both runs and loses their 2 + 1 characters, so 7 becomes 4.
    EXPECT_EQ(EditCarrying::throughDeletions(Range(0, 7), runs), Range(0, 4));
}
