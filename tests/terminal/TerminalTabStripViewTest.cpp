#include "core/ChromeMetrics.h"
#include "support/Wait.h"
#include "terminal/TerminalTabStripView.h"
#include "widgets/ChromeButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <memory>

namespace morwick {
namespace {

// A shown strip of four tabs, the first selected, recording its callbacks.
class Strip : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 36);
        strip = new TerminalTabStripView(window.get());
        strip->setGeometry(0, 0, 900, 36);
        for (int i = 0; i < 4; ++i)
            ids << QUuid::createUuid();
        strip->setTabs({QStringLiteral("zsh"), QStringLiteral("zsh 2"), QStringLiteral("build"), QStringLiteral("logs")},
                       ids, 0);
        strip->onSelect = [this](int index) { log << QStringLiteral("select %1").arg(index); };
        strip->onCloseTab = [this](int index) { log << QStringLiteral("close %1").arg(index); };
        strip->onRenameTab = [this](const QUuid& id) { log << QStringLiteral("rename %1").arg(ids.indexOf(id)); };
        strip->onReorder = [this](int from, int to) { log << QStringLiteral("move %1 %2").arg(from).arg(to); };
        strip->onNewSession = [this] { log << QStringLiteral("new"); };
        strip->onHideDrawer = [this] { log << QStringLiteral("hide"); };
        window->show();
    }

    QPoint centre(int index) { return strip->tabRect(index).center().toPoint(); }
    QPoint closeCentre(int index) { return strip->closeBox(index).center().toPoint(); }

    std::unique_ptr<QWidget> window;
    TerminalTabStripView* strip = nullptr;
    QList<QUuid> ids;
    QStringList log;
};

TEST_F(Strip, TabsShareTheWidthAndButtonsSitAtTheRight)
{
    // Short titles take their natural widths, side by side from the margin,
    // at least the smallest width.
    strip->rebuildTabLayoutIfNeeded();
    ASSERT_EQ(strip->tabFrames().size(), 4u);
    EXPECT_EQ(strip->tabFrames()[0].x, Chrome::pad(6));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(strip->tabFrames()[i].width, Chrome::pad(64));
        if (i > 0) {
            EXPECT_EQ(strip->tabFrames()[i].x, strip->tabFrames()[i - 1].x + strip->tabFrames()[i - 1].width);
        }
    }
    EXPECT_EQ(strip->tabRect(1).width(), strip->tabFrames()[1].width - Chrome::pad(1));
    EXPECT_EQ(strip->hideButton()->geometry().right() + 1, 900 - int(Chrome::pad(6)));
    EXPECT_LT(strip->newButton()->geometry().right(), strip->hideButton()->geometry().left());

    // Too many for the room: equal shares of what is left, at least a point.
    QStringList titles;
    QList<QUuid> many;
    for (int i = 0; i < 40; ++i) {
        titles << QStringLiteral("a rather long title of a terminal %1").arg(i);
        many << QUuid::createUuid();
    }
    strip->setTabs(titles, many, 0);
    strip->rebuildTabLayoutIfNeeded();
    const double room = 900 - (Chrome::pad(10) + 2 * (Chrome::pad(26) + Chrome::pad(1))) - 2 * Chrome::pad(6);
    EXPECT_EQ(strip->tabFrames()[5].width, std::floor(room / 40));
}

TEST_F(Strip, PressesSelectAndTheDrawnCloseBoxCloses)
{
    QTest::mouseClick(strip, Qt::LeftButton, {}, centre(2));
    QTest::mouseClick(strip, Qt::LeftButton, {}, centre(0));
    // The selected tab draws its close box.
    QTest::mouseClick(strip, Qt::LeftButton, {}, closeCentre(0));
    EXPECT_EQ(log, (QStringList{QStringLiteral("select 2"), QStringLiteral("select 0"), QStringLiteral("close 0")}));
}

// A close box answers only where it is drawn: on a tab the pointer has not
// been over, its place is part of the tab.
TEST_F(Strip, AnUndrawnCloseBoxSelectsInstead)
{
    EXPECT_FALSE(strip->showsCloseBox(3));
    QTest::mouseClick(strip, Qt::LeftButton, {}, closeCentre(3));
    EXPECT_EQ(log, QStringList{QStringLiteral("select 3")});
    log.clear();
    QTest::mouseMove(strip, closeCentre(2));
    ASSERT_EVENTUALLY(strip->hoveredIndex() == 2 && strip->hoveredClose());
    EXPECT_TRUE(strip->showsCloseBox(2));
    QTest::mouseClick(strip, Qt::LeftButton, {}, closeCentre(2));
    EXPECT_EQ(log, QStringList{QStringLiteral("close 2")});
}

TEST_F(Strip, HoverFollowsThePointerOntoTheCloseBox)
{
    QTest::mouseMove(strip, centre(1));
    ASSERT_EVENTUALLY(strip->hoveredIndex() == 1);
    EXPECT_FALSE(strip->hoveredClose());
    QTest::mouseMove(strip, closeCentre(1));
    ASSERT_EVENTUALLY(strip->hoveredClose());
    EXPECT_EQ(strip->hoveredIndex(), 1);
    QTest::mouseMove(strip, QPoint(880 - int(Chrome::pad(80)), 30));
    ASSERT_EVENTUALLY(!strip->hoveredIndex());
}

TEST_F(Strip, AMiddleClickClosesTheTabUnderIt)
{
    QTest::mouseClick(strip, Qt::MiddleButton, {}, centre(3));
    EXPECT_EQ(log, QStringList{QStringLiteral("close 3")});
}

struct Drag {
    int from;
    int over;       // the tab whose centre the release is measured from
    QPointF offset; // from that centre
    QString expected;
};

// A press on a tab, one move with the button held, and the release.
class Dragging : public Strip, public ::testing::WithParamInterface<Drag> {
protected:
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, strip->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    }
};

TEST_P(Dragging, ReordersPastTheThreshold)
{
    const Drag drag = GetParam();
    const QPointF start = strip->tabRect(drag.from).center();
    const QPointF end = strip->tabRect(drag.over).center() + drag.offset;
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QStringList expected{QStringLiteral("select %1").arg(drag.from)};
    if (!drag.expected.isEmpty())
        expected << drag.expected;
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(strip->dragArmed());
    EXPECT_FALSE(strip->dragGhost().panel());
}

INSTANTIATE_TEST_SUITE_P(
    Strip, Dragging,
    ::testing::Values(Drag{0, 0, QPointF(4.0, 0), QString()},                    // exactly 4 points: a click
                      Drag{0, 0, QPointF(4.1, 0), QString()},                    // a drag into its own slot
                      Drag{0, 3, QPointF(10, 0), QStringLiteral("move 0 3")},    // past the last tab's centre
                      Drag{0, 3, QPointF(10, 300), QStringLiteral("move 0 3")},  // far below the strip
                      Drag{3, 1, QPointF(-10, 0), QStringLiteral("move 3 1")},   // before tab 1
                      Drag{2, 2, QPointF(10, 0), QString()},                     // just after itself
                      Drag{2, 2, QPointF(-10, 0), QString()}));                  // just before itself

TEST_F(Strip, ADragFloatsASnapshotAndLeavesAGap)
{
    QTest::mousePress(strip, Qt::LeftButton, {}, centre(1));
    const QPointF over = strip->tabRect(2).center() + QPointF(20, 0);
    QMouseEvent move(QEvent::MouseMove, over, strip->mapToGlobal(over), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    EXPECT_TRUE(strip->dragArmed());
    EXPECT_EQ(strip->dropIndex(), 3);
    EXPECT_TRUE(strip->dragGhost().panel() || !strip->stripGhost().isNull());
    const QPixmap snapshot = strip->snapshot(strip->tabRect(1));
    EXPECT_EQ(snapshot.deviceIndependentSize().toSize(), strip->tabRect(1).toAlignedRect().size());
    // Outside the rounded top corners the snapshot is clear.
    EXPECT_EQ(snapshot.toImage().pixelColor(0, 0).alpha(), 0);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, over.toPoint());
    EXPECT_EQ(log.last(), QStringLiteral("move 1 2"));
    EXPECT_FALSE(strip->dragGhost().panel());
    EXPECT_TRUE(strip->stripGhost().isNull());
}

TEST_F(Strip, TheMenuRenamesAndClosesTheTabItWasOpenedOn)
{
    EXPECT_EQ(strip->menuFor(QPointF(880 - Chrome::pad(80), 20)), nullptr);
    std::unique_ptr<QMenu> menu(strip->menuFor(centre(2)));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Rename Tab…"), QStringLiteral("Close Tab")}));
    EXPECT_TRUE(log.isEmpty()); // the right click selects nothing
    // The tabs move while the menu is open: the item follows its tab.
    strip->setTabs({QStringLiteral("build"), QStringLiteral("zsh")}, {ids[2], ids[0]}, 0);
    menu->actions()[1]->trigger();
    menu->actions()[0]->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("close 0"), QStringLiteral("rename 2")}));
    // Gone meanwhile: Close Tab does nothing.
    strip->setTabs({QStringLiteral("zsh")}, {ids[0]}, 0);
    menu->actions()[1]->trigger();
    EXPECT_EQ(log.size(), 2);
}

TEST_F(Strip, TheButtonsAskForANewTerminalAndToHide)
{
    QTest::mouseClick(strip->newButton(), Qt::LeftButton);
    QTest::mouseClick(strip->hideButton(), Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{QStringLiteral("new"), QStringLiteral("hide")}));
}

} // namespace
} // namespace morwick
