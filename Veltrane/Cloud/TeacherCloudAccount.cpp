// Sign-in through the web in the system browser, sign-out and account deletion.

#include "Veltrane/Cloud/TeacherCloud.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Veltrane/Platform/WebAuthentication.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcorosignal.h>

namespace cj = common::json;

namespace {
// Body of the POST requests that have no fields to send.
const QByteArray kEmptyObject = QByteArrayLiteral("{}");

// Always throws, and callers rely on it: the code after a failed check, such as the use of
// outcome.callback, must not be reached.
void refuse(const char* text) { throw TeacherError::invalid(QString::fromUtf8(text)); }
} // namespace

// Static, because the link arrives without a client at hand. Links in other schemes are left for
// the caller to handle.
bool TeacherCloud::openCallback(const QUrl& url) {
    if (url.scheme() != callbackScheme)
        return false;
    return WebAuthenticationSession::deliverCallback(url);
}

// Gets a challenge from the service, opens its page in the browser, waits for the callback, then
// polls for the session and saves it. The callback only proves that the browser is done; the
// session itself comes from the result request.
QCoro::Task<> TeacherCloud::signInOnMac() {
    const TeacherWebChallenge challenge = TeacherWebChallenge::fromJson(
        co_await request(QStringLiteral("/auth/apple/web/start"), QStringLiteral("POST"), kEmptyObject, false, {}));

    const QUrl authorization(challenge.authorizationURL, QUrl::StrictMode);
    // Checked before the browser opens: the page must be https, on exactly the configured host and
    // path.
    if (!authorization.isValid() || !challenge.authorizationURL.startsWith(QLatin1String("https:")) ||
        authorization.scheme() != QLatin1String("https") || authorization.host() != m_configuration.appleSignInHost ||
        authorization.path() != QLatin1String("/auth/authorize"))
        refuse("Apple sign-in URL was not valid");

    // The browser's answer comes through the event loop, so listening right after the start
    // misses nothing. A sign-in still waiting is replaced by this one.
    if (m_waitingChallenge)
        abandonChallenge(*m_waitingChallenge);
    // Held by shared pointer, so the filter stays valid without the client and also sees
    // challenges abandoned later.
    const std::shared_ptr<QStringList> abandoned = m_abandonedChallenges;
    auto stale = [abandoned](const QUrl& link) {
        // A link without a state is not stale; it reaches the waiting sign-in and fails the state
        // check there.
        const QString state = QUrlQuery(link).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        return !state.isEmpty() && abandoned->contains(state);
    };
    if (!m_web->start(authorization, callbackScheme, stale)) {
        // Any earlier sign-in was abandoned above, so nothing is waiting now.
        setWaitingChallenge(std::nullopt);
        refuse("Apple sign-in could not open");
    }
    setWaitingChallenge(challenge.challengeID);
    const WebAuthenticationSession::Outcome outcome = co_await qCoro(m_web, &WebAuthenticationSession::finished);
    // Leaves the waiting challenge alone: it is the newer sign-in's to set, and that one has
    // already abandoned this challenge.
    if (outcome.end == WebAuthenticationSession::End::replaced)
        throw TeacherSignInReplaced();
    if (m_waitingChallenge == challenge.challengeID)
        setWaitingChallenge(std::nullopt);
    // Whatever came, this challenge is done with: a second callback for it must not end another wait.
    abandonChallenge(challenge.challengeID);
    if (outcome.end == WebAuthenticationSession::End::cancelled)
        refuse("Apple sign-in was cancelled");
    if (!outcome.callback)
        refuse("Apple sign-in did not finish");

    const QUrl& callback = *outcome.callback;
    const QList<std::pair<QString, QString>> items = QUrlQuery(callback).queryItems(QUrl::FullyDecoded);
    if (callback.scheme() != callbackScheme || callback.host() != QLatin1String("sign-in"))
        refuse("Apple sign-in did not match this request");
    // Only the first "state" item counts, and an empty one never matches, so a second item cannot
    // make up for a wrong first.
    bool stateMatches = false;
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("state")) {
            stateMatches = !value.isEmpty() && value == challenge.challengeID;
            break;
        }
    }
    if (!stateMatches)
        refuse("Apple sign-in did not match this request");
    // Looked at after the state, so that a link for another request is reported as a mismatch and
    // not as a cancellation.
    for (const auto& item : items)
        if (item.first == QLatin1String("error"))
            refuse("Apple sign-in was cancelled");

    const QString path = QStringLiteral("/auth/apple/web/result/") + pathSegment(challenge.challengeID);
    const QMap<QString, QString> proof{{QStringLiteral("X-Veltrane-Web-Proof"), challenge.pollToken}};
    // Up to ten polls with 2 s after each, the last included, so about 20 s of pauses pass before
    // giving up. An exception from a poll ends the sign-in at once.
    for (int attempt = 0;; ++attempt) {
        const TeacherWebResult result =
            TeacherWebResult::fromJson(co_await request(path, QStringLiteral("GET"), std::nullopt, false, proof));
        // "complete" without a session counts as unfinished and is polled again.
        if (result.state == QLatin1String("complete") && result.session) {
            co_await save(*result.session);
            co_return;
        }
        co_await common::Clock::shared().sleep(std::chrono::seconds(2));
        if (attempt == 9)
            refuse("Apple sign-in is still finishing. Try signing in again.");
    }
}

// Only starts the end: the challenge is abandoned first, so a late callback is already stale, and
// signInOnMac() then wakes, clears the waiting state and throws. During the polls nothing waits
// any more, and this does nothing.
void TeacherCloud::cancelSignIn() {
    if (!m_waitingChallenge)
        return;
    abandonChallenge(*m_waitingChallenge);
    m_web->cancel();
}

void TeacherCloud::abandonChallenge(const QString& challengeID) {
    // A cancelled sign-in comes here twice, from cancelSignIn() and from signInOnMac(); a second
    // entry would push out an older challenge too early.
    if (m_abandonedChallenges->contains(challengeID))
        return;
    // A handful is plenty: each is one browser tab the user left open.
    constexpr qsizetype kKept = 16;
    m_abandonedChallenges->append(challengeID);
    // The seventeenth challenge drops the oldest, whose callback is no longer recognized as stale.
    while (m_abandonedChallenges->size() > kKept)
        m_abandonedChallenges->removeFirst();
}

// Also signals when one challenge takes over from another, although signInWaiting stays true.
void TeacherCloud::setWaitingChallenge(std::optional<QString> challengeID) {
    if (challengeID == m_waitingChallenge)
        return;
    m_waitingChallenge = std::move(challengeID);
    emit signInWaitingChanged();
}

QCoro::Task<> TeacherCloud::signOut() {
    if (m_session) {
        try {
            co_await request(QStringLiteral("/auth/logout"), QStringLiteral("POST"), kEmptyObject, true, {});
        } catch (const std::exception&) {
            // The service may be out of reach; the session is forgotten here all the same.
        }
    }
    // Runs even if the request has already removed the session after a 401; publish() then finds
    // no change and emits nothing.
    co_await save(std::nullopt);
}

// Unlike signOut(), a failed or unconfirmed deletion does not reach the save below, so the user
// stays signed in and can try again, unless request() itself found the session expired or
// rejected.
QCoro::Task<> TeacherCloud::deleteAccount() {
    const cj::Value reply = co_await request(QStringLiteral("/account"), QStringLiteral("DELETE"), std::nullopt, true, {});
    if (!cj::required<bool>(reply, "deleted"))
        refuse("Cloud deletion was not confirmed");
    co_await save(std::nullopt);
}
