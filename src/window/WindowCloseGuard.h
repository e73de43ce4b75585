#pragma once

#include <QObject>

namespace morwick {

class DocumentCloser;

// Stands between a main window and its close: every close of the window,
// by its title-bar button, a command or a program call, asks the window's
// document closer first, and a refused close leaves the window open.
// Installed on the window by its controller and owned by the window.
class WindowCloseGuard final : public QObject {
    Q_OBJECT
public:
    WindowCloseGuard(QWidget* window, DocumentCloser* closer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DocumentCloser* m_closer; // outlives its window's filters
};

} // namespace morwick
