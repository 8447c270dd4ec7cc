#include "support/TestSupport.h"

#include "Common/Clock.h"
#include "Veltrane/Platform/WebAuthentication.h"

#include <QSignalSpy>

// The browser sign-in: the page opens, the link in the waited-for scheme ends the wait once,
// a new start ends the earlier wait as unfinished, and a page that never answers ends too.
TEST(WebAuthentication, EndsOnceWithTheCallbackOrUnfinished) {
    QList<QUrl> opened;
    WebAuthenticationSession web([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    std::vector<std::optional<QUrl>> outcomes;
    QObject::connect(&web, &WebAuthenticationSession::finished,
                     [&](const WebAuthenticationSession::Outcome& o) { outcomes.push_back(o.callback); });

    const QUrl page(QStringLiteral("https://appleid.apple.com/auth/authorize"));
    ASSERT_TRUE(web.start(page, QStringLiteral("zto-veltrane-cloud")));
    EXPECT_EQ(opened, QList<QUrl>{page});
    EXPECT_FALSE(WebAuthenticationSession::deliverCallback(QUrl(QStringLiteral("zto-veltrane://sign-in?state=a"))));
    EXPECT_TRUE(WebAuthenticationSession::deliverCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=a"))));
    EXPECT_FALSE(WebAuthenticationSession::deliverCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=b"))));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=a")));

    // A second start while one waits: the first ends unfinished, the second waits on.
    ASSERT_TRUE(web.start(page, QStringLiteral("zto-veltrane-cloud")));
    ASSERT_TRUE(web.start(page, QStringLiteral("zto-veltrane-cloud")));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[1]);
    EXPECT_TRUE(web.waiting());


    // A browser that cannot open: no wait and no end.
    WebAuthenticationSession closed([](const QUrl&) { return false; });
    QSignalSpy ended(&closed, &WebAuthenticationSession::finished);
    EXPECT_FALSE(closed.start(page, QStringLiteral("zto-veltrane-cloud")));
    EXPECT_FALSE(closed.waiting());
    EXPECT_EQ(ended.count(), 0);
}

// A browser that never answers: the wait ends unanswered after ten minutes on the app's clock,
// not a moment before; an answer just inside the limit is taken. A wait that ended earlier
// is not ended again when its time runs out.
TEST(WebAuthentication, WaitsTenMinutesOfTheAppsClockForTheBrowser) {
    common::VirtualClock clock;
    common::Clock::install(&clock);
    struct Restore {
        ~Restore() { common::Clock::install(nullptr); }
    } restore;
    WebAuthenticationSession web([](const QUrl&) { return true; });
    std::vector<WebAuthenticationSession::Outcome> outcomes;
    QObject::connect(&web, &WebAuthenticationSession::finished,
                     [&](const WebAuthenticationSession::Outcome& o) { outcomes.push_back(o); });
    const QUrl page(QStringLiteral("https://sign-in.example.invalid/authorize"));
    const QString scheme = QStringLiteral("zto-veltrane-cloud");
    const auto limit = std::chrono::minutes(10);
    const auto step = std::chrono::milliseconds(1);

    ASSERT_TRUE(web.start(page, scheme));
    clock.advance(limit - step);
    EXPECT_TRUE(web.waiting()) << "still waiting just before the limit";
    EXPECT_TRUE(outcomes.empty());
    clock.advance(step);
    ASSERT_EQ(outcomes.size(), 1u) << "ended at the limit";
    EXPECT_EQ(outcomes[0].end, WebAuthenticationSession::End::unanswered);
    EXPECT_FALSE(outcomes[0].callback);
    EXPECT_FALSE(web.waiting());

    // Answered one step before the limit: taken, and the old deadline ends nothing later.
    ASSERT_TRUE(web.start(page, scheme));
    clock.advance(limit - step);
    EXPECT_TRUE(WebAuthenticationSession::deliverCallback(QUrl(scheme + QStringLiteral("://sign-in?state=a"))));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].end, WebAuthenticationSession::End::answered);
    clock.advance(step);
    EXPECT_EQ(outcomes.size(), 2u);

    // A new start times from its own beginning: the earlier wait's deadline leaves it waiting.
    ASSERT_TRUE(web.start(page, scheme));
    clock.advance(limit / 2);
    web.cancel();
    EXPECT_EQ(clock.pendingSleepers(), 0u) << "a wait that ended leaves nothing on the clock";
    ASSERT_TRUE(web.start(page, scheme));
    clock.advance(limit / 2 + step);
    EXPECT_TRUE(web.waiting()) << "the cancelled wait's deadline does not end the new one";
    clock.advance(limit / 2 - 2 * step);
    EXPECT_TRUE(web.waiting());
    clock.advance(step);
    EXPECT_FALSE(web.waiting());
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[2].end, WebAuthenticationSession::End::cancelled);
    EXPECT_EQ(outcomes[3].end, WebAuthenticationSession::End::unanswered);
}
