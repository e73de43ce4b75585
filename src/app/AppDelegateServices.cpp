// The application's outside services: the web service's ping and launch
// event, the About window, the update service, the shell-command
// installer with its alerts, and the alert of speech that failed.
#include "app/AppDelegate.h"

#include "core/Defaults.h"
#include "platform/Prompter.h"
#include "settings/AboutWindowController.h"
#include "settings/Acknowledgements.h"
#include "settings/LaunchEvent.h"
#include "settings/UpdaterService.h"
#include "window/MorwickWindowController.h"
#include "window/StatusBarView.h"

#include <QApplication>

#include <cstdio>

namespace morwick {

// The returned function looks up the service anew on each call, so it keeps no WebAPI between
// events. It moves `done` into one of two calls: the submission, or failUnconfigured() when there
// is no service.
AppDelegate::SubmitAppEvent AppDelegate::defaultSubmitAppEvent()
{
    return [](const WebAPI::AppEventSubmission& submission, QObject* context, WebAPI::AppEventHandler done) {
        if (const std::optional<WebAPI> api = WebAPI::configured()) {
            // `done` is moved away here, so the return that follows is needed: falling through
            // would hand failUnconfigured() an emptied handler.
            api->submitAppEvent(submission, context, std::move(done));
            return;
        }
        WebAPI::failUnconfigured(context, std::move(done));
    };
}

void AppDelegate::startPing()
{
    const std::optional<WebAPI> api = WebAPI::configured();
    if (!api) {
        // Said once per process: the ping's line when there is no service.
        static bool told = false;
        // `told` is a function static, shared by all delegates of the process, so a second ping
        // without a service returns in silence.
        if (!told)
            std::fprintf(stderr, "Morwick: no web service is configured; nothing is sent\n");
        told = true;
        return;
    }
    // The host is taken out as text because `api` is a local and may be gone when the answer
    // comes. A base URL without a host is printed as "?".
    const QString host = api->baseURL().host().isEmpty() ? QStringLiteral("?") : api->baseURL().host();
    api->ping(this, [host](const WebAPI::Result<WebAPI::Ping>& result) {
        if (result.ok())
            std::fprintf(stderr, "Morwick: web API ping ok (%s)\n", qUtf8Printable(host));
        else
            std::fprintf(stderr, "Morwick: web API ping failed — %s\n", qUtf8Printable(result.failure.text()));
    });
}

// Joins the short version and the build number, so that 1.4 and 120 give "1.4 (120)", and passes
// the resulting submission to the overload below, which does the sending.
void AppDelegate::recordLaunchEvent()
{
    // Made at once, so the install identifier exists from the first launch.
    recordLaunchEvent(LaunchEvent::submission(Acknowledgements::shortVersion() + QStringLiteral(" (")
                                              + Acknowledgements::buildNumber() + QLatin1Char(')')));
}

void AppDelegate::recordLaunchEvent(const WebAPI::AppEventSubmission& submission)
{
    // Both strings are copied before sending, since the reference to `submission` need not last
    // until the answer. The handler holds nothing else, and so never touches the delegate.
    const QString kind = WebAPI::AppEventSubmission::kindName(submission.kind);
    const QString version = submission.appVersion;
    submitAppEvent(submission, this, [kind, version](const WebAPI::Result<WebAPI::AppEventReceipt>& result) {
        if (result.ok()) {
            // Stored only once the service has taken the event; after a failure the key keeps its
            // earlier value.
            Defaults::store().setString(LaunchEvent::lastRunVersionKey, version);
            std::fprintf(stderr, "Morwick: recorded app event %s\n", qUtf8Printable(kind));
            return;
        }
        // Having no service is not reported as a failed event, because startPing() has its own
        // line for that case.
        if (result.failure.kind == WebAPI::Failure::Kind::unconfigured)
            return;
        std::fprintf(stderr, "Morwick: app event %s failed — %s\n", qUtf8Printable(kind),
                     qUtf8Printable(result.failure.text()));
    });
}

void AppDelegate::setUpdaterService(UpdaterService* service)
{
    m_updaterService = service;
    // Last: sharing it tells every status bar, which asks the windows'
    // services for the waiting version.
    UpdaterService::setShared(service);
}

void AppDelegate::checkForUpdates()
{
    // Without a service, or with one that has no controller, the command does nothing and shows no
    // alert.
    if (m_updaterService && m_updaterService->hasController())
        m_updaterService->checkForUpdates(alertWindow());
}

void AppDelegate::showAbout()
{
    // Made on the first call and kept by the delegate, so later calls show the same controller
    // again.
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<AboutWindowController>();
    m_aboutWindowController->showWindow();
}

// ---- The shell command

QWidget* AppDelegate::alertWindow() const
{
    // The active window comes first, whatever its kind, so an alert can also go on a window that
    // is not in m_windowControllers.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // With no active window, as when another application is in front, the last controller in the
    // list lends its window. With an empty list the result is null, which the alerts here pass on
    // as their parent.
    if (!m_windowControllers.isEmpty())
        return m_windowControllers.last()->window();
    return nullptr;
}

void AppDelegate::tellSpeechFailed(const QString& reason)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick couldn’t read the text aloud.");
    // The reason is shown just as it was handed in, with nothing added. The answer handler below
    // is empty because OK has no consequence.
    alert.informativeText = reason;
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(alertWindow(), alert, [](const AlertAnswer&) {});
}

void AppDelegate::tellWordListSkipped(const QString& problem)
{
    if (m_toldWordListProblem)
        return;
    // Set before the alert goes up, so a second report that arrives while it is still showing
    // already stops at the test above.
    m_toldWordListProblem = true;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick isn’t using your personal word list.");
    // A full stop is added after `problem`, so the text should come without one: "It is damaged"
    // becomes "It is damaged. The list is left as it is."
    alert.informativeText = problem
        + QStringLiteral(". The list is left as it is. Words you learn count as correct until Morwick quits.");
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(alertWindow(), alert, [](const AlertAnswer&) {});
}

void AppDelegate::tellOfUnusedSettingsFile()
{
    const QString problem = Defaults::store().problem();
    // An empty problem text means that there is nothing to tell, so this can be called without
    // asking first.
    if (problem.isEmpty())
        return;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick isn’t using its settings file.");
    alert.informativeText = problem
        + QStringLiteral(". Morwick runs with its default settings, and the settings you change last until "
                         "it quits. The file is left as it is.");
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(alertWindow(), alert, [](const AlertAnswer&) {});
}

void AppDelegate::toggleShellCommand()
{
    // Every state but `installed` leads to the install question, a link that belongs elsewhere
    // included. The same status is passed on, so that the question can say what would be replaced.
    const CLIInstaller::Status status = m_cliInstaller.status();
    if (status.kind == CLIInstaller::Status::Kind::installed)
        confirmUninstallShellCommand();
    else
        confirmInstallShellCommand(status);
}

void AppDelegate::confirmInstallShellCommand(const CLIInstaller::Status& status)
{
    AlertSpec alert;
    alert.style = AlertStyle::Informational;
    alert.messageText = QStringLiteral("Install the ‘morwick’ command in ") + m_cliInstaller.binDirectory()
        + QLatin1Char('?');
    alert.informativeText = QStringLiteral("This adds a symbolic link pointing back at Morwick, so `morwick notes.txt` "
                                           "opens a file and `morwick .` opens a folder from any terminal.");
    // Says what is overwritten. With the link at /x/morwick and status.path /y/morwick it ends "at
    // /x/morwick now, a link to /y/morwick."; when both paths are equal there is no target to
    // name, and it ends "now."
    if (status.kind == CLIInstaller::Status::Kind::installedElsewhere)
        alert.informativeText += QStringLiteral(" It replaces what is at ") + m_cliInstaller.linkPath()
            + (status.path == m_cliInstaller.linkPath() ? QStringLiteral(" now.")
                                                        : QStringLiteral(" now, a link to ") + status.path
                       + QLatin1Char('.'));
    // Only a hint: the command can be installed all the same.
    if (!m_cliInstaller.binDirectoryIsOnPath())
        alert.informativeText += QLatin1Char(' ') + m_cliInstaller.binDirectory()
            + QStringLiteral(" is not on your PATH yet; your shell’s start-up file can add it.");
    alert.buttons = {QStringLiteral("Install"), QStringLiteral("Cancel")};
    // The answer can come after the delegate is gone; the pointer is then null and nothing is
    // installed.
    QPointer<AppDelegate> self(this);
    Prompter::showAlert(alertWindow(), alert, [self](const AlertAnswer& answer) {
        // Buttons count from 0 in the order of the list above, so 0 is Install. Any other answer
        // leaves things as they are.
        if (self && answer.button == 0)
            self->changeShellCommand(true);
    });
}

void AppDelegate::confirmUninstallShellCommand()
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Remove the ‘morwick’ command from ") + m_cliInstaller.binDirectory()
        + QLatin1Char('?');
    alert.informativeText = m_cliInstaller.linkPath()
        + QStringLiteral(" is deleted. Morwick itself is untouched, and the command can be installed again at any "
                         "time.");
    alert.buttons = {QStringLiteral("Uninstall"), QStringLiteral("Cancel")};
    QPointer<AppDelegate> self(this);
    Prompter::showAlert(alertWindow(), alert, [self](const AlertAnswer& answer) {
        // Here 0 is Uninstall, the first of the two buttons; reordering the list would change what
        // this test means.
        if (self && answer.button == 0)
            self->changeShellCommand(false);
    });
}

void AppDelegate::changeShellCommand(bool install)
{
    // A copy as it is now does the work off the main thread.
    const CLIInstaller installer = m_cliInstaller;
    QPointer<AppDelegate> self(this);
    // The first function runs off the main thread and therefore captures only the copied installer
    // and the flag. The second receives the outcome and picks the wording for
    // reportShellCommand().
    CLIInstaller::perform([installer, install] { return install ? installer.install() : installer.uninstall(); }, this,
                          [self, install](const CLIInstaller::Outcome& outcome) {
                              // If the delegate went away during the work, only the report is
                              // dropped; the work itself has been done.
                              if (!self)
                                  return;
                              if (install)
                                  self->reportShellCommand(
                                      outcome, QStringLiteral("The ‘morwick’ command is installed."),
                                      QStringLiteral("Run `morwick --help` in a terminal to see what it takes."),
                                      QStringLiteral("Morwick couldn’t install the ‘morwick’ command."));
                              else
                                  self->reportShellCommand(
                                      outcome, QStringLiteral("The ‘morwick’ command is removed."),
                                      QStringLiteral("Shells that already have it cached may need `hash -r`."),
                                      QStringLiteral("Morwick couldn’t remove the ‘morwick’ command."));
                          });
}

void AppDelegate::reportShellCommand(const CLIInstaller::Outcome& outcome, const QString& success,
                                     const QString& detail, const QString& failure)
{
    AlertSpec alert;
    // An outcome carries the error, so an empty one means success. `detail` is used only then; a
    // failure shows the error's own description instead.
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
    Prompter::showAlert(alertWindow(), alert, [](const AlertAnswer&) {});
}

} // namespace morwick
