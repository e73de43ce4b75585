/*
 * Opens the network module on the first send and passes requests to the function found in it.
 * open() tries once and keeps the outcome, so after a failure each later send gets the same error
 * without another load.
 */
#include "settings/HttpSession.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>

namespace morwick {

QByteArray HttpSession::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpSession& HttpSession::shared()
{
    static HttpSession session(QCoreApplication::applicationDirPath());
    return session;
}

HttpSession::HttpSession(QString folder)
    : m_folder(std::move(folder))
{
}

QString HttpSession::fileName()
{
    return QStringLiteral(MORWICK_NETWORK_MODULE);
}

bool HttpSession::open()
{
    if (m_tried)
        return m_send != nullptr;
    m_tried = true;
    QLibrary library(m_folder + QLatin1Char('/') + fileName());
    if (!library.load()) {
        m_error = library.errorString();
        return false;
    }
    // The pointer outlives `library`: destroying a QLibrary does not unload it.
    m_send = reinterpret_cast<Send>(library.resolve("morwick_http_send"));
    if (!m_send)
        m_error = library.errorString();
    return m_send != nullptr;
}

void HttpSession::send(const Request& request, QObject* context, Handler done)
{
    if (open()) {
        m_send(request, context, std::move(done));
        return;
    }
    Response response;
    response.error = QStringLiteral("The network module could not be opened: ") + m_error;
    response.url = request.url;
    // Deferred so that `done` never runs inside send(); the timer drops it if `context` is
    // destroyed first.
    QTimer::singleShot(0, context, [done = std::move(done), response] { done(response); });
}

} // namespace morwick
