#pragma once

// One running app per data folder. The first start listens on a local socket in a folder only
// the user can enter, named after its data folder; a later start with the same data folder hands
// its links and files to it and ends, and one with another data folder runs beside it. Messages come from
// any process of the user, so each is a length-prefixed UTF-8 text with a size limit, read
// without trusting what it says.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Above every link or file location the app accepts (a lesson link is at most 12000
    // characters of payload, a pairing code under 8192).
    static constexpr qint64 maximumMessageBytes = 65536;

    // The socket's path inside the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of
    // the user's under the temporary folder), creating our 0700 folder there. None when that
    // folder is not ours alone (another owner, other permissions, a link). Without a name, the
    // socket of this process's data folder.
    static std::optional<QString> socketPath(const QString& name = {});
    // The socket name of a data folder: the same folder, however it was written, gives the same
    // name, and the name stays short enough for a socket path.
    static QString socketName(const QString& dataFolder);

    enum class HandOver { noInstance, delivered, failed };
    // Hands each message to the instance listening at `path`: noInstance at once when nothing
    // listens; failed when one listens but did not take every message in time.
    static HandOver handOver(const QString& path, const QStringList& messages, int timeoutMs = 3000);

    // A connection that has not sent its whole message within `messageTimeoutMs` is dropped.
    explicit SingleInstance(QString path, int messageTimeoutMs = 5000, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening, replacing a socket file left by an instance that has gone.
    bool listen();

signals:
    // A well-formed message from another start; an empty one only asks to be shown.
    void received(const QString& message);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_path;
    int m_messageTimeoutMs;
    QLocalServer* m_server = nullptr;
};
