#pragma once

#include <QObject>

namespace morwick {

class MorwickWindowController;

// Stands between a main window and its close: every close of the window,
// by its title-bar button, a command or a program call, asks the window
// controller first, and a refused close leaves the window open. Installed on
// the window by its controller and owned by the window.
class WindowCloseGuard final : public QObject {
    Q_OBJECT
public:
    WindowCloseGuard(QWidget* window, MorwickWindowController* controller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MorwickWindowController* m_controller; // outlives its window's filters
};

} // namespace morwick
