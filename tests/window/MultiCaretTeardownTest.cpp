// Editors with several carets going away while they hold the focus: the
// pane, the tab or the window around a focused three-caret editor closes or
// is destroyed. Any use of a half-destroyed view trips the sanitizers, which
// abort the test.

#include "WindowFixture.h"

#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"

#include <QApplication>
#include <QPointer>

#include <functional>

namespace morwick::test {
namespace {

class MultiCaretTeardown;

struct TeardownPath {
    const char* name;
    // Arranges the window and returns the pane whose editor gets the carets.
    std::function<PaneViewController*(MultiCaretTeardown&)> arrange;
    std::function<void(MultiCaretTeardown&)> act;
    // Holds once the path has run its course.
    std::function<bool(MultiCaretTeardown&)> done;
};

void PrintTo(const TeardownPath& path, std::ostream* out)
{
    *out << path.name;
}

class MultiCaretTeardown : public WindowFixture, public ::testing::WithParamInterface<TeardownPath> {
public:
    using WindowFixture::controller;
    using WindowFixture::pane;

    std::shared_ptr<Document> open(const QString& name)
    {
        return controller->documentOpener().open(write(name, QByteArrayLiteral("alpha\nbeta\ngamma\n")), std::nullopt,
                                                 true, OpenPolicy::insertAfterActive);
    }

    // Focuses the active editor of `target` and gives it a caret on each of
    // its three lines.
    void giveThreeCarets(PaneViewController* target)
    {
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        controller->focusPane(target);
        ASSERT_TRUE(target->activeTab());
        editor = target->activeTab()->textView;
        ASSERT_TRUE(editor);
        editor->setFocus(Qt::OtherFocusReason);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == editor.data());
        editor->setCaretRanges({Range(0, 0), Range(6, 0), Range(11, 0)});
        ASSERT_EQ(editor->carets().size(), 3);
        ASSERT_TRUE(editor->isFirstResponderOfWindow());
    }

    QPointer<EditorTextView> editor;
};

bool editorGone(MultiCaretTeardown& f)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !f.editor;
}

const TeardownPath teardownPaths[] = {
    {"destroyWindowController",
     [](MultiCaretTeardown& f) {
         f.open(QStringLiteral("a.txt"));
         f.controller->split(f.pane(), true);
         return f.controller->panes().last();
     },
     [](MultiCaretTeardown& f) { f.controller.reset(); },
     [](MultiCaretTeardown& f) { return !f.editor; }},
    {"closePane",
     [](MultiCaretTeardown& f) {
         f.open(QStringLiteral("a.txt"));
         f.controller->split(f.pane(), true);
         return f.controller->panes().last();
     },
     [](MultiCaretTeardown& f) { f.controller->perform(QStringLiteral("closePane:"), nullptr); },
     [](MultiCaretTeardown& f) { return f.controller->panes().size() == 1 && editorGone(f); }},
    {"closeTab",
     [](MultiCaretTeardown& f) {
         f.open(QStringLiteral("b.txt"));
         f.open(QStringLiteral("a.txt"));
         return f.pane();
     },
     [](MultiCaretTeardown& f) { f.controller->perform(QStringLiteral("closeTab:"), nullptr); },
     [](MultiCaretTeardown& f) { return f.pane()->tabs().size() == 1 && editorGone(f); }},
    {"closeTheOnlyTab",
     [](MultiCaretTeardown& f) {
         f.open(QStringLiteral("a.txt"));
         return f.pane();
     },
     [](MultiCaretTeardown& f) { f.controller->perform(QStringLiteral("closeTab:"), nullptr); },
     [](MultiCaretTeardown& f) { return f.pane()->tabs().isEmpty() && editorGone(f); }},
    {"closeWindowThenDestroyIt",
     [](MultiCaretTeardown& f) {
         f.open(QStringLiteral("a.txt"));
         f.controller->split(f.pane(), false);
         return f.controller->panes().last();
     },
     [](MultiCaretTeardown& f) {
         f.controller->window()->close();
         waitUntil([&f] { return !f.controller->window()->isVisible(); });
         f.controller.reset();
     },
     [](MultiCaretTeardown& f) { return !f.editor; }},
};

TEST_P(MultiCaretTeardown, TheFocusedEditorGoesQuietly)
{
    PaneViewController* target = GetParam().arrange(*this);
    ASSERT_TRUE(target);
    giveThreeCarets(target);
    GetParam().act(*this);
    ASSERT_EVENTUALLY(GetParam().done(*this));
    // Whatever is left of the window goes too.
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, MultiCaretTeardown, ::testing::ValuesIn(teardownPaths),
                         [](const ::testing::TestParamInfo<TeardownPath>& info) { return info.param.name; });

} // namespace
} // namespace morwick::test
