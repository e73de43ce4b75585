#pragma once

#include "settings/WebAPI.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace morwick {

class AboutWindowController;
class UpdaterService;

// The application's outside services: the web service's ping and this
// launch's event, the update service and the About window. Owns the About
// window once shown. Main thread only.
class OutsideServices final : public QObject {
public:
    // Sends a launch event; by default through the configured web service
    // (failing as unconfigured, silently, when there is none).
    using SubmitAppEvent = std::function<void(const WebAPI::AppEventSubmission& submission, QObject* context,
                                              WebAPI::AppEventHandler done)>;

    // Update checks ask their questions on `alertWindow()`.
    explicit OutsideServices(std::function<QWidget*()> alertWindow);
    ~OutsideServices() override;

    SubmitAppEvent submitAppEvent;
    static SubmitAppEvent defaultSubmitAppEvent();
    // Asks the web service whether it answers, and says so on the error
    // output; says once a process that there is none.
    void startPing();
    // Sends this launch's event; once the service accepted it, its version
    // becomes the last-run version.
    void recordLaunchEvent();
    void recordLaunchEvent(const WebAPI::AppEventSubmission& submission);
    // Made at the end of launching; it checks for updates only in a build
    // that carries the feed's public key.
    UpdaterService* updaterService() const { return m_updaterService; }
    // Uses `service` (kept alive by its parent) and shares it.
    void setUpdaterService(UpdaterService* service);
    void checkForUpdates();
    AboutWindowController* aboutWindowController() const { return m_aboutWindowController.get(); }
    void showAbout();

private:
    std::function<QWidget*()> m_alertWindow;
    UpdaterService* m_updaterService = nullptr;
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
};

} // namespace morwick
