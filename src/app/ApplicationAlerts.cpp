/*
 * Builds three one-button warnings, about speech, the word list and the settings file, and puts
 * each on the window that a stored function names at that moment.
 */
#include "app/ApplicationAlerts.h"

#include "core/Defaults.h"
#include "platform/Prompter.h"

namespace morwick {

// A function is kept instead of a window, so the parent is looked up for each alert. It must not
// be empty, since it is called untested.
ApplicationAlerts::ApplicationAlerts(std::function<QWidget*()> alertWindow) : m_alertWindow(std::move(alertWindow)) {}

void ApplicationAlerts::tellSpeechFailed(const QString& reason)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick couldn’t read the text aloud.");
    alert.informativeText = reason;
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(m_alertWindow(), alert, [](const AlertAnswer&) {});
}

void ApplicationAlerts::tellWordListSkipped(const QString& problem)
{
    if (m_toldWordListProblem)
        return;
    // Set before the alert is shown, so a report arriving meanwhile is dropped too. The flag
    // belongs to this object.
    m_toldWordListProblem = true;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick isn’t using your personal word list.");
    alert.informativeText = problem
        + QStringLiteral(". The list is left as it is. Words you learn count as correct until Morwick quits.");
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(m_alertWindow(), alert, [](const AlertAnswer&) {});
}

void ApplicationAlerts::tellOfUnusedSettingsFile()
{
    const QString problem = Defaults::store().problem();
    // No problem text means no alert.
    if (problem.isEmpty())
        return;
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Morwick isn’t using its settings file.");
    alert.informativeText = problem
        + QStringLiteral(". Morwick runs with its default settings, and the settings you change last until "
                         "it quits. The file is left as it is.");
    alert.buttons = {QStringLiteral("OK")};
    Prompter::showAlert(m_alertWindow(), alert, [](const AlertAnswer&) {});
}

} // namespace morwick
