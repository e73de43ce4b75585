// The editor's requests that the window answers: the Command-K chord hint in
// the status bar, why a text is shown without colours, and Escape closing
// the focused pane's find bar.
#include "WindowFixture.h"

#include "editor/EditorTextView.h"
#include "editor/KeyChords.h"
#include "window/OpenPolicy.h"
#include "window/StatusBarView.h"

#include <QApplication>

namespace morwick::test {
namespace {

class EditorWiring : public WindowFixture {
protected:
    void openAndFocus()
    {
        controller->documentOpener().open(write(QStringLiteral("a.txt"), QByteArrayLiteral("alpha\nbeta\n")),
                                          std::nullopt, true, OpenPolicy::insertAfterActive);
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        ASSERT_TRUE(pane()->activeTab());
        editor = pane()->activeTab()->textView;
        ASSERT_TRUE(editor);
        editor->setFocus(Qt::OtherFocusReason);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == editor.data());
    }

    QPointer<EditorTextView> editor;
};

TEST_F(EditorWiring, ChordHintShowsInTheStatusBarUntilTheSecondStroke)
{
    openAndFocus();
    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(controller->statusBar()->messageText(), KeyChords::pendingHint());
    QTest::keyClick(editor, Qt::Key_Q);
    ASSERT_EVENTUALLY(controller->statusBar()->messageText().isEmpty());
    // The second stroke was the chord's: it typed nothing.
    EXPECT_EQ(editor->string(), QStringLiteral("alpha\nbeta\n"));
}

// Why an editor's text is shown without colours is said in the status bar,
// once however often an editor says it.
TEST_F(EditorWiring, AColouringProblemIsSaidInTheStatusBarOnce)
{
    openAndFocus();
    ASSERT_TRUE(editor->onColouringProblem);
    const QString problem = QStringLiteral("“a.txt” is shown without colours: colouring it took too long.");
    editor->onColouringProblem(problem);
    EXPECT_EQ(controller->statusBar()->messageText(), problem);
    controller->statusBar()->showMessage(QStringLiteral("Something else"), 2);
    editor->onColouringProblem(problem);
    EXPECT_EQ(controller->statusBar()->messageText(), QStringLiteral("Something else"));
}

TEST_F(EditorWiring, EscapeInTheEditorClosesTheFindBarAndKeepsTheFocus)
{
    openAndFocus();
    pane()->showFindBar();
    ASSERT_TRUE(pane()->isFindBarVisible());
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor.data());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(pane()->isFindBarVisible());
    ASSERT_EVENTUALLY(QApplication::focusWidget() == editor.data());
}

} // namespace
} // namespace morwick::test
