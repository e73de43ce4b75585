/*
 * Runs UpdaterService against a loopback server that serves signed feeds, from the first
 * background check to the alert a user sees. A test sets the server's response first, then builds
 * the service through checkedService(), which returns once that check is over. The result is read
 * from the pending version, from the requests the server counted, or from alerts caught by a
 * Prompter script. The fixture's key signs the feeds and also supplies the public key in the
 * configuration, so a feed fails only when a test alters it.
 */
#include "settings/UpdaterService.h"

#include "core/AppVersion.h"
#include "core/UpdateAvailability.h"
#include "platform/Prompter.h"
#include "settings/HttpSession.h"
#include "settings/SigningKey.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>




using namespace morwick;
using morwick::test::LoopbackHttpServer;
using morwick::test::SigningKey;

namespace {

const QByteArray newer = R"({"version":"2.0","build":"3","url":"https://example.org/download"})";
// Version and build equal those that configuration() gives the service as its own, so this feed
// offers nothing new.
const QByteArray same = R"({"version":"0.1.0","build":"1","url":"https://example.org/download"})";

class Updater : public ::testing::Test {
protected:
    UpdaterService::Configuration configuration(const QString& publicKey)
    {
        UpdaterService::Configuration c;
        c.publicKey = publicKey;
        // The test server speaks plain http, which the feed address rules accept for a loopback
        // host.
        c.feedEnvironment = server.url(QStringLiteral("/feed")).toString();
        c.shortVersion = QStringLiteral("0.1.0");
        c.buildNumber = QStringLiteral("1");
        c.session = &session;
        return c;
    }

    // A service with the test key, after its first background check.
    std::unique_ptr<UpdaterService> checkedService()
    {
        // Building the service is enough to start the first check. The callback can be set
        // afterwards because the outcome arrives later, while waitUntil runs, and not inside the
        // constructor.
        auto service = std::make_unique<UpdaterService>(configuration(QString::fromLatin1(key.publicKey.toBase64())));
        bool checked = false;
        service->onCheckFinished = [&checked](const UpdateFeed::Outcome&) { checked = true; };
        EXPECT_TRUE(morwick::test::waitUntil([&] { return checked; }, 30000));
        // The callback refers to the local variable checked, so it has to go before this function
        // returns; a later check would otherwise write to a variable that no longer exists.
        service->onCheckFinished = nullptr;
        return service;
    }

    LoopbackHttpServer server;
    HttpSession& session = HttpSession::shared();
    SigningKey key;
    QObject context;
};

} // namespace

TEST_F(Updater, WithoutAValidKeyThereIsNoUpdaterAndNoCheck)
{
    // Holds the services to the end of the test, so that a check wrongly started by one of them
    // could still reach the server and be counted.
    std::vector<std::unique_ptr<UpdaterService>> keyless;
    for (const QString& bad : {QString(), QString::fromLatin1(QByteArray(31, 'k').toBase64()),
                               QString::fromLatin1(QByteArray(33, 'k').toBase64()), QStringLiteral("!!not-base64!!")}) {
        UpdaterService& service = *keyless.emplace_back(std::make_unique<UpdaterService>(configuration(bad)));
        EXPECT_FALSE(service.hasController());
        EXPECT_FALSE(service.canCheckForUpdates());
        EXPECT_FALSE(UpdaterService::hasPublicKey(bad));
        service.checkInBackground();
    }
    // A first check would be on its way by now; one service that does check
    // is heard after anything they sent.
    morwick::test::runQueuedEvents(2);
    server.respond(200, key.feed(same));
    checkedService();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Updater, TheFirstCheckRunsAtOnceAndANewerSignedVersionBecomesPending)
{
    server.respond(200, key.feed(newer));
    const std::unique_ptr<UpdaterService> service = checkedService();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/feed");
    EXPECT_EQ(service->pendingVersion(), QStringLiteral("2.0"));
    EXPECT_TRUE(service->canCheckForUpdates());
}

TEST_F(Updater, ATamperedFeedIsNotBelieved)
{
    QByteArray tampered = key.feed(same);
    // Version 9.9.9 would count as newer than 0.1.0, so the absence of a pending version shows
    // that the signature decided, not the comparison.
    tampered.replace("0.1.0", "9.9.9");
    server.respond(200, tampered);
    const std::unique_ptr<UpdaterService> service = checkedService();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(service->pendingVersion());
}

TEST_F(Updater, TheSameVersionIsNotPending)
{
    server.respond(200, key.feed(same));
    const std::unique_ptr<UpdaterService> service = checkedService();
    EXPECT_FALSE(service->pendingVersion());
}

TEST_F(Updater, APendingVersionChangeIsPostedOnce)
{
    // Without a key the service makes no check of its own, so the count moves only through the
    // calls below: 0 for none to none, 1 after the first "2.0", still 1 after the repeat, 2 once
    // cleared.
    UpdaterService service(configuration(QString()));
    int count = 0;
    QObject::connect(&UpdateAvailability::shared(), &UpdateAvailability::changed, &context, [&count] { ++count; });
    service.setPendingVersion(std::nullopt);
    EXPECT_EQ(count, 0);
    service.setPendingVersion(QStringLiteral("2.0"));
    service.setPendingVersion(QStringLiteral("2.0"));
    EXPECT_EQ(count, 1);
    service.setPendingVersion(std::nullopt);
    EXPECT_EQ(count, 2);
}

TEST_F(Updater, AskingShowsTheUpdateOffersTheDownloadAndClearsThePendingVersion)
{
    server.respond(200, key.feed(newer));
    const std::unique_ptr<UpdaterService> service = checkedService();
    ASSERT_TRUE(service->pendingVersion());
    std::shared_ptr<Prompter::Pending> alert;
    // The script keeps the alert without answering it, so the test can look at the service while
    // the alert is still open.
    Prompter::setScript([&alert](const std::shared_ptr<Prompter::Pending>& pending) { alert = pending; });
    service->checkForUpdates(nullptr);
    EXPECT_FALSE(service->canCheckForUpdates());
    ASSERT_EVENTUALLY_WITHIN(alert != nullptr, 30000);
    Prompter::setScript({});
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Morwick 2.0 is available."));
    EXPECT_EQ(alert->alert().buttons, (QStringList{QStringLiteral("Download"), QStringLiteral("Later")}));
    // The pending version is already cleared by showing the alert; no button has been pressed yet.
    EXPECT_FALSE(service->pendingVersion());
    alert->answerButton(QStringLiteral("Later"));
}

TEST_F(Updater, AskingWhenUpToDateOrWhenTheFeedFailsSaysSo)
{
    server.respond(200, key.feed(same));
    const std::unique_ptr<UpdaterService> service = checkedService();
    QStringList messages;
    // Answering at once ends the first check's alert, so that the second check can start.
    Prompter::setScript([&messages](const std::shared_ptr<Prompter::Pending>& pending) {
        messages << pending->alert().messageText;
        pending->answer(0);
    });
    service->checkForUpdates(nullptr);
    ASSERT_EVENTUALLY_WITHIN(messages.size() == 1, 30000);
    // The response may change only after the first message has come, or the first check could
    // receive the 404 meant for the second.
    server.respond(404, "");
    service->checkForUpdates(nullptr);
    ASSERT_EVENTUALLY_WITHIN(messages.size() == 2, 30000);
    Prompter::setScript({});
    EXPECT_EQ(messages, (QStringList{QStringLiteral("You’re up to date."),
                                     QStringLiteral("Morwick couldn’t check for updates.")}));
}
