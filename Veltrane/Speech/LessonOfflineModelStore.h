#pragma once

// The optional downloaded English speech model: whether it is installed and allowed, its
// download file by file (each verified by size and SHA-256 before it moves into place, so an
// interrupted download resumes and nothing unverified is ever used), and the check of the
// installed files before the first use in each run.

#include "Veltrane/Speech/LessonSpeechAssetManifest.h"
#include "Veltrane/Speech/LessonSpeechWork.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class LessonOfflineModelStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY messageChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    struct Options {
        // The model folder; Application Support/LessonOfflineSpeech/base-en-v1 when empty.
        QString root;
        // The manifest; the bundled one when absent.
        std::optional<LessonSpeechAssetManifest> manifest;
        // TLS settings of the download client (tests trust their own loopback certificate).
        std::optional<QSslConfiguration> tls;
        std::chrono::milliseconds requestTimeout{60'000};
        std::chrono::milliseconds resourceTimeout{900'000};
    };

    // Settings keys: the user's switch, and where the model's files are fetched from.
    static constexpr const char* enabledKey = "veltrane.enhancedEnglishSpeech";
    static constexpr const char* baseURLKey = "veltrane.speechModelBaseURL";

    explicit LessonOfflineModelStore(QObject* parent = nullptr);
    explicit LessonOfflineModelStore(Options options, QObject* parent = nullptr);
    ~LessonOfflineModelStore() override;

    // The one store of the app, made on first use.
    static LessonOfflineModelStore& shared();

    // The base URL setting, or the folder Debian's English model package installs into.
    static QUrl baseURL();
    static QUrl defaultBaseURL();

    bool ready() const { return m_ready; }
    bool busy() const { return m_busy; }
    double progress() const { return m_progress; }
    const std::optional<QString>& message() const { return m_message; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const QString& root() const { return m_root; }
    // What the download fetches: the sum of the manifest's file sizes; 0 when the manifest is
    // missing or invalid.
    std::int64_t downloadBytes() const;

    // The model folder, once every installed file matched the manifest in this run. Throws
    // LessonTranscriptionError `failed`, or the manifest's error.
    QCoro::Task<QString> validateInstalled();

    // Starts the download unless one runs.
    Q_INVOKABLE void startDownload();
    // Pauses a running download; files already in place are kept.
    Q_INVOKABLE void pauseDownload();
    // Resolves when the running download (if any) has ended.
    QCoro::Task<> untilIdle();

signals:
    void readyChanged();
    void busyChanged();
    void progressChanged();
    void messageChanged();
    void enabledChanged();
    void downloadEnded();

private:
    QCoro::Task<> runDownload();
    QCoro::Task<> install(LessonSpeechCancel cancel);
    QCoro::Task<> fetch(QNetworkAccessManager& client, QUrl url, QString temporary, LessonSpeechCancel cancel);
    LessonSpeechAssetManifest manifest() const;
    void setReady(bool ready);
    void setBusy(bool busy);
    void setProgress(double progress);
    void setMessage(std::optional<QString> message);
    QVariant messageValue() const;

    Options m_options;
    QString m_root;
    bool m_ready = false;
    bool m_busy = false;
    double m_progress = 0;
    std::optional<QString> m_message;
    bool m_enabled = false;
    bool m_verifiedThisLaunch = false;
    LessonSpeechCancel m_downloadCancel;
    QNetworkReply* m_reply = nullptr;
};
