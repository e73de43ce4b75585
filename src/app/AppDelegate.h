#pragma once

#include "platform/commands/Responder.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;

namespace morwick {

// The application delegate: made in main() and kept for the whole run. It is
// the last responder of every action walk. For now it opens one window with
// the application menu and answers "terminate:".
class AppDelegate final : public QObject, public Responder {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // Runs before the event loop starts.
    void applicationWillFinishLaunching();
    // Runs on the first turn of the event loop.
    void applicationDidFinishLaunching();

    QWidget* window() const { return m_window; }
    QMenu* applicationMenu() const { return m_applicationMenu; }

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

private:
    void buildMenu();
    void openWindow();

    QMenu* m_applicationMenu = nullptr;
    std::unique_ptr<QMenu> m_menuOwner;
    QPointer<QWidget> m_window;
};

} // namespace morwick
