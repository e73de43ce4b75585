// The clean start every test of every binary gets from the test main.

#include <gtest/gtest.h>

#include <QCursor>
#include <QPoint>

namespace morwick {
namespace {

// Where an earlier test left the pointer stays out of the next one: a move
// to the point it already is on would send nothing. Run repeated, this case
// starts after itself.
TEST(CleanStart, EveryTestStartsWithThePointerAtTheOrigin)
{
    EXPECT_EQ(QCursor::pos(), QPoint(0, 0));
    QCursor::setPos(QPoint(40, 30));
    EXPECT_EQ(QCursor::pos(), QPoint(40, 30));
}

} // namespace
} // namespace morwick
