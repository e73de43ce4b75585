#include "core/AppSettings.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "window/StatusBarView.h"
#include "window/TabBarView.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace morwick {
namespace {

class SidebarWindowTest : public test::WindowFixture {
protected:
    void TearDown() override
    {
        MorwickWindowController::setTrafficLightGutter(0);
        WindowFixture::TearDown();
    }

    SidebarViewController* sidebar() const { return controller->sidebar(); }
    void openFolder() { controller->applyFolder(folder.path()); }
    QModelIndex row(const QString& name) const
    {
        return sidebar()->treeModel()->indexOfPath(QDir::cleanPath(folder.filePath(name)));
    }
    void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        SidebarOutlineView* outline = sidebar()->outlineView();
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, modifiers, outline->visualRect(row(name)).center());
    }
    QStringList tabPaths() const
    {
        QStringList paths;
        for (const PaneViewController::Tab& tab : pane()->tabs())
            paths << tab.document->filePath().value_or(QString());
        return paths;
    }
    void perform(const char* action) { controller->perform(QString::fromLatin1(action), nullptr); }
    QString message() const { return controller->statusBar()->messageText(); }
    QAction* tabMenuItem(QMenu& menu, const QString& title) const
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(SidebarWindowTest, AClickReplacesACleanActiveTabAndCtrlClickAddsOne)
{
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    const QString b = write(QStringLiteral("b.txt"), "b\n");
    const QString c = write(QStringLiteral("c.txt"), "c\n");
    openFolder();
    ASSERT_TRUE(sidebar()->outlineView()->isVisible());
    click(QStringLiteral("a.txt"));
    ASSERT_EQ(tabPaths(), QStringList{a});
    click(QStringLiteral("b.txt"));
    EXPECT_EQ(tabPaths(), QStringList{b});
    click(QStringLiteral("c.txt"), Qt::ControlModifier);
    EXPECT_EQ(tabPaths(), (QStringList{b, c}));

    // The title step marks the active file's row.
    EXPECT_EQ(QModelIndex(sidebar()->outlineView()->activeItem()), row(QStringLiteral("c.txt")));

    // An edited active tab is kept: the click adds a tab after it.
    type(*pane()->activeDocument(), QStringLiteral("edit"));
    click(QStringLiteral("a.txt"));
    EXPECT_EQ(tabPaths(), (QStringList{b, c, a}));
}

TEST_F(SidebarWindowTest, RevealingTheActiveFileShowsItsRowOrSaysWhyNot)
{
    controller->newTab();
    perform("revealInSidebar:");
    EXPECT_EQ(message(), QStringLiteral("Save the file to reveal it"));

    const QString nested = write(QStringLiteral("docs/deep/notes.md"), "# notes\n");
    controller->open(nested, std::nullopt, true, OpenPolicy::insertAfterActive);
    perform("revealInSidebar:");
    EXPECT_EQ(message(), QStringLiteral("Open a folder first"));

    openFolder();
    controller->setSidebarVisible(false, false);
    perform("revealInSidebar:");
    ASSERT_EVENTUALLY(controller->isSidebarShown());
    ASSERT_NE(sidebar()->selectedNode(), nullptr);
    EXPECT_EQ(sidebar()->selectedNode()->path(), nested);
    EXPECT_TRUE(sidebar()->outlineView()->isExpanded(row(QStringLiteral("docs/deep"))));

    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("x.txt"));
    QFile(outside).open(QIODevice::WriteOnly);
    controller->revealInSidebar(outside);
    EXPECT_EQ(message(), QStringLiteral("Can't show this file in the sidebar"));
}

TEST_F(SidebarWindowTest, TogglePinPinsTheActiveFileAndTheTabShowsIt)
{
    controller->newTab();
    perform("togglePin:");
    EXPECT_EQ(message(), QStringLiteral("Save the file to pin it"));
    EXPECT_TRUE(PinStore::storedPaths().isEmpty());

    const QString notes = write(QStringLiteral("notes.txt"), "n\n");
    controller->open(notes, std::nullopt, true, OpenPolicy::insertAfterActive);
    perform("togglePin:");
    EXPECT_EQ(PinStore::storedPaths(), QStringList{notes});
    const int index = pane()->activeIndex();
    EXPECT_TRUE(pane()->tabBar()->items().value(index).isPinned);
    perform("togglePin:");
    EXPECT_TRUE(PinStore::storedPaths().isEmpty());
    EXPECT_FALSE(pane()->tabBar()->items().value(index).isPinned);
}

TEST_F(SidebarWindowTest, TheTabMenuRevealsAndPinsASavedFile)
{
    const QString notes = write(QStringLiteral("notes.txt"), "n\n");
    openFolder();
    controller->open(notes, std::nullopt, true, OpenPolicy::insertAfterActive);
    controller->setSidebarVisible(false, false);
    TabBarView* bar = pane()->tabBar();
    const int index = pane()->activeIndex();

    std::unique_ptr<QMenu> menu(bar->menuFor(bar->tabRect(index).center()));
    ASSERT_TRUE(menu);
    QAction* pin = tabMenuItem(*menu, QStringLiteral("Pin File"));
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isEnabled());
    pin->trigger();
    EXPECT_TRUE(PinStore::isPinned(notes));

    menu.reset(bar->menuFor(bar->tabRect(index).center()));
    EXPECT_NE(tabMenuItem(*menu, QStringLiteral("Unpin File")), nullptr);
    QAction* reveal = tabMenuItem(*menu, QStringLiteral("Reveal in Sidebar"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_TRUE(reveal->isEnabled());
    reveal->trigger();
    ASSERT_EVENTUALLY(controller->isSidebarShown());
    EXPECT_EQ(sidebar()->selectedNode()->path(), notes);
}

TEST_F(SidebarWindowTest, TheModeButtonsAskTheWindow)
{
    write(QStringLiteral("a.txt"), "a\n");
    openFolder();
    QTest::mouseClick(sidebar()->pinnedButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::pinned);
    QTest::mouseClick(sidebar()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::search);
    EXPECT_TRUE(controller->isProjectSearchShown());
    QTest::mouseClick(sidebar()->filesButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::files);
    EXPECT_FALSE(controller->isProjectSearchShown());
    perform("togglePinnedList:");
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::pinned);
    perform("togglePinnedList:");
    EXPECT_EQ(sidebar()->mode(), SidebarViewController::Mode::files);
    perform("toggleSidebarVisibility:");
    ASSERT_EVENTUALLY(!controller->isSidebarShown());
}

TEST_F(SidebarWindowTest, FocusFileTreeGivesTheTreeTheKeyboard)
{
    EXPECT_FALSE(controller->focusFileTree());
    write(QStringLiteral("a.txt"), "a\n");
    openFolder();
    controller->setSidebarVisible(false, false);
    EXPECT_TRUE(controller->focusFileTree());
    EXPECT_TRUE(controller->isSidebarShown());
    EXPECT_EQ(controller->window()->focusWidget(), sidebar()->outlineView());
}

TEST_F(SidebarWindowTest, TheTitleStepSetsTheHeaderTooltip)
{
    openFolder();
    EXPECT_TRUE(sidebar()->headerButton()->toolTip().startsWith(QStringLiteral("Folder, not a vault — ")));
}

struct GutterCase {
    double gutter;
    bool sidebarShown;
    double sidebarInset;
    double tabInset;
};

class SidebarGutterTest : public SidebarWindowTest, public ::testing::WithParamInterface<GutterCase> {};

TEST_P(SidebarGutterTest, TheViewAtTheTopLeftMakesRoomForTheWindowButtons)
{
    AppSettings::setSidebarSide(AppSettings::SidebarSide::left);
    MorwickWindowController::setTrafficLightGutter(GetParam().gutter);
    controller->setSidebarVisible(GetParam().sidebarShown, false);
    controller->applyTrafficLightGutter();
    EXPECT_EQ(sidebar()->trafficLightInset(), GetParam().sidebarInset);
    EXPECT_EQ(pane()->tabBar()->trafficLightInset(), GetParam().tabInset);
}

INSTANTIATE_TEST_SUITE_P(Table, SidebarGutterTest,
                         ::testing::Values(GutterCase{0, true, 0, 0}, GutterCase{68, true, 68, 0},
                                           GutterCase{68, false, 0, 68}));

} // namespace morwick
