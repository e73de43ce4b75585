// The overlay scrim: fading in and out, removal, the dismiss click, and a
// fade-in that arrives during a fade-out.

#include "core/QuickOpenPanelView.h"
#include "core/QuickOpenScrimView.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

using namespace morwick;

namespace {

// Each test starts with a parentless scrim that holds a panel, beside a host that is already on
// screen. show() puts the scrim into the host; until then a fade-out has nothing to leave.
class Scrim : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(600, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        scrim = new QuickOpenScrimView;
        panel = new QuickOpenPanelView(scrim);
        panel->setGeometry(100, 42, 200, 100);
    }
    // A removed scrim has no parent, so the host would not delete it. The QPointer is null if the
    // scrim is already gone, and deleting null does nothing.
    void TearDown() override { delete scrim.data(); }

    void show()
    {
        scrim->setParent(&host);
        scrim->setGeometry(host.rect());
        scrim->fadeIn();
    }

    QWidget host;
    QPointer<QuickOpenScrimView> scrim;
    QuickOpenPanelView* panel = nullptr;
};

TEST_F(Scrim, withoutAHostFadingOutDoesNothing)
{
    bool called = false;
    scrim->fadeOutAndRemove([&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(scrim->isDismissing());
}

TEST_F(Scrim, withoutMotionItLeavesAtOnce)
{
    show();
    EXPECT_EQ(scrim->alpha(), 1.0);
    bool called = false;
    scrim->fadeOutAndRemove([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(scrim->parentWidget(), nullptr);
    EXPECT_EQ(scrim->alpha(), 1.0);
}

TEST_F(Scrim, aClickOnTheDimmedAreaDismissesAndOnThePanelDoesNot)
{
    show();
    int dismissals = 0;
    scrim->onDismiss = [&] { ++dismissals; };
    // The points are local to the widget clicked: (20, 20) in the panel is (120, 62) in the scrim,
    // while (5, 300) lies left of and below the panel.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(dismissals, 0);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(5, 300));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(Scrim, aFadeInDuringAFadeOutKeepsItShown)
{
    // The other tests see each fade finish at once, which would leave no fade-out to interrupt.
    scrim->setAnimationOverride(true);
    show();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    bool removed = false;
    scrim->fadeOutAndRemove([&] { removed = true; });
    EXPECT_TRUE(scrim->isDismissing());
    EXPECT_EQ(scrim->parentWidget(), &host);
    scrim->fadeIn();
    EXPECT_FALSE(scrim->isDismissing());
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    // The cancelled fade-out gets 200 ms in which a leftover callback or removal would show
    // itself.
    QTest::qWait(200);
    EXPECT_FALSE(removed);
    EXPECT_EQ(scrim->parentWidget(), &host);

    scrim->fadeOutAndRemove([&] { removed = true; });
    ASSERT_EVENTUALLY(removed);
    EXPECT_EQ(scrim->parentWidget(), nullptr);
    EXPECT_FALSE(scrim->isDismissing());
    EXPECT_EQ(scrim->alpha(), 1.0);
}

} // namespace
