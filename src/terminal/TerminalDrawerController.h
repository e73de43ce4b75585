#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

// The terminal drawer of one window, held by its window controller; its view
// sits in the window's editor column under the panes.
//
// This is the drawer as the window needs it before the terminal itself
// exists: the view, the callbacks the window installs, the first-responder
// test and the slide depth that keeps terminals from resizing while the
// chrome slides. Sessions, tabs and the strip come with the terminal.
class TerminalDrawerController : public QObject {
    Q_OBJECT
public:
    TerminalDrawerController();
    ~TerminalDrawerController() override;

    // The drawer's view, built on first use; owned by the controller until
    // a parent widget takes it.
    QWidget* view();

    // The default directory of new sessions.
    std::function<QString()> workingDirectoryProvider;
    // The open folder's name, or none.
    std::function<std::optional<QString>()> workspaceNameProvider;
    // The drawer asks to be hidden (its last tab closed, or its hide button).
    std::function<void()> onRequestHide;
    // The drawer's tabs, titles or selection changed.
    std::function<void()> onSessionsChange;

    // Whether the focus widget of the drawer's window is the drawer's view or
    // inside it; false without a window or focus.
    bool containsFirstResponder() const;

    // The number of sidebar or drawer slides in progress; the window raises
    // it when a slide starts.
    int chromeSlideDepth() const { return m_chromeSlideDepth; }
    void beginChromeSlide() { ++m_chromeSlideDepth; }
    // Lowers the depth by one, never below 0.
    void endChromeSlide();

    // Re-applies the interface scale to the drawer's chrome.
    void applyChromeMetrics();

private:
    QPointer<QWidget> m_view;
    int m_chromeSlideDepth = 0;
};

} // namespace morwick
