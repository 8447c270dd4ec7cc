/*
 * Routes links that reach the app to the session waiting for them, through one process-wide list
 * that each session joins when built and leaves when destroyed. A start, a link, the deadline and
 * a cancel all end a wait through finish(), and its m_waiting check makes the first to arrive win.
 */
#include "Veltrane/Platform/WebAuthentication.h"

#include "Common/Clock.h"

#include <QDesktopServices>
#include <QList>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace {
QList<QPointer<WebAuthenticationSession>>& liveSessions() {
    static QList<QPointer<WebAuthenticationSession>> sessions;
    return sessions;
}

// Ends the wait unanswered once the patience has passed, unless it was called off (the wait
// ended otherwise) or its session is gone.
QCoro::Task<> expireAfter(QPointer<WebAuthenticationSession> session, std::chrono::milliseconds patience,
                          std::shared_ptr<common::SleepCancel> cancel, std::function<void()> expire) {
    // The session is looked at only after the sleep, through the QPointer: `expire` captures a
    // bare `this`, so it may run only while the session still exists.
    const bool passed = co_await common::Clock::shared().sleepUnless(patience, std::move(cancel));
    if (passed && session)
        expire();
}
} // namespace

WebAuthenticationSession::WebAuthenticationSession(Opener opener, QObject* parent)
    : QObject(parent), m_opener(std::move(opener)) {
    if (!m_opener)
        m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    liveSessions().append(this);
}

WebAuthenticationSession::~WebAuthenticationSession() { liveSessions().removeAll(this); }

bool WebAuthenticationSession::start(const QUrl& url, const QString& callbackScheme, Stale stale) {
    // The earlier sign-in's page may still be open; this one takes its place.
    if (m_waiting)
        finish(std::nullopt, End::replaced);
    if (!m_opener(url))
        return false;
    // Set only once the page has opened, so a failed start leaves nothing waiting and emits
    // nothing of its own. QUrl gives schemes in lower case, so `callbackScheme` must be lower case
    // to match in deliverCallback.
    m_scheme = callbackScheme;
    m_stale = std::move(stale);
    m_waiting = true;
    m_patience = std::make_shared<common::SleepCancel>();
    expireAfter(this, patience, m_patience, [this] { finish(std::nullopt, End::unanswered); });
    return true;
}

bool WebAuthenticationSession::deliverCallback(const QUrl& url) {
    for (const QPointer<WebAuthenticationSession>& session : liveSessions()) {
        if (session && session->m_waiting && url.scheme() == session->m_scheme) {
            // A stale link still counts as taken: the caller gets true, while the session keeps
            // waiting with its deadline running.
            if (!session->m_stale || !session->m_stale(url))
                session->finish(url, End::answered);
            return true;
        }
    }
    return false;
}

void WebAuthenticationSession::cancel() { finish(std::nullopt, End::cancelled); }

void WebAuthenticationSession::finish(std::optional<QUrl> callback, End end) {
    if (!m_waiting)
        return;
    // All state is cleared before the signal, so a slot may call start() again at once without its
    // new wait being touched here.
    m_waiting = false;
    if (auto patience = std::exchange(m_patience, nullptr))
        patience->cancel();
    m_stale = {};
    emit finished(Outcome{std::move(callback), end});
}
