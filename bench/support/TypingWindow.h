#pragma once

// A whole window showing one file, for benchmarks that type into it as a
// user does, and the events such a benchmark sends and waits on.

#include "editor/EditorTextView.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace morwick::bench {

// Runs the event loop for `milliseconds`.
inline void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A key as the window system delivers it when no shortcut takes it: the
// offer to override the shortcuts, the press and the release.
inline void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
    QCoreApplication::sendEvent(target, &shortcut);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// `contents` written to a file called `name` in a temporary folder and
// opened in a 1400 × 900 window, its text view focused once it has settled.
class TypingWindow final {
public:
    TypingWindow(const QString& name, const QByteArray& contents)
    {
        const QString path = QDir(m_folder.path()).filePath(name);
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(contents);
        }
        QWidget* window = m_controller.window();
        window->resize(1400, 900);
        window->show();
        window->activateWindow();
        m_controller.documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
        runEventsFor(300);
        m_view = m_controller.focusedPane()->activeTab()->textView;
        m_view->setFocus();
    }

    MorwickWindowController& controller() { return m_controller; }
    EditorTextView* view() const { return m_view; }

private:
    QTemporaryDir m_folder;
    MorwickWindowController m_controller{false};
    EditorTextView* m_view = nullptr;
};

} // namespace morwick::bench
