// Where the keyboard goes when something in the window goes away: a pane
// that collapses, the terminal drawer that hides, an overlay or the find bar
// that closes. Each path ends with the editor of the pane that should have
// it focused, so that the next letter typed lands in its document and not
// on a chrome button.

#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "quickopen/OverlayListPanel.h"
#include "search/FindBarView.h"
#include "support/Wait.h"
#include "terminal/TerminalDrawerController.h"
#include "terminal/TerminalResizeHandleView.h"
#include "window/CommandPaletteController.h"
#include "window/DocumentCloser.h"
#include "window/DocumentOpener.h"
#include "window/EditorColumnView.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/QuickOpenController.h"
#include "window/TabDrag.h"
#include "window/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace morwick::test {
namespace {

// Declared ahead because a row's function takes the fixture by reference, while the fixture in
// turn needs the complete row type as its parameter.
class FocusAfterClose;

// One way of taking something away; `run` does it and returns the pane
// whose editor should have the keyboard afterwards.
struct FocusRow {
    const char* name;
    PaneViewController* (*run)(FocusAfterClose&);
};

// Starts each row from the same state: one active window with the keyboard in the editor of pane
// 0. Its members are public because the rows are free functions that work on the fixture from
// outside.
class FocusAfterClose : public ::testing::TestWithParam<FocusRow> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Set before the window is made, so that a terminal started later finds a fixed shell
        // whatever the user's own setting is.
        qputenv("SHELL", "/bin/bash");
        // This script leaves a prompt unanswered. It is shared static state, which is why TearDown
        // resets it.
        Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
        controller = std::make_unique<MorwickWindowController>(true);
        QWidget* window = controller->window();
        window->resize(900, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        // Being exposed is not enough: QApplication reports a focus widget only while a window of
        // the application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        controller->focusPane(pane(0));
        ASSERT_EVENTUALLY(QApplication::focusWidget() == editor(pane(0)));
    }

    void TearDown() override
    {
        // The controller is destroyed while the script is still installed, so a prompt raised on
        // the way out meets the script too.
        controller.reset();
        Prompter::setScript({});
    }

    // An index out of range gives null here, where `at` would assert.
    PaneViewController* pane(int index) const { return controller->panes().value(index); }

    static EditorTextView* editor(PaneViewController* pane)
    {
        // A null pane, or one without an active tab, gives a null editor and is not dereferenced.
        const std::optional<PaneViewController::Tab> tab = pane ? pane->activeTab() : std::nullopt;
        return tab ? tab->textView : nullptr;
    }

    // Splits the window side by side; the new right pane holds a document
    // of its own, alone, and has the keyboard.
    void splitWithOwnDocument()
    {
        // The new pane starts with a tab of its own. The fresh document is added after it and the
        // tab at index 0 is removed second, so the pane does not run empty in between.
        controller->split(pane(0), true);
        ASSERT_EQ(controller->panes().size(), 2);
        PaneViewController* right = pane(1);
        right->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
        right->removeTab(0, false);
        ASSERT_EQ(right->tabs().size(), 1);
        controller->focusPane(right);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == editor(right));
    }

    // Shows the drawer with a shell that has the keyboard.
    void showDrawer()
    {
        controller->terminalPresenter().setTerminalVisible(true);
        ASSERT_EQ(controller->terminalDrawer()->allSessions().size(), 1);
        // The terminal must really have the keyboard before a row hides the drawer; otherwise the
        // editor might simply have kept it.
        ASSERT_EVENTUALLY(controller->terminalPresenter().terminalHasFocus());
    }

    bool drawerHidden() const
    {
        return controller->editorColumn()->terminalPresentation() == TerminalPresentation::hidden;
    }

    // Used by the quick open row alone, as the folder to apply; nothing is written into it.
    QTemporaryDir folder;
    std::unique_ptr<MorwickWindowController> controller;
};

// Dropping the right pane's single tab on the left, at index 1 after the left's own tab, empties
// the right pane, so the window goes from two panes to one. The right pane is not used after the
// drop.
PaneViewController* tabDraggedOutOfAPaneThatCollapses(FocusAfterClose& t)
{
    t.splitWithOwnDocument();
    PaneViewController* left = t.pane(0);
    PaneViewController* right = t.pane(1);
    const QString token = TabDrag::begin(right->activeTab()->document, right);
    t.controller->acceptTabDrop(token, left, 1);
    TabDrag::active().remove(token);
    // The row functions use EXPECT since they return a value, which rules out ASSERT in their
    // bodies.
    EXPECT_EQ(t.controller->panes().size(), 1);
    return left;
}

// closeTab names no pane, so the row relies on the right pane having been focused by the split
// helper.
PaneViewController* lastTabOfTheFocusedSplitPaneClosed(FocusAfterClose& t)
{
    t.splitWithOwnDocument();
    t.controller->documentCloser().closeTab();
    EXPECT_EQ(t.controller->panes().size(), 1);
    return t.pane(0);
}

// The closed pane does not have the keyboard here. The left editor is focused first and has to
// keep it when the right pane collapses.
PaneViewController* lastTabOfTheOtherSplitPaneClosed(FocusAfterClose& t)
{
    t.splitWithOwnDocument();
    PaneViewController* left = t.pane(0);
    t.controller->focusPane(left);
    EXPECT_EVENTUALLY(QApplication::focusWidget() == FocusAfterClose::editor(left));
    t.controller->documentCloser().requestCloseTab(t.pane(1), 0);
    EXPECT_EQ(t.controller->panes().size(), 1);
    return left;
}

PaneViewController* drawerHiddenBySeamDoubleClick(FocusAfterClose& t)
{
    t.showDrawer();
    // Without a position the double click lands in the middle of the handle.
    QTest::mouseDClick(t.controller->editorColumn()->terminalResizeHandle(), Qt::LeftButton);
    EXPECT_EVENTUALLY(t.drawerHidden());
    return t.pane(0);
}

PaneViewController* drawerHiddenByItsCommand(FocusAfterClose& t)
{
    t.showDrawer();
    // The command is a toggle, so it hides the drawer because showDrawer has opened it first.
    t.controller->perform(QStringLiteral("toggleTerminal:"), nullptr);
    EXPECT_EVENTUALLY(t.drawerHidden());
    return t.pane(0);
}

PaneViewController* quickOpenClosedWithEscape(FocusAfterClose& t)
{
    t.controller->documentOpener().applyFolder(t.folder.path());
    t.controller->perform(QStringLiteral("showQuickOpen:"), nullptr);
    QLineEdit* field = t.controller->quickOpen()->panel().field();
    // The field must have taken the keyboard before Escape, so that its return to the editor is a
    // real change. The two rows below wait for the same reason.
    EXPECT_EVENTUALLY(QApplication::focusWidget() == field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(t.controller->quickOpen()->isShown());
    return t.pane(0);
}

PaneViewController* commandPaletteClosedWithEscape(FocusAfterClose& t)
{
    t.controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
    QLineEdit* field = t.controller->commandPalette()->panel().field();
    EXPECT_EVENTUALLY(QApplication::focusWidget() == field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(t.controller->commandPalette()->isShown());
    return t.pane(0);
}

PaneViewController* findBarClosedWithEscape(FocusAfterClose& t)
{
    t.controller->perform(QStringLiteral("showFindBar:"), nullptr);
    QLineEdit* field = t.pane(0)->findBar()->searchField();
    EXPECT_EVENTUALLY(QApplication::focusWidget() == field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(t.pane(0)->isFindBarVisible());
    return t.pane(0);
}

TEST_P(FocusAfterClose, TheEditorOfTheRightPaneTakesTheKeyboard)
{
    PaneViewController* expected = GetParam().run(*this);
    // A fatal assertion in a helper such as splitWithOwnDocument ends the helper alone; the row
    // carries on and still returns a pane. This stops the test in that case.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(expected);
    EditorTextView* view = editor(expected);
    ASSERT_TRUE(view);
    // Read once, without waiting: the focus must already be right when the row returns.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, view) << "the keyboard is on a " << (focused ? focused->metaObject()->className() : "nothing");

    const std::shared_ptr<Document> document = expected->activeTab()->document;
    const QString before = document->textStorage()->string();
    // The key goes to the focused widget as real typing would. Exactly one more character means
    // that it neither replaced a selection nor arrived twice.
    QTest::keyClick(focused, Qt::Key_Q);
    EXPECT_EQ(document->textStorage()->string().size(), before.size() + 1);
    EXPECT_TRUE(document->textStorage()->string().contains(QLatin1Char('q')));
}

INSTANTIATE_TEST_SUITE_P(Paths, FocusAfterClose,
                         ::testing::Values(FocusRow{"TabDraggedOutOfAPaneThatCollapses", &tabDraggedOutOfAPaneThatCollapses},
                                           FocusRow{"LastTabOfTheFocusedSplitPaneClosed", &lastTabOfTheFocusedSplitPaneClosed},
                                           FocusRow{"LastTabOfTheOtherSplitPaneClosed", &lastTabOfTheOtherSplitPaneClosed},
                                           FocusRow{"DrawerHiddenBySeamDoubleClick", &drawerHiddenBySeamDoubleClick},
                                           FocusRow{"DrawerHiddenByItsCommand", &drawerHiddenByItsCommand},
                                           FocusRow{"QuickOpenClosedWithEscape", &quickOpenClosedWithEscape},
                                           FocusRow{"CommandPaletteClosedWithEscape", &commandPaletteClosedWithEscape},
                                           FocusRow{"FindBarClosedWithEscape", &findBarClosedWithEscape}),
                         [](const ::testing::TestParamInfo<FocusRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick::test
