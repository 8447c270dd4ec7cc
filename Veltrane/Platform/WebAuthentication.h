#pragma once

// A web sign-in in the system browser: the page opens in the user's browser, and the site's
// answer comes back as a link in the app's own URL scheme, which the desktop hands to the
// running app (its incoming links pass it to deliverCallback). One sign-in waits at a time; a
// new start ends the earlier one as replaced, a browser that never answers ends it unanswered,
// and the user may cancel it.

#include "Common/Clock.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class WebAuthenticationSession : public QObject {
    Q_OBJECT

public:
    // How a wait ended: the callback link came, the browser never answered, the user cancelled,
    // or a newer start took its place.
    enum class End { answered, unanswered, cancelled, replaced };
    // What a sign-in ended with: the callback link, or none (ended without an answer).
    struct Outcome {
        std::optional<QUrl> callback;
        End end = End::unanswered;
    };

    // Opens the page; false when no browser could be started. The system browser by default.
    using Opener = std::function<bool(const QUrl&)>;

    explicit WebAuthenticationSession(Opener opener = {}, QObject* parent = nullptr);
    ~WebAuthenticationSession() override;

    // Whether a link belongs to an earlier, abandoned sign-in: taken and dropped, so that it
    // does not end the wait of the current one.
    using Stale = std::function<bool(const QUrl&)>;

    // Opens `url` and waits for a link in `callbackScheme`; false (and no wait) when the page
    // could not be opened. `finished` follows exactly once for a start that returned true.
    bool start(const QUrl& url, const QString& callbackScheme, Stale stale = {});
    bool waiting() const { return m_waiting; }
    // Ends the wait as cancelled; nothing when none waits.
    void cancel();

    // The longest wait for the browser's answer (a closed browser tab tells the app nothing),
    // on the app's clock.
    std::chrono::milliseconds patience{std::chrono::minutes(10)};

    // A link received by the app: true when a waiting sign-in in its scheme took it.
    static bool deliverCallback(const QUrl& url);

signals:
    void finished(WebAuthenticationSession::Outcome outcome);

private:
    void finish(std::optional<QUrl> callback, End end);

    Opener m_opener;
    QString m_scheme;
    Stale m_stale;
    bool m_waiting = false;
    // Calls off the running wait's deadline when the wait ends otherwise.
    std::shared_ptr<common::SleepCancel> m_patience;
};
