#include "app/LaunchNotices.h"

#include "platform/Prompter.h"

#include <utility>

namespace morwick {

void LaunchNotices::add(const QString& message, const QString& details)
{
    m_notices.append({message, details});
}

void LaunchNotices::addUnreachableInstance(const QString& problem)
{
    // Said where the user looks: the log line alone goes unseen when the
    // editor was started from a menu.
    add(QStringLiteral("A second \u201cmorwick FILE\u201d can\u2019t reach this Morwick."),
        QStringLiteral("The command hands files to a running Morwick through a folder only you can reach, and there "
                       "is none: %1. Open files from the File menu or by dropping them on the window.")
            .arg(problem));
}

void LaunchNotices::tell(QWidget* window)
{
    const QList<Notice> notices = std::exchange(m_notices, {});
    for (const Notice& notice : notices) {
        AlertSpec alert;
        alert.style = AlertStyle::Warning;
        alert.messageText = notice.message;
        alert.informativeText = notice.details;
        Prompter::showAlert(window, alert, [](const AlertAnswer&) {});
    }
}

} // namespace morwick
