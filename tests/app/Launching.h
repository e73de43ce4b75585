#pragma once

// A launch of the application in the test's own process, and the session
// files it reads: every test that starts the application starts it here.

#include "app/AppDelegate.h"
#include "app/SessionRecord.h"
#include "app/SessionStore.h"
#include "editor/EditorTextView.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace morwick::test {

// What a test does in the middle of a launch, between its two steps: where
// the command line's files are handed over (openPaths) and the session is
// read (restoreSession).
using DuringLaunch = std::function<void(AppDelegate&)>;

// `delegate` (set up by the test beforehand: a theme, a recorder of its
// events) as a launch leaves it: windows restored, ready for input.
inline std::unique_ptr<AppDelegate> launch(std::unique_ptr<AppDelegate> delegate, const DuringLaunch& during = {})
{
    delegate->applicationWillFinishLaunching();
    if (during)
        during(*delegate);
    delegate->applicationDidFinishLaunching();
    return delegate;
}

// The application as a launch leaves it.
inline std::unique_ptr<AppDelegate> launch(const DuringLaunch& during = {})
{
    return launch(std::make_unique<AppDelegate>(), during);
}

// The application launched with `paths` on its command line.
inline std::unique_ptr<AppDelegate> launchOpening(const QStringList& paths)
{
    return launch([&paths](AppDelegate& delegate) { delegate.openPaths(paths); });
}

// The application whose launch has begun and not finished: its menus are
// built, it has no window yet.
inline std::unique_ptr<AppDelegate> launchBegun()
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->applicationWillFinishLaunching();
    return delegate;
}

// The launched application's one window, shown and active, with the text
// view of its focused tab holding the focus: where a test that types into
// the application starts. `Window` and `Editor` are plain or guarded
// pointers. Run it under ASSERT_NO_FATAL_FAILURE.
template <typename Window, typename Editor>
void showWithTheEditorFocused(AppDelegate& delegate, MorwickWindowController*& controller, Window& window,
                              Editor& editor)
{
    ASSERT_EQ(delegate.windowControllers().size(), 1);
    controller = delegate.windowControllers().front();
    window = controller->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(controller->focusedPane() && controller->focusedPane()->activeTab());
    editor = controller->focusedPane()->activeTab()->textView;
    ASSERT_TRUE(editor);
    editor->setFocus();
    ASSERT_EVENTUALLY(editor->hasFocus());
}

// A tab of the session whose document and unsaved text share the id.
inline SessionRecord::Tab heldTab(const QString& id)
{
    SessionRecord::Tab tab;
    tab.documentID = id;
    tab.scratchID = id;
    return tab;
}

// Puts the bytes where the next launch reads its session.
inline void writeSessionFile(const QByteArray& json)
{
    QDir().mkpath(SessionStore::directory());
    QFile file(SessionStore::sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(json), json.size());
}

} // namespace morwick::test
