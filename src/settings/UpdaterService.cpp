/*
 * Runs update checks for background and user alike through one function, check(), which fetches
 * the feed, has UpdateFeed::read() verify it and hands the outcome to a callback. The background
 * callback stores a newer version as pending, while the user's callback shows an alert. Both share
 * m_checking, which lets one check run at a time. Without a valid public key no timer is made and
 * check() returns at once.
 */
#include "settings/UpdaterService.h"

#include "core/AppVersion.h"
#include "core/UpdateAvailability.h"
#include "platform/Prompter.h"
#include "platform/Workspace.h"
#include "settings/WebAPI.h"

#include <QPointer>
#include <QTimer>

namespace morwick {

namespace {

// The QPointer keeps shared() from returning a service that has been destroyed.
QPointer<UpdaterService>& sharedService()
{
    static QPointer<UpdaterService> service;
    return service;
}

} // namespace

UpdaterService::Configuration UpdaterService::buildConfiguration()
{
    Configuration configuration;
    configuration.publicKey = QStringLiteral(MORWICK_UPDATE_PUBLIC_KEY);
    // Tests for being set, not for being empty, because an empty value has its own meaning: no
    // feed.
    if (qEnvironmentVariableIsSet(feedVariable))
        configuration.feedEnvironment = qEnvironmentVariable(feedVariable);
    configuration.builtInFeed = QStringLiteral(MORWICK_UPDATE_FEED_URL);
    configuration.shortVersion = AppVersion::shortVersion();
    configuration.buildNumber = AppVersion::buildNumber();
    configuration.session = &HttpSession::shared();
    return configuration;
}

UpdaterService::UpdaterService(const Configuration& configuration, QObject* parent)
    : QObject(parent)
    , m_publicKey(UpdateFeed::publicKey(configuration.publicKey))
    , m_feed(UpdateFeed::address(configuration.feedEnvironment, configuration.builtInFeed))
    , m_shortVersion(configuration.shortVersion)
    , m_buildNumber(configuration.buildNumber)
    , m_session(configuration.session)
{
    if (!hasController())
        return;
    m_timer = configuration.timers();
    m_timer->onTimeout = [this] {
        // The timer fires once per start, so it is started again here, before the check, whatever
        // the check's outcome.
        m_timer->start(checkIntervalMilliseconds);
        checkInBackground();
    };
    m_timer->start(checkIntervalMilliseconds);
    // The first check waits for the event loop, so the code that makes the service can still set
    // onCheckFinished or call setShared() before it runs.
    QTimer::singleShot(0, this, &UpdaterService::checkInBackground);
}

UpdaterService::~UpdaterService()
{
    if (sharedService() == this)
        sharedService() = nullptr;
}

UpdaterService* UpdaterService::shared()
{
    return sharedService();
}

void UpdaterService::setShared(UpdaterService* service)
{
    sharedService() = service;
    Q_EMIT UpdateAvailability::shared().changed();
}

bool UpdaterService::hasPublicKey(const QString& base64)
{
    return UpdateFeed::publicKey(base64).has_value();
}

void UpdaterService::setPendingVersion(const std::optional<QString>& version)
{
    if (version == m_pendingVersion)
        return;
    m_pendingVersion = version;
    Q_EMIT UpdateAvailability::shared().changed();
}

// `done` runs once for a check that starts and not at all when the call is turned away, with no
// key or with a check already under way. With no feed address it runs before check() returns;
// callers must cope with both.
void UpdaterService::check(std::function<void(const UpdateFeed::Outcome&)> done)
{
    const auto finish = [this, done](const UpdateFeed::Outcome& outcome) {
        // Cleared before the callbacks, so that canCheckForUpdates() is true again inside them and
        // they may start another check.
        m_checking = false;
        done(outcome);
        if (onCheckFinished)
            onCheckFinished(outcome);
    };
    if (!hasController() || m_checking)
        return;
    if (!m_feed) {
        finish({std::nullopt, QStringLiteral("No update feed is set.")});
        return;
    }
    m_checking = true;
    HttpSession::Request request;
    request.url = *m_feed;
    request.redirects = HttpSession::Redirects::noLessSafe;
    request.timeoutMilliseconds = WebAPI::timeoutMilliseconds;
    m_session->send(request, this, [this, finish](const HttpSession::Response& response) {
        if (response.error) {
            finish({std::nullopt, *response.error});
            return;
        }
        // A redirect that ends on plain http is not followed.
        if (!WebAPI::isSecureAddress(response.url)) {
            finish({std::nullopt, QStringLiteral("The update feed is not served over https.")});
            return;
        }
        // The key can be dereferenced because hasController() was tested before the request was
        // sent.
        finish(UpdateFeed::read(response.body, *m_publicKey));
    });
}

void UpdaterService::checkInBackground()
{
    check([this](const UpdateFeed::Outcome& outcome) {
        // A failed check, or one that finds nothing newer, leaves an earlier pending version as it
        // was.
        if (outcome.item && UpdateFeed::isNewer(*outcome.item, m_shortVersion, m_buildNumber))
            setPendingVersion(outcome.item->version);
    });
}

void UpdaterService::checkForUpdates(QWidget* window)
{
    // The window may be closed while the request is on its way; the pointer is then null and the
    // alert gets no window.
    QPointer<QWidget> target(window);
    check([this, target](const UpdateFeed::Outcome& outcome) { announce(target, outcome); });
}

void UpdaterService::announce(QWidget* window, const UpdateFeed::Outcome& outcome)
{
    AlertSpec spec;
    if (!outcome.item) {
        spec.style = AlertStyle::Warning;
        spec.messageText = QStringLiteral("Morwick couldn’t check for updates.");
        spec.informativeText = outcome.error;
        Prompter::showAlert(window, spec, [](const AlertAnswer&) {});
        return;
    }
    // A copy, since the alert's callback below keeps the item after `outcome` may be gone.
    const UpdateFeed::Item item = *outcome.item;
    // The same test as in the background, so an equal or older version in the feed also reads as
    // up to date.
    if (!UpdateFeed::isNewer(item, m_shortVersion, m_buildNumber)) {
        spec.style = AlertStyle::Informational;
        spec.messageText = QStringLiteral("You’re up to date.");
        spec.informativeText = QStringLiteral("Morwick ") + m_shortVersion + QStringLiteral(" is the newest version.");
        Prompter::showAlert(window, spec, [](const AlertAnswer&) {});
        return;
    }
    spec.style = AlertStyle::Informational;
    spec.messageText = QStringLiteral("Morwick ") + item.version + QStringLiteral(" is available.");
    spec.informativeText = QStringLiteral("You have Morwick ") + m_shortVersion
        + QStringLiteral(". The download page opens in your browser; a copy installed by your "
                         "distribution is updated by its package manager.");
    spec.buttons = {QStringLiteral("Download"), QStringLiteral("Later")};
    // The user has seen the update: it is no longer pending.
    setPendingVersion(std::nullopt);
    Prompter::showAlert(window, spec, [item](const AlertAnswer& answer) {
        // 0 is the place of "Download" in spec.buttons; changing the order there means changing it
        // here.
        if (answer.button == 0)
            Workspace::openUrl(item.download);
    });
}

} // namespace morwick
