/*
 * Starts the application's outside calls and takes their answers in callbacks. The launch event
 * goes through a replaceable sender, while the ping goes straight to the configured web service.
 * An update check does nothing until a service with a controller is set; the About window is made
 * on first use.
 */
#include "app/OutsideServices.h"

#include "core/Defaults.h"
#include "platform/Prompter.h"
#include "settings/AboutWindowController.h"
#include "settings/Acknowledgements.h"
#include "settings/LaunchEvent.h"
#include "settings/UpdaterService.h"

#include <cstdio>

namespace morwick {

OutsideServices::OutsideServices(std::function<QWidget*()> alertWindow)
    : submitAppEvent(defaultSubmitAppEvent())
    , m_alertWindow(std::move(alertWindow))
{
}

// Defined here, where AboutWindowController is a complete type: the unique_ptr needs that to
// delete it, and the header only declares the class.
OutsideServices::~OutsideServices() = default;

OutsideServices::SubmitAppEvent OutsideServices::defaultSubmitAppEvent()
{
    return [](const WebAPI::AppEventSubmission& submission, QObject* context, WebAPI::AppEventHandler done) {
        // Looked up at each send, not when the sender is made.
        if (const std::optional<WebAPI> api = WebAPI::configured()) {
            api->submitAppEvent(submission, context, std::move(done));
            return;
        }
        WebAPI::failUnconfigured(context, std::move(done));
    };
}

void OutsideServices::startPing()
{
    const std::optional<WebAPI> api = WebAPI::configured();
    if (!api) {
        // Said once per process: the ping's line when there is no service.
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "Morwick: no web service is configured; nothing is sent\n");
        told = true;
        return;
    }
    // Copied into the callback, which may run after `api` is gone; a base URL without a host shows
    // as "?".
    const QString host = api->baseURL().host().isEmpty() ? QStringLiteral("?") : api->baseURL().host();
    api->ping(this, [host](const WebAPI::Result<WebAPI::Ping>& result) {
        if (result.ok())
            std::fprintf(stderr, "Morwick: web API ping ok (%s)\n", qUtf8Printable(host));
        else
            std::fprintf(stderr, "Morwick: web API ping failed — %s\n", qUtf8Printable(result.failure.text()));
    });
}

void OutsideServices::recordLaunchEvent()
{
    // Made at once, so the install identifier exists from the first launch.
    recordLaunchEvent(LaunchEvent::submission(Acknowledgements::shortVersion() + QStringLiteral(" (")
                                              + Acknowledgements::buildNumber() + QLatin1Char(')')));
}

void OutsideServices::recordLaunchEvent(const WebAPI::AppEventSubmission& submission)
{
    // Copied out because the answer may come after the submission is gone: the overload without
    // arguments passes a temporary.
    const QString kind = WebAPI::AppEventSubmission::kindName(submission.kind);
    const QString version = submission.appVersion;
    submitAppEvent(submission, this, [kind, version](const WebAPI::Result<WebAPI::AppEventReceipt>& result) {
        if (result.ok()) {
            // Stored only on success, so a failed send leaves the earlier last-run version in
            // place.
            Defaults::store().setString(LaunchEvent::lastRunVersionKey, version);
            std::fprintf(stderr, "Morwick: recorded app event %s\n", qUtf8Printable(kind));
            return;
        }
        if (result.failure.kind == WebAPI::Failure::Kind::unconfigured)
            return;
        std::fprintf(stderr, "Morwick: app event %s failed — %s\n", qUtf8Printable(kind),
                     qUtf8Printable(result.failure.text()));
    });
}

void OutsideServices::setUpdaterService(UpdaterService* service)
{
    m_updaterService = service;
    // Last: sharing it tells every status bar, which asks the windows'
    // services for the waiting version.
    UpdaterService::setShared(service);
}

void OutsideServices::checkForUpdates()
{
    // The window is asked for only when a check goes ahead, so it is the one current at that
    // moment.
    if (m_updaterService && m_updaterService->hasController())
        m_updaterService->checkForUpdates(m_alertWindow());
}

void OutsideServices::showAbout()
{
    // Kept after the first call, so later calls show the same controller's window.
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<AboutWindowController>();
    m_aboutWindowController->showWindow();
}

} // namespace morwick
