#pragma once

#include "settings/WebAPI.h"

#include <QLatin1String>
#include <QString>

namespace morwick {

// The launch event the application sends once per launch: whether this
// launch follows a fresh install, an update or an ordinary start, under an
// install identifier kept for good.
namespace LaunchEvent {

inline constexpr QLatin1String installIDKey{"MorwickInstallID"};
// The version text of the last launch whose event the service accepted.
inline constexpr QLatin1String lastRunVersionKey{"MorwickLastRunVersion"};

// The stored install identifier; a new random one (stored) when none is.
QString installID();
// The event of this launch for the current version text.
WebAPI::AppEventSubmission submission(const QString& currentVersion);

} // namespace LaunchEvent

} // namespace morwick
