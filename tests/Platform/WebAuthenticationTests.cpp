#include "support/TestSupport.h"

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

    // A browser that never answers: the wait ends unfinished after its patience.
    web.patience = std::chrono::milliseconds(50);
    ASSERT_TRUE(web.start(page, QStringLiteral("zto-veltrane-cloud")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return outcomes.size() == 4u; }));
    EXPECT_FALSE(outcomes.back());
    EXPECT_FALSE(web.waiting());

    // A browser that cannot open: no wait and no end.
    WebAuthenticationSession closed([](const QUrl&) { return false; });
    QSignalSpy ended(&closed, &WebAuthenticationSession::finished);
    EXPECT_FALSE(closed.start(page, QStringLiteral("zto-veltrane-cloud")));
    EXPECT_FALSE(closed.waiting());
    EXPECT_EQ(ended.count(), 0);
}
