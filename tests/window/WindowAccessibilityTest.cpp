// A window as a screen reader meets it: the window itself, what it is told
// when a tab is pressed or closed, and where the keyboard goes meanwhile.

#include "editor/EditorTextView.h"
#include "support/AccessibleEventRecorder.h"
#include "widgets/ChromeButton.h"
#include "window/StatusBarView.h"
#include "window/StatusTextButton.h"
#include "window/TabBarAccessible.h"
#include "window/TabBarView.h"
#include "window/WindowFixture.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace morwick::test {
namespace {

class WindowAccessibility : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QWidget* window = controller->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        controller->documentOpener().applyFolder(folder.path());
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            const QString path = write(QString::fromLatin1(name), QByteArray(name) + "\n");
            ASSERT_TRUE(controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive));
        }
        ASSERT_EQ(pane()->tabs().size(), 3);
        ASSERT_EQ(pane()->activeIndex(), 2);
        controller->focusPane(pane());
        ASSERT_EVENTUALLY(QApplication::focusWidget() == editor());
        m_focusConnection = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
            if (now)
                focused.push_back(now);
        });
    }

    void TearDown() override
    {
        QObject::disconnect(m_focusConnection);
        WindowFixture::TearDown();
    }

    EditorTextView* editor() const
    {
        const std::optional<PaneViewController::Tab> tab = pane()->activeTab();
        return tab ? tab->textView : nullptr;
    }

    QAccessibleInterface* tab(int index) const
    {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(pane()->tabBar());
        return bar ? bar->child(index) : nullptr;
    }

    // The tab elements the events of `type` were about, as indexes of
    // `ids`, in order (-1: another element).
    static std::vector<int> tabsOf(const AccessibleEventRecorder& recorder, QAccessible::Event type,
                                   const std::vector<QAccessible::Id>& ids)
    {
        std::vector<int> result;
        for (const AccessibleEventRecorder::Event& event : recorder.of(type)) {
            const auto found = std::find(ids.begin(), ids.end(), event.id);
            result.push_back(event.object || found == ids.end() ? -1 : int(found - ids.begin()));
        }
        return result;
    }

    std::vector<QAccessible::Id> tabIds() const
    {
        std::vector<QAccessible::Id> ids;
        for (int i = 0; i < pane()->tabs().size(); ++i)
            ids.push_back(QAccessible::uniqueId(tab(i)));
        return ids;
    }

    // Every widget that took the keyboard since the set-up.
    std::vector<QWidget*> focused;

private:
    QMetaObject::Connection m_focusConnection;
};

// Pressing a tab, as a screen reader does, checks it and unchecks the one
// that was selected, and the keyboard goes from the old tab's editor to the
// new one and nowhere in between (the status bar's syntax button used to
// take it on the way, and be announced).
TEST_F(WindowAccessibility, PressingATabChecksItAndHandsTheKeyboardStraightToItsEditor)
{
    const std::vector<QAccessible::Id> ids = tabIds();
    AccessibleEventRecorder recorder;
    tab(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(pane()->activeIndex(), 0);

    EXPECT_EQ(tabsOf(recorder, QAccessible::StateChanged, ids), (std::vector<int>{2, 0}));
    for (const AccessibleEventRecorder::Event& event : recorder.of(QAccessible::StateChanged))
        EXPECT_TRUE(event.changed.checked);
    EXPECT_TRUE(tab(0)->state().checked);
    EXPECT_FALSE(tab(2)->state().checked);

    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(focused, std::vector<QWidget*>{editor()});
    EXPECT_EQ(std::count(focused.begin(), focused.end(), controller->statusBar()->syntaxButton()), 0);
}

// Closing the active tab takes its element out of the bar's children,
// checks the tab that takes its place, and hands the keyboard straight to
// that tab's editor.
TEST_F(WindowAccessibility, ClosingTheActiveTabRemovesItsElementAndHandsTheKeyboardStraightOn)
{
    const std::vector<QAccessible::Id> ids = tabIds();
    AccessibleEventRecorder recorder;
    tab(2)->actionInterface()->doAction(TabBarAccessible::closeTabActionName());
    ASSERT_EVENTUALLY(pane()->tabs().size() == 2);
    ASSERT_EQ(pane()->activeIndex(), 1);

    ASSERT_EQ(tabsOf(recorder, QAccessible::ObjectDestroyed, ids), std::vector<int>{2});
    EXPECT_EQ(recorder.of(QAccessible::ObjectDestroyed)[0].name, QStringLiteral("c.txt"));
    EXPECT_EQ(tabsOf(recorder, QAccessible::StateChanged, ids), std::vector<int>{1});
    EXPECT_TRUE(tab(1)->state().checked);

    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(focused, std::vector<QWidget*>{editor()});
}

// Splitting the window hands the keyboard from the editor straight to the
// new split's editor: nothing on the way (the status bar's syntax button
// used to take it while the pane moved into the split, and be announced).
TEST_F(WindowAccessibility, SplittingHandsTheKeyboardStraightToTheNewSplitsEditor)
{
    AccessibleEventRecorder recorder;
    pane()->tabBar()->splitRightButton()->click();
    ASSERT_EQ(controller->panes().size(), 2);
    PaneViewController* added = controller->panes().value(1);
    const std::optional<PaneViewController::Tab> tab = added->activeTab();
    ASSERT_TRUE(tab.has_value());
    ASSERT_EVENTUALLY(QApplication::focusWidget() == tab->textView.data());

    EXPECT_EQ(focused, std::vector<QWidget*>{tab->textView.data()});
    for (const AccessibleEventRecorder::Event& event : recorder.of(QAccessible::Focus))
        EXPECT_EQ(event.object, tab->textView.data()) << "the reader was told the focus went to a "
                                                      << (event.object ? event.object->metaObject()->className() : "tab");
}

// The window is announced as a window, by its title.
TEST_F(WindowAccessibility, TheWindowIsAFrameNamedByItsTitle)
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(controller->window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    const QString expected = QStringLiteral("c.txt — ") + QFileInfo(folder.path()).fileName();
    EXPECT_EQ(title(), expected);
    EXPECT_EQ(window->text(QAccessible::Name), expected);

    AccessibleEventRecorder recorder;
    tab(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("a.txt — ") + QFileInfo(folder.path()).fileName());
    // The new name is told once, when the turn's changes are made.
    runQueuedEvents();
    int told = 0;
    for (const AccessibleEventRecorder::Event& e : recorder.of(QAccessible::NameChanged))
        told += e.object == controller->window() ? 1 : 0;
    EXPECT_EQ(told, 1);

    // Minimised, it keeps its name.
    controller->window()->showMinimized();
    ASSERT_TRUE(controller->window()->isMinimized());
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("a.txt — ") + QFileInfo(folder.path()).fileName());
}

// Between a tab with unsaved changes and one without, the window's title
// and its edited mark both change; a reader hears the new name once, never
// the name in between ("a.txt* — …" on the way from "c.txt* — …" to
// "a.txt — …").
TEST_F(WindowAccessibility, MovingBetweenADirtyTabAndACleanOneTellsTheNewNameOnce)
{
    const QString folderName = QFileInfo(folder.path()).fileName();
    const auto named = [&folderName](const char* name) -> QString { return QString::fromUtf8(name) + QStringLiteral(" — ") + folderName; };
    std::optional<PaneViewController::Tab> dirty = pane()->activeTab();
    ASSERT_TRUE(dirty && dirty->document);
    type(*dirty->document, QStringLiteral("x"));
    ASSERT_EVENTUALLY(title() == named("c.txt*"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(controller->window());
    ASSERT_NE(window, nullptr);

    struct Step {
        const char* what;
        std::function<void()> make;
        const char* name;
    };
    const std::vector<Step> steps{
        {"pressing a clean tab", [this] { tab(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); },
         "a.txt"},
        {"pressing the dirty tab", [this] { tab(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); },
         "c.txt*"},
        {"a new tab", [this] { controller->documentOpener().newTab(); }, "untitled"},
        {"closing it, back to the dirty tab",
         [this] { tab(3)->actionInterface()->doAction(TabBarAccessible::closeTabActionName()); }, "c.txt*"},
    };
    for (const Step& step : steps) {
        AccessibleEventRecorder recorder;
        step.make();
        ASSERT_EVENTUALLY(title() == named(step.name)) << step.what << ": " << title().toStdString();
        runQueuedEvents(2);
        int told = 0;
        for (const AccessibleEventRecorder::Event& e : recorder.of(QAccessible::NameChanged))
            told += e.object == controller->window() ? 1 : 0;
        EXPECT_EQ(told, 1) << step.what;
        EXPECT_EQ(window->text(QAccessible::Name), named(step.name)) << step.what;
    }
}

} // namespace
} // namespace morwick::test
