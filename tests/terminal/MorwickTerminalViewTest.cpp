#include "terminal/ChildReaper.h"
#include "terminal/TerminalSession.h"

#include "support/Wait.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

// Counts grid resizes through the view's size notification.
class SizingTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        session = std::make_unique<TerminalSession>(QStringLiteral("/bin/bash"), QDir::homePath(), std::nullopt, 1);
        session->shellArguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
        view()->setParent(window.get());
        view()->setGeometry(0, 0, 600, 400);
        window->show();
        view()->show();
    }

    void TearDown() override
    {
        session->terminate();
        session.reset();
        window.reset();
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, 60000));
    }

    MorwickTerminalView* view() { return session->terminalView(); }
    QSize grid() { return QSize(view()->columns(), view()->rows()); }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<TerminalSession> session;
};

TEST_F(SizingTest, BeforeTheShellStartsTheGridFollowsAtOnce)
{
    const QSize before = grid();
    view()->resize(300, 200);
    EXPECT_NE(grid(), before);
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(300, 200)));
}

TEST_F(SizingTest, ABurstWithARunningShellResizesTheGridOnceAfterIt)
{
    session->ensureStarted();
    ASSERT_TRUE(session->isRunning());
    const QSize before = grid();
    for (int step = 1; step <= 10; ++step)
        view()->resize(600 - step * 20, 400 - step * 10);
    EXPECT_EQ(grid(), before); // only the frame followed
    EXPECT_TRUE(view()->hasPendingSettle());
    EXPECT_TRUE(waitUntil([&] { return grid() == view()->gridSizeFor(QSizeF(400, 300)); }, 60000));
}

TEST_F(SizingTest, FrozenViewsChangeOnlyTheirFrameUntilSettled)
{
    session->ensureStarted();
    const QSize before = grid();
    view()->freezePTYSize = true;
    view()->resize(300, 200);
    QTest::qWait(300);
    EXPECT_EQ(grid(), before);
    view()->settlePTYToCurrentSize();
    EXPECT_FALSE(view()->freezePTYSize);
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(300, 200)));
}

TEST_F(SizingTest, SmallFramesLeaveTheGridAlone)
{
    session->ensureStarted();
    const QSize before = grid();
    view()->resize(39, 300);
    view()->settlePTYToCurrentSize();
    EXPECT_EQ(grid(), before);
}

TEST_F(SizingTest, ApplyingASettledSizeResizesAtOnceAndEndsAFreeze)
{
    session->ensureStarted();
    view()->freezePTYSize = true;
    view()->applySettledSize(QSizeF(320, 240));
    EXPECT_FALSE(view()->freezePTYSize);
    EXPECT_EQ(view()->size(), QSize(320, 240));
    EXPECT_EQ(grid(), view()->gridSizeFor(QSizeF(320, 240)));
    // The size it has already: nothing but the end of a pending settle.
    view()->resize(330, 250);
    ASSERT_TRUE(view()->hasPendingSettle());
    view()->applySettledSize(QSizeF(330, 250));
    EXPECT_FALSE(view()->hasPendingSettle());
}

TEST_F(SizingTest, PlainFrameChangesBypassTheRules)
{
    const QSize before = grid();
    MorwickTerminalView::setNSViewFrameSize(view(), QSizeF(250, 180));
    EXPECT_EQ(view()->size(), QSize(250, 180));
    EXPECT_EQ(grid(), before);
}

} // namespace
