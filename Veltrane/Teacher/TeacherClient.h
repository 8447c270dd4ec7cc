#pragma once

// The teacher's paired computer: where its pairing record is kept, and the short-lived HTTPS
// client built from it. The client trusts exactly one certificate, the one whose SHA-256 the
// pairing carries, sends the bearer token with every request and accepts only status 200.

#include "Common/Clock.h"
#include "Common/Error.h"
#include "Veltrane/Teacher/TeacherHistory.h"
#include "Veltrane/Teacher/TeacherLesson.h"
#include "Veltrane/Teacher/TeacherPairing.h"
#include "Veltrane/Teacher/TeacherResult.h"
#include "Veltrane/Teacher/TeacherStudent.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSslCertificate;

// A request that did not get a reply. The kinds the retry and the pipeline tell apart.
class TeacherNetworkError : public common::UserFacingError {
public:
    // certificateChanged: the computer answered with a certificate other than the paired one
    // (nothing was sent); never repeated.
    enum class Code { cancelled, timedOut, networkConnectionLost, cannotConnectToHost, cannotFindHost, certificateChanged,
                      other };

    explicit TeacherNetworkError(Code code);
    Code code() const noexcept { return m_code; }

private:
    Code m_code;
};

// The times of the paired-computer work: one place that tests shorten.
struct TeacherTiming {
    std::chrono::milliseconds requestTimeout{60'000};
    // The wait before repeat n (1, 2) is n times this.
    std::chrono::milliseconds retryUnit{1'000};
    std::chrono::milliseconds pollInterval{3'000};
    std::chrono::milliseconds transcriberWait{250};
    // Sleeps and time-outs; the shared clock when none.
    common::Clock* clock = nullptr;

    common::Clock& sleeper() const { return clock ? *clock : common::Clock::shared(); }

    static const TeacherTiming& current();
    static void install(const TeacherTiming& timing);
    static void restore();
};

// The job record of the paired computer's wrap-up service. Read only.
struct TeacherJobState {
    QString id; // the lesson's id; compared lower-cased
    QString state;
    std::optional<TeacherResult> result;
    std::optional<QString> error;
    std::optional<QString> regenerationOperationID;
    std::optional<QString> transcriptSHA256;

    static TeacherJobState fromJson(const common::json::Value& v);
};

// The reply of "/health".
struct EngineCapabilities {
    QStringList capabilities;
    std::optional<QString> catalogueIdentity;

    static EngineCapabilities fromJson(const common::json::Value& v);
};

// One network session that trusts exactly one certificate: its leaf certificate's SHA-256 must be
// the pin, checked in the TLS-error path and again when the handshake completes, before any
// header is sent. Each session owns its own network manager, so no connection is ever shared
// with another pin.
class TeacherPinnedSession {
public:
    explicit TeacherPinnedSession(QString pin); // lower-cased by the caller
    ~TeacherPinnedSession();
    TeacherPinnedSession(const TeacherPinnedSession&) = delete;
    TeacherPinnedSession& operator=(const TeacherPinnedSession&) = delete;

    const QString& pin() const { return m_pin; }
    // 64 lower-case hexadecimal digits of the certificate's DER bytes.
    static QString fingerprint(const QSslCertificate& certificate);

    struct Reply {
        QByteArray body;
        std::optional<int> status; // none when the response is not HTTP
    };
    // One attempt: the reply, or TeacherNetworkError (a refused pin is `cancelled`).
    QCoro::Task<Reply> send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);
    // Drops idle connections, so none is reused.
    void dropConnections();

private:
    QString m_pin;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

namespace TeacherNetworkRecovery {
// Sends, repeating a GET or the catalogue upload ("/materials") at most twice after a time-out,
// a lost connection or an unreachable host, waiting 1 s and then 2 s. Other errors at once.
QCoro::Task<TeacherPinnedSession::Reply> data(TeacherPinnedSession& session, QNetworkRequest request,
                                              QByteArray method, std::optional<QByteArray> body);
} // namespace TeacherNetworkRecovery

class TeacherClient {
public:
    // ---- the stored pairing (keychain service "Veltrane.LocalTeacher", account "paired-mac") ----

    // The stored record, validated as a fresh one is: a keychain item can be old, hand-made or
    // damaged, and a record that passes nowhere else must not reach the network here.
    struct Loaded {
        std::optional<TeacherPairing> pairing;
        bool refused = false; // an item was stored but does not decode or is not a valid record
    };
    static QCoro::Task<Loaded> readPairing();
    // The valid stored record, or none (no item, or one that was refused).
    static QCoro::Task<std::optional<TeacherPairing>> loadPairing();
    enum class Kept { inKeychain, forThisRunOnly };
    // Validates, then stores. Without a secret service the record is kept in memory for this
    // run (forThisRunOnly). Throws TeacherError "Invalid local computer pairing file.", "Computer
    // pairing could not be updated." or "Computer pairing could not be saved securely.".
    static QCoro::Task<Kept> savePairing(TeacherPairing pairing);
    // Forgets the record kept for the run (tests).
    static void forgetRunPairing();
    // Counts stored pairings: a client built before the count moved sends nothing more.
    static quint64 pairingGeneration();

    // ---- the client ----

    // Validates the pairing (TeacherError "Invalid local computer pairing file.") and builds the
    // pinned session.
    explicit TeacherClient(TeacherPairing pairing);
    ~TeacherClient();
    TeacherClient(const TeacherClient&) = delete;
    TeacherClient& operator=(const TeacherClient&) = delete;

    const TeacherPairing& pairing() const { return m_pairing; }

    // One request: the path (with any query) replaces the endpoint's own path; bearer token and
    // JSON content type on every request; only status 200 is accepted ("The paired computer
    // could not accept the request. Recording retained."). Network errors pass on unchanged.
    QCoro::Task<QByteArray> dataRequest(QString path, QByteArray method, std::optional<QByteArray> body = {});

    // ---- the service's operations ----
    QCoro::Task<TeacherRoster> roster(bool force);
    QCoro::Task<TeacherRoster> saveStudent(TeacherStudent student);
    QCoro::Task<TeacherHistoryPage> historyPage(qint64 cursor, std::optional<double> since,
                                                std::optional<double> through);
    QCoro::Task<TeacherHistoryEntry> historyLesson(QUuid lessonID);
    QCoro::Task<> archiveHistory(TeacherLesson lesson, QUuid operation);
    // The capability check, then the catalogue when the computer does not hold this one.
    QCoro::Task<> registerMaterials();
    QCoro::Task<std::map<QString, QString>> teacherPreferences();
    // Sends the checked device transcript; the reply must confirm its id and text digest.
    QCoro::Task<TeacherJobState> submitTranscript(TeacherLesson lesson);
    QCoro::Task<TeacherJobState> create(TeacherLesson lesson);

    // SHA-256 of the sorted lower-case material ids joined by line feeds.
    static QString catalogueIdentity(const std::vector<TeacherMaterial>& catalogue);
    static QString historyPagePath(qint64 cursor, std::optional<double> since, std::optional<double> through);
    // The shortest text that reads back as the value, with ".0" on whole values.
    static QString decimalText(double value);
    // "/jobs/<lower-case lesson id>"
    static QString jobPath(const QUuid& lessonID);
    // The bodies of the job requests.
    static QByteArray transcriptPayload(const TeacherDeviceTranscript& transcript);
    static QByteArray jobMetadata(const TeacherLesson& lesson);

private:
    TeacherPairing m_pairing;
    quint64 m_generation;
    std::unique_ptr<TeacherPinnedSession> m_session;
};
