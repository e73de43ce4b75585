/*
 * Checks splitting, removing and listing the panes of a terminal layout, a binary tree with pane
 * ids at its leaves. Expected trees are built from the fixture's ids and compared whole, so a
 * split's direction and the order of its children both count. gtest makes a new fixture for each
 * test, so the random ids are shared only within one.
 */
#include "terminal/TerminalLayoutOps.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

class LayoutOps : public testing::Test {
protected:
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    TerminalLayout leaf(const QUuid& id) { return TerminalLayout::leaf(id); }
    // split(vertical: true, A, split(vertical: false, B, C))
    TerminalLayout threePanes() { return TerminalLayout::split(true, leaf(a), TerminalLayout::split(false, leaf(b), leaf(c))); }
};

TEST_F(LayoutOps, SplittingPutsTheNewPaneSecond)
{
    EXPECT_EQ(TerminalLayoutOps::splitting(leaf(a), a, b, true), TerminalLayout::split(true, leaf(a), leaf(b)));
    // An id that is not in the tree leaves the layout as it was.
    EXPECT_EQ(TerminalLayoutOps::splitting(leaf(a), c, b, true), leaf(a));
}

TEST_F(LayoutOps, SplittingANestedPaneKeepsOuterDirections)
{
    const TerminalLayout two = TerminalLayout::split(true, leaf(a), leaf(b));
    EXPECT_EQ(TerminalLayoutOps::splitting(two, b, c, false), threePanes());
}

TEST_F(LayoutOps, RemovingCollapsesSplits)
{
    EXPECT_EQ(TerminalLayoutOps::removing(a, leaf(a)), std::nullopt);
    // Without a, the outer split has one child left, so the inner split takes its place and keeps
    // its own direction.
    EXPECT_EQ(TerminalLayoutOps::removing(a, threePanes()), TerminalLayout::split(false, leaf(b), leaf(c)));
    EXPECT_EQ(TerminalLayoutOps::removing(c, threePanes()), TerminalLayout::split(true, leaf(a), leaf(b)));
    EXPECT_EQ(TerminalLayoutOps::removing(QUuid::createUuid(), threePanes()), threePanes());
    EXPECT_EQ(TerminalLayoutOps::removing(a, std::nullopt), std::nullopt);
}

TEST_F(LayoutOps, LeafIDsAreInTreeOrder)
{
    EXPECT_EQ(TerminalLayoutOps::leafIDs(threePanes()), (QList<QUuid>{a, b, c}));
    EXPECT_NE(threePanes(), TerminalLayout::split(false, leaf(a), TerminalLayout::split(false, leaf(b), leaf(c))));
}

} // namespace
