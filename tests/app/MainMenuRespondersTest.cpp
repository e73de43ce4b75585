// Every item of the real main menu finds a responder in a launched window:
// the command router reaches one for its action from some focus (the
// editor, the sidebar's tree, the terminal, the window itself), the window's
// controller and the application delegate being in every walk.

#include "app/MainMenu.h"
#include "TerminalDrawerFixture.h"

#include "core/Defaults.h"
#include "core/RecentDocuments.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "sidebar/SidebarOutlineView.h"
#include "sidebar/VaultStore.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <functional>
#include <utility>

using namespace morwick;

namespace {

// Items meant to have no responder: they stay disabled and say why in their
// tooltip.
const QHash<QString, QString>& withoutResponder()
{
    static const QHash<QString, QString> items{
        {ActionName::hideOtherApplications, QStringLiteral("the desktop lets no program hide other programs' windows")},
        {ActionName::toggleGrammarChecking, QStringLiteral("no grammar checker is available")},
    };
    return items;
}

// "File: Open Recent: notes.txt" for a failure message.
QString pathOf(const QAction* item, QMenu* main)
{
    QStringList titles{MainMenu::displayTitle(item)};
    for (QObject* parent = item->parent(); parent && parent != main; parent = parent->parent()) {
        if (auto* menu = qobject_cast<QMenu*>(parent))
            titles.prepend(MainMenu::displayTitle(menu->menuAction()));
    }
    return titles.join(QStringLiteral(": "));
}

class MainMenuResponders : public test::TerminalDrawerFixture {
protected:
    // The actions of `items` that the router finds a responder for while
    // `focus` has the window's keyboard focus.
    QSet<QString> reachedFrom(QWidget* focus, const QList<MenuItem*>& items) const
    {
        QWidget* window = controller->window();
        focus->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(test::waitUntil([&] { return window->focusWidget() == focus; })) << focus->metaObject()->className();
        QSet<QString> reached;
        for (MenuItem* item : items) {
            if (CommandRouter::target(item->actionName(), window))
                reached.insert(item->actionName());
        }
        return reached;
    }
};

TEST_F(MainMenuResponders, EveryItemReachesAResponderFromSomeFocusUnlessMeantToHaveNone)
{
    // The menus built from lists show an entry each: a recent file and a
    // vault.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("notes.txt"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_TRUE(written.write("notes\n") == 6 && written.flush());
    written.close();
    RecentDocuments::note(file);
    ASSERT_TRUE(QDir().mkpath(QDir(folder.path()).filePath(QStringLiteral("vault"))));
    Defaults::store().setStringList(VaultStore::key, {QDir(folder.path()).filePath(QStringLiteral("vault"))});
    MainMenu::rebuildVaultsMenu(MainMenu::liveVaultsMenu());
    QMenu* main = MainMenu::mainMenu();
    ASSERT_NE(main, nullptr);
    for (QMenu* menu : main->findChildren<QMenu*>()) {
        if (MainMenu::displayTitle(menu->menuAction()) == QLatin1String("Open Recent"))
            Q_EMIT menu->aboutToShow();
    }

    QList<MenuItem*> items;
    for (QAction* entry : ShortcutOverrides::everyItem(main->actions())) {
        if (auto* item = qobject_cast<MenuItem*>(entry))
            items << item;
    }
    QSet<QString> listed;
    for (const MenuItem* item : std::as_const(items))
        listed.insert(item->actionName());
    ASSERT_TRUE(listed.contains(ActionName::openRecentDocument)) << "no recent file in Open Recent";
    ASSERT_TRUE(listed.contains(ActionName::openVault)) << "no vault in Vaults";

    QWidget* window = controller->window();
    QSet<QString> reached;
    // The editor of the one pane, then the sidebar's tree (no responder of
    // its own: the walk goes on to the window's controller), then the window
    // itself.
    reached += reachedFrom(editorView(), items);
    SidebarOutlineView* tree = window->findChild<SidebarOutlineView*>();
    ASSERT_NE(tree, nullptr);
    reached += reachedFrom(tree, items);
    reached += reachedFrom(window, items);
    // A terminal of the drawer.
    std::shared_ptr<TerminalSession> shell = showFocusedShell();
    ASSERT_TRUE(shell);
    reached += reachedFrom(shell->terminalView(), items);

    for (const MenuItem* item : std::as_const(items)) {
        const QString action = item->actionName();
        if (withoutResponder().contains(action)) {
            EXPECT_FALSE(reached.contains(action))
                << action.toStdString() << " has a responder now: take it off the list of items without one";
            EXPECT_NE(item->toolTip(), item->text()) << action.toStdString() << " says not why it stays disabled";
        } else {
            EXPECT_TRUE(reached.contains(action))
                << pathOf(item, main).toStdString() << " (" << action.toStdString() << ") reaches no responder";
        }
    }
    for (auto it = withoutResponder().cbegin(); it != withoutResponder().cend(); ++it)
        EXPECT_TRUE(listed.contains(it.key())) << it.key().toStdString() << " is in no menu any more";
}

} // namespace
