#pragma once

#include "settings/HttpSession.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace morwick {

// The client of the makers' small web service: a reachability ping, launch
// events and feedback messages, each one JSON request with no retry. A plain
// value that keeps nothing between calls; callers make one per call.
//
// The service's address and the client token are settings, both empty by
// default: with either empty the application has no service and sends
// nothing (see configured()). Redirects are never followed, so the token
// only ever goes to the configured host.
class WebAPI {
public:
    struct AppEventSubmission {
        enum class Kind { installed, updated, launched };
        Kind kind = Kind::launched;
        QString installID;
        QString appVersion;
        QString osVersion;
        // Left out of the message when absent (never sent as null).
        std::optional<QString> previousVersion;

        // "installed", "updated" or "launched".
        static QString kindName(Kind kind);
        QJsonObject toJson() const;
        bool operator==(const AppEventSubmission&) const = default;
    };

    struct FeedbackSubmission {
        QString message;
        // Left out of the message when absent.
        std::optional<QString> email;
        QString appVersion;
        QString osVersion;

        QJsonObject toJson() const;
        bool operator==(const FeedbackSubmission&) const = default;
    };

    struct Ping {
        bool ok = false;
        bool operator==(const Ping&) const = default;
    };
    struct AppEventReceipt {
        qint64 id = 0;
        bool operator==(const AppEventReceipt&) const = default;
    };
    struct FeedbackReceipt {
        qint64 id = 0;
        bool operator==(const FeedbackReceipt&) const = default;
    };

    // Why a call failed.
    struct Failure {
        enum class Kind {
            // The service answered with another status than the one expected.
            badStatus,
            // No answer: no connection, time-out, TLS failure, cancelled.
            transport,
            // The expected status, but a body that is not the expected JSON.
            decoding,
            // No service address or client token is set: nothing was sent.
            unconfigured,
        };
        Kind kind = Kind::transport;
        int status = 0;  // badStatus: the status received
        QString detail;  // transport and decoding: what went wrong

        // "badStatus(404)", or the detail.
        QString text() const;
        bool operator==(const Failure&) const = default;
    };

    // A call's outcome: the decoded answer, or why there is none.
    template <class T>
    struct Result {
        std::optional<T> value;
        Failure failure;
        bool ok() const { return value.has_value(); }
    };

    using PingHandler = std::function<void(const Result<Ping>&)>;
    using AppEventHandler = std::function<void(const Result<AppEventReceipt>&)>;
    using FeedbackHandler = std::function<void(const Result<FeedbackReceipt>&)>;

    static constexpr QLatin1String baseURLKey{"MorwickWebServiceURL"};
    static constexpr QLatin1String clientTokenKey{"MorwickWebServiceToken"};
    static constexpr QLatin1String clientTokenHeader{"X-Morwick-Client-Token"};
    static constexpr int timeoutMilliseconds = 60000;

    WebAPI(const QUrl& baseURL, const QString& clientToken, HttpSession* session);

    // The client of the configured service, or none when its address or its
    // token is empty, or the address is not https (plain http is taken only
    // for this machine's loopback address, where nothing crosses a network).
    static std::optional<WebAPI> configured();
    // Whether an address may carry the client's secrets: https, or plain
    // http to this machine's loopback address, where nothing crosses a
    // network.
    static bool isSecureAddress(const QUrl& url);

    const QUrl& baseURL() const { return m_baseURL; }

    // The address of a path under the base address, joined with one "/".
    QUrl url(const QString& path) const;
    HttpSession::Request pingRequest() const;
    // POST requests, their JSON body included.
    HttpSession::Request submitAppEventRequest(const AppEventSubmission& submission) const;
    HttpSession::Request submitFeedbackRequest(const FeedbackSubmission& submission) const;

    // The calls. Each handler runs once, on the main thread, unless `context`
    // is destroyed first; then nothing runs.
    void ping(QObject* context, PingHandler done) const;
    void submitAppEvent(const AppEventSubmission& submission, QObject* context, AppEventHandler done) const;
    void submitFeedback(const FeedbackSubmission& submission, QObject* context, FeedbackHandler done) const;

    // Ends a call that had no service to go to: `done` runs a turn later
    // with the unconfigured failure, unless `context` is gone by then.
    template <class T>
    static void failUnconfigured(QObject* context, std::function<void(const Result<T>&)> done)
    {
        QTimer::singleShot(0, context, [done = std::move(done)] {
            done({std::nullopt, Failure{Failure::Kind::unconfigured, 0, {}}});
        });
    }

    // Answer decoding (members beyond the one read are ignored).
    static Result<Ping> decodePing(const QByteArray& body);
    static Result<qint64> decodeID(const QByteArray& body);

private:
    HttpSession::Request request(const QString& path) const;
    HttpSession::Request post(const QString& path, const QString& member, const QJsonObject& value) const;
    using BodyHandler = std::function<void(const std::optional<QByteArray>& body, const Failure& failure)>;
    void run(const HttpSession::Request& request, int expectedStatus, QObject* context, BodyHandler done) const;

    QUrl m_baseURL;
    QString m_clientToken;
    HttpSession* m_session = nullptr;
};

} // namespace morwick
