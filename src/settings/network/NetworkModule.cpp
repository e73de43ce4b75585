// The HTTP transfers of the application, built as a module that it opens
// when it first sends a request (see settings/HttpSession.h), so that the
// network library is not loaded at every launch.
#include "settings/HttpSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

QNetworkAccessManager* manager()
{
    // The application owns the manager and deletes it with its other children. QPointer then reads
    // as null, so a later call would not use a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager;
}

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name once the module is
// open.
extern "C" __attribute__((visibility("default"))) void
morwick_http_send(const morwick::HttpSession::Request& request, QObject* context, morwick::HttpSession::Handler done)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    // Set on each request, this overrides the manager's own policy. The second choice follows
    // redirects except from https to http.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.redirects == morwick::HttpSession::Redirects::never
                                    ? QNetworkRequest::ManualRedirectPolicy
                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setTransferTimeout(request.timeoutMilliseconds);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply* reply = nullptr;
    if (request.method == "GET")
        reply = manager()->get(networkRequest);
    else if (request.method == "POST")
        reply = manager()->post(networkRequest, request.body);
    else
        reply = manager()->sendCustomRequest(networkRequest, request.method, request.body);
    // Tied to the reply and not to the context, so the reply is freed even when the context has
    // gone and the handler below is dropped. Deletion waits for the event loop, which leaves the
    // reply readable in that handler.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        morwick::HttpSession::Response response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The attribute is missing when no HTTP answer came; 0 then tells WebAPI::run() to look at
        // the error.
        response.status = status.isValid() ? status.toInt() : 0;
        if (reply->error() != QNetworkReply::NoError)
            response.error = reply->errorString();
        response.url = reply->url();
        response.body = reply->readAll();
        done(response);
    });
}
