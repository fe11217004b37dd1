/*
 * Answers HTTP requests on a free local port, with or without TLS, from a table of canned answers
 * keyed by request path. A test fills the table with Set, builds addresses with Url and hands them
 * to the code it exercises. Accept gives each connection its own request buffer, and once a full
 * request head has arrived Answer looks up the path and writes the reply. Everything runs through
 * Qt signals on the thread that made the server, so that thread's event loop must turn for
 * anything to be answered.
 */
#pragma once
// A small HTTP/1.1 server inside a test (plain over QTcpServer, TLS over
// QSslServer with the certificate in tests/fixtures/tls/): each path has a
// canned answer; every connection is counted.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

// Tests fill this by position as well as by name, so the order of the fields is part of its use.
struct TestAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Sent as chunks of 64 KiB without a Content-Length.
    bool chunked = false;
    // Nothing is answered: the connection stays open and silent.
    bool silent = false;
};

// A file that cannot be opened gives an empty array, and a certificate built from that is null.
inline QByteArray TestFixture(const char* name) {
    QFile file(QString(BX_FIXTURES_DIR) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QSslCertificate TestCaCertificate() { return QSslCertificate(TestFixture("tls/ca.pem")); }

class TestWebServer {
public:
    explicit TestWebServer(bool secure = false) {
        if (secure) {
            auto ssl = std::make_unique<QSslServer>();
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(TestFixture("tls/server.pem")));
            config.setPrivateKey(QSslKey(TestFixture("tls/server.key"), QSsl::Rsa));
            ssl->setSslConfiguration(config);
            m_server = std::move(ssl);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // A plain server reports a connection at once, a secure one after
        // its handshake; Accept takes whatever is ready.
        QObject::connect(m_server.get(), &QTcpServer::newConnection, [this] { Accept(); });
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] { Accept(); });
        // No port is given, so the system picks a free one and Url asks the server for it.
        m_server->listen(QHostAddress::LocalHost);
        m_scheme = secure ? "https" : "http";
    }

    void Set(const QByteArray& path, TestAnswer answer) { m_answers[path] = std::move(answer); }
    QString Url(const QByteArray& path) const {
        return QString("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_server->serverPort()).arg(QString(path));
    }
    int Connections() const { return m_connections; }

private:
    void Accept() {
        // Draining the queue makes it harmless when both signals fire for one connection: the
        // second call finds nothing pending.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connections;
            // A request may arrive in several pieces, so the bytes gather here. The buffer is
            // shared with the lambda and lives as long as the socket's connection to it.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                const qsizetype end = request->indexOf("\r\n\r\n");
                if (end < 0) return;
                // "GET /p HTTP/1.1" splits at the spaces into three parts, and part 1 is the path
                // "/p".
                const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
                // The 4 covers the blank line's own "\r\n\r\n".
                request->remove(0, end + 4);
                Answer(*socket, line.size() > 1 ? line[1] : QByteArray());
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Answer(QTcpSocket& socket, const QByteArray& path) {
        const auto found = m_answers.constFind(path);
        // A path that was never set gets a 404 with the body "none".
        TestAnswer answer = found != m_answers.constEnd() ? *found : TestAnswer{404, "Not Found", {}, "none"};
        if (answer.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + answer.reason + "\r\n";
        for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
        if (answer.chunked) {
            head += "Transfer-Encoding: chunked\r\n\r\n";
            socket.write(head);
            for (qsizetype at = 0; at < answer.body.size(); at += 65536) {
                const QByteArray chunk = answer.body.mid(at, 65536);
                // Each chunk is led by its size in hexadecimal, so a full one starts with "10000".
                socket.write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            }
            socket.write("0\r\n\r\n");
        } else {
            bool hasLength = false;
            // A Content-Length given by the test is kept, even if it disagrees with the body. That
            // lets a test announce a huge page and send one byte.
            for (const auto& header : answer.headers) hasLength = hasLength || header.first == "Content-Length";
            if (!hasLength)
                head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            socket.write(head + "\r\n" + answer.body);
        }
    }

    std::unique_ptr<QTcpServer> m_server;
    QMap<QByteArray, TestAnswer> m_answers;
    QString m_scheme;
    int m_connections = 0;
};
