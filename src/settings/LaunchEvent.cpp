/*
 * Builds the launch event by comparing the stored last version with the current one. The last
 * version is only read here, so the kind stays the same until it is stored elsewhere.
 */
#include "settings/LaunchEvent.h"

#include "core/Defaults.h"
#include "settings/Feedback.h"

#include <QUuid>

namespace morwick::LaunchEvent {

QString installID()
{
    DefaultsStore& store = Defaults::store();
    const QVariant stored = store.value(installIDKey);
    // A stored value that is not a string counts as absent and is replaced.
    if (stored.isValid() && stored.typeId() == QMetaType::QString)
        return stored.toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    store.setString(installIDKey, made);
    return made;
}

WebAPI::AppEventSubmission submission(const QString& currentVersion)
{
    using Kind = WebAPI::AppEventSubmission::Kind;
    WebAPI::AppEventSubmission event;
    const QVariant lastRun = Defaults::store().value(lastRunVersionKey);
    if (!lastRun.isValid() || lastRun.typeId() != QMetaType::QString) {
        event.kind = Kind::installed;
    } else if (lastRun.toString() == currentVersion) {
        // Only equality is tested: after "1.3", a start of "1.2" is also `updated`, with
        // previousVersion "1.3".
        event.kind = Kind::launched;
    } else {
        event.kind = Kind::updated;
        event.previousVersion = lastRun.toString();
    }
    event.installID = installID();
    event.appVersion = currentVersion;
    event.osVersion = Feedback::operatingSystemText();
    return event;
}

} // namespace morwick::LaunchEvent
