/*
 * Drives key chords and the context menu of a real editor view through key presses, clicks and
 * menu actions, then reads back text, carets, chord state and save count. Texts are written with
 * "|" for a caret and "[ ]" for a selection, and marked() gives the view's state in the same
 * notation. The chord tests begin with openWithSaveItem, which puts a competing Ctrl+S action in
 * the window; a chord that swallows the key leaves controller.saves at 0. The context menu tests
 * build the menu directly from an event and never show it on screen.
 */
#include "EditorViewFixture.h"
#include "editor/FoldingPart.h"
#include "editor/KeyChordsPart.h"

#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/commands/Responder.h"
#include "support/Wait.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

using namespace morwick;
using namespace morwick::test;

namespace {

// Stands in for the window controller: performs Save and counts it.
class SavingController final : public Responder {
public:
    // The filter on the action stands here alone: perform() counts whatever it is handed.
    bool respondsTo(const QString& action) const override { return action == QLatin1String("saveDocument:"); }
    void perform(const QString&, QObject*) override { ++saves; }
    int saves = 0;
};

// A view whose window has a Save item on Ctrl+S, as the main menu has, and
// whose owner records the chord hints.
class EditorChords : public EditorViewTest {
protected:
    // Must run before a test uses window or view, since open() comes first and the rest hangs on
    // what it made. The hints list gets both callbacks' entries, so it also records their order.
    void openWithSaveItem(const QString& marked)
    {
        open(marked);
        CommandRouter::setWindowResponder(window.get(), &controller);
        save = new MenuItem(QStringLiteral("Save"), QStringLiteral("saveDocument:"), window.get());
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        // Qt only matches an action's shortcut once the action has been added to a widget, so
        // without this line Ctrl+S would never save.
        window->addAction(save);
        view->keyChords().onChordPending = [this](const QString& hint) { hints.append(hint); };
        view->keyChords().onChordEnded = [this] { hints.append(QStringLiteral("(ended)")); };
    }

    void TearDown() override
    {
        // The controller is a member of this fixture and is destroyed before the inherited window,
        // so the window must let go of it here. The window is still null if the test never opened
        // a view.
        if (window)
            CommandRouter::setWindowResponder(window.get(), nullptr);
    }

    SavingController controller;
    MenuItem* save = nullptr;
    QStringList hints;
};

TEST_F(EditorChords, SaveShortcutWorksWithoutAChord)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controller.saves, 1);
}

TEST_F(EditorChords, CommandKThenCommandUUpperCasesTheSelectionAndEndsTheHint)
{
    openWithSaveItem(QStringLiteral("one [two] three"));
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("one [TWO] three"));
    // One hint when Ctrl+K arms the chord and one end when Ctrl+U completes it; a repeated
    // callback would lengthen the list and fail.
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Ctrl+K…"), QStringLiteral("(ended)")}));
    // A single undo has to bring back the lower-case word. Only the text is compared, not the
    // selection.
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("one two three"));
}

TEST_F(EditorChords, CommandKThenCommandJUnfoldsEverything)
{
    // The header lines start at offsets 0 ("a") and 6 ("c"): a, line break, two spaces, b and line
    // break take up 0 to 5.
    openWithSaveItem(QStringLiteral("a|\n  b\nc\n  d\n"));
    ASSERT_TRUE(view->folding().applyFold(0));
    ASSERT_TRUE(view->folding().applyFold(6));
    ASSERT_EQ(view->folding().foldedRanges().size(), 2);
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(view->folding().foldedRanges().isEmpty());
}

TEST_F(EditorChords, CommandKThenCommandSDoesNotSave)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(view->keyChords().chords().isArmed());
    EXPECT_EQ(hints, QStringList{QStringLiteral("Ctrl+K…")});
    // The same key the Save item listens to. While the chord is armed the key belongs to the
    // chord, which has no command for it and just ends.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controller.saves, 0);
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Ctrl+K…"), QStringLiteral("(ended)")}));
    EXPECT_EQ(marked(), QStringLiteral("ab|c"));
    // The chord is over: the next Ctrl+S saves.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controller.saves, 1);
}

TEST_F(EditorChords, CommandKThenPlainLetterTypesNothingAndEndsTheChord)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_U);
    EXPECT_EQ(marked(), QStringLiteral("ab|c"));
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    // Only the one key after Ctrl+K is swallowed; the next letter goes in at the caret as usual.
    type(QStringLiteral("u"));
    EXPECT_EQ(marked(), QStringLiteral("abu|c"));
}

TEST_F(EditorChords, CommandShiftKIsNoChord)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    // With Shift held as well, Ctrl+K must neither arm the chord nor send a hint.
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    EXPECT_TRUE(hints.isEmpty());
}

TEST_F(EditorChords, ReadOnlyViewLetsCommandKThrough)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    view->setEditable(false);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    // Since Ctrl+K armed nothing in the read-only view, this Ctrl+S is an ordinary shortcut and
    // saves, unlike in the editable view above.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controller.saves, 1);
}

TEST_F(EditorChords, LosingFocusEndsTheChord)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    press(Qt::Key_K, Qt::ControlModifier);
    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    // Focus may arrive only after events have run, and the checks below mean nothing until the
    // line edit has it.
    ASSERT_EVENTUALLY(other->hasFocus());
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    EXPECT_EQ(hints.last(), QStringLiteral("(ended)"));
}

TEST_F(EditorChords, ClickInTheTextEndsTheChord)
{
    openWithSaveItem(QStringLiteral("ab|c"));
    press(Qt::Key_K, Qt::ControlModifier);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    nextTurn();
    EXPECT_FALSE(view->keyChords().chords().isArmed());
    EXPECT_EQ(hints.last(), QStringLiteral("(ended)"));
}

} // namespace

namespace {

class EditorContextMenu : public EditorViewTest {
protected:
    // The caller owns the menu. The event lives only for the call to menu(), and carries the same
    // point in widget and in global coordinates.
    std::unique_ptr<QMenu> contextMenu()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
        return std::unique_ptr<QMenu>(view->menu(&event));
    }

    // Separators become "-", so one list comparison covers the entries, their order and their
    // grouping.
    static QStringList titles(const QMenu& menu)
    {
        QStringList result;
        for (QAction* action : menu.actions())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }
};

TEST_F(EditorContextMenu, AddsTheBookmarkAndLineCommandsOnce)
{
    open(QStringLiteral("a|\nb"));
    // A second round would show doubled entries if building a menu added the commands to something
    // that outlives it.
    for (int shown = 0; shown < 2; ++shown) {
        const auto menu = contextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(titles(*menu), (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                             QStringLiteral("-"), QStringLiteral("Select All"), QStringLiteral("-"),
                                             QStringLiteral("Toggle Bookmark"), QStringLiteral("-"),
                                             QStringLiteral("Sort Lines"),
                                             QStringLiteral("Sort Lines (Case Sensitive)"),
                                             QStringLiteral("Permute Lines")}));
        QMenu* permute = menu->actions().last()->menu();
        ASSERT_NE(permute, nullptr);
        EXPECT_EQ(permute->title(), QStringLiteral("Permute Lines"));
        EXPECT_EQ(titles(*permute),
                  (QStringList{QStringLiteral("Reverse"), QStringLiteral("Unique"), QStringLiteral("Shuffle")}));
        // Covers the top level only; the entries of the Permute Lines submenu are not looked at.
        for (QAction* action : menu->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
}

TEST_F(EditorContextMenu, ToggleBookmarkTravelsTheResponderWalkToTheView)
{
    open(QStringLiteral("a\nb|"));
    const auto menu = contextMenu();
    QAction* toggle = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String("Toggle Bookmark"))
            toggle = action;
    }
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    // The caret is at offset 3, after "b", but the bookmark is stored as the start of its line,
    // offset 2.
    EXPECT_EQ(document->bookmarks(), std::vector<int>{2});
}

TEST_F(EditorContextMenu, PasteFromTheMenuPastesOnce)
{
    open(QStringLiteral("a|b"));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    const auto menu = contextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String("Paste"))
            action->trigger();
    }
    // Checked a turn later, so that a second, delayed paste would show up as "axx|b".
    nextTurn();
    EXPECT_EQ(marked(), QStringLiteral("ax|b"));
}

TEST_F(EditorContextMenu, LineCommandsAreAppendedToAnyMenu)
{
    QMenu menu;
    // Called without a view, on an empty menu. No separator is put in front here, whereas in the
    // view's own menu one stands before Sort Lines.
    EditorTextView::addLineCommands(&menu);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Sort Lines"), QStringLiteral("Sort Lines (Case Sensitive)"),
                                         QStringLiteral("Permute Lines")}));
    auto* sort = qobject_cast<MenuItem*>(menu.actions().first());
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->actionName(), QStringLiteral("sortLines:"));
    EXPECT_EQ(qobject_cast<MenuItem*>(menu.actions().last()->menu()->actions().first())->actionName(),
              QStringLiteral("reverseLines:"));
}

} // namespace
