#pragma once

// The pairing with the teacher's computer as the teacher sees it: whether a record is kept,
// the address and certificate fingerprint it pins, the pairing-file import and the status
// lines of the store and its syncs.

#include "Veltrane/Teacher/TeacherStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class TeacherPairingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString endpoint READ endpoint NOTIFY changed)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString studentSyncMessage READ studentSyncMessage NOTIFY changed)
    Q_PROPERTY(QString historySyncMessage READ historySyncMessage NOTIFY changed)
    Q_PROPERTY(bool syncingStudents READ syncingStudents NOTIFY changed)

public:
    using QObject::QObject;

    QObject* storeObject() const { return m_store; }
    void setStore(QObject* store);

    bool paired() const { return m_store && m_store->paired(); }
    QString title() const;
    QString endpoint() const { return m_endpoint; }
    // The pinned SHA-256 in groups of four, for reading aloud against the computer's own.
    QString fingerprint() const { return m_fingerprint; }
    QString message() const { return m_store ? m_store->messageText() : QString(); }
    QString studentSyncMessage() const { return m_store ? m_store->studentSyncMessage() : QString(); }
    QString historySyncMessage() const { return m_store ? m_store->historySyncMessage() : QString(); }
    bool syncingStudents() const { return m_store && m_store->syncingStudents(); }

    // Reads the kept record again (the page appears, or a pairing was stored).
    Q_INVOKABLE void refreshPairing();
    // The chosen pairing file; an empty URL does nothing.
    Q_INVOKABLE void importFile(const QUrl& file);
    Q_INVOKABLE void chooserFailed(const QString& error);
    Q_INVOKABLE void refreshStudents();

signals:
    void storeChanged();
    void changed();

private:
    QCoro::Task<> readPairing();

    QPointer<TeacherStore> m_store;
    QString m_endpoint;
    QString m_fingerprint;
    quint64 m_reads = 0;
};
