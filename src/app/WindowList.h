#pragma once

#include "app/SessionRecord.h"
#include "app/WindowSession.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class MorwickWindowController;
struct WindowServices;

// The application's main windows: every window controller, in the order
// made, owned from its creation until its window closes. It makes windows
// (shown, cascaded from the key window), joins restored ones, watches each
// for its close and answers which window is the key one. What a new or a
// closing window means to the rest of the application is told through the
// `on…` functions, which the delegate sets.
//
// Invariants: a controller is in controllers() from its creation until its
// window closes; each is deleted once, by the list. Main thread only.
class WindowList final : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<void(MorwickWindowController*)>;

    // Windows are made with `services`.
    explicit WindowList(std::shared_ptr<WindowServices> services);
    // Deletes every window still open (see deleteAll()).
    ~WindowList() override;

    const QList<MorwickWindowController*>& controllers() const { return m_controllers; }
    // The list as it is when asked, empty once the list is gone.
    std::function<QList<MorwickWindowController*>()> source();
    // A new window, appended and shown; with `openUntitled` it holds one
    // untitled tab, else none.
    MorwickWindowController* makeWindow(bool openUntitled);
    // A window rebuilt from a session record, appended and shown once
    // rebuilt, so that it never shows at the default place first.
    MorwickWindowController* restoreWindow(const SessionRecord::Window& record,
                                           WindowSession::RestoredDocuments& documents);
    // The key window's controller, else the last of the list, else null.
    MorwickWindowController* keyWindowController() const;
    // Where an application alert goes: the active window, else the last
    // window's, else null (application-modal).
    QWidget* alertWindow() const;
    // A reopen request: a window when there is none, else the key window
    // brought to front. Always true.
    bool handleReopen(bool hasVisibleWindows);
    // Called as a window starts closing, before anything in it is torn down.
    void windowWillClose(MorwickWindowController* controller);
    // Called at the end of a window's close: drops it from the list.
    void windowDidClose(MorwickWindowController* controller);
    // Deletes every window still open, without a close, the list emptied
    // first.
    void deleteAll();

    // The folder a window's sidebar shows, if any.
    static std::optional<QString> folderOf(const MorwickWindowController* controller);
    // Shows, un-minimizes, raises and activates the window.
    static void bringToFront(MorwickWindowController* controller);

    // A window just joined the list (made or restored), before it shows.
    Hook onWindowJoined;
    // A window starts closing (see windowWillClose).
    Hook onWindowWillClose;

protected:
    // Watches the windows for their close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MorwickWindowController* join(MorwickWindowController* controller);

    std::shared_ptr<WindowServices> m_services;
    QList<MorwickWindowController*> m_controllers; // owned
};

} // namespace morwick
