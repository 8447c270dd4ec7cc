#include "CloudTestSupport.h"

#include "Common/Json.h"

using namespace cloudtest;

namespace {

// Adds canned replies, a scripted browser return and a poll count to the shared fixture.
class CloudAccount : public CloudTest {
protected:
    // The route is the method and path together, such as "POST /auth/logout". The reply is used up
    // after count requests, after which the fake answers by itself again;
    // deletesTheAccountOnlyWhenTheServiceConfirms relies on this. A count of -1, as set directly
    // further down, keeps the reply in place.
    void answer(const QString& route, int status, QByteArray body, int count = 1) {
        HttpReply r;
        r.status = status;
        r.body = std::move(body);
        fake.overrides[route] = {r, count};
    }
    // The browser comes back with this link (the challenge id in place of %1).
    void returnWith(const QString& link, int pollsPending = 0) {
        // The handler runs later, when the page opens, so link and pollsPending are captured by
        // value. It stays set for later sign-ins until another handler replaces it. Approval comes
        // before the callback because the callback is what lets the polling begin. A link without
        // %1 is delivered unchanged.
        inBrowser = [this, link, pollsPending](const QUrl& page) {
            const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
            fake.approve(challenge, account, pollsPending);
            TeacherCloud::openCallback(QUrl(link.arg(challenge)));
        };
    }
    // Counts over the whole log, so a test that signs in more than once has to clear fake.log to
    // get the polls of one sign-in.
    size_t polls() const {
        size_t n = 0;
        for (const auto& r : fake.log)
            n += r.path.startsWith(QStringLiteral("/auth/apple/web/result/")) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(CloudAccount, signsInThroughTheBrowserAndPollsUntilComplete) {
    auto cloud = client();
    ASSERT_FALSE(cloud->signedIn());
    returnWith(QStringLiteral("zto-veltrane-cloud://sign-in?state=%1"), 2);
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].host(), FakeCloudService::appleHost);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/auth/authorize"));
    ASSERT_TRUE(cloud->signedIn());
    EXPECT_EQ(cloud->session()->accountID, account);
    EXPECT_FALSE(cloud->sessionForThisRunOnly());
    // Two pending answers and then the complete one: 2 + 1 = 3 polls.
    EXPECT_EQ(polls(), 3u);
    EXPECT_EQ(secondsMoved, 4); // 2 s after each unfinished poll, none before the first
    // The proof goes with every poll; the start carries no token.
    EXPECT_FALSE(fake.log.front().headers.contains("authorization"));
    // The last log entry is the final poll only while nothing else has been sent, so this check
    // has to stay ahead of refreshStudioRole below.
    EXPECT_EQ(fake.log.back().headers.value("x-veltrane-web-proof"), "proof-1");
    const QByteArray stored = keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}];
    // The stored item is compared byte for byte with the live session, so a field missing from
    // either side shows up.
    EXPECT_EQ(stored, common::json::writeBytes(cloud->session()->toJson()));
    // The session works for authorized requests.
    EXPECT_EQ(run(cloud->refreshStudioRole()), std::nullopt);
}

TEST_F(CloudAccount, refusesAnAuthorizationPageOffApplesSignIn) {
    auto cloud = client();
    // Each URL breaks one rule: plain http, a subdomain in front of the host, a longer path, the
    // right host as a mere prefix of another one, and text that is no URL. A check by prefix or
    // suffix would let some of these through.
    for (const char* url : {"http://appleid.apple.com/auth/authorize", "https://evil.appleid.apple.com/auth/authorize",
                            "https://appleid.apple.com/auth/authorize/more", "https://appleid.apple.com.evil/auth/authorize",
                            "not a url at all"}) {
        fake.authorizationURLOverride = QString::fromLatin1(url);
        EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Apple sign-in URL was not valid")) << url;
    }
    EXPECT_TRUE(opened.empty());
    // The five refused starts above used up five challenges, so the sixth sign-in has challenge-6,
    // and the state in this page must match it. Adding a URL to the loop shifts that number. The
    // extra x=y shows that query items are allowed.
    fake.authorizationURLOverride = QStringLiteral("https://appleid.apple.com/auth/authorize?state=challenge-6&x=y");
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
}

TEST_F(CloudAccount, checksTheCallbackBeforeAnyPoll) {
    auto cloud = client();
    const QString mismatch = QStringLiteral("Apple sign-in did not match this request");
    const QString cancelled = QStringLiteral("Apple sign-in was cancelled");
    struct Case {
        QString link;
        QString expected;
    };
    // In order: a host without the hyphen, no "//" and so no host, a wrong state ahead of the
    // right one, an empty state, and no state. An error without a state is a mismatch, not a
    // cancellation, so the state decides first. With a matching state, the presence of "error" is
    // enough, even without a value.
    const std::vector<Case> cases = {
        {QStringLiteral("zto-veltrane-cloud://signin?state=%1"), mismatch},
        {QStringLiteral("zto-veltrane-cloud:sign-in?state=%1"), mismatch},
        {QStringLiteral("zto-veltrane-cloud://sign-in?state=wrong&state=%1"), mismatch},
        {QStringLiteral("zto-veltrane-cloud://sign-in?state="), mismatch},
        {QStringLiteral("zto-veltrane-cloud://sign-in"), mismatch},
        {QStringLiteral("zto-veltrane-cloud://sign-in?error=denied"), mismatch},
        {QStringLiteral("zto-veltrane-cloud://sign-in?state=%1&error=user_cancelled"), cancelled},
        {QStringLiteral("zto-veltrane-cloud://sign-in?state=%1&error"), cancelled},
    };
    for (const Case& c : cases) {
        // The challenge is approved at the service even for a bad link, so a poll would have
        // succeeded. The refusal can therefore only come from the check of the callback.
        returnWith(c.link);
        EXPECT_EQ(run(cloud->signInOnMac()), c.expected) << c.link.toStdString();
    }
    EXPECT_EQ(polls(), 0u);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());

    // A percent-encoded state is compared decoded.
    inBrowser = [this](const QUrl& page) {
        const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        fake.approve(challenge, account);
        // The replacement works on a copy, since replace changes the string in place and challenge
        // is const. For example, challenge-9 is sent as challenge%2D9.
        TeacherCloud::openCallback(
            QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + QString(challenge).replace('-', "%2D")));
    };
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
    EXPECT_TRUE(cloud->signedIn());
}

TEST_F(CloudAccount, aBrowserThatDoesNotOpenOrNeverAnswersEndsTheSignIn) {
    auto cloud = client();
    browserOpens = false;
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Apple sign-in could not open"));
    browserOpens = true;
    // A callback link that arrives while nobody waits is not taken.
    EXPECT_FALSE(TeacherCloud::openCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=x"))));
    // With an empty handler the page opens but no callback follows, so this sign-in ends by
    // running out of time.
    inBrowser = {};
    // Reset so that the 600 below measures this wait alone.
    secondsMoved = 0;
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Apple sign-in did not finish"));
    EXPECT_EQ(secondsMoved, 600) << "the browser is given ten minutes";
    EXPECT_FALSE(browser.waiting());
    EXPECT_FALSE(cloud->signedIn());
}

TEST_F(CloudAccount, givesUpAfterTenUnfinishedPolls) {
    auto cloud = client();
    // 100 pending answers lie far beyond the limit, so the client's own count ends the polling.
    returnWith(QStringLiteral("zto-veltrane-cloud://sign-in?state=%1"), 100);
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Apple sign-in is still finishing. Try signing in again."));
    EXPECT_EQ(polls(), 10u);
    // 10 polls at 2 s each: the pause follows the tenth unfinished poll too.
    EXPECT_EQ(secondsMoved, 20);
    EXPECT_FALSE(cloud->signedIn());

    // "complete" without a session, or in other letters, is unfinished too.
    for (const QByteArray& body : {QByteArray(R"({"state":"complete"})"), QByteArray(R"({"state":"complete","session":null})"),
                                  QByteArray(R"({"state":"Complete","session":{"accountID":"00000000-0000-4000-8000-000000000001","sessionToken":"t","expiresAt":1900000000}})")}) {
        // Without this, polls() would add the ten polls of the previous sign-in.
        fake.log.clear();
        inBrowser = [this, body](const QUrl& page) {
            const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
            HttpReply r;
            r.body = body;
            // -1 keeps the body in place for all ten polls; a count of 1 would cover just the
            // first. The challenge is not approved here, because the override supplies the whole
            // answer.
            fake.overrides[QStringLiteral("GET /auth/apple/web/result/") + challenge] = {r, -1};
            TeacherCloud::openCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + challenge));
        };
        EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Apple sign-in is still finishing. Try signing in again."));
        EXPECT_EQ(polls(), 10u);
    }
}

TEST_F(CloudAccount, theTenthPollMaySignInAndTheEleventhIsNeverSent) {
    // A row per limit: the sign-in finishing on the last poll allowed, and one poll later.
    const struct {
        // With 9 pending, polls 1 to 9 are unfinished and the tenth signs in. With 10 pending, the
        // tenth is still unfinished and only an eleventh would have found the session.
        int pending;
        bool signedIn;
        size_t polls;
    } rows[] = {{9, true, 10}, {10, false, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pending);
        auto cloud = client();
        fake.log.clear();
        returnWith(QStringLiteral("zto-veltrane-cloud://sign-in?state=%1"), row.pending);
        const std::optional<QString> failure = run(cloud->signInOnMac());
        EXPECT_EQ(cloud->signedIn(), row.signedIn) << failure.value_or(QString()).toStdString();
        EXPECT_EQ(polls(), row.polls);
        // The next row creates a new client, which would otherwise start out signed in from the
        // session stored by this one.
        if (cloud->signedIn())
            run(cloud->signOut());
    }
}

TEST_F(CloudAccount, aFailedStepEndsTheSignInWithItsOwnText) {
    auto cloud = client();
    answer(QStringLiteral("POST /auth/apple/web/start"), 503, R"({"detail":"Sign-in is down."})");
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Sign-in is down."));
    EXPECT_TRUE(opened.empty());

    // A failed poll stops the polling at once.
    inBrowser = [this](const QUrl& page) {
        const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        answer(QStringLiteral("GET /auth/apple/web/result/") + challenge, 410, R"({"detail":"This sign-in expired."})");
        TeacherCloud::openCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + challenge));
    };
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("This sign-in expired."));
    // The log was not cleared, but the failed start above never got as far as polling, so the one
    // poll belongs to this sign-in.
    EXPECT_EQ(polls(), 1u);

    // A keychain that refuses to store keeps nothing.
    keychain.failWrites = true;
    // A new handler is needed because the previous one makes the poll fail with 410. Here the
    // service completes the sign-in and only the storing fails.
    inBrowser = [this](const QUrl& page) {
        const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        fake.approve(challenge, account);
        TeacherCloud::openCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + challenge));
    };
    // A failed write fails the whole sign-in, unlike a keychain that is not available, which the
    // next test covers.
    EXPECT_EQ(run(cloud->signInOnMac()), QStringLiteral("Cloud sign-in could not be saved securely"));
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());
}

TEST_F(CloudAccount, withoutASecretServiceTheSessionLastsForThisRunOnly) {
    keychain.available = false;
    auto cloud = client();
    // No handler is set here: the fixture's own one approves the challenge and returns to the app.
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
    EXPECT_TRUE(cloud->signedIn());
    EXPECT_TRUE(cloud->sessionForThisRunOnly());
    EXPECT_TRUE(keychain.items.empty());
    EXPECT_EQ(run(cloud->signOut()), std::nullopt);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(cloud->sessionForThisRunOnly());
}

TEST_F(CloudAccount, signOutAlwaysForgetsTheSession) {
    // The session is issued by the fake, so the service knows its token and the last check of this
    // step can see it withdrawn. It is stored before the client is created, which then starts
    // signed in.
    const auto s = fake.issueSession(account);
    storeSession(s);
    auto cloud = client();
    EXPECT_EQ(run(cloud->signOut()), std::nullopt);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());
    EXPECT_EQ(fake.log.size(), 1u);
    EXPECT_EQ(fake.log[0].path, QStringLiteral("/auth/logout"));
    EXPECT_EQ(fake.log[0].body, "{}");
    EXPECT_EQ(fake.sessions.count(s.token), 0u);

    // Out of reach, with a null reply, or with "signedOut" false: signed out all the same.
    const HttpReply drop = FakeCloudService::droppedMidway();
    for (const auto& r : std::vector<std::pair<int, QByteArray>>{{200, "null"}, {200, R"({"signedOut":false})"},
                                                                  {500, "oops"}}) {
        storeSession(fake.issueSession(account));
        auto again = client();
        answer(QStringLiteral("POST /auth/logout"), r.first, r.second);
        EXPECT_EQ(run(again->signOut()), std::nullopt);
        EXPECT_FALSE(again->signedIn());
        EXPECT_FALSE(sessionStored());
    }
    storeSession(fake.issueSession(account));
    auto unreachable = client();
    // Set directly because answer() builds a reply from a status and a body, which cannot express
    // a dropped connection.
    fake.overrides[QStringLiteral("POST /auth/logout")] = {drop, 1};
    EXPECT_EQ(run(unreachable->signOut()), std::nullopt);
    EXPECT_FALSE(unreachable->signedIn());

    // Signed out already: nothing is sent and the item is deleted anyway.
    fake.log.clear();
    // These bytes are no session, so the client starts signed out, yet the item exists and has to
    // be removed.
    keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}] = "left over";
    auto none = client();
    EXPECT_EQ(run(none->signOut()), std::nullopt);
    EXPECT_TRUE(fake.log.empty());
    EXPECT_FALSE(sessionStored());
}

TEST_F(CloudAccount, deletesTheAccountOnlyWhenTheServiceConfirms) {
    storeSession(fake.issueSession(account));
    auto cloud = client();
    // A 200 status alone is not enough: the reply must say that the account was deleted. Until
    // then the session is kept, so the user can try again.
    answer(QStringLiteral("DELETE /account"), 200, R"({"deleted":false})");
    EXPECT_EQ(run(cloud->deleteAccount()), QStringLiteral("Cloud deletion was not confirmed"));
    EXPECT_TRUE(cloud->signedIn());
    // A reply without "deleted" must fail as well; its text is left open here.
    answer(QStringLiteral("DELETE /account"), 200, R"({"gone":true})");
    EXPECT_NE(run(cloud->deleteAccount()), std::nullopt);
    EXPECT_TRUE(cloud->signedIn());
    answer(QStringLiteral("DELETE /account"), 500, R"({"detail":"Try again later."})");
    EXPECT_EQ(run(cloud->deleteAccount()), QStringLiteral("Try again later."));
    EXPECT_TRUE(cloud->signedIn());
    EXPECT_TRUE(sessionStored());

    // The three canned replies are used up, so this request reaches the fake's own handling, which
    // really removes the account.
    EXPECT_EQ(run(cloud->deleteAccount()), std::nullopt);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());
    EXPECT_EQ(fake.accounts.count(account), 0u);
    EXPECT_EQ(fake.log.back().method, "DELETE");
    EXPECT_TRUE(fake.log.back().body.isEmpty());
    // Signed out, deletion asks for a sign-in first.
    EXPECT_EQ(run(cloud->deleteAccount()), QStringLiteral("Sign in to Veltrane first"));
}

namespace {

// A sign-in run in the background, so that the test can act while it waits for the browser.
struct Background {
    // Set last, after error, so a test that has waited for it can read the outcome.
    bool done = false;
    // Null while running and after success, so it means something only once done is true.
    std::exception_ptr error;
    std::optional<QString> failure() const { return failureOf(error); }
    // The type of an exception_ptr can only be found by rethrowing it. No error and any other
    // exception both give false.
    bool replaced() const {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const TeacherSignInReplaced&) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

// The callers drop the returned task, so nobody awaits it and an exception has to be kept here or
// it would be lost. The Background is held by reference and must outlive the coroutine, which is
// why the tests wait for done before they end.
QCoro::Task<> inBackground(QCoro::Task<> task, Background& into) {
    try {
        co_await std::move(task);
    } catch (...) {
        into.error = std::current_exception();
    }
    // Outside the try block, so success and failure both reach it.
    into.done = true;
}

QString challengeOf(const QUrl& page) { return QUrlQuery(page).queryItemValue(QStringLiteral("state")); }
QUrl callbackFor(const QString& challenge) {
    return QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + challenge);
}

} // namespace

TEST_F(CloudAccount, aSignInLeftInTheBrowserCanBeCancelled) {
    auto cloud = client();
    inBrowser = {}; // the user walks away from the page
    Background first;
    inBackground(cloud->signInOnMac(), first);
    // The sign-in first has to get its start reply and open the page; cancelling earlier would not
    // test the wait for the browser.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloud->signInWaiting(); }));
    cloud->cancelSignIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done; }));
    EXPECT_EQ(first.failure(), QStringLiteral("Apple sign-in was cancelled"));
    EXPECT_FALSE(cloud->signInWaiting());
    EXPECT_FALSE(browser.waiting());

    // The page finished after all: its callback ends nothing, and no poll is sent for it.
    ASSERT_EQ(opened.size(), 1u);
    // With the challenge approved, a poll would bring back a session, so the checks below show
    // that the late callback really started nothing.
    fake.approve(challengeOf(opened[0]), account);
    EXPECT_FALSE(TeacherCloud::openCallback(callbackFor(challengeOf(opened[0]))));
    EXPECT_EQ(polls(), 0u);
    EXPECT_FALSE(cloud->signedIn());

    // Cancelling with nothing waiting does nothing; the next sign-in works.
    cloud->cancelSignIn();
    inBrowser = [this](const QUrl& page) {
        fake.approve(challengeOf(page), account);
        TeacherCloud::openCallback(callbackFor(challengeOf(page)));
    };
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
    EXPECT_TRUE(cloud->signedIn());
}

TEST_F(CloudAccount, aNewSignInReplacesTheWaitingOneAndIgnoresItsLateCallback) {
    auto cloud = client();
    inBrowser = {};
    Background first;
    inBackground(cloud->signInOnMac(), first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloud->signInWaiting(); }));
    Background second;
    inBackground(cloud->signInOnMac(), second);
    // Both conditions matter: the first sign-in has ended, and the second has opened its page,
    // whose challenge is read from opened[1] below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done && opened.size() == 2; }));
    EXPECT_TRUE(first.replaced()) << first.failure().value_or(QStringLiteral("succeeded")).toStdString();
    EXPECT_TRUE(cloud->signInWaiting());
    const QString old = challengeOf(opened[0]);
    const QString current = challengeOf(opened[1]);
    ASSERT_NE(old, current);

    // The first page's callback arrives late: taken and dropped, the second keeps waiting.
    fake.approve(old, testsupport::uuid(99));
    // True here, although the link is dropped, because a sign-in is waiting; with nobody waiting
    // openCallback returns false. The old challenge was approved for another account, so a mix-up
    // would show in the accountID check at the end.
    EXPECT_TRUE(TeacherCloud::openCallback(callbackFor(old)));
    // Gives a wrongly resumed sign-in the chance to run before the checks that nothing happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(second.done);
    EXPECT_TRUE(browser.waiting());
    EXPECT_EQ(polls(), 0u);

    fake.approve(current, account);
    EXPECT_TRUE(TeacherCloud::openCallback(callbackFor(current)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.done; }));
    EXPECT_EQ(second.failure(), std::nullopt);
    ASSERT_TRUE(cloud->signedIn());
    EXPECT_EQ(cloud->session()->accountID, account) << "the session is the second sign-in's";
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/auth/apple/web/result/") + old).size(), 0u);
    EXPECT_FALSE(cloud->signInWaiting());
}
