/*
 * Leads the user through installing or removing the command as a chain of alerts joined by
 * callbacks. The installer's status picks the question, the first button of that alert starts
 * change(), and the outcome comes back to report(). The callbacks that continue the chain hold
 * guarded pointers, so an answer or outcome arriving after this object is destroyed is dropped.
 */
#include "app/ShellCommandToggle.h"

#include "platform/Prompter.h"

#include <QPointer>

namespace morwick {

ShellCommandToggle::ShellCommandToggle(std::function<QWidget*()> alertWindow) : m_alertWindow(std::move(alertWindow)) {}

void ShellCommandToggle::toggleShellCommand()
{
    const CLIInstaller::Status status = m_cliInstaller.status();
    // Only `installed` leads to removal. `installedElsewhere` goes to confirmInstall() with the
    // other kinds, and the status goes along so that the question can say what would be replaced.
    if (status.kind == CLIInstaller::Status::Kind::installed)
        confirmUninstall();
    else
        confirmInstall(status);
}

void ShellCommandToggle::confirmInstall(const CLIInstaller::Status& status)
{
    AlertSpec alert;
    alert.style = AlertStyle::Informational;
    alert.messageText = QStringLiteral("Install the ‘morwick’ command in ") + m_cliInstaller.binDirectory()
        + QLatin1Char('?');
    alert.informativeText = QStringLiteral("This adds a symbolic link pointing back at Morwick, so `morwick notes.txt` "
                                           "opens a file and `morwick .` opens a folder from any terminal.");
    // When status.path equals the link's own path, no target is named: "It replaces what is at
    // /x/morwick now." With a status.path of /y/morwick the sentence ends "now, a link to
    // /y/morwick."
    if (status.kind == CLIInstaller::Status::Kind::installedElsewhere)
        alert.informativeText += QStringLiteral(" It replaces what is at ") + m_cliInstaller.linkPath()
            + (status.path == m_cliInstaller.linkPath() ? QStringLiteral(" now.")
                                                        : QStringLiteral(" now, a link to ") + status.path
                       + QLatin1Char('.'));
    // A directory that is not on PATH does not stop the installation; the question only gains a
    // sentence about it.
    if (!m_cliInstaller.binDirectoryIsOnPath())
        alert.informativeText += QLatin1Char(' ') + m_cliInstaller.binDirectory()
            + QStringLiteral(" is not on your PATH yet; your shell’s start-up file can add it.");
    // The order counts: the callback below takes button 0 as consent, so the confirming button has
    // to stay first.
    alert.buttons = {QStringLiteral("Install"), QStringLiteral("Cancel")};
    QPointer<ShellCommandToggle> self(this);
    // The window is asked for anew at each alert, so the final report may appear on another window
    // than the question.
    Prompter::showAlert(m_alertWindow(), alert, [self](const AlertAnswer& answer) {
        if (self && answer.button == 0)
            self->change(true);
    });
}

void ShellCommandToggle::confirmUninstall()
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Remove the ‘morwick’ command from ") + m_cliInstaller.binDirectory()
        + QLatin1Char('?');
    alert.informativeText = m_cliInstaller.linkPath()
        + QStringLiteral(" is deleted. Morwick itself is untouched, and the command can be installed again at any "
                         "time.");
    alert.buttons = {QStringLiteral("Uninstall"), QStringLiteral("Cancel")};
    QPointer<ShellCommandToggle> self(this);
    Prompter::showAlert(m_alertWindow(), alert, [self](const AlertAnswer& answer) {
        // Button 0 is "Uninstall" here. Any other answer ends the chain with nothing changed.
        if (self && answer.button == 0)
            self->change(false);
    });
}

void ShellCommandToggle::change(bool install)
{
    // A copy as it is now does the work off the main thread.
    const CLIInstaller installer = m_cliInstaller;
    QPointer<ShellCommandToggle> self(this);
    // The work captures the installer by value and reads no member, so a setCLIInstaller() call in
    // the meantime does not affect a change already under way.
    CLIInstaller::perform([installer, install] { return install ? installer.install() : installer.uninstall(); }, this,
                          [self, install](const CLIInstaller::Outcome& outcome) {
                              if (!self)
                                  return;
                              if (install)
                                  self->report(
                                      outcome, QStringLiteral("The ‘morwick’ command is installed."),
                                      QStringLiteral("Run `morwick --help` in a terminal to see what it takes."),
                                      QStringLiteral("Morwick couldn’t install the ‘morwick’ command."));
                              else
                                  self->report(
                                      outcome, QStringLiteral("The ‘morwick’ command is removed."),
                                      QStringLiteral("Shells that already have it cached may need `hash -r`."),
                                      QStringLiteral("Morwick couldn’t remove the ‘morwick’ command."));
                          });
}

void ShellCommandToggle::report(const CLIInstaller::Outcome& outcome, const QString& success,
                                     const QString& detail, const QString& failure)
{
    AlertSpec alert;
    // The outcome holds a value only on failure, so an empty one means success. On failure the
    // error's own description takes the place of `detail`.
    if (!outcome) {
        alert.style = AlertStyle::Informational;
        alert.messageText = success;
        alert.informativeText = detail;
    } else {
        alert.style = AlertStyle::Warning;
        alert.messageText = failure;
        alert.informativeText = outcome->description();
    }
    alert.buttons = {QStringLiteral("OK")};
    // The chain ends here, so the answer is ignored.
    Prompter::showAlert(m_alertWindow(), alert, [](const AlertAnswer&) {});
}

} // namespace morwick
