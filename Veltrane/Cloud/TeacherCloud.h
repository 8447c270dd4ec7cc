#pragma once

// The one client of the cloud service: its configuration, the JSON request every cloud
// operation goes through, the signed-in session kept in the keychain, and the account, job and
// studio operations built on them. Lives on the GUI thread; only transfers wait, and they wait
// in the event loop.

#include "Common/JsonFwd.h"
#include "Veltrane/Cloud/TeacherCloudRecords.h"
#include "Veltrane/Teacher/TeacherLesson.h"
#include "Veltrane/Teacher/TeacherResult.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class WebAuthenticationSession;

// Where the service is and what the client accepts of it. The app's comes from the build,
// with the base URL overridable in the settings; tests hand their own.
struct TeacherCloudConfiguration {
    QString baseURL; // empty: no service configured
    QStringList hostSuffixes; // each with its leading "."
    QString appleSignInHost;
    QString privacyURL;
    QString termsURL;
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(60)}; // longest wait without progress
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(180)}; // longest whole transfer
    std::optional<QSslConfiguration> tls; // tests trust their own loopback certificate

    // Settings key of the base URL that replaces the build's.
    static inline const QString baseURLSetting = QStringLiteral("cloud.baseURL");
    static TeacherCloudConfiguration fromBuildAndSettings();
};

// How a sign-in ends when a newer sign-in took its place: quietly, since the newer one carries on.
class TeacherSignInReplaced : public std::exception {
public:
    const char* what() const noexcept override { return "A newer sign-in took the place of this one."; }
};

class TeacherCloud : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool sessionForThisRunOnly READ sessionForThisRunOnly NOTIFY sessionChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)
    // A sign-in waits for the browser's answer (it may be cancelled, or replaced by a new one).
    Q_PROPERTY(bool signInWaiting READ signInWaiting NOTIFY signInWaitingChanged)
    Q_PROPERTY(QString privacyURL READ privacyURL CONSTANT)
    Q_PROPERTY(QString termsURL READ termsURL CONSTANT)

public:
    static inline const QString keyService = QStringLiteral("com.zentorra.veltrane.cloud");
    static inline const QString keyAccount = QStringLiteral("session");
    static inline const QString callbackScheme = QStringLiteral("zto-veltrane-cloud");
    static constexpr qint64 largestReply = 6'000'000;
    static inline const QString consentKey = QStringLiteral("teacher.cloudConsent");
    static inline const QString consentValue = QStringLiteral("text-only-openai-v1");
    static inline const QString processingModeKey = QStringLiteral("teacher.processingMode");

    // The app's client, made on first use from the build's configuration.
    static TeacherCloud& shared();

    // Reads the stored session at once (the keychain answers in the event loop; every request
    // waits for it). `web` opens the sign-in page; the system browser when none is given.
    explicit TeacherCloud(TeacherCloudConfiguration configuration, WebAuthenticationSession* web = nullptr,
                          QObject* parent = nullptr);
    ~TeacherCloud() override;

    const TeacherCloudConfiguration& configuration() const { return m_configuration; }
    // Resolves once the stored session has been read.
    QCoro::Task<> loaded();

    const std::optional<TeacherCloudSession>& session() const { return m_session; }
    bool signedIn() const { return m_session.has_value(); }
    // The session is held in memory only: no secret service could keep it.
    bool sessionForThisRunOnly() const { return m_sessionForThisRunOnly; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    const std::optional<QString>& message() const { return m_message; }
    QString messageText() const { return m_message.value_or(QString()); }
    bool hasMessage() const { return m_message.has_value(); }
    void setMessage(std::optional<QString> message);
    QString privacyURL() const { return m_configuration.privacyURL; }
    QString termsURL() const { return m_configuration.termsURL; }

    // A reply id as one path segment: everything but unreserved characters percent-encoded.
    static QString pathSegment(const QString& id);

    // The JSON request of every cloud operation. `path` starts with "/"; a reply of JSON null
    // comes back as null for the caller to read as none. Throws TeacherError ("Cloud connection
    // is not configured in this build", "Sign in to Veltrane first", "Cloud response was
    // incomplete"), TeacherCloudTransportError, TeacherCloudHTTPError or the decoder's
    // common::DecodingError.
    QCoro::Task<common::json::Value> request(QString path, QString method, std::optional<QByteArray> body,
                                             bool authorized, QMap<QString, QString> extraHeaders);

    // ---- account ----
    // A sign-in started while another waits for the browser takes its place: the earlier one
    // ends with TeacherSignInReplaced, and its callback, should it still come, is dropped.
    QCoro::Task<> signInOnMac();
    bool signInWaiting() const { return m_waitingChallenge.has_value(); }
    // Ends the sign-in that waits for the browser ("Apple sign-in was cancelled"); its callback
    // is dropped if it still comes.
    void cancelSignIn();
    QCoro::Task<> signOut();
    QCoro::Task<> deleteAccount();
    // Hands a link in the callback scheme to the waiting sign-in; false when none waits.
    static bool openCallback(const QUrl& url);

    // ---- wrap-up jobs ----
    QCoro::Task<TeacherResult> prepare(TeacherLesson lesson);
    // How long each pause between job polls lasts, and how many polls follow at most.
    static constexpr std::chrono::seconds jobPollPause{3};
    static constexpr int jobPolls = 60;

    // ---- studios ----
    TeacherStudioRole studioRole() const { return m_studioRole; }
    QCoro::Task<> refreshStudioRole();
    QCoro::Task<std::optional<TeacherStudioSummary>> loadStudio();
    QCoro::Task<std::optional<TeacherStudioInvite>> createInvitation(QString label);
    QCoro::Task<> cancelInvitation(QString invitationID);
    QCoro::Task<> joinStudio(QString code);
    QCoro::Task<> removeTeacher(QString memberID);
    QCoro::Task<> leaveStudio();

signals:
    void sessionChanged();
    void busyChanged();
    void messageChanged();
    void studioRoleChanged();
    void storedSessionRead();
    void signInWaitingChanged();

private:
    struct Transfer;
    QCoro::Task<> readStoredSession();
    QUrl requestURL(const QString& path) const;
    QCoro::Task<Transfer> transferOnce(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);
    // Stores the session and publishes it, or with none removes it.
    QCoro::Task<> save(std::optional<TeacherCloudSession> session);
    void publish(std::optional<TeacherCloudSession> session, bool forThisRunOnly);
    void setStudioRole(TeacherStudioRole role);
    void abandonChallenge(const QString& challengeID);
    void setWaitingChallenge(std::optional<QString> challengeID);

    TeacherCloudConfiguration m_configuration;
    QNetworkAccessManager m_network{this}; // a child, so its replies are found under the client
    WebAuthenticationSession* m_web;
    std::unique_ptr<WebAuthenticationSession> m_ownWeb;
    std::optional<TeacherCloudSession> m_session;
    bool m_sessionForThisRunOnly = false;
    bool m_loaded = false;
    bool m_busy = false;
    std::optional<QString> m_message;
    TeacherStudioRole m_studioRole = TeacherStudioRole::none;
    // The challenge of the sign-in that waits for the browser, and those of sign-ins given up
    // (replaced, cancelled, unanswered) whose callbacks must not end a later one's wait.
    std::optional<QString> m_waitingChallenge;
    std::shared_ptr<QStringList> m_abandonedChallenges = std::make_shared<QStringList>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
