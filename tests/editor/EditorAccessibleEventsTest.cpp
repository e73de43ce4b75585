// What a screen reader is told of edits at many carets and of the editor's
// own edit plans: one text event per edited range, each where the events
// before it left the text.

#include "EditorViewFixture.h"

#include "support/AccessibleEventRecorder.h"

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

} // namespace
