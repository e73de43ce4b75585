/*
 * Checks what the application exchanges with services outside its windows: launch events, the
 * ping, the update service and the About window. Some tests swap the delegate's `submitAppEvent`
 * for a function that records submissions or answers, others let real requests reach a loopback
 * HTTP server. Settings travel through the shared Defaults::store(), so a test stores the
 * service's address and token before it launches. Answers arrive through the event loop, which is
 * why the tests wait for a visible result before they check what was stored.
 */
#include "app/AppDelegate.h"
#include "app/OutsideServices.h"
#include "app/Launching.h"

#include "core/AppVersion.h"
#include "core/Defaults.h"
#include "platform/commands/MenuItem.h"
#include "settings/AboutWindowController.h"
#include "settings/LaunchEvent.h"
#include "settings/UpdaterService.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"
#include "widgets/ChromeButton.h"
#include "window/MorwickWindowController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

using namespace morwick;
using morwick::test::LoopbackHttpServer;

namespace {

// Both values are needed: with the address alone the sender answers `unconfigured`, as a test
// below shows. Call it before the launch, which sends its requests by itself.
void configureService(const LoopbackHttpServer& server)
{
    Defaults::store().setString(WebAPI::baseURLKey, server.url().toString());
    Defaults::store().setString(WebAPI::clientTokenKey, QStringLiteral("t0ken"));
}

// A launch-event sender that answers with `accepted` a turn later and
// counts the answers the delegate has handled.
OutsideServices::SubmitAppEvent answering(bool accepted, std::vector<WebAPI::AppEventSubmission>* sent,
                                      int* handled = nullptr)
{
    // The closure keeps raw pointers, so `sent` and `handled` must outlive each answer still
    // waiting in the event loop.
    return [accepted, sent, handled](const WebAPI::AppEventSubmission& submission, QObject* context,
                                     WebAPI::AppEventHandler done) {
        // Recorded before the answer is scheduled, so a submission can be seen while its answer is
        // still on the way.
        sent->push_back(submission);
        // The timer is bound to `context`: if that object is destroyed first, the answer is
        // dropped instead of reaching a dead receiver.
        QTimer::singleShot(0, context, [accepted, done, handled] {
            if (accepted)
                done({WebAPI::AppEventReceipt{1}, {}});
            else
                done({std::nullopt, WebAPI::Failure{WebAPI::Failure::Kind::transport, 0, QStringLiteral("offline")}});
            // Counted after `done`, so once the count rises the delegate has finished with the
            // answer and its effects can be checked.
            if (handled)
                ++*handled;
        });
    };
}

// The delegate's own sender, with the answers it gets recorded.
OutsideServices::SubmitAppEvent recordingAnswers(OutsideServices::SubmitAppEvent submit,
                                             std::vector<WebAPI::Result<WebAPI::AppEventReceipt>>* answers)
{
    // The wrapper owns the sender it was given and notes each result before passing it on, so the
    // delegate behaves as it would without the recording.
    return [submit = std::move(submit), answers](const WebAPI::AppEventSubmission& submission, QObject* context,
                                                 WebAPI::AppEventHandler done) {
        submit(submission, context, [answers, done](const WebAPI::Result<WebAPI::AppEventReceipt>& result) {
            answers->push_back(result);
            done(result);
        });
    };
}

} // namespace

TEST(LaunchEvents, TheLastRunVersionMovesOnlyWhenTheServiceAccepts)
{
    AppDelegate delegate;
    std::vector<WebAPI::AppEventSubmission> sent;
    int handled = 0;
    delegate.outsideServices().submitAppEvent = answering(false, &sent, &handled);
    delegate.outsideServices().recordLaunchEvent();
    ASSERT_EVENTUALLY(handled == 1);
    // A refused event leaves the version unset, but the install identifier is stored already, so
    // that the retry can carry the same one.
    EXPECT_FALSE(Defaults::store().contains(LaunchEvent::lastRunVersionKey));
    EXPECT_TRUE(Defaults::store().contains(LaunchEvent::installIDKey));

    // The next launch of the same version sends the same kind again.
    delegate.outsideServices().recordLaunchEvent();
    ASSERT_EVENTUALLY(sent.size() == 2);
    EXPECT_EQ(sent[1].kind, WebAPI::AppEventSubmission::Kind::installed);
    EXPECT_EQ(sent[1].installID, sent[0].installID);

    // No counter is needed here: the stored version is itself the sign that the acceptance was
    // handled.
    delegate.outsideServices().submitAppEvent = answering(true, &sent);
    delegate.outsideServices().recordLaunchEvent();
    ASSERT_EVENTUALLY(Defaults::store().contains(LaunchEvent::lastRunVersionKey));
    EXPECT_EQ(Defaults::store().stringValue(LaunchEvent::lastRunVersionKey), AppVersion::displayText());
    EXPECT_EQ(sent[2].appVersion, AppVersion::displayText());

    // The stored version now equals the running one, so the fourth event is a plain launch and no
    // longer an installation.
    delegate.outsideServices().recordLaunchEvent();
    ASSERT_EVENTUALLY(sent.size() == 4);
    EXPECT_EQ(sent[3].kind, WebAPI::AppEventSubmission::Kind::launched);
}

TEST(LaunchEvents, NothingIsSentWithoutAConfiguredService)
{
    LoopbackHttpServer server;
    // The server is ready to accept, so a request that went out by mistake would come back as a
    // success and fail the checks below.
    server.respond(201, R"({"id":1})");
    Defaults::store().setString(WebAPI::baseURLKey, server.url().toString()); // no token
    std::vector<WebAPI::Result<WebAPI::AppEventReceipt>> answers;
    {
        auto unlaunched = std::make_unique<AppDelegate>();
        // The argument copies the present sender into the wrapper before the assignment replaces
        // it, so the wrapper calls the real sender and not itself. This is done before launch() so
        // that the launch's own event is recorded; the explicit call then brings the second
        // answer.
        unlaunched->outsideServices().submitAppEvent =
            recordingAnswers(unlaunched->outsideServices().submitAppEvent, &answers);
        const auto delegate = morwick::test::launch(std::move(unlaunched));
        delegate->outsideServices().recordLaunchEvent();
        // Both launch events are answered without going out: a request
        // would have brought the server's acceptance instead.
        ASSERT_EVENTUALLY(answers.size() == 2);
    }
    for (const WebAPI::Result<WebAPI::AppEventReceipt>& answer : answers) {
        EXPECT_FALSE(answer.ok());
        EXPECT_EQ(answer.failure.kind, WebAPI::Failure::Kind::unconfigured);
    }
    // No request of either kind may arrive, so this covers the ping as well as the events.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(Defaults::store().contains(LaunchEvent::lastRunVersionKey));
}

TEST(LaunchEvents, AConfiguredServiceIsPingedAndGetsTheLaunchEvent)
{
    LoopbackHttpServer server;
    configureService(server);
    const auto delegate =
        morwick::test::launch([&server](AppDelegate&) { server.respond(201, R"({"id":77})"); });
    // One request is the ping and the other the launch event.
    ASSERT_EVENTUALLY_WITHIN(server.requests().size() == 2, 30000);
    // Both go out at once; their order on the wire is the network's.
    const auto sentTo = [&server](const QByteArray& path) -> std::optional<LoopbackHttpServer::Request> {
        for (const LoopbackHttpServer::Request& request : server.requests()) {
            if (request.path == path)
                return request;
        }
        return std::nullopt;
    };
    const auto ping = sentTo("/api/v1/ping");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->method, "GET");
    const auto launchEvent = sentTo("/api/v1/app_events");
    ASSERT_TRUE(launchEvent);
    // The server sees the request before the application has handled the reply, so the stored
    // version needs a wait of its own.
    ASSERT_EVENTUALLY_WITHIN(Defaults::store().contains(LaunchEvent::lastRunVersionKey), 30000);
    const QJsonObject event =
        QJsonDocument::fromJson(launchEvent->body).object().value(QStringLiteral("app_event")).toObject();
    EXPECT_EQ(event.value(QStringLiteral("kind")).toString(), QStringLiteral("installed"));
    EXPECT_EQ(event.value(QStringLiteral("app_version")).toString(), AppVersion::displayText());
    EXPECT_EQ(event.value(QStringLiteral("install_id")).toString(),
              Defaults::store().stringValue(LaunchEvent::installIDKey));
}

TEST(UpdateCommands, TheMenuAndTheStatusBarFollowTheUpdateService)
{
    const auto delegate = morwick::test::launch();
    // A build without the feed's public key has no updater to drive.
    ASSERT_TRUE(delegate->outsideServices().updaterService());
    EXPECT_FALSE(delegate->outsideServices().updaterService()->hasController());
    MenuItem item(QString(), QStringLiteral("checkForUpdates:"));
    // validate() does two things here: it returns whether the command is enabled and it sets the
    // item's text, so the text is only current after a call.
    EXPECT_FALSE(delegate->validate(&item));
    EXPECT_EQ(item.text(), QStringLiteral("Check for Updates…"));
    delegate->perform(QStringLiteral("checkForUpdates:"), &item); // does nothing

    // Without a key the service has no updater to run, yet it can carry a pending version. That
    // lets the test drive the menu text and the button without a real update.
    UpdaterService::Configuration keyless;
    auto* service = new UpdaterService(keyless, delegate.get());
    delegate->outsideServices().setUpdaterService(service);
    StatusBarView* bar = delegate->windowControllers().value(0)->statusBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->updateButton()->isHidden());
    service->setPendingVersion(QStringLiteral("2.0"));
    EXPECT_FALSE(delegate->validate(&item)) << "no updater without a key";
    EXPECT_EQ(item.text(), QStringLiteral("Update Available…"));
    // The button follows setPendingVersion() by itself, in both directions, while the menu item
    // has to be validated again.
    EXPECT_FALSE(bar->updateButton()->isHidden());
    service->setPendingVersion(std::nullopt);
    EXPECT_TRUE(bar->updateButton()->isHidden());
    delegate->validate(&item);
    EXPECT_EQ(item.text(), QStringLiteral("Check for Updates…"));
}

TEST(AboutCommand, ShowsOneAboutWindowForTheRun)
{
    AppDelegate delegate;
    MenuItem item(QString(), QStringLiteral("showAbout:"));
    EXPECT_TRUE(delegate.validate(&item));
    delegate.perform(QStringLiteral("showAbout:"), &item);
    AboutWindowController* about = delegate.outsideServices().aboutWindowController();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->window()->isVisible());
    // Closing must leave the controller alive: the second command has to show the same one again
    // instead of making another.
    about->window()->close();
    delegate.perform(QStringLiteral("showAbout:"), &item);
    EXPECT_EQ(delegate.outsideServices().aboutWindowController(), about);
    EXPECT_TRUE(about->window()->isVisible());
}
