#include "settings/WebAPI.h"

#include "core/Defaults.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <cmath>

namespace morwick {

QString WebAPI::AppEventSubmission::kindName(Kind kind)
{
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

WebAPI::WebAPI(const QUrl& baseURL, const QString& clientToken, QNetworkAccessManager* session)
    : m_baseURL(baseURL)
    , m_clientToken(clientToken)
    , m_session(session)
{
}

std::optional<WebAPI> WebAPI::configured()
{
    const QString address = Defaults::store().stringValue(baseURLKey).trimmed();
    const QString token = Defaults::store().stringValue(clientTokenKey);
    if (address.isEmpty() || token.isEmpty())
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    if (!isSecureAddress(url))
        return std::nullopt;
    return WebAPI(url, token, sharedSession());
}

bool WebAPI::isSecureAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    return scheme == QLatin1String("http") && loopback;
}

QNetworkAccessManager* WebAPI::sharedSession()
{
    static QPointer<QNetworkAccessManager> session;
    if (!session) {
        session = new QNetworkAccessManager(QCoreApplication::instance());
        session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return session;
}

QUrl WebAPI::url(const QString& path) const
{
    QUrl url = m_baseURL;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + path);
    return url;
}

QNetworkRequest WebAPI::request(const QString& path) const
{
    QNetworkRequest request(url(path));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    // A redirect ends the call as a bad status: the token never follows it
    // to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setRawHeader(QByteArray(clientTokenHeader.data(), clientTokenHeader.size()), m_clientToken.toUtf8());
    return request;
}

QNetworkRequest WebAPI::pingRequest() const
{
    return request(QStringLiteral("api/v1/ping"));
}

WebAPI::PostRequest WebAPI::post(const QString& path, const QString& member, const QJsonObject& value) const
{
    PostRequest post;
    post.body = QJsonDocument(QJsonObject{{member, value}}).toJson(QJsonDocument::Compact);
    post.request = request(path);
    post.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return post;
}

WebAPI::PostRequest WebAPI::submitAppEventRequest(const AppEventSubmission& submission) const
{
    return post(QStringLiteral("api/v1/app_events"), QStringLiteral("app_event"), submission.toJson());
}

WebAPI::PostRequest WebAPI::submitFeedbackRequest(const FeedbackSubmission& submission) const
{
    return post(QStringLiteral("api/v1/feedback"), QStringLiteral("feedback"), submission.toJson());
}

void WebAPI::run(QNetworkReply* reply, int expectedStatus, QObject* context, BodyHandler done)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, expectedStatus, done = std::move(done)] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != expectedStatus) {
            done(std::nullopt, Failure{Failure::Kind::badStatus, status.toInt(), {}});
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, Failure{Failure::Kind::transport, 0, reply->errorString()});
            return;
        }
        done(reply->readAll(), {});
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
    run(m_session->get(pingRequest()), 200, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            done(body ? decodePing(*body) : Result<Ping>{std::nullopt, failure});
        });
}

namespace {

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
    const PostRequest post = submitAppEventRequest(submission);
    run(m_session->post(post.request, post.body), 201, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            finishWithID<AppEventReceipt>(body, failure, done);
        });
}

void WebAPI::submitFeedback(const FeedbackSubmission& submission, QObject* context, FeedbackHandler done) const
{
    const PostRequest post = submitFeedbackRequest(submission);
    run(m_session->post(post.request, post.body), 201, context,
        [done = std::move(done)](const std::optional<QByteArray>& body, const Failure& failure) {
            finishWithID<FeedbackReceipt>(body, failure, done);
        });
}

} // namespace morwick
