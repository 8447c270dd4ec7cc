#pragma once

// A loopback HTTPS file server for tests, with a self-signed certificate
// made in the test (an EC key and a certificate for 127.0.0.1) and faults on request: a status
// other than 200, a body cut short, a wrong body, no answer at all, the connection dropped, or
// the server stopping. A handler, when set, answers every request from its method, path,
// headers and body instead of the files; its answer may carry headers of its own, go late, or
// carry a fault of its own.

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

class LoopbackHttps : public QObject {
public:
    // drop: the connection closes with no answer; cutShort: it closes half-way through the body.
    enum class Fault { none, status404, status206, truncate, wrongBody, silent, stopAfterHeaders, drop, cutShort };

    struct Request {
        QByteArray method;
        QString path; // with its query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // besides the length and "Connection: close"
        int delayMs = 0; // the answer goes this much later
        Fault fault = Fault::none; // a fault of this answer alone

        // `status` with `body`, nothing else set.
        static Response of(int status, QByteArray body = {}) {
            Response r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
    };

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
                ++connections;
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
    QMap<QString, int> faultsLeft;       // path → how many more requests its fault hits (none: all)
    QStringList requests;                // paths asked for, in order
    std::function<Response(const Request&)> handler;
    QList<Request> lastRequests;         // every request whole, in order
    int connections = 0;                 // TLS connections accepted

private:
    void serve(QSslSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray header = lines[i].trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon > 0)
                request.headers[header.left(colon).trimmed().toLower()] = header.mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return; // the body is still on its way
        request.body = buffer.mid(end + 4, length);
        const QList<QByteArray> line = lines.first().trimmed().split(' ');
        buffer.clear();
        request.method = line.value(0);
        const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
        request.path = path;
        requests.append(path);
        lastRequests.append(request);
        Fault fault = faults.value(path, Fault::none);
        if (fault != Fault::none && faultsLeft.contains(path) && --faultsLeft[path] <= 0) {
            faults.remove(path);
            faultsLeft.remove(path);
        }
        if (fault == Fault::silent)
            return;
        if (fault == Fault::drop) {
            socket->abort();
            return;
        }
        QByteArray body = files.value(path);
        int status = files.contains(path) ? 200 : 404;
        Response response = Response::of(status, body);
        if (handler) {
            response = handler(request);
            if (response.fault != Fault::none)
                fault = response.fault;
        }
        if (fault == Fault::silent)
            return;
        if (fault == Fault::drop) {
            socket->abort();
            return;
        }
        if (response.delayMs > 0) {
            QTimer::singleShot(response.delayMs, this, [this, target = QPointer<QSslSocket>(socket), response, fault] {
                if (target)
                    answer(target, response, fault);
            });
            return;
        }
        answer(socket, response, fault);
    }

    void answer(QSslSocket* socket, Response response, Fault fault) {
        QByteArray& body = response.body;
        int status = response.status;
        if (fault == Fault::status404)
            status = 404;
        if (fault == Fault::status206)
            status = 206;
        if (fault == Fault::wrongBody && !body.isEmpty())
            body[0] = char(body[0] ^ 0x55);
        // Cut short needs a body to cut, and a length that promises all of it.
        if (fault == Fault::cutShort && body.size() < 2)
            body = QByteArray(64, ' ');
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        if (fault == Fault::cutShort) {
            socket->write(head);
            socket->write(body.left(body.size() / 2));
            socket->flush();
            socket->abort();
            return;
        }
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

    SelfSigned m_identity;
    QSslServer m_server;
    QList<QPointer<QSslSocket>> m_sockets;
    QMap<QSslSocket*, QByteArray> m_buffers;
};

} // namespace testsupport
