/*
 * Turns an error's two texts into a warning alert and drops the answer, so the caller learns
 * nothing of its dismissal.
 */
#include "window/ErrorAlert.h"

#include "core/LocalizedError.h"
#include "platform/Prompter.h"

namespace morwick {

void ErrorAlert::show(QWidget* window, const LocalizedError& error)
{
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = error.errorDescription();
    alert.informativeText = error.recoverySuggestion();
    Prompter::showAlert(window, alert, [](const AlertAnswer&) {});
}

} // namespace morwick
