/*
 * Stores a key binding for the user, launches the application in this process and looks up the
 * menu item by its action name to find the chord on it. The same chord is then pressed in a second
 * window, where it must open a further one. Last, the binding is removed while the application
 * runs.
 */
#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/KeyBindingPrinting.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/MenuItem.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QWidget>

using namespace morwick;

namespace {

// Null while there is no main menu, or when no visible item has the action: test the result before
// using it.
MenuItem* installedItem(const QString& action)
{
    QMenu* menu = MainMenu::mainMenu();
    if (!menu)
        return nullptr;
    for (QAction* item : ShortcutOverrides::everyItem(menu->actions())) {
        auto* menuItem = qobject_cast<MenuItem*>(item);
        if (menuItem && menuItem->actionName() == action && menuItem->isVisible())
            return menuItem;
    }
    return nullptr;
}

constexpr KeyBinding::Modifiers shiftCommand = KeyBinding::shift | KeyBinding::command;

TEST(InstalledShortcuts, TheUsersBindingsReachTheMenuOfEveryWindow)
{
    ShortcutOverrides::write({{QStringLiteral("newWindow:"), KeyBinding("y", shiftCommand)}});
    const auto delegate = morwick::test::launch();
    ASSERT_TRUE(installedItem(QStringLiteral("newWindow:")));
    EXPECT_EQ(installedItem(QStringLiteral("newWindow:"))->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));

    // The chord works in a second window too.
    QWidget* second = delegate->makeWindow(true)->window();
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    QTest::keyClick(second, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    // One window from the launch, one from makeWindow and one from the chord: 1 + 1 + 1 = 3.
    ASSERT_EVENTUALLY(delegate->windowControllers().size() == 3);

    // Removing the binding rebuilds the menu without it.
    ShortcutOverrides::set(KeyBinding::unbound(), QStringLiteral("newWindow:"));
    // Looked up again at each poll, as a rebuild may replace the item.
    ASSERT_EVENTUALLY(installedItem(QStringLiteral("newWindow:")) && installedItem(QStringLiteral("newWindow:"))->shortcut().isEmpty());
}

} // namespace
