/*
 * Tests single edits on a view over a shared document: how typing is grouped for undo, the order
 * of change notices, input method composition, accessibility and the context menu. Most tests set
 * a marked text, act through the view, and compare the text, the selection or the undo stack. Undo
 * steps depend on turns of the event loop, so several tests let a turn pass before they count or
 * undo.
 */
#include "TextViewFixture.h"


#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

using namespace morwick;
using namespace morwick::test;

namespace {

} // namespace

// Three keystrokes make one step, although each comes in a turn of its own. Moving the caret ends
// the run, so the "x" typed at 0 starts a second step.
TEST(TextViewEdit, TypingCoalescesIntoOneStepUntilTheSelectionMoves)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("|"));
    for (QChar c : QStringLiteral("abc"))
        type(*view, QString(c)); // one keystroke per turn
    EXPECT_EQ(doc.undo.undoCount(), 1);
    EXPECT_EQ(doc.undo.undoMenuItemTitle(), QStringLiteral("Undo Typing"));

    view->setSelectedRange(Range(0, 0)); // moved by other means
    type(*view, QStringLiteral("x"));
    EXPECT_EQ(doc.undo.undoCount(), 2);

    // Takes back "x" alone; the next undo removes "abc" as a whole.
    doc.undo.undo();
    EXPECT_EQ(marked(*view), QStringLiteral("|abc"));
    doc.undo.undo();
    EXPECT_EQ(marked(*view), QStringLiteral("|"));
    // Redoes the first step. The one that typed "x" is still waiting, so there is a redo title to
    // check below.
    doc.undo.redo();
    EXPECT_EQ(marked(*view), QStringLiteral("[abc]")); // the restored text is selected
    EXPECT_EQ(doc.undo.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
}

// The "b" directly follows the "a" and would otherwise continue its run, but the explicit group
// has to stay a step of its own.
TEST(TextViewEdit, TypingNeverCoalescesAcrossAnExplicitGroup)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("|"));
    type(*view, QStringLiteral("a"));
    doc.undo.beginUndoGrouping();
    view->insertText(QStringLiteral("b"));
    doc.undo.endUndoGrouping();
    nextTurn();
    EXPECT_EQ(doc.undo.undoCount(), 2);
}

// The storage reports a change before the view emits textChanged, so a slot on that signal finds
// the storage already changed.
TEST(TextViewEdit, ProtocolRunsInOrderAndRefusesWhenNotEditable)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("ab|"));
    QStringList order;
    QObject context;
    // Connected after setMarked, so that the list holds the notices of the insertion alone.
    QObject::connect(view.get(), &TextView::textChanged, &context, [&] { order.append(QStringLiteral("didChange")); });
    doc.heard = [&](EditMask) { order.append(QStringLiteral("storage")); };
    view->insertText(QStringLiteral("c"));
    EXPECT_EQ(order, (QStringList{"storage", "didChange"}));

    // A view that isn't editable refuses both ways: shouldChangeText answers false, and insertText
    // leaves the text at "abc".
    view->setEditable(false);
    EXPECT_FALSE(view->shouldChangeText(Range(0, 1), QString()));
    view->insertText(QStringLiteral("d"));
    EXPECT_EQ(view->string(), QStringLiteral("abc"));
}

// The first preedit takes the place of the selected "xy", and later ones replace the marked text
// as a whole.
TEST(TextViewEdit, InputMethodPreeditIsMarkedAndCommitReplacesIt)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("a[xy]b"));

    // The cursor attribute counts from the start of the preedit, which begins at 1, so position 2
    // puts the caret at 3, after "ani".
    QInputMethodEvent preedit(QStringLiteral("ni"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
    QCoreApplication::sendEvent(view.get(), &preedit);
    EXPECT_TRUE(view->composition().hasMarkedText());
    EXPECT_EQ(view->composition().markedRanges(), QList<Range>{Range(1, 2)});
    EXPECT_EQ(marked(*view), QStringLiteral("ani|b"));

    // An input method sends the whole preedit every time, so "nih" replaces "ni" and the marked
    // length grows from 2 to 3.
    QInputMethodEvent longer(QStringLiteral("nih"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1)});
    QCoreApplication::sendEvent(view.get(), &longer);
    EXPECT_EQ(view->composition().markedRanges(), QList<Range>{Range(1, 3)});

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_FALSE(view->composition().hasMarkedText());
    EXPECT_EQ(marked(*view), QStringLiteral("a你|b"));
    nextTurn();

    // One undo step brings back the text from before composing.
    doc.undo.undo();
    EXPECT_EQ(view->string(), QStringLiteral("axyb"));
}

// A commit takes the marked text's place as it is: a subclass's typing
// rules (pairing, corrections) never rewrite composed text.
TEST(TextViewEdit, CommitReplacesTheMarkedTextWithoutTheTypingRules)
{
    // Counts the calls of insertText, the method a subclass overrides for its typing rules. The
    // count has to stay 0 through both the preedit and the commit.
    struct Probe : TextView {
        using TextView::TextView;
        int typed = 0;
        void insertText(const QString& text) override
        {
            ++typed;
            TextView::insertText(text);
        }
    };
    SharedText doc;
    auto* layout = new LayoutManager;
    doc.storage.addListener(layout);
    Probe view(layout);
    view.setDelegate(&doc);
    QInputMethodEvent preedit(QStringLiteral("a"), {});
    QCoreApplication::sendEvent(&view, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("á"));
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.typed, 0);
    EXPECT_FALSE(view.composition().hasMarkedText());
    EXPECT_EQ(view.string(), QStringLiteral("á"));
    // Taken off the storage before it is deleted, since the storage lives on and would keep a
    // pointer to a deleted listener.
    doc.storage.removeListener(layout);
    delete layout;
}

TEST(TextViewEdit, AbandonedCompositionRestoresTheSelection)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("a[xy]b"));
    QInputMethodEvent preedit(QStringLiteral("n"), {});
    QCoreApplication::sendEvent(view.get(), &preedit);
    // No preedit and no commit string: the composition is given up. The "xy" it had replaced comes
    // back, and no undo step is left behind.
    QInputMethodEvent cancel(QString(), {});
    QCoreApplication::sendEvent(view.get(), &cancel);
    EXPECT_EQ(view->string(), QStringLiteral("axyb"));
    EXPECT_FALSE(view->composition().hasMarkedText());
    EXPECT_FALSE(doc.undo.canUndo());
}

// Two views share one storage and one undo history. The step is made through the first view and
// undone when just the second is left.
TEST(TextViewEdit, UndoOutlivesTheViewThatRegisteredIt)
{
    SharedText doc;
    auto first = doc.makeView();
    auto second = doc.makeView();
    setMarked(*first, QStringLiteral("ab|"));
    type(*first, QStringLiteral("c"));
    LayoutManager* layout = first->layoutManager();
    // The storage must stop notifying this layout before its view goes away.
    doc.storage.removeListener(layout);
    first.reset(); // closing the tab keeps the history
    doc.undo.undo();
    EXPECT_EQ(second->string(), QStringLiteral("ab"));
    // The surviving view's caret stands where the undone "c" was, though nothing was typed in it.
    EXPECT_EQ(second->selectedRange(), Range(2, 0));
}

TEST(TextViewEdit, AccessibleTextInterfaceReadsTheText)
{
    SharedText doc;
    auto view = doc.makeView();
    // The brackets are marks and not text, so the view holds 11 characters, with "world" from 6 to
    // 11.
    setMarked(*view, QStringLiteral("hello [world]"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->text(0, 5), QStringLiteral("hello"));
    EXPECT_EQ(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    // Goes the other way: a position set through the interface becomes the view's own caret.
    text->setCursorPosition(2);
    EXPECT_EQ(view->selectedRange(), Range(2, 0));
}

TEST(TextViewEdit, ContextMenuItemPerformsOnce)
{
    SharedText text;
    auto view = text.makeView();
    view->show();
    view->activateWindow();
    // Activation comes from the window system some time later, so the test waits for it before
    // setting the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    setMarked(*view, QStringLiteral("ab|"));
    QGuiApplication::clipboard()->setText(QStringLiteral("X"));

    // The caller owns the menu it gets back, so it is deleted at the end of the test.
    std::unique_ptr<QMenu> menu(view->menu(nullptr));
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Paste"))
            paste = action;
    }
    ASSERT_NE(paste, nullptr);
    // Runs the action's handlers before it returns. If the command were performed twice, the text
    // would be "abXX".
    paste->trigger();
    EXPECT_EQ(marked(*view), QStringLiteral("abX|"));
}
