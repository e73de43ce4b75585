// Each window asks the services it was made with, and nothing else: two
// windows, one with services of its own and one made without any.
#include "widgets/ChromeButton.h"
#include "window/ClosedTabStack.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/StatusBarView.h"
#include "window/WindowServices.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHash>

#include <memory>

namespace morwick {
namespace {

TEST(WindowServices, AWindowAsksTheServicesItWasMadeWithAndAWindowWithoutThemWorksAlone)
{
    QHash<QString, QString> written;
    auto services = std::make_shared<WindowServices>();
    services->pendingUpdate = [] { return std::optional<QString>(QStringLiteral("2.0")); };
    services->scratchStore.write = [&written](const QHash<QString, QString>& texts) {
        written.insert(texts);
        return true;
    };
    services->scratchStore.read = [&written](const QString& id) -> std::optional<QString> {
        return written.contains(id) ? std::optional<QString>(written.value(id)) : std::nullopt;
    };
    services->routing.makeWindow = []() -> MorwickWindowController* { return nullptr; };

    MorwickWindowController served(false, services);
    MorwickWindowController alone(false);
    EXPECT_EQ(&served.services(), services.get());
    EXPECT_FALSE(alone.services().routing.makeWindow);

    // The update waiting shows in the served window's status bar only.
    EXPECT_FALSE(served.statusBar()->updateButton()->isHidden());
    EXPECT_TRUE(alone.statusBar()->updateButton()->isHidden());

    // A closed tab's text goes to the served window's store; the other
    // window keeps its own in memory.
    ClosedTabStack& servedTabs = served.documentOpener().closedTabs();
    ASSERT_TRUE(servedTabs.push(std::nullopt, 0, 0, QStringLiteral("draft")));
    ASSERT_EQ(written.size(), 1);
    ClosedTabStack& aloneTabs = alone.documentOpener().closedTabs();
    ASSERT_TRUE(aloneTabs.push(std::nullopt, 0, 0, QStringLiteral("kept here")));
    EXPECT_EQ(written.size(), 1);
    ClosedTabStack restored(services->scratchStore);
    restored.setEntries(servedTabs.entries());
    EXPECT_EQ(restored.takeKeptText(servedTabs.entries().first()), QStringLiteral("draft"));
}

} // namespace
} // namespace morwick
