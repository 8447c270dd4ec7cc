#include "Veltrane/Platform/WebAuthentication.h"

#include <QDesktopServices>
#include <QList>
#include <QPointer>

namespace {
QList<QPointer<WebAuthenticationSession>>& liveSessions() {
    static QList<QPointer<WebAuthenticationSession>> sessions;
    return sessions;
}
} // namespace

WebAuthenticationSession::WebAuthenticationSession(Opener opener, QObject* parent)
    : QObject(parent), m_opener(std::move(opener)) {
    if (!m_opener)
        m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    liveSessions().append(this);
}

WebAuthenticationSession::~WebAuthenticationSession() { liveSessions().removeAll(this); }

bool WebAuthenticationSession::start(const QUrl& url, const QString& callbackScheme) {
    // The earlier sign-in's page may still be open; it ends unfinished.
    if (m_waiting)
        finish(std::nullopt);
    if (!m_opener(url))
        return false;
    m_scheme = callbackScheme;
    m_waiting = true;
    m_patience.start(patience);
    return true;
}

bool WebAuthenticationSession::deliverCallback(const QUrl& url) {
    for (const QPointer<WebAuthenticationSession>& session : liveSessions()) {
        if (session && session->m_waiting && url.scheme() == session->m_scheme) {
            session->finish(url);
            return true;
        }
    }
    return false;
}

void WebAuthenticationSession::finish(std::optional<QUrl> callback) {
    if (!m_waiting)
        return;
    m_waiting = false;
    m_patience.stop();
    emit finished(Outcome{std::move(callback)});
}
