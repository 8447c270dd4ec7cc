#pragma once

// A loopback HTTPS file server for tests, with a self-signed certificate
// made in the test (an EC key and a certificate for 127.0.0.1) and faults on request: a status
// other than 200, a body cut short, a wrong body, no answer at all, or the server stopping.
// With a handler set it answers every request itself instead (an API for tests: the handler
// sees method, path, headers and body, and may answer late, not at all, or drop the line).

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

struct SelfSigned {
    QSslCertificate certificate;
    QSslKey key;

    static SelfSigned make() {
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x509 = X509_new();
        X509_set_version(x509, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600L * 24);
        X509_set_pubkey(x509, pkey);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(x509, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x509, x509, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(x509, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(x509, pkey, EVP_sha256());

        auto pem = [](auto write) {
            BIO* bio = BIO_new(BIO_s_mem());
            write(bio);
            char* data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            QByteArray bytes(data, int(size));
            BIO_free(bio);
            return bytes;
        };
        const QByteArray cert = pem([&](BIO* b) { PEM_write_bio_X509(b, x509); });
        const QByteArray key = pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); });
        X509_free(x509);
        EVP_PKEY_free(pkey);
        return {QSslCertificate(cert), QSslKey(key, QSsl::Ec)};
    }
};

struct HttpRequest {
    QByteArray method;
    QString path; // as sent, percent-escapes kept
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpReply {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // answer this much later
    bool silent = false; // never answer
    bool drop = false; // close the connection in the middle of the reply
};

class LoopbackHttps : public QObject {
public:
    enum class Fault { none, status404, status206, truncate, wrongBody, silent, stopAfterHeaders };

    explicit LoopbackHttps(const SelfSigned& identity) : m_identity(identity) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (m_server.hasPendingConnections()) {
                auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
                m_sockets.append(socket);
                QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    // Stops listening and drops every connection, as a server that went away.
    void stop() {
        m_server.close();
        for (QSslSocket* s : m_sockets)
            if (s)
                s->abort();
        m_sockets.clear();
    }

    QMap<QString, QByteArray> files;     // path → body
    QMap<QString, Fault> faults;         // path → fault
    QStringList requests;                // paths asked for, in order
    std::function<HttpReply(const HttpRequest&)> handler;

private:
    void serve(QSslSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        if (handler) {
            answer(socket, buffer, end);
            return;
        }
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
        requests.append(path);
        const Fault fault = faults.value(path, Fault::none);
        if (fault == Fault::silent)
            return;
        QByteArray body = files.value(path);
        int status = files.contains(path) ? 200 : 404;
        if (fault == Fault::status404)
            status = 404;
        if (fault == Fault::status206)
            status = 206;
        if (fault == Fault::wrongBody && !body.isEmpty())
            body[0] = char(body[0] ^ 0x55);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (fault == Fault::stopAfterHeaders) {
            socket->write(head);
            socket->write(body.left(body.size() / 2));
            socket->flush();
            stop();
            return;
        }
        socket->write(head);
        socket->write(fault == Fault::truncate ? body.left(body.size() - 1) : body);
        socket->disconnectFromHost();
    }

    void answer(QSslSocket* socket, QByteArray& buffer, qsizetype end) {
        HttpRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = QString::fromUtf8(first.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return; // the rest of the body is still on its way
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests.append(request.path);
        const HttpReply reply = handler(request);
        if (reply.silent)
            return;
        QPointer<QSslSocket> target(socket);
        auto send = [target, reply] {
            if (!target)
                return;
            if (reply.drop) {
                // Some of the reply, then the line goes: Qt itself sends a request again when the
                // line closes before any byte of a reply, which a test of one attempt must avoid.
                target->write("HTTP/1.1 200 X\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{");
                target->flush();
                target->abort();
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: " +
                              QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            target->write(head + "\r\n");
            target->write(reply.body);
            target->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, send);
        else
            send();
    }

    SelfSigned m_identity;
    QSslServer m_server;
    QList<QPointer<QSslSocket>> m_sockets;
    QMap<QSslSocket*, QByteArray> m_buffers;
};

} // namespace testsupport
