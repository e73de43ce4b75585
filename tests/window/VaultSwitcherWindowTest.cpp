/*
 * Drives the vault switcher through window commands, sidebar buttons and keys, and checks when it
 * shows, when it closes and how it takes turns with the other overlays. Commands go in through the
 * window controller, and the outcome is read from the overlays' own state. Focus and the opened
 * folder may settle later, so those two are polled for up to ten seconds.
 */
#include "sidebar/SidebarHeaderButton.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultStore.h"
#include "sidebar/VaultSwitcherController.h"
#include "window/CommandPaletteController.h"
#include "window/EditorColumnView.h"
#include "window/OverlayHostView.h"
#include "window/QuickOpenController.h"
#include "window/SidebarPresenter.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

namespace morwick::test {
namespace {

class VaultSwitcherWindow : public WindowFixture {
protected:
    VaultSwitcherController& switcher() const { return *controller->vaultSwitcher(); }
    void perform(const char* action) { controller->perform(QString::fromLatin1(action), nullptr); }
    // The sidebar on screen, for its buttons.
    void showSidebar() { controller->sidebarPresenter().setSidebarVisible(true, false); }
};

TEST_F(VaultSwitcherWindow, TheCommandAndTheSidebarButtonsToggleItOverTheEditorColumn)
{
    EXPECT_TRUE(controller->respondsTo(QStringLiteral("switchVault:")));
    perform("switchVault:");
    ASSERT_TRUE(switcher().isShowing());
    EXPECT_EQ(switcher().scrim()->parentWidget(), controller->editorColumn()->overlayHost());
    perform("switchVault:");
    EXPECT_FALSE(switcher().isShowing());

    // Without a folder the sidebar offers "Choose Vault…".
    showSidebar();
    QPushButton* choose = controller->sidebar()->emptyStates().chooseVaultButton();
    ASSERT_NE(choose, nullptr);
    choose->click();
    EXPECT_TRUE(switcher().isShowing());
    // The other button opened the switcher, and this one closes it: both act on the same state.
    controller->sidebar()->vaultButton().headerButton()->click();
    EXPECT_FALSE(switcher().isShowing());
}

TEST_F(VaultSwitcherWindow, OneOverlayAtATimeWithTheSwitcher)
{
    // Nothing is closed by hand between the steps, so each overlay that disappears was closed by
    // the opening of the next.
    perform("showQuickOpen:");
    ASSERT_TRUE(controller->quickOpen()->isShown());
    perform("switchVault:");
    EXPECT_FALSE(controller->quickOpen()->isShown());
    EXPECT_TRUE(switcher().isShowing());
    perform("showCommandPalette:");
    EXPECT_FALSE(switcher().isShowing());
    EXPECT_TRUE(controller->commandPalette()->isShown());
    showSidebar();
    controller->sidebar()->vaultButton().headerButton()->click();
    EXPECT_FALSE(controller->commandPalette()->isShown());
    EXPECT_TRUE(switcher().isShowing());
    controller->dismissOverlays();
    EXPECT_FALSE(switcher().isShowing());
}

TEST_F(VaultSwitcherWindow, ChoosingAVaultOpensItHereAndEscapeGivesTheEditorTheKeyboard)
{
    // Cleaned of redundant separators, so that the path can be compared as text with the root
    // folder at the end.
    const QString vault = QDir::cleanPath(folder.path());
    VaultStore::add(vault);
    perform("switchVault:");
    ASSERT_TRUE(switcher().isShowing());
    QTest::keyClick(switcher().table(), Qt::Key_Escape);
    EXPECT_FALSE(switcher().isShowing());
    // Holds for a focused widget inside the pane's view, not for the view itself.
    QTRY_VERIFY_WITH_TIMEOUT(pane()->view()->isAncestorOf(QApplication::focusWidget()), 10000);

    perform("switchVault:");
    ASSERT_TRUE(switcher().isShowing());
    ASSERT_FALSE(switcher().rows().empty());
    ASSERT_EQ(switcher().rows().front().kind, VaultSwitcherRow::Kind::vault);
    // Row 0 is known to be a vault from the check above, so Return chooses a vault and not another
    // kind of row.
    switcher().table()->setCurrentIndex(switcher().table()->model()->index(0, 0));
    QTest::keyClick(switcher().table(), Qt::Key_Return);
    EXPECT_FALSE(switcher().isShowing());
    QTRY_COMPARE_WITH_TIMEOUT(controller->sidebar()->rootFolder().value_or(QString()), vault, 10000);
}

} // namespace
} // namespace morwick::test
