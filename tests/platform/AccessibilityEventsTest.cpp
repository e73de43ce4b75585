/*
 * Posts accessibility events and checks where they go: to an installed listener, or to Qt when
 * there is none. The listener is shared by the whole process, so the fixture clears it after each
 * test.
 */
#include "platform/AccessibilityEvents.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace morwick;

namespace {

// Restores Qt's layer as the destination whatever the test did.
class AccessibilityEventsTest : public ::testing::Test {
protected:
    void TearDown() override { AccessibilityEvents::setListener({}); }
};

TEST_F(AccessibilityEventsTest, NothingListensOnAPlatformWithoutABridge)
{
    // The offscreen platform has no accessibility bridge: Qt is never
    // active, and a posted event goes nowhere.
    ASSERT_FALSE(QAccessible::isActive());
    EXPECT_FALSE(AccessibilityEvents::listening());
    QWidget widget;
    QAccessibleEvent event(&widget, QAccessible::NameChanged);
    AccessibilityEvents::post(event);
}

TEST_F(AccessibilityEventsTest, AListenerHearsEveryEventUntilItIsReplaced)
{
    QWidget widget;
    std::vector<std::pair<QAccessible::Event, QObject*>> heard;
    const AccessibilityEvents::Listener before
        = AccessibilityEvents::setListener([&](QAccessibleEvent& e) { heard.emplace_back(e.type(), e.object()); });
    // setListener() hands back the listener it replaces; an empty one shows that none was set
    // before.
    EXPECT_FALSE(before);
    EXPECT_TRUE(AccessibilityEvents::listening());
    QAccessibleEvent created(&widget, QAccessible::ObjectCreated);
    AccessibilityEvents::post(created);
    QAccessibleEvent renamed(&widget, QAccessible::NameChanged);
    AccessibilityEvents::post(renamed);
    // Both events are already here without any event processing, so post() calls the listener
    // directly.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(QAccessible::ObjectCreated, static_cast<QObject*>(&widget)));
    EXPECT_EQ(heard[1].first, QAccessible::NameChanged);

    // The replaced listener comes back, and the empty one passed in ends the listening. Posting
    // the same event once more must leave the count at 2.
    EXPECT_TRUE(AccessibilityEvents::setListener({}));
    EXPECT_FALSE(AccessibilityEvents::listening());
    AccessibilityEvents::post(renamed);
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
