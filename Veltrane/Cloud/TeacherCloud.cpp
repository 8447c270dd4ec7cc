/*
 * Sends JSON requests over HTTPS to one configured service and keeps the signed-in session in step
 * with the keychain. The constructor starts the keychain read, and request() waits for it before
 * building a URL, adding the bearer token and handing the exchange to transferOnce(), where a
 * watcher coroutine aborts a stalled or overlong reply. An expired session, or a 401 to an
 * authorized request, goes through save() to publish(), which resets the studio role and signals
 * the change. Coroutines that wait on the keychain check m_alive before they touch the client
 * again.
 */
#include "Veltrane/Cloud/TeacherCloud.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Platform/WebAuthentication.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace cj = common::json;

#ifndef VELTRANE_CLOUD_URL
#define VELTRANE_CLOUD_URL ""
#endif
#ifndef VELTRANE_CLOUD_HOST_SUFFIXES
#define VELTRANE_CLOUD_HOST_SUFFIXES ""
#endif
#ifndef VELTRANE_APPLE_SIGN_IN_HOST
#define VELTRANE_APPLE_SIGN_IN_HOST "appleid.apple.com"
#endif
#ifndef VELTRANE_PRIVACY_URL
#define VELTRANE_PRIVACY_URL ""
#endif
#ifndef VELTRANE_TERMS_URL
#define VELTRANE_TERMS_URL ""
#endif

namespace {
const QString kNotConfigured = QStringLiteral("Cloud connection is not configured in this build");
const QString kSignInFirst = QStringLiteral("Sign in to Veltrane first");
// Covers both a reply over largestReply and one that ended without an HTTP status.
const QString kIncomplete = QStringLiteral("Cloud response was incomplete");
const QString kNotSavedSecurely = QStringLiteral("Cloud sign-in could not be saved securely");
const QString kDefaultDetail = QStringLiteral("Cloud temporarily unavailable. Saved transcript retained.");

// One path segment as it may stand in a URL: what RFC 3986 allows in a segment stays, an
// escape already made (by pathSegment) stays, everything else is percent-encoded.
QByteArray encodedSegment(const QString& segment) {
    // Works on UTF-8 bytes, so one character may become several escapes: "é" is the bytes C3 A9
    // and comes out as "%C3%A9".
    const QByteArray utf8 = segment.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView("-._~!$&'()*+,;=:@").contains(c);
        // Only "%" with two hex digits behind it counts as an escape: "a%2Fb" stays as it is
        // instead of becoming "a%252Fb", while the bare "%" of "50%" becomes "%25".
        const bool escape = c == '%' && i + 2 < utf8.size() && std::isxdigit(static_cast<unsigned char>(utf8[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(utf8[i + 2]));
        if (allowed || escape)
            out += c;
        else
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
    }
    return out;
}
} // namespace

// One answered exchange, whatever its HTTP status; request() decides which statuses are failures.
// The body is at most largestReply bytes.
struct TeacherCloud::Transfer {
    int status = 0;
    QByteArray body;
};

TeacherCloudConfiguration TeacherCloudConfiguration::fromBuildAndSettings() {
    TeacherCloudConfiguration c;
    c.baseURL = QStringLiteral(VELTRANE_CLOUD_URL);
    // QSettings without arguments needs the application's organization and name set beforehand. An
    // empty stored value counts as none and leaves the build's URL in place.
    const QString set = QSettings().value(baseURLSetting).toString();
    if (!set.isEmpty())
        c.baseURL = set;
    c.hostSuffixes = QStringLiteral(VELTRANE_CLOUD_HOST_SUFFIXES).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    c.appleSignInHost = QStringLiteral(VELTRANE_APPLE_SIGN_IN_HOST);
    c.privacyURL = QStringLiteral(VELTRANE_PRIVACY_URL);
    c.termsURL = QStringLiteral(VELTRANE_TERMS_URL);
    return c;
}

TeacherCloud& TeacherCloud::shared() {
    // Never deleted, so no destructor runs at exit. The configuration is read once here; a base
    // URL changed in the settings later takes effect at the next start.
    static TeacherCloud* cloud = new TeacherCloud(TeacherCloudConfiguration::fromBuildAndSettings());
    return *cloud;
}

// A session object passed as `web` stays the caller's and must outlive the client; one made here
// belongs to m_ownWeb. The keychain read comes last and is not awaited, so a new client reports
// signed out until sessionChanged arrives.
TeacherCloud::TeacherCloud(TeacherCloudConfiguration configuration, WebAuthenticationSession* web, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_web(web) {
    if (!m_web) {
        m_ownWeb = std::make_unique<WebAuthenticationSession>();
        m_web = m_ownWeb.get();
    }
    // Nothing is cached, no cookie is kept or sent, and a redirect is an answer, never followed.
    m_network.setAutoDeleteReplies(false);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    readStoredSession();
}

// A coroutine resumed by the keychain during or after destruction finds the flag false or its weak
// pointer expired, and returns without using the members.
TeacherCloud::~TeacherCloud() { *m_alive = false; }

QCoro::Task<> TeacherCloud::readStoredSession() {
    const std::weak_ptr<bool> alive = m_alive;
    const Keychain::Item item = co_await Keychain::shared().read(keyService, keyAccount);
    if (alive.expired() || !*alive.lock())
        co_return;
    // Any other status leaves the client signed out, yet the read still counts as done below;
    // otherwise each request would wait forever.
    if (item.status == Keychain::Status::ok) {
        try {
            // An expired session is kept; the first authorized request removes it.
            m_session = TeacherCloudSession::fromJson(cj::parse(item.data));
            emit sessionChanged();
        } catch (const std::exception&) {
            // An unreadable item stays where it is until a sign-in replaces it.
        }
    }
    // Set before the signal, so that loaded() either sees the flag or is already listening.
    m_loaded = true;
    emit storedSessionRead();
}

QCoro::Task<> TeacherCloud::loaded() {
    // The signal comes once per client, so waiting for it after the read is over would never end.
    if (!m_loaded)
        co_await qCoro(this, &TeacherCloud::storedSessionRead);
}

void TeacherCloud::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// No value means no message, while an empty string still counts as one for hasMessage().
void TeacherCloud::setMessage(std::optional<QString> message) {
    if (message == m_message)
        return;
    m_message = std::move(message);
    emit messageChanged();
}

// Encodes "/" as well, so an id such as "a/b" becomes "a%2Fb" and cannot split into two segments.
// Dots stay, which means that an id containing ".." is refused by requestURL().
QString TeacherCloud::pathSegment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// Checks the configured base and joins the path to it, throwing before anything is sent. A base
// path "/v1/" and the path "/jobs/a b" give "/v1/jobs/a%20b". A "?" or "#" in the path is encoded
// too, so callers cannot pass a query this way.
QUrl TeacherCloud::requestURL(const QString& path) const {
    const QString& raw = m_configuration.baseURL;
    // QUrl lower-cases the scheme, so the written form is checked as well.
    const QUrl base(raw, QUrl::StrictMode);
    if (raw.isEmpty() || !base.isValid() || !raw.startsWith(QLatin1String("https:")) ||
        base.scheme() != QLatin1String("https") || !base.userName().isEmpty() || !base.password().isEmpty() ||
        base.host().isEmpty())
        throw TeacherError::invalid(kNotConfigured);
    const QString host = base.host();
    const bool accepted = std::any_of(m_configuration.hostSuffixes.begin(), m_configuration.hostSuffixes.end(),
                                      [&](const QString& suffix) {
                                          // The leading dot makes the match end at a label:
                                          // ".a.test" accepts "x.a.test" but neither "xa.test" nor
                                          // "a.test" itself. QUrl gives the host in lower case, so
                                          // suffixes must be written that way. With an empty list
                                          // no host is accepted.
                                          return suffix.startsWith(QLatin1Char('.')) && host.endsWith(suffix);
                                      });
    if (!accepted)
        throw TeacherError::invalid(kNotConfigured);
    // Two dots are refused anywhere in the path, even inside a name such as "a..b".
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")))
        throw TeacherError::invalid(kNotConfigured);

    QString joined = base.path(QUrl::FullyEncoded);
    // Each segment below brings its own "/", so a base path of "/" must shrink to nothing or the
    // result would start with "//".
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    // Each "/" of the path separates segments; whatever may not stand in a segment is encoded,
    // while the escapes of pathSegment() are kept as they are.
    for (const QString& segment : path.mid(1).split(QLatin1Char('/')))
        joined += QLatin1Char('/') + QString::fromLatin1(encodedSegment(segment));
    // Keeps scheme, host and port of the base; its query and fragment are dropped.
    QUrl url = base;
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    // The text is already encoded. setPath() in its default mode would take each "%" literally and
    // turn "%2F" into "%252F".
    return QUrl::fromEncoded(url.toEncoded() + joined.toLatin1(), QUrl::StrictMode);
}

namespace {
// A transfer's two limits on the app's clock: the longest wait without progress and the
// longest whole transfer.
struct TransferPatience {
    // Becomes null when the reply is deleted, so the watcher cannot abort a dead one.
    QPointer<QNetworkReply> reply;
    common::Clock::Duration lastProgress{};
    bool timedOut = false;
    std::shared_ptr<common::SleepCancel> cancel = std::make_shared<common::SleepCancel>();
};

// Runs beside transferOnce() and shares its state by pointer, so either may finish first. With
// limits of 60 s and 180 s, progress at 50 s moves the idle end to 110 s: the sleep wakes at 60 s,
// finds time left and sleeps 50 s more. Steady progress still ends at 180 s.
QCoro::Task<> watchTransfer(std::shared_ptr<TransferPatience> patience, std::chrono::milliseconds idle,
                            std::chrono::milliseconds whole) {
    common::Clock& clock = common::Clock::shared();
    const common::Clock::Duration wholeEnd = clock.continuous() + whole;
    for (;;) {
        const common::Clock::Duration now = clock.continuous();
        const common::Clock::Duration end = std::min<common::Clock::Duration>(patience->lastProgress + idle, wholeEnd);
        if (now >= end) {
            // Set before abort(), which emits finished() and may let transferOnce() go on to read
            // the flag.
            patience->timedOut = true;
            if (patience->reply)
                patience->reply->abort();
            co_return;
        }
        // Progress moves the idle limit on; the sleep ends at the old one and looks again.
        const bool passed = co_await clock.sleepUnless(end - now, patience->cancel);
        // False means that transferOnce() cancelled the sleep because the reply had finished.
        if (!passed)
            co_return;
    }
}
} // namespace

// Runs a single exchange and returns any answer that has an HTTP status, error statuses included.
// Connection failures and timeouts are thrown as TeacherCloudTransportError, which request() may
// repeat; an oversized or statusless reply is a TeacherError, which it does not.
QCoro::Task<TeacherCloud::Transfer> TeacherCloud::transferOnce(QNetworkRequest request, QByteArray method,
                                                              std::optional<QByteArray> body) {
    QNetworkReply* reply = body ? m_network.sendCustomRequest(request, method, *body)
                                : m_network.sendCustomRequest(request, method);
    bool tooLarge = false;
    QByteArray received;
    // Our own flags: Qt reports an abort as "cancelled", whatever made it.
    auto patience = std::make_shared<TransferPatience>();
    patience->reply = reply;
    // Must be set before the watcher starts, since that runs at once up to its first sleep: from a
    // zero start, a clock reading 500 s would already be past the 60 s idle limit.
    patience->lastProgress = common::Clock::shared().continuous();
    watchTransfer(patience, m_configuration.requestTimeout, m_configuration.transferTimeout);
    auto progress = [patience] { patience->lastProgress = common::Clock::shared().continuous(); };
    const bool& timedOut = patience->timedOut;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, progress] {
        progress();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses by the announced length before the body arrives. A reply without that header is
        // caught by the running count in readyRead. Exactly 6,000,000 bytes still pass.
        if (length.isValid() && length.toLongLong() > largestReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, progress] {
        if (tooLarge || timedOut)
            return;
        progress();
        received += reply->readAll();
        if (received.size() > largestReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that is already finished will not emit the signal again, and the wait would never
    // end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    patience->cancel->cancel();
    // The lambdas refer to locals of this coroutine, while the reply lives on until the event loop
    // deletes it.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    // Picks up bytes that no readyRead delivered; the size is therefore checked once more below.
    if (!tooLarge && reply->isOpen())
        received += reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Automatic deletion is off, so the reply is released here, ahead of every throw below.
    reply->deleteLater();

    using Kind = TeacherCloudTransportError::Kind;
    // Our own two reasons come before Qt's error, because an abort would otherwise end up as a
    // transport error of kind `other`.
    if (tooLarge || received.size() > largestReply)
        throw TeacherError::invalid(kIncomplete);
    if (timedOut)
        throw TeacherCloudTransportError(Kind::timedOut, QStringLiteral("The request timed out."));
    // Errors below 200 are the connection's; above are answers with an HTTP status.
    if (error != QNetworkReply::NoError && int(error) < 200) {
        switch (error) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            throw TeacherCloudTransportError(Kind::connectionLost, QStringLiteral("The network connection was lost."));
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
            throw TeacherCloudTransportError(Kind::cannotConnect, QStringLiteral("Could not connect to the server."));
        default:
            throw TeacherCloudTransportError(Kind::other, errorText);
        }
    }
    if (!status.isValid())
        throw TeacherError::invalid(kIncomplete);
    co_return Transfer{status.toInt(), std::move(received)};
}

// Waits for the stored session, sends, and turns the answer into JSON or an exception. The URL is
// checked before the session, so an unconfigured client says so even when signed out.
QCoro::Task<cj::Value> TeacherCloud::request(QString path, QString method, std::optional<QByteArray> body,
                                             bool authorized, QMap<QString, QString> extraHeaders) {
    co_await loaded();
    const QUrl url = requestURL(path);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_configuration.tls)
        request.setSslConfiguration(*m_configuration.tls);
    request.setRawHeader("Content-Type", "application/json");
    for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    if (authorized) {
        // Checked only after loaded(), or a request made right after start would be taken for
        // signed out. An expired session is removed from the keychain too, not just refused.
        if (!m_session || !m_session->valid(common::Clock::shared().now())) {
            co_await save(std::nullopt);
            throw TeacherError::invalid(kSignInFirst);
        }
        request.setRawHeader("Authorization", "Bearer " + m_session->sessionToken.toUtf8());
    }

    const QByteArray verb = method.toUtf8();
    // Only GET is repeated: when a connection drops after the service has acted, sending a POST or
    // DELETE again could do the work twice.
    const bool repeatable = verb == "GET";
    Transfer transfer;
    // At most three tries, with pauses of 1 s and 2 s between them; the third failure is passed
    // on.
    for (int attempt = 0;; ++attempt) {
        try {
            transfer = co_await transferOnce(request, verb, body);
            break;
        } catch (const TeacherCloudTransportError& e) {
            if (!repeatable || !e.worthRepeating() || attempt == 2)
                throw;
        }
        co_await common::Clock::shared().sleep(std::chrono::seconds(attempt + 1));
    }

    // Redirects are not followed, so a 302 ends here as an error as well.
    if (transfer.status < 200 || transfer.status > 299) {
        QString detail = kDefaultDetail;
        try {
            const cj::Value reply = cj::parse(transfer.body);
            if (reply.is_object() && reply.contains("detail") && reply["detail"].is_string())
                detail = QString::fromStdString(reply["detail"].get<std::string>());
        } catch (const std::exception&) {
        }
        // A 401 to an unauthorized request, such as a sign-in poll, says nothing about the stored
        // session and leaves it alone.
        if (transfer.status == 401 && authorized)
            co_await save(std::nullopt);
        throw TeacherCloudHTTPError(transfer.status, detail);
    }
    co_return cj::parse(transfer.body);
}

// Goes to the keychain first and publishes afterwards, so listeners hear of a session only once
// its storage is settled. If the write fails for a reason other than `unavailable`, this throws
// and the previous session stays published.
QCoro::Task<> TeacherCloud::save(std::optional<TeacherCloudSession> session) {
    const std::weak_ptr<bool> alive = m_alive;
    if (!session) {
        // Whatever the keychain answers, the session is gone from this run.
        co_await Keychain::shared().remove(keyService, keyAccount);
        if (!alive.expired() && *alive.lock())
            publish(std::nullopt, false);
        co_return;
    }
    const QByteArray data = cj::writeBytes(session->toJson());
    const Keychain::Status status = co_await Keychain::shared().write(keyService, keyAccount, data);
    if (alive.expired() || !*alive.lock())
        co_return;
    if (status == Keychain::Status::ok)
        publish(std::move(session), false);
    else if (status == Keychain::Status::unavailable)
        // Nothing on this machine can hold it safely: signed in until the app quits.
        publish(std::move(session), true);
    else
        throw TeacherError::invalid(kNotSavedSecurely);
}

void TeacherCloud::publish(std::optional<TeacherCloudSession> session, bool forThisRunOnly) {
    // Compared before the move below replaces the old values.
    const bool changed = session != m_session || forThisRunOnly != m_sessionForThisRunOnly;
    m_session = std::move(session);
    m_sessionForThisRunOnly = forThisRunOnly;
    // The role belongs to the session, and it is reset before sessionChanged so that listeners do
    // not see an old role while signed out.
    if (!m_session)
        setStudioRole(TeacherStudioRole::none);
    if (changed)
        emit sessionChanged();
}

void TeacherCloud::setStudioRole(TeacherStudioRole role) {
    if (role == m_studioRole)
        return;
    m_studioRole = role;
    emit studioRoleChanged();
}
