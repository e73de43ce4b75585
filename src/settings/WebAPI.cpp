/*
 * Builds the web service's requests, sends them through an HttpSession and turns each answer into
 * a typed Result. A submission passes through its toJson(), post() and request() to run(), which
 * judges the status and error before a decoder reads one member of the JSON body. A failure at any
 * of these stages reaches the handler in the same Failure form. The settings are vetted in
 * configured(); the constructor checks nothing, and the session it is given is never deleted here.
 */
#include "settings/WebAPI.h"

#include "core/Defaults.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

#include <arpa/inet.h>

namespace morwick {

namespace {

// Whether a host names this machine's loopback interface: "localhost", an
// IPv4 address in 127.0.0.0/8, or the IPv6 loopback address (also written
// as an IPv4-mapped 127 address).
bool isLoopbackHost(const QString& host)
{
    // The whole name must match, so "localhost.example" does not count as this machine.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray bytes = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, bytes.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, bytes.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

} // namespace

QString WebAPI::AppEventSubmission::kindName(Kind kind)
{
    // launched leaves the switch for the final return, which also gives a value outside the
    // enumeration a name.
    switch (kind) {
    case Kind::installed:
        return QStringLiteral("installed");
    case Kind::updated:
        return QStringLiteral("updated");
    case Kind::launched:
        break;
    }
    return QStringLiteral("launched");
}

QJsonObject WebAPI::AppEventSubmission::toJson() const
{
    QJsonObject object{{QStringLiteral("kind"), kindName(kind)},
                       {QStringLiteral("install_id"), installID},
                       {QStringLiteral("app_version"), appVersion},
                       {QStringLiteral("os_version"), osVersion}};
    if (previousVersion)
        object.insert(QStringLiteral("previous_version"), *previousVersion);
    return object;
}

QJsonObject WebAPI::FeedbackSubmission::toJson() const
{
    QJsonObject object{{QStringLiteral("message"), message},
                       {QStringLiteral("app_version"), appVersion},
                       {QStringLiteral("os_version"), osVersion}};
    if (email)
        object.insert(QStringLiteral("email"), *email);
    return object;
}

QString WebAPI::Failure::text() const
{
    // unconfigured has a fixed text because failUnconfigured() leaves the detail empty.
    switch (kind) {
    case Kind::badStatus:
        return QStringLiteral("badStatus(") + QString::number(status) + QLatin1Char(')');
    case Kind::unconfigured:
        return QStringLiteral("no web service is configured");
    case Kind::transport:
    case Kind::decoding:
        break;
    }
    return detail;
}

WebAPI::WebAPI(const QUrl& baseURL, const QString& clientToken, HttpSession* session)
    : m_baseURL(baseURL)
    , m_clientToken(clientToken)
    , m_session(session)
{
}

std::optional<WebAPI> WebAPI::configured()
{
    // Spaces around the address are dropped before the empty test, while the token is taken
    // exactly as stored.
    const QString address = Defaults::store().stringValue(baseURLKey).trimmed();
    const QString token = Defaults::store().stringValue(clientTokenKey);
    if (address.isEmpty() || token.isEmpty())
        return std::nullopt;
    // Strict parsing makes a malformed address invalid instead of repairing it, and
    // isSecureAddress() then refuses it.
    const QUrl url(address, QUrl::StrictMode);
    if (!isSecureAddress(url))
        return std::nullopt;
    return WebAPI(url, token, &HttpSession::shared());
}

bool WebAPI::isSecureAddress(const QUrl& url)
{
    // Without a host there is nothing to judge or connect to, so such an address is refused even
    // when its scheme is https.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const bool loopback = isLoopbackHost(url.host());
    return scheme == QLatin1String("http") && loopback;
}

QUrl WebAPI::url(const QString& path) const
{
    QUrl url = m_baseURL;
    QString base = url.path();
    // All trailing slashes go before one is added: base path "/app//" and "api/v1/ping" give
    // "/app/api/v1/ping", and an empty base path gives "/api/v1/ping". The given path must
    // therefore not start with a slash itself.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + path);
    return url;
}

HttpSession::Request WebAPI::request(const QString& path) const
{
    HttpSession::Request request;
    request.url = url(path);
    // A redirect ends the call as a bad status: the token never follows it
    // to another host.
    request.redirects = HttpSession::Redirects::never;
    request.timeoutMilliseconds = timeoutMilliseconds;
    // Every request carries the token, the ping included, since they all start here.
    request.headers.append({QByteArray(clientTokenHeader.data(), clientTokenHeader.size()), m_clientToken.toUtf8()});
    return request;
}

HttpSession::Request WebAPI::pingRequest() const
{
    return request(QStringLiteral("api/v1/ping"));
}

HttpSession::Request WebAPI::post(const QString& path, const QString& member, const QJsonObject& value) const
{
    HttpSession::Request post = request(path);
    post.method = "POST";
    // The value is wrapped under one member name, so a feedback message is posted as
    // {"feedback":{...}}.
    post.body = QJsonDocument(QJsonObject{{member, value}}).toJson(QJsonDocument::Compact);
    post.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return post;
}

HttpSession::Request WebAPI::submitAppEventRequest(const AppEventSubmission& submission) const
{
    return post(QStringLiteral("api/v1/app_events"), QStringLiteral("app_event"), submission.toJson());
}

HttpSession::Request WebAPI::submitFeedbackRequest(const FeedbackSubmission& submission) const
{
    return post(QStringLiteral("api/v1/feedback"), QStringLiteral("feedback"), submission.toJson());
}

void WebAPI::run(const HttpSession::Request& request, int expectedStatus, QObject* context, BodyHandler done) const
{
    // The lambda holds the expected status and the handler but not this object, so a WebAPI made
    // for one call may be gone before the answer arrives.
    m_session->send(request, context, [expectedStatus, done = std::move(done)](const HttpSession::Response& response) {
        // The status is tested before the error because Qt also reports an answer such as 404 as
        // an error; the other order would turn it into a transport failure. Status 0 means that no
        // HTTP answer came, which is left to the next test.
        if (response.status != 0 && response.status != expectedStatus) {
            done(std::nullopt, Failure{Failure::Kind::badStatus, response.status, {}});
            return;
        }
        // An error can accompany the expected status too, as when the connection drops halfway
        // through the body, so a partial body never reaches a decoder.
        if (response.error) {
            done(std::nullopt, Failure{Failure::Kind::transport, 0, *response.error});
            return;
        }
        done(response.body, {});
    });
}

namespace {

std::optional<QJsonObject> parseObject(const QByteArray& body, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the answer is not JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    // Valid JSON may still be an array, such as [1], which has no members to read.
    if (!document.isObject()) {
        *error = QStringLiteral("the answer is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

template <class T>
WebAPI::Result<T> decodingFailure(const QString& detail)
{
    return {std::nullopt, WebAPI::Failure{WebAPI::Failure::Kind::decoding, 0, detail}};
}

} // namespace

WebAPI::Result<WebAPI::Ping> WebAPI::decodePing(const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> object = parseObject(body, &error);
    if (!object)
        return decodingFailure<Ping>(error);
    const QJsonValue ok = object->value(QStringLiteral("ok"));
    // Only a JSON Boolean will do: a missing member, null, 1 or "true" is a decoding failure. An
    // answer of false is still a successful Result, holding a Ping whose ok is false.
    if (!ok.isBool())
        return decodingFailure<Ping>(QStringLiteral("the answer has no Boolean \"ok\""));
    return {Ping{ok.toBool()}, {}};
}

WebAPI::Result<qint64> WebAPI::decodeID(const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> object = parseObject(body, &error);
    if (!object)
        return decodingFailure<qint64>(error);
    const QJsonValue id = object->value(QStringLiteral("id"));
    // JSON numbers arrive as doubles: an integer is one without a fraction,
    // within the range a double holds exactly.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    const double value = id.toDouble();
    if (!id.isDouble() || std::trunc(value) != value || std::fabs(value) > exactLimit)
        return decodingFailure<qint64>(QStringLiteral("the answer has no integer \"id\""));
    return {static_cast<qint64>(value), {}};
}

void WebAPI::ping(QObject* context, PingHandler done) const
{
    run(pingRequest(), 200, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            // run() gives a body only on success, so without one its failure is passed on
            // unchanged.
            done(body ? decodePing(*body) : Result<Ping>{std::nullopt, failure});
        });
}

namespace {

// Shared by both submissions, whose answers differ only in the receipt type. A failed request and
// an undecodable id both end in the handler, which is called once on each path.
template <class Receipt>
void finishWithID(const std::optional<QByteArray>& body, const WebAPI::Failure& failure,
                  const std::function<void(const WebAPI::Result<Receipt>&)>& done)
{
    if (!body) {
        done({std::nullopt, failure});
        return;
    }
    const WebAPI::Result<qint64> id = WebAPI::decodeID(*body);
    if (!id.ok()) {
        done({std::nullopt, id.failure});
        return;
    }
    done({Receipt{*id.value}, {}});
}

} // namespace

void WebAPI::submitAppEvent(const AppEventSubmission& submission, QObject* context, AppEventHandler done) const
{
    // The service must answer 201; any other status, 200 included, becomes badStatus.
    run(submitAppEventRequest(submission), 201, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            finishWithID<AppEventReceipt>(body, failure, done);
        });
}

void WebAPI::submitFeedback(const FeedbackSubmission& submission, QObject* context, FeedbackHandler done) const
{
    run(submitFeedbackRequest(submission), 201, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            finishWithID<FeedbackReceipt>(body, failure, done);
        });
}

} // namespace morwick
