#pragma once

// The original-share control's two steps: resolving the kept file through the session, then
// writing an untouched copy where the user chooses.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ZaveOriginalShareModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The stored asset's id, as upper-case text.
    Q_PROPERTY(QString assetID READ assetID WRITE setAssetID NOTIFY assetIDChanged)
    // The resolved stored file; empty until the first step succeeded.
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    // What the copy is named after: the item's title where the host has one; empty names it
    // after the file that was imported.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The name the copy is offered under: the title and the stored file's own extension.
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)

public:
    using SessionViewModel::SessionViewModel;

    QString assetID() const { return m_assetID; }
    void setAssetID(const QString& id);
    QString url() const { return m_url; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString fileName() const;

    Q_INVOKABLE void prepare();
    // Writes the stored file's bytes to the chosen place; false when that failed.
    Q_INVOKABLE bool saveTo(const QUrl& destination);

signals:
    void assetIDChanged();
    void urlChanged();
    void titleChanged();
    void fileNameChanged();

private:
    void resolved(const QString& url);

    QString m_assetID;
    QString m_url;
    QString m_title;
    quint64 m_request = 0;
};
