/*
 * Passes text messages from a newly started process to one already listening on a local socket,
 * one connection per message. The starting process gets the address from socketPath and calls
 * handOver; noInstance tells it that it may call listen on the same path. On the listening side
 * accept prepares each connection, and readFrom runs again as bytes arrive until a whole frame is
 * there, then answers with one byte and emits received. Both sides depend on the same frame: a
 * four-byte big-endian length, then that many bytes of UTF-8.
 */
#include "Veltrane/Platform/SingleInstance.h"

#include "Common/Clock.h"
#include "Common/DataFolder.h"
#include "Common/Logging.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QPointer>
#include <QtEndian>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace singleinstance {

constexpr int headerBytes = 4;
constexpr char acknowledgement = '\x01';

// Our folder: made 0700 when missing, and used only when it is a real folder of ours that
// nobody else can enter.
bool ownPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no failure yet: EEXIST passes the decision on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow a link, so a link at this path fails the folder test even when it
    // points to a suitable folder.
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

// The length counts UTF-8 bytes, not characters: "é" becomes 00 00 00 02 followed by two bytes.
QByteArray frame(const QString& message) {
    const QByteArray body = message.toUtf8();
    QByteArray bytes(headerBytes, '\0');
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

} // namespace singleinstance

namespace si = singleinstance;

QString SingleInstance::socketName(const QString& dataFolder) {
    return QStringLiteral("veltrane-") + common::datafolder::identity(dataFolder);
}

std::optional<QString> SingleInstance::socketPath(const QString& givenName) {
    const QString name = givenName.isEmpty() ? socketName(common::datafolder::location()) : givenName;
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty()) {
        folder = base + QStringLiteral("/veltrane");
    } else {
        // The user id in the name keeps users apart, since they may share one temporary folder.
        folder = QDir::tempPath() + QStringLiteral("/veltrane-") + QString::number(::getuid());
    }
    if (!si::ownPrivateFolder(folder)) {
        qCWarning(lcShell).noquote() << "the instance folder" << folder << "is not private to this user";
        return std::nullopt;
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}

SingleInstance::HandOver SingleInstance::handOver(const QString& path, const QStringList& messages, int timeoutMs) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // Only the first message can find no instance. Once one message has been taken, a refused
        // connection means the rest were lost, so it counts as failed. An empty list is delivered
        // without connecting.
        if (!socket.waitForConnected(timeoutMs))
            return i == 0 ? HandOver::noInstance : HandOver::failed;
        socket.write(si::frame(messages[i]));
        if (!socket.waitForBytesWritten(timeoutMs))
            return HandOver::failed;
        // The running app answers once it has taken the message.
        if (!socket.waitForReadyRead(timeoutMs) || socket.read(1) != QByteArray(1, si::acknowledgement))
            return HandOver::failed;
        socket.disconnectFromServer();
    }
    return HandOver::delivered;
}

SingleInstance::SingleInstance(QString path, int messageTimeoutMs, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_messageTimeoutMs(messageTimeoutMs) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::listen() {
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_path))
        return true;
    // Nothing answered there (the caller tried), so the file is left from a run that ended.
    QLocalServer::removeServer(m_path);
    // The first attempt fails on a leftover file, hence the second after the removal. Call this
    // only when handOver found no instance, as the removal would also cut a live one off from
    // later starts.
    if (m_server->listen(m_path))
        return true;
    qCWarning(lcShell).noquote() << "cannot listen for other starts:" << m_server->errorString();
    return false;
}

namespace {

// A connection that has not sent its message in time is dropped.
QCoro::Task<> abortWhenLate(QPointer<QLocalSocket> socket, int afterMs) {
    // The socket may disconnect and be deleted during this wait; the QPointer is then null and
    // nothing is aborted.
    co_await common::Clock::shared().sleep(std::chrono::milliseconds(afterMs));
    if (socket)
        socket->abort();
}

} // namespace

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        abortWhenLate(QPointer<QLocalSocket>(socket), m_messageTimeoutMs);
        // Bytes may have arrived before readyRead was connected, so the socket is read once
        // without waiting for the signal.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    // Nothing is read from a connection past its one message.
    if (socket->property("veltraneDone").toBool())
        return;
    // Peeking leaves the header in the buffer, so each call starts from the same place until the
    // whole frame has arrived.
    const QByteArray header = socket->peek(si::headerBytes);
    if (header.size() < si::headerBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    const auto refuse = [socket](const char* why) {
        qCWarning(lcShell) << "refused a message from another start:" << why;
        socket->setProperty("veltraneDone", true);
        socket->abort();
    };
    // Checked before waiting for the body, so an oversized length is refused from its four bytes
    // alone.
    if (length > maximumMessageBytes)
        return refuse("its size is outside the limit");
    // A declared length of 5 needs 9 buffered bytes; with fewer, the next readyRead tries again.
    if (socket->bytesAvailable() < si::headerBytes + qint64(length))
        return;
    if (socket->bytesAvailable() > si::headerBytes + qint64(length))
        return refuse("it carries more than its declared size");
    socket->read(si::headerBytes);
    const QByteArray body = socket->read(length);
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString message = decoder(body);
    if (decoder.hasError())
        return refuse("it is not UTF-8 text");
    socket->setProperty("veltraneDone", true);
    socket->write(QByteArray(1, si::acknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    // Emitted last, so the sender has its answer before any directly connected slot runs.
    emit received(message);
}
