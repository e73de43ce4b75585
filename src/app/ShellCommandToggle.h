#pragma once

#include "app/CLIInstaller.h"

#include <QObject>

#include <functional>

class QWidget;

namespace morwick {

// The shell-command item: asks whether to install the `morwick` command (or
// to uninstall it, when it is installed), does it off the main thread and
// says how it went, each question and answer an alert on `alertWindow()`.
// Main thread only.
class ShellCommandToggle final : public QObject {
public:
    explicit ShellCommandToggle(std::function<QWidget*()> alertWindow);

    const CLIInstaller& cliInstaller() const { return m_cliInstaller; }
    void setCLIInstaller(const CLIInstaller& installer) { m_cliInstaller = installer; }
    // Asks to install or to uninstall, then does it.
    void toggleShellCommand();

private:
    void confirmInstall(const CLIInstaller::Status& status);
    void confirmUninstall();
    void change(bool install);
    void report(const CLIInstaller::Outcome& outcome, const QString& success, const QString& detail,
                const QString& failure);

    std::function<QWidget*()> m_alertWindow;
    CLIInstaller m_cliInstaller;
};

} // namespace morwick
