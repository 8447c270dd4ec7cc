#pragma once

// The storage banner's view of the session: one line for the saved document's state and,
// after a failed save, load or restore, the failure text with Retry and, when a previous
// complete save can be restored, Restore.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ZaveSession;

class StorageStatusModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool showsRestore READ showsRestore NOTIFY changed)

public:
    explicit StorageStatusModel(QObject* parent = nullptr);

    QObject* sessionObject() const;
    void setSession(QObject* session);

    QString stateText() const;
    bool hasMessage() const;
    QString message() const;
    bool showsRestore() const;

    // Saves again once the document is open and needs no recovery; otherwise runs the
    // start-up load again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void restorePreviousSave();

signals:
    void sessionChanged();
    void changed();

private:
    QPointer<ZaveSession> m_session;
};
