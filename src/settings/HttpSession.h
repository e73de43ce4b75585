#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace morwick {

// The application's HTTP client. The network library and what it loads
// (TLS, proxies, Kerberos) live in a module of their own beside the
// application binary, opened the first time a request is sent: a launch
// never needs them, and linked they would be loaded and relocated before
// every start. Main thread only; the module stays open for the life of the
// process.
class HttpSession final {
public:
    // Where a redirect may lead: nowhere (the 3xx answer is the response),
    // or to an address at least as safe (https stays https).
    enum class Redirects { never, noLessSafe };

    struct Request {
        QByteArray method = "GET";
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Redirects redirects = Redirects::never;
        // How long the transfer may stall before it ends as a failure.
        int timeoutMilliseconds = 60000;

        // The value of a header (names compared without case), empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    struct Response {
        // The HTTP status, 0 when no answer came.
        int status = 0;
        QByteArray body;
        // Why the transfer failed (no connection, time-out, TLS, an error
        // status); none when it completed.
        std::optional<QString> error;
        // The address that answered, after any redirect followed.
        QUrl url;
    };
    using Handler = std::function<void(const Response&)>;

    // The module in the application binary's folder.
    static HttpSession& shared();
    // The module in `folder`.
    explicit HttpSession(QString folder);

    // Sends the request. `done` runs once on the main thread, unless
    // `context` is destroyed first; then nothing runs. Without the module
    // the response says why, a turn later.
    void send(const Request& request, QObject* context, Handler done);

    // The module's file name, and why it could not be opened (empty while
    // it was not tried or opened).
    static QString fileName();
    QString errorString() const { return m_error; }

    using Send = void (*)(const Request& request, QObject* context, Handler done);

private:
    bool open();

    QString m_folder;
    bool m_tried = false;
    QString m_error;
    Send m_send = nullptr;
};

} // namespace morwick
