// What every strip of tabs does alike, on a strip that says only what its
// tabs are: hover, presses, the context menu, the frames and the snapshot a
// dragged tab is shown with.
#include "core/ChromeMetrics.h"
#include "support/Wait.h"
#include "widgets/TabStripView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <memory>

namespace morwick {
namespace {

// Three plain tabs; the hovered tab shows its close box; the menu has one
// item naming its tab. Every press is written down.
class SampleTabStrip final : public TabStripView {
public:
    explicit SampleTabStrip(QWidget* parent)
        : TabStripView(TabStripInteraction::SecondClick::ignored, 2, parent)
    {
    }

    // A null result tells the caller there is no menu here. Otherwise the strip is the menu's
    // parent, and lastMenu lets a test watch it.
    QMenu* menuFor(const QPointF& point) override
    {
        const std::optional<int> index = interaction().openMenu(point);
        if (!index)
            return nullptr;
        auto* menu = new QMenu(this);
        menu->addAction(QStringLiteral("Close %1").arg(titles.at(*index)));
        lastMenu = menu;
        return menu;
    }

    QStringList titles{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    QStringList presses;
    // Goes null by itself when the menu is deleted, so a test can wait for the deletion without
    // holding a dangling pointer.
    QPointer<QMenu> lastMenu;

protected:
    int tabCount() const override { return int(titles.size()); }
    QStringList tabTitles() const override { return titles; }
    // An empty hover equals no index, so no box is shown until the pointer has reached a tab.
    // Tests that press a box must hover its tab first.
    bool showsCloseBox(int index) override { return hoveredIndex() == index; }
    // Each outcome except none leaves one entry, so the list shows the order of presses as well as
    // what they meant.
    void tabPressed(const TabStripInteraction::Outcome& outcome, const QPointF&) override
    {
        using Action = TabStripInteraction::Action;
        switch (outcome.action) {
        case Action::selectTab:
            presses << QStringLiteral("select %1").arg(outcome.index);
            break;
        case Action::closeTab:
            presses << QStringLiteral("close %1").arg(outcome.index);
            break;
        case Action::pressStrip:
            presses << QStringLiteral("strip");
            break;
        case Action::doubleClickStrip:
            presses << QStringLiteral("strip twice");
            break;
        case Action::none:
            break;
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Tabs are painted as plain blue rectangles with square corners, so a clear corner in a
        // snapshot must come from the snapshot itself.
        painter.fillRect(rect(), Qt::white);
        for (int i = 0; i < tabCount(); ++i)
            painter.fillRect(tabRect(i), Qt::blue);
    }
};

class TabStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 36);
        strip = new SampleTabStrip(window.get());
        strip->setGeometry(0, 0, 700, 36);
        window->show();
        // Pointer events and menus need a window that is really on screen; a failure here keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QPoint centre(int index) { return strip->tabRect(index).center().toPoint(); }
    // A point of the strip right of every tab.
    QPoint emptyStrip() { return QPoint(int(strip->tabRect(2).right()) + 20, 18); }

    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it must not be deleted here.
    SampleTabStrip* strip = nullptr;
};

TEST_F(TabStrip, TabsAreMeasuredFromTheWindowButtonsAndAgainWhenThatRoomChanges)
{
    strip->rebuildTabLayoutIfNeeded();
    ASSERT_EQ(strip->tabFrames().size(), 3u);
    EXPECT_EQ(strip->tabFrames()[0].x, Chrome::pad(6));
    // No rebuild is asked for after this: the tabRect call that follows must already answer from
    // the new inset, and agree with the stored frames.
    strip->setWindowButtonInset(40);
    const double left = strip->tabRect(0).left();
    EXPECT_EQ(left, strip->tabFrames()[0].x);
    EXPECT_EQ(left, 40 + Chrome::pad(6));
    // Index 3 is one past the last tab.
    EXPECT_TRUE(strip->tabRect(3).isNull());
    EXPECT_TRUE(strip->tabRect(1).contains(strip->closeBox(1)));
}

TEST_F(TabStrip, ThePointerMovesTheHoverAndLeavingClearsIt)
{
    QTest::mouseMove(strip, centre(1));
    // The move may be delivered only after the event loop has run, hence the wait.
    ASSERT_EVENTUALLY(strip->hoveredIndex() == 1);
    QTest::mouseMove(strip, emptyStrip());
    ASSERT_EVENTUALLY(!strip->hoveredIndex());
    QTest::mouseMove(strip, centre(2));
    ASSERT_EVENTUALLY(strip->hoveredIndex() == 2);
    QEvent leave(QEvent::Leave);
    // sendEvent runs the handler before it returns, so the hover can be checked at once.
    QApplication::sendEvent(strip, &leave);
    EXPECT_FALSE(strip->hoveredIndex());
}

TEST_F(TabStrip, PressesSelectCloseAndReachTheStrip)
{
    QTest::mouseClick(strip, Qt::LeftButton, {}, centre(1));
    QTest::mouseClick(strip, Qt::MiddleButton, {}, centre(2));
    // A middle press outside the tabs is not the strip's.
    QTest::mouseClick(strip, Qt::MiddleButton, {}, emptyStrip());
    QTest::mouseClick(strip, Qt::LeftButton, {}, emptyStrip());
    // The close box of the hovered tab closes it.
    QTest::mouseMove(strip, centre(0));
    // The box counts as shown only once the hover has arrived; without this wait the click could
    // be taken for one on the tab's body and select it.
    ASSERT_EVENTUALLY(strip->hoveredIndex() == 0);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->closeBox(0).center().toPoint());
    EXPECT_EQ(strip->presses, (QStringList{QStringLiteral("select 1"), QStringLiteral("close 2"),
                                           QStringLiteral("strip"), QStringLiteral("close 0")}));
    // The second press of a double click reaches the interaction as one.
    const QPointF empty = emptyStrip();
    QMouseEvent second(QEvent::MouseButtonDblClick, empty, strip->mapToGlobal(empty), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    // The strip ignores second clicks on bodies, but off the tabs one is reported as its own
    // action.
    QApplication::sendEvent(strip, &second);
    EXPECT_EQ(strip->presses.last(), QStringLiteral("strip twice"));
}

TEST_F(TabStrip, TheContextMenuIsTheTabsUnderThePointerAndNoneOutsideTheTabs)
{
    QContextMenuEvent overTab(QContextMenuEvent::Mouse, centre(2), strip->mapToGlobal(centre(2)));
    QApplication::sendEvent(strip, &overTab);
    EXPECT_TRUE(overTab.isAccepted());
    ASSERT_TRUE(strip->lastMenu);
    EXPECT_EQ(strip->lastMenu->actions().first()->text(), QStringLiteral("Close gamma"));
    // menuFor does not set this attribute, so it has to come from the base class, which thereby
    // ties the menu's life to its closing.
    EXPECT_TRUE(strip->lastMenu->testAttribute(Qt::WA_DeleteOnClose));
    ASSERT_EVENTUALLY(strip->lastMenu->isVisible());
    strip->lastMenu->close();
    // Deletion on close is deferred, so the pointer empties a little later.
    ASSERT_EVENTUALLY(!strip->lastMenu);

    QContextMenuEvent outside(QContextMenuEvent::Mouse, emptyStrip(), strip->mapToGlobal(emptyStrip()));
    QApplication::sendEvent(strip, &outside);
    // Events start out accepted, so this shows that the strip turned it down, leaving it free to
    // go on to the parent.
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_FALSE(strip->lastMenu);
}

TEST_F(TabStrip, ADraggedTabIsShownAsDrawnInsideItsOutline)
{
    const QRectF tab = strip->tabRect(1);
    const QImage image = strip->snapshot(tab).toImage();
    ASSERT_FALSE(image.isNull());
    // The image is measured in device pixels: at a ratio of 2, one of 200 by 60 stands for a tab
    // of 100 by 30.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), tab.toAlignedRect().size());
    const QPoint middle(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(middle).rgb(), QColor(Qt::blue).rgb());
    // Outside the rounded top corner the snapshot is clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // A tab that does not exist has a null rectangle, and asking for its picture yields a null
    // pixmap.
    EXPECT_TRUE(strip->snapshot(QRectF()).isNull());
}

} // namespace
} // namespace morwick
