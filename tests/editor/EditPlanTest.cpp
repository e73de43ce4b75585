/*
 * Checks how carets and selections are carried through a list of text edits, writing them in a
 * marked notation where | is an empty caret, [ ] a selection and a backslash makes either literal.
 */
#include "MarkedText.h"

#include "editor/CommentSyntax.h"
#include "textmodel/EditPlan.h"
#include "editor/LineOperations.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

TEST(MarkedText, ParsesAndPrintsCaretsAndSelections)
{
    const MarkedText marked = parseMarked(QStringLiteral("a|b[cd]e\\|\\[|"));
    // Markers take no room in the text: the selection opens after "ab", so it is Range(2, 2), and
    // the last caret follows the two escaped characters at 7.
    EXPECT_EQ(marked.text, QStringLiteral("abcde|["));
    EXPECT_EQ(marked.carets, (QList<Range>{Range(1, 0), Range(2, 2), Range(7, 0)}));
    EXPECT_EQ(printMarked(marked.text, marked.carets), QStringLiteral("a|b[cd]e\\|\\[|"));
    EXPECT_EQ(printMarked(QStringLiteral("ab"), {Range(1, 5)}), QStringLiteral("ab @bad(1,5)"));
}

TEST(EditPlanCarried, EmptyCaretPassesInsertionAtItsOffsetButSelectionGrows)
{
    const QList<TextEdit> edits{{Range(2, 0), QStringLiteral("XX")}};
    // Two characters go in at 2: the empty caret moves to 4, while the selection from 2 to 5 keeps
    // its start and now ends at 7.
    EXPECT_EQ(EditPlan::carried(Range(2, 0), edits), Range(4, 0));
    EXPECT_EQ(EditPlan::carried(Range(2, 3), edits), Range(2, 5));
    EXPECT_EQ(EditPlan::carried(Range(0, 2), edits), Range(0, 2));
    EXPECT_EQ(EditPlan::carried(Range(1, 0), edits), Range(1, 0));
}

TEST(EditPlanCarried, OffsetsInsideRemovedTextLandAtItsStart)
{
    // "    foo" losing its four spaces.
    const QList<TextEdit> edits{{Range(0, 4), QString()}};
    EXPECT_EQ(EditPlan::carried(Range(2, 0), edits), Range(0, 0));
    EXPECT_EQ(EditPlan::carried(Range(6, 0), edits), Range(2, 0));
    EXPECT_EQ(EditPlan::carried(Range(0, 7), edits), Range(0, 3));
    EXPECT_EQ(EditPlan::carried(Range(3, 2), QList<TextEdit>{{Range(3, 2), QString()}}), Range(3, 0));
}

TEST(EditPlanCaretsAfter, RefusedRearrangementKeepsBlockSelected)
{
    const MarkedText input = parseMarked(QStringLiteral("[b\na]\nx\n[a\na]"));
    const auto plan = LineOperations::uniqueLines(input.carets, input.text);
    ASSERT_TRUE(plan);
    // Only the second block holds a duplicate, so it alone yields an edit.
    ASSERT_EQ(plan->edits.size(), 1);
    EXPECT_EQ(printAfter(input.text, *plan), QStringLiteral("[b\na]\nx\n[a]"));
}

} // namespace
