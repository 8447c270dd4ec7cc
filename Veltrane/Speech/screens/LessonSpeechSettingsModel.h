#pragma once

// The speech model settings' view of a model store (the app's one store unless a store is
// given): installed, downloading with its share done, allowed, and the store's latest sentence.
// Every action is the store's.

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LessonOfflineModelStore;

class LessonSpeechSettingsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* store READ storeObject WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // The download's size as the settings say it ("about 37 MB"), from the store's manifest;
    // empty when the manifest cannot be read.
    Q_PROPERTY(QString downloadSize READ downloadSize NOTIFY changed)

public:
    explicit LessonSpeechSettingsModel(QObject* parent = nullptr);

    QObject* storeObject() const;
    // None (or anything but a store) means the app's one store.
    void setStore(QObject* store);
    bool ready() const;
    bool busy() const;
    double progress() const;
    QString message() const;
    bool hasMessage() const;
    bool enabled() const;
    QString downloadSize() const;
    // Bytes as a size in decimal megabytes, to the nearest one.
    static QString sizeText(qint64 bytes);

    void classBegin() override {}
    // A section given no store follows the app's one store.
    void componentComplete() override;

    Q_INVOKABLE void download();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void setEnabled(bool enabled);

signals:
    void storeChanged();
    void changed();

private:
    LessonOfflineModelStore& store() const;
    void connectStore();

    QPointer<LessonOfflineModelStore> m_given;
    QPointer<LessonOfflineModelStore> m_followed;
};
