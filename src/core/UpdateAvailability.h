#pragma once

#include <QObject>

namespace morwick {

// Whether an update waits to be announced may have changed: an update
// service's pending version changed, or another service became the shared
// one. Those who show it (every status bar, the settings window) follow
// this rather than one service, which may not exist yet when they are made.
// Only UpdaterService emits changed(). Main thread only.
class UpdateAvailability final : public QObject {
    Q_OBJECT
public:
    static UpdateAvailability& shared();

Q_SIGNALS:
    void changed();

private:
    UpdateAvailability() = default;
};

} // namespace morwick
