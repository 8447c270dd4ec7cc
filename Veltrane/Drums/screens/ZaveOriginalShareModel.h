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

public:
    using SessionViewModel::SessionViewModel;

    QString assetID() const { return m_assetID; }
    void setAssetID(const QString& id);
    QString url() const { return m_url; }

    Q_INVOKABLE void prepare();
    // Writes the stored file's bytes to the chosen place; false when that failed.
    Q_INVOKABLE bool saveTo(const QUrl& destination);

signals:
    void assetIDChanged();
    void urlChanged();

private:
    void resolved(const QString& url);

    QString m_assetID;
    QString m_url;
    quint64 m_request = 0;
};
