// What a screen reader is told of edits at many carets and of the editor's
// own edit plans: one text event per edited range, each where the events
// before it left the text.

#include "EditorViewFixture.h"

#include "support/AccessibleEventRecorder.h"

#include "editor/FoldingPart.h"

#include <QAccessible>

#include <QClipboard>
#include <QGuiApplication>

using namespace morwick;
using namespace morwick::test;

namespace {

using EventKind = AccessibleEventRecorder::Kind;

class EditorAccessibleEvents : public EditorViewTest {
protected:
    // The text events of the view, one a line: "insert@2 +c".
    QString textEvents() const
    {
        QStringList out;
        for (const AccessibleEventRecorder::Event& e : recorder->events(view)) {
            if (e.kind == EventKind::Insert)
                out << QStringLiteral("insert@%1 +%2").arg(e.position).arg(e.inserted);
            else if (e.kind == EventKind::Remove)
                out << QStringLiteral("remove@%1 -%2").arg(e.position).arg(e.removed);
            else if (e.kind == EventKind::Update)
                out << QStringLiteral("update@%1 -%2 +%3").arg(e.position).arg(e.removed, e.inserted);
        }
        return out.join(QLatin1Char('\n'));
    }

    // Made once the view shows its text, so that only the edit is recorded.
    void record() { recorder = std::make_unique<AccessibleEventRecorder>(); }

    std::unique_ptr<AccessibleEventRecorder> recorder;
};

TEST_F(EditorAccessibleEvents, TypingAtThreeCaretsTellsEachInsertion)
{
    open(QStringLiteral("|01|23|45"));
    record();
    type(QStringLiteral("x"));
    ASSERT_EQ(marked(), QStringLiteral("x|01x|23x|45"));
    EXPECT_EQ(textEvents(), QStringLiteral("insert@0 +x\ninsert@3 +x\ninsert@6 +x"));
}

TEST_F(EditorAccessibleEvents, BackspaceAtTwoCaretsTellsEachRemoval)
{
    open(QStringLiteral("ab|cd|e"));
    record();
    press(Qt::Key_Backspace);
    ASSERT_EQ(marked(), QStringLiteral("a|c|e"));
    EXPECT_EQ(textEvents(), QStringLiteral("remove@1 -b\nremove@2 -d"));
}

TEST_F(EditorAccessibleEvents, APasteOverTwoSelectionsTellsEachReplacement)
{
    open(QStringLiteral("[ab] [cd]"));
    QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
    record();
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->string(), QStringLiteral("XYZ XYZ"));
    EXPECT_EQ(textEvents(), QStringLiteral("update@0 -ab +XYZ\nupdate@4 -cd +XYZ"));
}

// An edit plan is one change of the text, each of its edits told.
TEST_F(EditorAccessibleEvents, AnEditPlanTellsEachEditOfItsChange)
{
    open(QStringLiteral("[ab\ncd]"));
    record();
    press(Qt::Key_Tab);
    const QString indent = view->string().left(view->string().indexOf(QLatin1Char('a')));
    ASSERT_FALSE(indent.isEmpty());
    ASSERT_EQ(view->string(), indent + QStringLiteral("ab\n") + indent + QStringLiteral("cd"));
    // One change, told piece by piece in text order: each piece where the
    // pieces before it left the text.
    EXPECT_EQ(textEvents(), QStringLiteral("insert@0 +%1\ninsert@%2 +%1").arg(indent).arg(3 + indent.size()));
}

// ---- Folds: a reader is given the text as the view shows it, each fold
// read as the word " folded" after its header's text.

class EditorFoldReading : public EditorAccessibleEvents {
protected:
    QAccessibleTextInterface* text() const
    {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
        return element ? element->textInterface() : nullptr;
    }
    // The row at `offset`, as a reader asks for it: "text [start, end)".
    QString rowAt(int offset) const
    {
        int start = -1;
        int end = -1;
        const QString row = text()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        return QStringLiteral("%1 [%2, %3)").arg(row).arg(start).arg(end);
    }
    QString all() const { return text()->text(0, text()->characterCount()); }
};

TEST_F(EditorFoldReading, AFoldedRowReadsAsItsHeaderAndTheWordFolded)
{
    open(QStringLiteral("def f():|\n    a = 1\n    b = 2\nnext line\n"));
    record();
    ASSERT_NE(text(), nullptr);
    ASSERT_EQ(rowAt(0), QStringLiteral("def f():\n [0, 9)"));
    view->folding().foldAtCaret();
    ASSERT_EQ(view->folding().foldedRanges(), (QList<Range>{Range(8, 20)}));
    // The row holding the fold says so, and none of what it hides.
    EXPECT_EQ(rowAt(0), QStringLiteral("def f(): folded\n [0, 16)"));
    EXPECT_EQ(rowAt(10), QStringLiteral("def f(): folded\n [0, 16)"));
    EXPECT_EQ(rowAt(16), QStringLiteral("next line\n [16, 26)"));
    EXPECT_EQ(all(), QStringLiteral("def f(): folded\nnext line\n"));
    EXPECT_EQ(text()->characterCount(), 26);
    // Told as the hidden text giving way to the word.
    EXPECT_EQ(textEvents(), QStringLiteral("update@8 -\n    a = 1\n    b = 2 + folded"));

    // The caret on the row after the fold is where the reader has it.
    recorder->clear();
    press(Qt::Key_Down);
    const int caret = view->selectedRange().loc;
    ASSERT_TRUE(caret >= 29 && caret <= 38) << caret;
    // Less the hidden text and more the word.
    const int shown = caret - 20 + 7;
    EXPECT_EQ(text()->cursorPosition(), shown);
    ASSERT_FALSE(recorder->events(view, EventKind::Cursor).isEmpty());
    EXPECT_EQ(recorder->events(view, EventKind::Cursor).last().cursor, shown);
    // Typing there is told where the reader has the text.
    view->setSelectedRange(Range(29, 0));
    type(QStringLiteral("x"));
    EXPECT_EQ(textEvents(), QStringLiteral("insert@16 +x"));
    EXPECT_EQ(all(), QStringLiteral("def f(): folded\nxnext line\n"));
    // A reader that puts the caret in the word puts it at the fold's start.
    text()->setCursorPosition(12);
    EXPECT_EQ(view->selectedRange(), Range(8, 0));
    EXPECT_EQ(view->folding().foldedRanges().size(), 1);
}

TEST_F(EditorFoldReading, OpeningAFoldIsToldAsTheWordGivingWayToTheText)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    view->folding().foldAtCaret();
    record();
    view->folding().unfoldAtCaret();
    EXPECT_EQ(textEvents(), QStringLiteral("update@1 - folded +\n  b\n  c"));
    EXPECT_EQ(all(), view->string());
    EXPECT_EQ(rowAt(0), QStringLiteral("a\n [0, 2)"));
}

TEST_F(EditorFoldReading, AnEditThatTouchesAFoldOpensItForTheReaderFirst)
{
    open(QStringLiteral("a|\n  b\n  c\nd"));
    view->folding().foldAtCaret();
    record();
    // An edit inside the folded text, as another view or a reload makes it.
    document->textStorage()->replaceCharacters(Range(5, 0), QStringLiteral("!"));
    nextTurn();
    ASSERT_TRUE(view->folding().foldedRanges().isEmpty());
    EXPECT_EQ(textEvents(), QStringLiteral("update@1 - folded +\n  b\n  c\ninsert@5 +!"));
    EXPECT_EQ(all(), QStringLiteral("a\n  b!\n  c\nd"));
}

TEST_F(EditorFoldReading, NestedFoldsReadAsTheOuterOnesWord)
{
    open(QStringLiteral("a\n  b\n    c\n  d\ne"));
    ASSERT_TRUE(view->folding().applyFold(3));
    ASSERT_TRUE(view->folding().applyFold(0));
    EXPECT_EQ(all(), QStringLiteral("a folded\ne"));
    record();
    view->setSelectedRange(Range(0, 0));
    view->folding().unfoldAtCaret();
    // The outer fold opens; the inner one still reads as its word.
    EXPECT_EQ(all(), QStringLiteral("a\n  b folded\n  d\ne"));
    EXPECT_EQ(textEvents(), QStringLiteral("update@1 - folded +\n  b folded\n  d"));
    view->folding().unfoldAll();
    EXPECT_EQ(all(), view->string());
}

} // namespace
