/*
 * Checks the web client on three levels: the requests it builds, the exchange with a loopback
 * server, and the settings from which a client may be configured. Calls are asynchronous, so a
 * test sets the server's response, starts the call with a context object and a handler, and waits
 * for the handler to fill an optional before reading it. A result holds either a decoded value or
 * a failure whose kind is a bad status, a decoding error or a transport error. Two tables carry
 * most of the edge cases, one for answers and one for addresses.
 */
#include "settings/WebAPI.h"

#include "core/Defaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <QObject>
#include <QTemporaryDir>

using namespace morwick;
using morwick::test::LoopbackHttpServer;

namespace {

// Sixteen characters repeated eight times give a token of 128 characters.
const QString token = QStringLiteral("0123456789abcdef").repeated(8);

WebAPI::AppEventSubmission appEvent()
{
    return {WebAPI::AppEventSubmission::Kind::updated, QStringLiteral("ID-1"), QStringLiteral("0.2.0 (7)"),
            QStringLiteral("Linux 6.1, x86-64"), QStringLiteral("0.1.0 (1)")};
}

WebAPI::FeedbackSubmission feedback()
{
    // The line breaks and spaces around the message are deliberate: a later test proves that they
    // are sent untrimmed.
    return {QStringLiteral("\n Hello \n"), QStringLiteral("me@example.org"), QStringLiteral("0.1.0 (1)"),
            QStringLiteral("Linux 6.1, x86-64")};
}

QJsonObject jsonOf(const QByteArray& body)
{
    // Text that is not JSON gives an empty object here, so a lookup in it yields an undefined
    // value and the comparison fails instead of the test crashing.
    return QJsonDocument::fromJson(body).object();
}

// One client and a server that answers everything with one response.
class WebAPIServer : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    HttpSession& session = HttpSession::shared();
    QObject context;
    // Built from server and session, so it must stay declared after them; members are initialised
    // in the order of their declaration.
    WebAPI api{server.url(), token, &session};

    // Waits up to 30 seconds for the handler to fill the slot and returns a copy of it. On a
    // timeout the copy is empty, so ASSERT_TRUE(wait(result)) stops the test before result is
    // dereferenced.
    template <class T>
    std::optional<WebAPI::Result<T>> wait(std::optional<WebAPI::Result<T>>& slot)
    {
        morwick::test::waitUntil([&] { return slot.has_value(); }, 30000);
        return slot;
    }
};

} // namespace

TEST(WebAPIRequests, PathsJoinTheBaseAddressWithOneSlash)
{
    HttpSession& session = HttpSession::shared();
    // A path in the base address must survive with or without its final slash. Plain URL
    // resolution of a relative path would drop the "v" from ".../v" but keep it in ".../v/", so
    // the second pair of rows guards against that.
    const std::pair<const char*, const char*> table[] = {
        {"https://api.example.org", "https://api.example.org/api/v1/ping"},
        {"https://api.example.org/", "https://api.example.org/api/v1/ping"},
        {"https://api.example.org/v", "https://api.example.org/v/api/v1/ping"},
        {"https://api.example.org/v/", "https://api.example.org/v/api/v1/ping"},
    };
    for (const auto& [base, expected] : table) {
        const WebAPI api(QUrl(QString::fromLatin1(base)), token, &session);
        EXPECT_EQ(api.pingRequest().url.toString(), QString::fromLatin1(expected)) << base;
    }
}

TEST(WebAPIRequests, EveryRequestCarriesTheTokenOnlyPostsCarryAContentType)
{
    HttpSession& session = HttpSession::shared();
    const WebAPI api(QUrl(QStringLiteral("https://api.example.org")), token, &session);
    const HttpSession::Request ping = api.pingRequest();
    EXPECT_EQ(ping.method, "GET");
    EXPECT_EQ(ping.header("X-Morwick-Client-Token"), token.toLatin1());
    EXPECT_TRUE(ping.header("Content-Type").isEmpty());
    EXPECT_EQ(ping.timeoutMilliseconds, 60000);
    // The token travels as a custom header, so a followed redirect could carry it to another host;
    // requests therefore state that redirects are not followed.
    EXPECT_EQ(ping.redirects, HttpSession::Redirects::never);
    for (const HttpSession::Request& post : {api.submitAppEventRequest(appEvent()), api.submitFeedbackRequest(feedback())}) {
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.header("X-Morwick-Client-Token"), token.toLatin1());
        EXPECT_EQ(post.header("content-type"), "application/json");
        EXPECT_EQ(post.timeoutMilliseconds, 60000);
        EXPECT_EQ(post.redirects, HttpSession::Redirects::never);
        // Parsing and writing the body again must give the same bytes. That holds when there is no
        // white space between the members and the keys stand in the sorted order Qt writes.
        EXPECT_EQ(post.body, QJsonDocument::fromJson(post.body).toJson(QJsonDocument::Compact)) << "compact JSON";
    }
}

TEST(WebAPIRequests, AbsentOptionalMembersAreLeftOutNotNull)
{
    HttpSession& session = HttpSession::shared();
    const WebAPI api(QUrl(QStringLiteral("https://api.example.org")), token, &session);
    WebAPI::AppEventSubmission event = appEvent();
    // Of the five members of an app event this leaves four, and of the four members of a feedback
    // message the reset below leaves three; the sizes checked at the end are these.
    event.previousVersion.reset();
    WebAPI::FeedbackSubmission message = feedback();
    message.email.reset();
    const QJsonObject eventBody = jsonOf(api.submitAppEventRequest(event).body).value(QStringLiteral("app_event")).toObject();
    const QJsonObject feedbackBody = jsonOf(api.submitFeedbackRequest(message).body).value(QStringLiteral("feedback")).toObject();
    EXPECT_FALSE(eventBody.contains(QStringLiteral("previous_version")));
    EXPECT_FALSE(feedbackBody.contains(QStringLiteral("email")));
    // Searches the raw text, so a null would be found at any depth. It works because none of the
    // sample values contains those letters.
    EXPECT_FALSE(api.submitAppEventRequest(event).body.contains("null"));
    EXPECT_EQ(eventBody.value(QStringLiteral("kind")).toString(), QStringLiteral("updated"));
    EXPECT_EQ(eventBody.size(), 4);
    EXPECT_EQ(feedbackBody.size(), 3);
}

TEST_F(WebAPIServer, PingIsOneGetWithTheTokenAndNoBody)
{
    server.respond(200, R"({"ok":true,"served_by":"test"})");
    std::optional<WebAPI::Result<WebAPI::Ping>> result;
    api.ping(&context, [&](const WebAPI::Result<WebAPI::Ping>& r) { result = r; });
    // The handler runs later, so nothing in result may be read before this wait has succeeded.
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->ok()) << qPrintable(result->failure.text());
    // Two different answers are checked: result->ok() says that the call succeeded, value->ok is
    // the member the server sent.
    EXPECT_TRUE(result->value->ok);
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/v1/ping");
    // The server's header names are looked up in lower case here, whatever case the client used to
    // send them.
    EXPECT_EQ(request.headers.value("x-morwick-client-token"), token.toLatin1());
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(WebAPIServer, AppEventIsOnePostOfTheWrappedSubmission)
{
    server.respond(201, R"({"id":42})");
    std::optional<WebAPI::Result<WebAPI::AppEventReceipt>> result;
    api.submitAppEvent(appEvent(), &context, [&](const WebAPI::Result<WebAPI::AppEventReceipt>& r) { result = r; });
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->ok()) << qPrintable(result->failure.text());
    EXPECT_EQ(result->value->id, 42);
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/app_events");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("x-morwick-client-token"), token.toLatin1());
    const QJsonObject body = jsonOf(request.body);
    // The submission sits under a single outer key, and nothing may stand beside it.
    EXPECT_EQ(body.size(), 1);
    // Comparing whole objects also catches a member too many, which lookups by name would miss.
    EXPECT_EQ(body.value(QStringLiteral("app_event")).toObject(),
              (QJsonObject{{QStringLiteral("kind"), QStringLiteral("updated")},
                           {QStringLiteral("install_id"), QStringLiteral("ID-1")},
                           {QStringLiteral("app_version"), QStringLiteral("0.2.0 (7)")},
                           {QStringLiteral("os_version"), QStringLiteral("Linux 6.1, x86-64")},
                           {QStringLiteral("previous_version"), QStringLiteral("0.1.0 (1)")}}));
}

TEST_F(WebAPIServer, FeedbackIsOnePostOfTheWrappedMessageAsTyped)
{
    server.respond(201, R"({"id":3})");
    std::optional<WebAPI::Result<WebAPI::FeedbackReceipt>> result;
    api.submitFeedback(feedback(), &context, [&](const WebAPI::Result<WebAPI::FeedbackReceipt>& r) { result = r; });
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->ok()) << qPrintable(result->failure.text());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/api/v1/feedback");
    const QJsonObject body = jsonOf(server.requests().first().body).value(QStringLiteral("feedback")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("message")).toString(), QStringLiteral("\n Hello \n"));
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("me@example.org"));
}

namespace {

// Selects the client method for a table row. The three methods hand over different result types,
// so a row cannot simply hold a pointer to one of them.
enum class Call { ping, appEvent, feedback };

struct StatusCase {
    const char* name;
    Call call;
    int status;
    const char* body;
    // Expected: the id (or 1 for a ping that says ok), else the failure.
    std::optional<qint64> value;
    // Bad status is the default, so a row names a failure only when it expects another kind. In a
    // row with a value this field is ignored.
    WebAPI::Failure::Kind failure = WebAPI::Failure::Kind::badStatus;
};

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class WebAPIStatus : public WebAPIServer, public ::testing::WithParamInterface<StatusCase> {};

} // namespace

TEST_P(WebAPIStatus, OnlyTheExpectedStatusAndBodyAreASuccess)
{
    const StatusCase& c = GetParam();
    server.respond(c.status, c.body);
    // The common form for the three result types: a number on success and none on failure, with
    // the failure beside it. The outer optional tells whether the handler has run.
    std::optional<std::pair<std::optional<qint64>, WebAPI::Failure>> outcome;
    switch (c.call) {
    case Call::ping:
        api.ping(&context, [&](const WebAPI::Result<WebAPI::Ping>& r) {
            // A decoded "ok": false is still a successful call and becomes 0, while a failed call
            // becomes no value. The rows pingOk and pingNotOk expect 1 and 0.
            outcome = {r.ok() ? std::optional<qint64>(r.value->ok ? 1 : 0) : std::nullopt, r.failure};
        });
        break;
    case Call::appEvent:
        api.submitAppEvent(appEvent(), &context, [&](const WebAPI::Result<WebAPI::AppEventReceipt>& r) {
            outcome = {r.ok() ? std::optional<qint64>(r.value->id) : std::nullopt, r.failure};
        });
        break;
    case Call::feedback:
        api.submitFeedback(feedback(), &context, [&](const WebAPI::Result<WebAPI::FeedbackReceipt>& r) {
            outcome = {r.ok() ? std::optional<qint64>(r.value->id) : std::nullopt, r.failure};
        });
        break;
    }
    ASSERT_TRUE(morwick::test::waitUntil([&] { return outcome.has_value(); }, 30000));
    // Two empty optionals compare equal, so this line covers the failing rows too; the kind of
    // failure is checked below.
    EXPECT_EQ(outcome->first, c.value) << qPrintable(outcome->second.text());
    if (!c.value) {
        EXPECT_EQ(outcome->second.kind, c.failure);
        if (c.failure == WebAPI::Failure::Kind::badStatus) {
            EXPECT_EQ(outcome->second.status, c.status);
            // For the row with status 503 the text has to read "badStatus(503)".
            EXPECT_EQ(outcome->second.text(), QStringLiteral("badStatus(") + QString::number(c.status) + QLatin1Char(')'));
        }
    }
}

// A ping succeeds with 200 and a submission with 201, and the other one's status fails even with a
// valid body. Once the status fits, the body decides: extra members are ignored, but an id that is
// missing, fractional or text is a decoding failure. The row names become part of the test names,
// so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Answers, WebAPIStatus,
    ::testing::Values(StatusCase{"pingOk", Call::ping, 200, R"({"ok":true})", 1},
                      StatusCase{"pingNotOk", Call::ping, 200, R"({"ok":false})", 0},
                      StatusCase{"pingCreated", Call::ping, 201, R"({"ok":true})", std::nullopt},
                      StatusCase{"pingOkAsText", Call::ping, 200, R"({"ok":"yes"})", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"pingServerError", Call::ping, 503, R"({"ok":true})", std::nullopt},
                      StatusCase{"eventCreatedWithExtras", Call::appEvent, 201, R"({"id":9,"note":"x"})", 9},
                      StatusCase{"eventOkIsBad", Call::appEvent, 200, R"({"id":9})", std::nullopt},
                      StatusCase{"eventMissingId", Call::appEvent, 201, R"({"ok":true})", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"feedbackFractionalId", Call::feedback, 201, R"({"id":1.5})", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"feedbackEmptyBody", Call::feedback, 201, "", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"feedbackNotJson", Call::feedback, 201, "thanks", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"feedbackIdAsText", Call::feedback, 201, R"({"id":"3"})", std::nullopt,
                                 WebAPI::Failure::Kind::decoding},
                      StatusCase{"feedbackNotFound", Call::feedback, 404, R"({"id":3})", std::nullopt}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(WebAPIServer, ARedirectIsABadStatusAndTheTokenDoesNotFollowIt)
{
    // This second server would answer with a valid receipt, so a client that followed the redirect
    // would report success and be noticed.
    LoopbackHttpServer elsewhere;
    elsewhere.respond(201, R"({"id":1})");
    // Status 307 asks for the same method and body at the new address, so following it would
    // repeat the whole post there, not turn it into a GET.
    server.respond(307, "", {{"Location", elsewhere.url(QStringLiteral("/api/v1/feedback")).toEncoded()}});
    std::optional<WebAPI::Result<WebAPI::FeedbackReceipt>> result;
    api.submitFeedback(feedback(), &context, [&](const WebAPI::Result<WebAPI::FeedbackReceipt>& r) { result = r; });
    ASSERT_TRUE(wait(result));
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->failure.kind, WebAPI::Failure::Kind::badStatus);
    EXPECT_EQ(result->failure.status, 307);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(WebAPIServer, NoAnswerIsATransportFailure)
{
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener again leaves a port number at
    // which nobody answers, without a fixed number that might be in use on some machine.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    // A client of its own is needed, since the one in the fixture points at a server that does
    // answer.
    const WebAPI nowhere(QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port)), token, &session);
    std::optional<WebAPI::Result<WebAPI::Ping>> result;
    nowhere.ping(&context, [&](const WebAPI::Result<WebAPI::Ping>& r) { result = r; });
    ASSERT_TRUE(wait(result));
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->failure.kind, WebAPI::Failure::Kind::transport);
    EXPECT_FALSE(result->failure.text().isEmpty());
}

TEST_F(WebAPIServer, AHandlerWhoseContextIsGoneNeverRuns)
{
    server.respond(200, R"({"ok":true})");
    bool ran = false;
    auto gone = std::make_unique<QObject>();
    api.ping(gone.get(), [&](const WebAPI::Result<WebAPI::Ping>&) { ran = true; });
    // Destroyed before the test waits for anything, so the context is gone by the time the answer
    // can be delivered. The request itself is still sent, as the next line checks.
    gone.reset();
    ASSERT_EVENTUALLY(server.requests().size() == 1);
    // The server answers in the order it is asked: once a later request has
    // its answer, the first one's has come back too.
    std::optional<WebAPI::Result<WebAPI::Ping>> later;
    api.ping(&context, [&](const WebAPI::Result<WebAPI::Ping>& r) { later = r; });
    ASSERT_TRUE(wait(later));
    EXPECT_FALSE(ran);
}

namespace {

// One pair of settings and whether a client may be made from it. An empty string stands for a
// setting that is not written at all.
struct AddressCase {
    const char* address;
    const char* token;
    bool configured;
};

class WebAPIConfiguration : public ::testing::TestWithParam<AddressCase> {};

} // namespace

TEST_P(WebAPIConfiguration, OnlyASecureAddressWithATokenIsAService)
{
    const AddressCase& c = GetParam();
    // Tests the first character, so an empty string skips the write. Such a row relies on the
    // store holding no value from an earlier row: an https address left over would make the row
    // with only a token count as configured.
    if (*c.address)
        Defaults::store().setString(WebAPI::baseURLKey, QString::fromLatin1(c.address));
    if (*c.token)
        Defaults::store().setString(WebAPI::clientTokenKey, QString::fromLatin1(c.token));
    EXPECT_EQ(WebAPI::configured().has_value(), c.configured) << c.address;
}

INSTANTIATE_TEST_SUITE_P(Settings, WebAPIConfiguration,
                         ::testing::Values(AddressCase{"", "", false}, AddressCase{"https://api.example.org", "", false},
                                           AddressCase{"", "abc", false},
                                           AddressCase{"https://api.example.org", "abc", true},
                                           AddressCase{"http://api.example.org", "abc", false},
                                           AddressCase{"http://127.0.0.1:8080", "abc", true},
                                           AddressCase{"http://127.3.2.1", "abc", true},
                                           AddressCase{"http://[::1]:8080", "abc", true},
                                           AddressCase{"http://[::ffff:127.0.0.1]", "abc", true},
                                           AddressCase{"http://localhost:8080", "abc", true},
                                           AddressCase{"http://128.0.0.1", "abc", false},
                                           AddressCase{"http://[::2]", "abc", false},
                                           AddressCase{"http://127.0.0.1.example.org", "abc", false},
                                           AddressCase{"ftp://api.example.org", "abc", false},
                                           AddressCase{"not an address", "abc", false}));

TEST(HttpSessionModule, WithoutTheModuleACallFailsAsATransportFailureThatSaysWhy)
{
    QTemporaryDir empty;
    // The session is told to look for its network module in this folder. As the folder is empty,
    // loading fails without any change to the shared session the other tests use.
    HttpSession session(empty.path());
    QObject context;
    const WebAPI api(QUrl(QStringLiteral("http://127.0.0.1:9")), token, &session);
    std::optional<WebAPI::Result<WebAPI::Ping>> result;
    api.ping(&context, [&](const WebAPI::Result<WebAPI::Ping>& r) { result = r; });
    // Even a failure known at once must not reach the handler inside the call, so a caller can
    // finish its own setup before the handler runs.
    EXPECT_FALSE(result.has_value()) << "the failure comes a turn later, as an answer would";
    ASSERT_TRUE(morwick::test::waitUntil([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(result->failure.kind, WebAPI::Failure::Kind::transport);
    EXPECT_TRUE(result->failure.detail.contains(QStringLiteral("network module"))) << result->failure.detail.toStdString();
    EXPECT_FALSE(session.errorString().isEmpty());
}
