/*
 * Carries the app's requests to the paired teacher computer and turns the JSON replies into
 * records. Every request method of the client goes through dataRequest(), which checks the
 * pairing, builds the request and accepts only status 200. Below it TeacherNetworkRecovery::data()
 * decides whether a failed attempt is repeated, and TeacherPinnedSession::send() makes one
 * attempt, checking the certificate against the pin. Transport failures are thrown as
 * TeacherNetworkError, refusals and unconfirmed replies as TeacherError. Time-outs and retry
 * pauses come from one TeacherTiming shared by the process.
 */
#include "Veltrane/Teacher/TeacherClient.h"

#include "Common/Digest.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cj = common::json;

namespace {

const QString kPairFirst = QStringLiteral("Pair the teacher computer first.");
const QString kNotAccepted = QStringLiteral("The paired computer could not accept the request. Recording retained.");
const QString kUpdateEngine = QStringLiteral(
    "Update Local AI on your computer: open Veltrane → Local AI → Setup & repair → Install local engine. Your "
    "recording and saved notes are retained.");
const QString kTranscriptNotConfirmed =
    QStringLiteral("The computer did not confirm this transcript. Saved text will retry; no audio is uploaded.");

// Built on first use, so it does not depend on the order in which static objects are initialised.
// install() and restore() assign into this same object, so a reference obtained earlier through
// current() sees the new values.
TeacherTiming& clientTiming() {
    static TeacherTiming timing;
    return timing;
}

// Why an attempt was aborted. abort() leaves the same cancelled error on the reply in both cases,
// so the error code alone could not tell them apart. Shared ownership is needed because the
// time-out watcher sleeps its full time and can outlive send().
struct ClientAttemptFlags {
    bool pinRefused = false;
    bool timedOut = false;
};

// Ends the attempt when it outlives the time-out; a finished reply is left alone.
QCoro::Task<> clientWatchTimeout(QPointer<QNetworkReply> reply, std::shared_ptr<ClientAttemptFlags> flags,
                                 common::Clock* clock, std::chrono::milliseconds timeout) {
    // The reply may have finished and been deleted during the sleep; the QPointer is null by then
    // and nothing more happens.
    co_await clock->sleep(timeout);
    if (reply && reply->isRunning()) {
        // Set before abort(), because abort() emits finished(), which is what send() waits for.
        flags->timedOut = true;
        reply->abort();
    }
}

// The choice of code decides about retries: data() repeats after cannotConnectToHost,
// networkConnectionLost and timedOut, but not after the others. Moving a case between groups
// therefore changes behaviour as well as the message shown.
TeacherNetworkError::Code clientErrorCode(QNetworkReply::NetworkError error) {
    using E = QNetworkReply::NetworkError;
    using C = TeacherNetworkError::Code;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyNotFoundError:
        return C::cannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::ProxyConnectionClosedError:
        return C::networkConnectionLost;
    case E::HostNotFoundError:
        return C::cannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return C::timedOut;
    case E::OperationCanceledError:
        return C::cancelled;
    default:
        return C::other;
    }
}

QString clientLowerHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

} // namespace

// ---- errors and timing ----

TeacherNetworkError::TeacherNetworkError(Code code)
    : common::UserFacingError([code] {
          // The base class takes its text at construction, so the message is chosen here. A code
          // without a text of its own leaves the switch and gets the general message after it.
          switch (code) {
          case Code::cancelled:
              return QStringLiteral("cancelled");
          case Code::timedOut:
              return QStringLiteral("The request timed out.");
          case Code::networkConnectionLost:
              return QStringLiteral("The network connection was lost.");
          case Code::cannotConnectToHost:
              return QStringLiteral("Could not connect to the server.");
          case Code::cannotFindHost:
              return QStringLiteral("A server with the specified hostname could not be found.");
          case Code::certificateChanged:
              return QStringLiteral("The teacher computer's certificate has changed since pairing, so nothing was sent. "
                                    "If you reinstalled or reset its setup, import its new pairing file; otherwise "
                                    "check that you are connected to your own computer.");
          case Code::other:
              break;
          }
          return QStringLiteral("A secure connection to the server could not be made.");
      }()),
      m_code(code) {}

const TeacherTiming& TeacherTiming::current() { return clientTiming(); }
void TeacherTiming::install(const TeacherTiming& timing) { clientTiming() = timing; }
void TeacherTiming::restore() { clientTiming() = TeacherTiming{}; }

// ---- records ----

TeacherJobState TeacherJobState::fromJson(const cj::Value& v) {
    // A job needs only its id and state to be read. The optional fields stay empty when absent;
    // submitTranscript() treats a missing transcriptSHA256 as an unconfirmed upload.
    TeacherJobState s;
    s.id = cj::required<QString>(v, "id");
    s.state = cj::required<QString>(v, "state");
    s.result = cj::optional<TeacherResult>(v, "result");
    s.error = cj::optional<QString>(v, "error");
    s.regenerationOperationID = cj::optional<QString>(v, "regenerationOperationID");
    s.transcriptSHA256 = cj::optional<QString>(v, "transcriptSHA256");
    return s;
}

// An engine that reports no catalogueIdentity is still accepted; registerMaterials() then uploads
// the catalogue without comparing.
EngineCapabilities EngineCapabilities::fromJson(const cj::Value& v) {
    EngineCapabilities c;
    c.capabilities = cj::required<QStringList>(v, "capabilities");
    c.catalogueIdentity = cj::optional<QString>(v, "catalogueIdentity");
    return c;
}

// ---- the pinned session ----

TeacherPinnedSession::TeacherPinnedSession(QString pin)
    : m_pin(std::move(pin)), m_manager(std::make_unique<QNetworkAccessManager>()) {
    // Nothing kept beyond the session: no cache, no cookies, no redirects with the token.
    m_manager->setCache(nullptr);
    // A redirect comes back as an ordinary 3xx status, which dataRequest() rejects because it is
    // not 200.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setStrictTransportSecurityEnabled(false);
    // send() owns each reply and still reads from it after it has finished, so the manager must
    // not delete it.
    m_manager->setAutoDeleteReplies(false);
}

TeacherPinnedSession::~TeacherPinnedSession() = default;

// The hash covers the whole DER certificate, not just its public key, so a certificate reissued
// with the same key no longer matches. The result is lower-case hex, which is why the pin must be
// lower case too.
QString TeacherPinnedSession::fingerprint(const QSslCertificate& certificate) {
    return clientLowerHex(common::digest::sha256(certificate.toDer()));
}

void TeacherPinnedSession::dropConnections() { m_manager->clearConnectionCache(); }

// Makes one attempt. The certificate checks are connected and the time-out started before the
// first wait, and the outcome is judged once the reply has finished. An HTTP failure status is not
// thrown here but returned in the Reply for the caller to judge.
QCoro::Task<TeacherPinnedSession::Reply> TeacherPinnedSession::send(QNetworkRequest request, QByteArray method,
                                                                    std::optional<QByteArray> body) {
    const auto flags = std::make_shared<ClientAttemptFlags>();
    QNetworkReply* reply = body ? m_manager->sendCustomRequest(request, method, *body)
                                : m_manager->sendCustomRequest(request, method);
    const QPointer<QNetworkReply> guard(reply);
    const QString pin = m_pin;
    // The leaf certificate alone decides, on every connection, before a header is sent: a
    // self-signed certificate passes only through its pin, and so does one from a public
    // authority (its handshake raises no TLS error, so the encrypted path checks it).
    const auto pinned = [reply, pin, flags](const QList<QSslError>& errors) {
        // While TLS errors are being reported the configuration may not hold the peer certificate;
        // the first error then supplies it.
        QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
        if (leaf.isNull() && !errors.isEmpty())
            leaf = errors.first().certificate();
        // No certificate at all counts as a mismatch. The flag is set before abort() so that it is
        // in place when finished() is emitted.
        if (leaf.isNull() || fingerprint(leaf) != pin) {
            flags->pinRefused = true;
            reply->abort();
            return false;
        }
        return true;
    };
    // The handler runs directly inside the signal, as Qt requires for ignoreSslErrors() to take
    // effect. Just the errors reported are ignored, and only after the pin has matched; otherwise
    // the reply has already been aborted.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, pinned](const QList<QSslError>& errors) {
        if (pinned(errors))
            reply->ignoreSslErrors(errors);
    });
    // There are no errors to take a certificate from here, so it must come from the reply's
    // configuration. The return value is not needed, as a mismatch aborts the reply itself.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [pinned] { pinned({}); });

    const TeacherTiming& timing = TeacherTiming::current();
    // Not awaited: a QCoro task starts when it is called and keeps running after its handle is
    // dropped, so the watcher runs alongside the wait below.
    clientWatchTimeout(guard, flags, &timing.sleeper(), timing.requestTimeout);
    co_await qCoro(reply).waitForFinished();

    // Hands the reply to an owner for every way out below, including the throws. deleteLater()
    // lets signal handling still in progress on the reply end before it is destroyed.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply,
                                                                         [](QNetworkReply* r) { r->deleteLater(); });
    // The flags come before the reply's own error: an aborted reply reports
    // OperationCanceledError, which would otherwise surface as "cancelled" and hide a changed
    // certificate or a time-out.
    if (flags->pinRefused)
        throw TeacherNetworkError(TeacherNetworkError::Code::certificateChanged);
    if (flags->timedOut)
        throw TeacherNetworkError(TeacherNetworkError::Code::timedOut);
    // A 404 has error 203 and a valid status, so it is returned as a Reply. A connection closed
    // halfway through a 200 has error 2 and is thrown. An error of 200 or more is thrown as well
    // when no status arrived.
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Connection-level failures (codes below 200) count as network errors even after a status
    // arrived: a body cut short is never a reply.
    if (error != QNetworkReply::NoError && (int(error) < 200 || !status.isValid()))
        throw TeacherNetworkError(clientErrorCode(error));
    Reply out;
    out.body = reply->readAll();
    if (status.isValid())
        out.status = status.toInt();
    co_return out;
}

QCoro::Task<TeacherPinnedSession::Reply> TeacherNetworkRecovery::data(TeacherPinnedSession& session,
                                                                      QNetworkRequest request, QByteArray method,
                                                                      std::optional<QByteArray> body) {
    // Reads, and the upload to /materials, may be sent again. Other writes, such as creating a job
    // or sending a transcript, get one attempt, because a lost reply does not show whether the
    // computer already acted on the request.
    const bool repeatable = method.isEmpty() || method == "GET" || request.url().path() == QLatin1String("/materials");
    int attempt = 0;
    for (;;) {
        try {
            // Request and body are passed as copies, so a later attempt still has them whole.
            TeacherPinnedSession::Reply reply = co_await session.send(request, method, body);
            co_return reply;
        } catch (const TeacherNetworkError& e) {
            using C = TeacherNetworkError::Code;
            const bool transient =
                e.code() == C::timedOut || e.code() == C::networkConnectionLost || e.code() == C::cannotConnectToHost;
            // attempt counts from 0, so a repeatable request is sent at most three times. The last
            // failure is rethrown unchanged, with its own code and message.
            if (!repeatable || attempt == 2 || !transient)
                throw;
        }
        const TeacherTiming& timing = TeacherTiming::current();
        // The wait stands outside the handler because C++ does not allow co_await in a catch
        // block. The pause grows with the attempt: one retryUnit after the first failure, two
        // after the second.
        co_await timing.sleeper().sleep(timing.retryUnit * (attempt + 1));
        ++attempt;
    }
}

// ---- the client ----

TeacherClient::TeacherClient(TeacherPairing pairing)
    : m_pairing(std::move(pairing)), m_generation(pairingGeneration()) {
    // Validation comes before the session is built, so a pairing it rejects never gets one. The
    // pin is lowered to match the lower-case hex of fingerprint().
    m_pairing.validate();
    m_session = std::make_unique<TeacherPinnedSession>(m_pairing.certificateSHA256.toLower());
}

TeacherClient::~TeacherClient() = default;

// The shared path of all requests. The pairing and the URL are checked before the token is put in
// a header, and a returned body means the status was 200. The arguments are taken by value because
// the coroutine outlives the call that started it.
QCoro::Task<QByteArray> TeacherClient::dataRequest(QString path, QByteArray method, std::optional<QByteArray> body) {
    // A pairing stored since this client was built: its connections carry nothing more.
    if (pairingGeneration() != m_generation) {
        m_session->dropConnections();
        throw TeacherError::invalid(kPairFirst);
    }
    const QUrl endpoint(m_pairing.endpoint);
    const QUrl relative(path);
    if (!endpoint.isValid() || !relative.isValid())
        throw TeacherError::invalid(kPairFirst);
    // A path beginning with "/" replaces the endpoint's own path, so an endpoint ending in /base
    // does not keep that part. A path beginning with "//" would name another host, which the
    // comparison below refuses, so the token is not sent there.
    const QUrl url = endpoint.resolved(relative);
    if (!url.isValid() || url.host() != endpoint.host() || url.scheme() != endpoint.scheme())
        throw TeacherError::invalid(kPairFirst);

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_pairing.token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // With peer verification on, a self-signed certificate raises sslErrors, where send() compares
    // it with the pin.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    const TeacherPinnedSession::Reply reply = co_await TeacherNetworkRecovery::data(*m_session, request, method, body);
    // Other success codes, such as 201 or 204, are refused like 404 or 500. The status itself is
    // not passed on to the caller.
    if (reply.status != 200)
        throw TeacherError::invalid(kNotAccepted);
    co_return reply.body;
}

// Writes the shortest decimal that reads back as the same double, and marks whole numbers as
// fractional: 5 gives "5.0", 0.25 gives "0.25" and 0.00001 gives "1e-05".
QString TeacherClient::decimalText(double value) {
    // Plain decimals between 1e-4 and 2^53, exponent notation outside, as the platform writes.
    char buffer[400];
    // Zero needs its own test because it lies below the lower bound. The fixed form in this range
    // takes a few dozen characters at most, well within the buffer.
    const double magnitude = std::fabs(value);
    const bool plain = value == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    const auto [end, ec] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                 : std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars writes no terminating null, so the length comes from the end pointer.
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(value);
    // Infinity and NaN come out as words and must not gain a ".0"; text with an exponent is left
    // alone too.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A bound that is not given is left out of the query altogether. Cursor 40 with since 5 gives
// "/lessons?cursor=40&since=5.0".
QString TeacherClient::historyPagePath(qint64 cursor, std::optional<double> since, std::optional<double> through) {
    QString path = QStringLiteral("/lessons?cursor=") + QString::number(cursor);
    if (since)
        path += QStringLiteral("&since=") + decimalText(*since);
    if (through)
        path += QStringLiteral("&through=") + decimalText(*through);
    return path;
}

QString TeacherClient::jobPath(const QUuid& lessonID) { return QStringLiteral("/jobs/") + common::uuids::lower(lessonID); }

// Sorting makes the result independent of catalogue order, and the join leaves no newline after
// the last ID. Only the IDs are hashed: a material changed under the same ID gives the same
// identity, and registerMaterials() then sees nothing to upload.
QString TeacherClient::catalogueIdentity(const std::vector<TeacherMaterial>& catalogue) {
    QStringList ids;
    ids.reserve(qsizetype(catalogue.size()));
    for (const TeacherMaterial& m : catalogue)
        ids.append(common::uuids::lower(m.id));
    std::sort(ids.begin(), ids.end());
    return common::digest::sha256Hex(ids.join(QLatin1Char('\n')).toUtf8());
}

// The text goes in as stored. submitTranscript() hashes that same field for its check, so text
// altered here alone would no longer be what the hash covers.
QByteArray TeacherClient::transcriptPayload(const TeacherDeviceTranscript& transcript) {
    cj::Value payload = {{"version", 1},
                         {"source", "on-device-speech"},
                         {"text", cj::encode(transcript.text)},
                         {"localeIdentifier", cj::encode(transcript.localeIdentifier)},
                         {"duration", transcript.duration}};
    cj::putOptional(payload, "recognitionNotes", transcript.recognitionNotes);
    return cj::writeBytes(payload);
}

// The lesson's own ID is not in the metadata; it travels in the path from jobPath(). Student IDs
// are written in upper case here, unlike the lower-case IDs in paths.
QByteArray TeacherClient::jobMetadata(const TeacherLesson& lesson) {
    // Starts as an array so that a lesson without materials still sends an empty list.
    cj::Value materials = cj::Value::array();
    for (const TeacherMaterial& m : lesson.materials)
        materials.push_back(m.toJson());
    cj::Value metadata = {{"materialVersion", 1},
                          {"spokenMaterialVersion", 1},
                          {"processingInput", "device-transcript-v1"},
                          {"createdAt", lesson.createdAt.seconds},
                          {"studentID", cj::encode(common::uuids::upper(lesson.student.id))},
                          {"studentName", cj::encode(lesson.student.name)},
                          {"studentEmail", cj::encode(lesson.student.email)},
                          {"instrument", cj::encode(lesson.student.instrument)},
                          {"goals", cj::encode(lesson.student.goals)},
                          {"previousNotes", cj::encode(lesson.previousNotes)},
                          {"materials", std::move(materials)}};
    cj::putOptional(metadata, "teacherName", lesson.teacherName);
    return cj::writeBytes(metadata);
}

QCoro::Task<TeacherRoster> TeacherClient::roster(bool force) {
    const QString path = force ? QStringLiteral("/students?refresh=1") : QStringLiteral("/students");
    const QByteArray body = co_await dataRequest(path, "GET");
    co_return TeacherRoster::fromJson(cj::parse(body));
}

// The student is taken by value, so the caller's object may go away while the request waits. As a
// POST outside /materials this is sent once, without retries.
QCoro::Task<TeacherRoster> TeacherClient::saveStudent(TeacherStudent student) {
    const std::optional<QByteArray> upload = cj::writeBytes(student.toJson());
    const QByteArray body = co_await dataRequest(QStringLiteral("/students/upsert"), "POST", upload);
    co_return TeacherRoster::fromJson(cj::parse(body));
}

QCoro::Task<TeacherHistoryPage> TeacherClient::historyPage(qint64 cursor, std::optional<double> since,
                                                           std::optional<double> through) {
    const QString path = historyPagePath(cursor, since, through);
    const QByteArray body = co_await dataRequest(path, "GET");
    co_return TeacherHistoryPage::fromJson(cj::parse(body));
}

QCoro::Task<TeacherHistoryEntry> TeacherClient::historyLesson(QUuid lessonID) {
    const QString path = QStringLiteral("/lessons/") + common::uuids::lower(lessonID);
    const QByteArray body = co_await dataRequest(path, "GET");
    co_return TeacherHistoryEntry::fromJson(cj::parse(body));
}

// The direction follows lesson.archivedAt: set means archive, empty means bring back, so the
// caller updates the lesson first. The reply's body is ignored; returning without an exception is
// the confirmation.
QCoro::Task<> TeacherClient::archiveHistory(TeacherLesson lesson, QUuid operation) {
    const cj::Value change = {{"operationID", cj::encode(common::uuids::lower(operation))},
                              {"archived", lesson.archivedAt.has_value()}};
    const std::optional<QByteArray> upload = cj::writeBytes(change);
    const QString path = QStringLiteral("/lessons/") + common::uuids::lower(lesson.id) + QStringLiteral("/view");
    co_await dataRequest(path, "POST", upload);
}

// Checks the engine before uploading. One missing capability stops the whole step with the update
// message, before any material is sent.
QCoro::Task<> TeacherClient::registerMaterials() {
    const QByteArray health = co_await dataRequest(QStringLiteral("/health"), "GET");
    const EngineCapabilities engine = EngineCapabilities::fromJson(cj::parse(health));
    for (const char* name : {"spoken-materials-v1", "familiar-guitar-voicings-v1", "assignment-catalogue-v3",
                             "device-transcript-v1"}) {
        if (!engine.capabilities.contains(QLatin1String(name)))
            throw TeacherError::invalid(kUpdateEngine);
    }
    // The first use builds the whole catalogue: off the GUI thread.
    auto build = [] { return &TeacherMaterialCatalog::all(); };
    // The worker returns a pointer, so the catalogue is not copied on its way back.
    const std::vector<TeacherMaterial>* catalogue = co_await common::runOn(QThreadPool::globalInstance(), build);
    // When both sides hold the same set of IDs the upload is skipped.
    if (engine.catalogueIdentity && *engine.catalogueIdentity == catalogueIdentity(*catalogue))
        co_return;
    cj::Value list = cj::Value::array();
    for (const TeacherMaterial& m : *catalogue)
        list.push_back(m.toJson());
    const std::optional<QByteArray> upload = cj::writeBytes(list);
    co_await dataRequest(QStringLiteral("/materials"), "POST", upload);
}

QCoro::Task<std::map<QString, QString>> TeacherClient::teacherPreferences() {
    const QByteArray body = co_await dataRequest(QStringLiteral("/preferences"), "GET");
    const cj::Value value = cj::parse(body);
    // The loop below reads keys, which only a JSON object has, so the shape is checked first.
    cj::requireObject(value);
    std::map<QString, QString> preferences;
    for (auto it = value.begin(); it != value.end(); ++it)
        preferences[QString::fromStdString(it.key())] = cj::decode<QString>(it.value());
    co_return preferences;
}

// Uploads the transcript and accepts the answer only if it names this lesson and this text. A
// missing or invalid transcript is meant to stop the call before anything is sent.
QCoro::Task<TeacherJobState> TeacherClient::submitTranscript(TeacherLesson lesson) {
    if (!lesson.deviceTranscript)
        throw TeacherError::invalid(QStringLiteral("Saved transcript is missing."));
    lesson.deviceTranscript->validateForProcessing();
    const std::optional<QByteArray> upload = transcriptPayload(*lesson.deviceTranscript);
    const QByteArray body = co_await dataRequest(jobPath(lesson.id) + QStringLiteral("/transcript"), "PUT", upload);
    TeacherJobState job = TeacherJobState::fromJson(cj::parse(body));
    const QString sent = common::digest::sha256Hex(lesson.deviceTranscript->text.toUtf8());
    // The ID is compared without regard to case. An absent transcriptSHA256 compares unequal to
    // the hash, so a reply that leaves it out fails just like one with a different hash.
    if (job.id.toLower() != common::uuids::lower(lesson.id) || job.transcriptSHA256 != sent)
        throw TeacherError::invalid(kTranscriptNotConfirmed);
    co_return job;
}

// Unlike submitTranscript(), this returns the job as reported, without comparing its ID. It is a
// single attempt, so after a network failure the caller decides whether to try again.
QCoro::Task<TeacherJobState> TeacherClient::create(TeacherLesson lesson) {
    const std::optional<QByteArray> upload = jobMetadata(lesson);
    const QByteArray body = co_await dataRequest(jobPath(lesson.id), "POST", upload);
    co_return TeacherJobState::fromJson(cj::parse(body));
}
