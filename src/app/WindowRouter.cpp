/*
 * Adapts the window list to the interfaces OpenRouting works on, and leaves the choice of window
 * to it. Each public call builds a Host on the stack, wraps the preferred controller and passes
 * both on with the paths. The wrappers live in that Host and go when the call returns, so no
 * wrapper may be kept beyond it; controllers stay owned by the list.
 */
#include "app/WindowRouter.h"

#include "app/OpenRouting.h"
#include "app/WindowList.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"

#include <memory>
#include <optional>
#include <vector>

namespace morwick {

namespace {

// Holds no state but the controller, so folder() and isEmpty() answer for the window as it is when
// asked, even after an earlier step of the same request changed it.
class RoutedWindow final : public OpenRouting::Window {
public:
    explicit RoutedWindow(MorwickWindowController* controller) : controller(controller) {}
    std::optional<QString> folder() const override { return WindowList::folderOf(controller); }
    bool isEmpty() const override { return controller->isEmpty(); }
    void openFolder(const QString& path) override { controller->documentOpener().openFolder(path); }
    void openFile(const QString& path) override
    {
        controller->documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }
    void activate() override { WindowList::bringToFront(controller); }

    MorwickWindowController* const controller;
};

} // namespace

// The window list as the routing sees it, for one request.
class WindowRouter::Host final : public OpenRouting::Host {
public:
    explicit Host(WindowList& windows) : m_list(windows) {}

    QList<OpenRouting::Window*> windows() const override
    {
        QList<OpenRouting::Window*> list;
        for (MorwickWindowController* controller : m_list.controllers())
            list << wrap(controller);
        return list;
    }
    // Made without an untitled tab, so the window starts empty for what is routed to it.
    OpenRouting::Window* makeWindow() override { return wrap(m_list.makeWindow(false)); }
    OpenRouting::Window* keyWindow() const override { return wrap(m_list.keyWindowController()); }

    OpenRouting::Window* wrap(MorwickWindowController* controller) const
    {
        if (!controller)
            return nullptr;
        // One wrapper per controller within a request: the same window yields the same pointer,
        // whether it came from windows(), keyWindow() or the preferred argument, and can be
        // compared by address.
        for (const auto& window : m_windows) {
            if (window->controller == controller)
                return window.get();
        }
        // Held by unique_ptr so that pointers already handed out stay valid when the vector grows.
        m_windows.push_back(std::make_unique<RoutedWindow>(controller));
        return m_windows.back().get();
    }
    static MorwickWindowController* unwrap(OpenRouting::Window* window)
    {
        // The static cast holds because the windows a Host hands out are RoutedWindow objects made
        // in wrap().
        return window ? static_cast<RoutedWindow*>(window)->controller : nullptr;
    }

private:
    WindowList& m_list;
    // Mutable because the const queries add wrappers as they meet new controllers.
    mutable std::vector<std::unique_ptr<RoutedWindow>> m_windows;
};

WindowRouter::WindowRouter(WindowList& windows) : m_windows(windows) {}

void WindowRouter::openPaths(const QStringList& paths)
{
    openPicked(paths, m_windows.keyWindowController());
}

void WindowRouter::openPicked(const QStringList& paths, MorwickWindowController* preferred)
{
    Host host(m_windows);
    // A null preferred controller stays null through wrap().
    OpenRouting::openPicked(host, paths, host.wrap(preferred));
}

MorwickWindowController* WindowRouter::placeFolder(const QString& folder, MorwickWindowController* preferred)
{
    Host host(m_windows);
    // Unwrapped before the Host, and the wrapper with it, is destroyed; null when no window was
    // given back.
    return Host::unwrap(OpenRouting::placeFolder(host, folder, host.wrap(preferred)));
}

void WindowRouter::openFiles(const QStringList& files, MorwickWindowController* preferred)
{
    Host host(m_windows);
    OpenRouting::openFiles(host, files, host.wrap(preferred));
}

void WindowRouter::switchToFolder(const QString& folder, MorwickWindowController* preferred)
{
    Host host(m_windows);
    OpenRouting::switchToFolder(host, folder, host.wrap(preferred));
}

} // namespace morwick
