/*
 * Runs on the event loop of the thread that made it, so a test must let events run before a
 * request is recorded or answered. Each connection gathers bytes in a buffer of its own until the
 * header and the declared body are complete; then the request joins the shared list and the
 * response set at that moment goes out. A response stays in force for later requests until
 * respond() replaces it.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of the network clients: it
// records every request (method, path, headers, body) and answers each with
// the response set for it. One request per connection.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace morwick::test {

class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    LoopbackHttpServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString& path = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) + path);
    }
    void respond(int status, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        m_response = {status, body, headers};
    }
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket)
    {
        // Shared with the readyRead handler, because the bytes must outlive this call.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request request;
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.path = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // With headerEnd 50 and a length of 10, the body starts at 54 and the handler waits
            // for 64 bytes.
            if (buffer->size() - (headerEnd + 4) < length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            // Recorded before the answer is written, so a client holding its reply finds the
            // request listed.
            m_requests.append(request);
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_response.status) + " Answer\r\n";
            answer += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_response.body.size())
                + "\r\nConnection: close\r\n";
            for (const auto& [name, value] : m_response.headers)
                answer += name + ": " + value + "\r\n";
            answer += "\r\n" + m_response.body;
            socket->write(answer);
            // Closes only after the written bytes are sent; the disconnected signal then deletes
            // the socket.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    Response m_response;
    QList<Request> m_requests;
};

} // namespace morwick::test
