#pragma once

// One audio item's page as the session holds it: title, note, stored date, audio facts,
// inspection state and its cached waveform; the page's actions, every one a session operation.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ZaveAudioItemModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemID READ itemID WRITE setItemID NOTIFY itemIDChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString assetID READ assetID NOTIFY changed)
    // The stored original's import date; empty when the original is not among the assets.
    Q_PROPERTY(QString importedAt READ importedAt NOTIFY changed)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    // "3:07 · 44100 Hz · 2 channels".
    Q_PROPERTY(QString factsLine READ factsLine NOTIFY changed)
    Q_PROPERTY(QString inspectionError READ inspectionError NOTIFY changed)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY changed)

public:
    explicit ZaveAudioItemModel(QObject* parent = nullptr);

    QString itemID() const;
    void setItemID(const QString& id);
    bool exists() const;
    QString title() const;
    QString note() const;
    QString assetID() const;
    QString importedAt() const;
    bool hasInfo() const;
    QString factsLine() const;
    QString inspectionError() const;
    bool isImporting() const;

    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setNote(const QString& note);
    Q_INVOKABLE void inspect();
    // A stem project playing this recording as its original mix, selected.
    Q_INVOKABLE void openForPractice();

signals:
    void itemIDChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    const struct ZaveAudioItem* item() const;
    void libraryChanged();
    void loadWaveform();

    QUuid m_itemID;
    QUuid m_loadedAsset; // the asset whose waveform was last asked for
};
