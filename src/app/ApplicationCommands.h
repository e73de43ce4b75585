#pragma once

#include <QString>

class QObject;

namespace morwick {

class AppDelegate;
class MenuItem;

// The application's own commands, the last stop of every action walk: one
// table from action name to what the command does through the delegate's
// parts and whether its menu item is enabled (and how it reads). Commands
// that act on the key window are disabled while that window shows a sheet.
// Holds no state of its own. Main thread only.
class ApplicationCommands final {
public:
    explicit ApplicationCommands(AppDelegate& delegate);

    bool respondsTo(const QString& action) const;
    void perform(const QString& action, QObject* sender);
    // Enables (and checks or retitles) a menu item of one of the commands;
    // any other item is enabled.
    bool validate(MenuItem* item);

private:
    AppDelegate& m_delegate;
};

} // namespace morwick
