#include "MarkedText.h"

#include "editor/CommentSyntax.h"
#include "editor/EditPlan.h"
#include "editor/LineOperations.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

TEST(MarkedText, ParsesAndPrintsCaretsAndSelections)
{
    const MarkedText marked = parseMarked(QStringLiteral("a|b[cd]e\\|\\[|"));
    EXPECT_EQ(marked.text, QStringLiteral("abcde|["));
    EXPECT_EQ(marked.carets, (QList<Range>{Range(1, 0), Range(2, 2), Range(7, 0)}));
    EXPECT_EQ(printMarked(marked.text, marked.carets), QStringLiteral("a|b[cd]e\\|\\[|"));
    EXPECT_EQ(printMarked(QStringLiteral("ab"), {Range(1, 5)}), QStringLiteral("ab @bad(1,5)"));
}

TEST(EditPlanCarried, EmptyCaretPassesInsertionAtItsOffsetButSelectionGrows)
{
    const QList<TextEdit> edits{{Range(2, 0), QStringLiteral("XX")}};
    const QList<bool> made{true};
    EXPECT_EQ(EditPlan::carried(Range(2, 0), edits, made), Range(4, 0));
    EXPECT_EQ(EditPlan::carried(Range(2, 3), edits, made), Range(2, 5));
    EXPECT_EQ(EditPlan::carried(Range(0, 2), edits, made), Range(0, 2));
    EXPECT_EQ(EditPlan::carried(Range(1, 0), edits, made), Range(1, 0));
}

TEST(EditPlanCarried, OffsetsInsideRemovedTextLandAtItsStart)
{
    // "    foo" losing its four spaces.
    const QList<TextEdit> edits{{Range(0, 4), QString()}};
    const QList<bool> made{true};
    EXPECT_EQ(EditPlan::carried(Range(2, 0), edits, made), Range(0, 0));
    EXPECT_EQ(EditPlan::carried(Range(6, 0), edits, made), Range(2, 0));
    EXPECT_EQ(EditPlan::carried(Range(0, 7), edits, made), Range(0, 3));
    EXPECT_EQ(EditPlan::carried(Range(3, 2), QList<TextEdit>{{Range(3, 2), QString()}}, made), Range(3, 0));
}

TEST(EditPlanCarried, EditsNotMadeAreIgnored)
{
    const QList<TextEdit> edits{{Range(0, 0), QStringLiteral("ab")}, {Range(5, 1), QString()}};
    EXPECT_EQ(EditPlan::carried(Range(9, 0), edits, {false, true}), Range(8, 0));
    EXPECT_EQ(EditPlan::carried(Range(9, 0), edits, {true, false}), Range(11, 0));
}

TEST(EditPlanCaretsAfter, NoEditMadeLeavesCaretsAlone)
{
    const MarkedText input = parseMarked(QStringLiteral("a|\nb|"));
    const auto plan = LineOperations::duplicateLines(input.carets, input.text);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->caretsAfter({false, false}), std::nullopt);
}

// Carets are placed for the edits actually made when the view refuses some.
TEST(EditPlanCaretsAfter, RefusedDuplicateLeavesItsCaretInPlace)
{
    const MarkedText input = parseMarked(QStringLiteral("a|\nb|"));
    const auto plan = LineOperations::duplicateLines(input.carets, input.text);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->edits.size(), 2);
    EXPECT_EQ(printAfter(input.text, *plan, {false, true}), QStringLiteral("a|\nb\nb|"));
    EXPECT_EQ(printAfter(input.text, *plan, {true, false}), QStringLiteral("a\na|\nb|"));
}

TEST(EditPlanCaretsAfter, RefusedMoveKeepsOnlyThatGroupsCarets)
{
    const MarkedText input = parseMarked(QStringLiteral("a\nb|\nc\nd|"));
    const auto plan = LineOperations::moveLines(input.carets, input.text, LineOperations::Direction::up);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->edits.size(), 2);
    EXPECT_EQ(printAfter(input.text, *plan, {false, true}), QStringLiteral("a\nb|\nd|\nc"));
    EXPECT_EQ(printAfter(input.text, *plan, {true, false}), QStringLiteral("b|\na\nc\nd|"));
}

TEST(EditPlanCaretsAfter, RefusedCommentMarkerDoesNotShiftLaterCarets)
{
    const MarkedText input = parseMarked(QStringLiteral("a|\nb|"));
    const auto plan = CommentSyntax::toggleLineComment(input.carets, input.text,
                                                       CommentSyntax::LineMarker::line(QStringLiteral("//")), 4);
    ASSERT_TRUE(plan);
    EXPECT_EQ(printAfter(input.text, *plan, {false, true}), QStringLiteral("a|\n// b|"));
}

TEST(EditPlanCaretsAfter, RefusedRearrangementKeepsBlockSelected)
{
    const MarkedText input = parseMarked(QStringLiteral("[b\na]\nx\n[a\na]"));
    const auto plan = LineOperations::uniqueLines(input.carets, input.text);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->edits.size(), 1);
    EXPECT_EQ(printAfter(input.text, *plan), QStringLiteral("[b\na]\nx\n[a]"));
}

} // namespace
