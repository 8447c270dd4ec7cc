/*
 * Checks how the cloud client sends a single request and reads its answer, using a fake HTTPS
 * service and a fake keychain. The tests cover the path from the URL check and the stored session,
 * through sending, waiting and repeating, to status, size and decoding, and note at which points
 * the session survives or ends. Waits run on a virtual clock: most tests let the shared helper
 * move it and read secondsMoved, while the two time-limit tests move it themselves. A canned reply
 * with count -1 stays in force until it is replaced or cleared, so its order relative to later
 * requests matters.
 */
#include "CloudTestSupport.h"

#include "Common/Json.h"

using namespace cloudtest;
namespace cj = common::json;

namespace {

// Given for a bad base URL and for a bad path alike, so the text does not tell which of the two
// was wrong.
const QString kNotConfigured = QStringLiteral("Cloud connection is not configured in this build");
// Given both when the stored session has expired and when there is none.
const QString kSignInFirst = QStringLiteral("Sign in to Veltrane first");
// Expected for a reply over the size limit.
const QString kIncomplete = QStringLiteral("Cloud response was incomplete");
// Used when the reply has no "detail" that is a string. An empty string counts as a detail and is
// passed on.
const QString kDefaultDetail = QStringLiteral("Cloud temporarily unavailable. Saved transcript retained.");

class CloudRequest : public CloudTest {
protected:
    // Sends a GET without a body and returns the failure text, or nothing on success. It takes the
    // client from the caller, so a test can follow signedIn() on the same client over several
    // requests. A given `reply` is overwritten on failure too.
    std::optional<QString> get(TeacherCloud& cloud, const QString& path, bool authorized = true,
                               std::optional<cj::Value>* reply = nullptr) {
        std::optional<cj::Value> value;
        auto failure = run(cloud.request(path, QStringLiteral("GET"), std::nullopt, authorized, {}), value);
        if (reply)
            *reply = value;
        return failure;
    }
    // A count of -1 answers the route without end; a positive count hands it back to the fake
    // afterwards.
    void answer(const QString& route, HttpReply reply, int count = 1) { fake.overrides[route] = {std::move(reply), count}; }
    static HttpReply reply(int status, QByteArray body) {
        HttpReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    // Leaving the studio while the service never answers, so a test can move the clock on it.
    struct SilentRequest {
        std::exception_ptr error;
        bool done = false;
        QCoro::Task<> running;
    };
    std::unique_ptr<SilentRequest> leaveASilentService(TeacherCloud& cloud) {
        answer(QStringLiteral("POST /studio/leave"), FakeCloudService::silent(), -1);
        auto request = std::make_unique<SilentRequest>();
        // The lambda captures nothing on purpose of lifetime: it is gone when this function
        // returns while its coroutine still runs, so a capture would dangle. What the coroutine
        // needs comes in as parameters that refer to objects outliving it.
        auto leave = [](TeacherCloud& c, SilentRequest& r) -> QCoro::Task<> {
            try {
                co_await c.leaveStudio();
            } catch (...) {
                // The exception is kept instead of thrown on, so the test can read it once it has
                // moved the clock.
                r.error = std::current_exception();
            }
            // Set last, so a test that sees `done` can rely on `error` being final.
            r.done = true;
        };
        request->running = leave(cloud, *request);
        // Returns once the service has the request, so that moving the clock acts on a request
        // already under way.
        EXPECT_TRUE(testsupport::waitUntil([&] { return fake.requestsTo(QStringLiteral("/studio/leave")).size() == 1; }));
        return request;
    }
};

} // namespace

TEST_F(CloudRequest, refusesABaseURLOrPathItCannotTrustBeforeSendingAnything) {
    const auto s = fake.issueSession();
    storeSession(s);
    // The altered URLs keep the real port, so a request that got past the check would reach the
    // fake and show in its log.
    const QString port = QString::number(fake.server.port());
    struct Case {
        const char* what;
        QString base;
        QString path;
    };
    // The first eight cases vary the base URL under a good path, the last three vary the path
    // under the good base URL. Two dots are refused anywhere in a path, even in "a..b", which does
    // not lead to a parent.
    const std::vector<Case> cases = {
        {"no base URL", QString(), QStringLiteral("/studio")},
        {"http", QStringLiteral("http://127.0.0.1:%1/api").arg(port), QStringLiteral("/studio")},
        {"scheme in capitals", QStringLiteral("HTTPS://127.0.0.1:%1/api").arg(port), QStringLiteral("/studio")},
        {"user name", QStringLiteral("https://me@127.0.0.1:%1/api").arg(port), QStringLiteral("/studio")},
        {"password", QStringLiteral("https://me:pw@127.0.0.1:%1/api").arg(port), QStringLiteral("/studio")},
        {"host of no accepted domain", QStringLiteral("https://cloud.example.org/api"), QStringLiteral("/studio")},
        {"the bare domain", QStringLiteral("https://example.invalid/api"), QStringLiteral("/studio")},
        {"not a URL", QStringLiteral("https://[::1"), QStringLiteral("/studio")},
        {"path without its slash", fake.baseURL(), QStringLiteral("studio")},
        {"dot-dot segment", fake.baseURL(), QStringLiteral("/studio/../account")},
        {"dots inside a segment", fake.baseURL(), QStringLiteral("/jobs/a..b")},
    };
    for (const Case& c : cases) {
        TeacherCloudConfiguration config = configuration();
        config.baseURL = c.base;
        auto cloud = client(config);
        // The check applies without a token as well, so it does not depend on `authorized`.
        for (bool authorized : {true, false})
            EXPECT_EQ(get(*cloud, c.path, authorized), kNotConfigured) << c.what;
        // A refused address says nothing about the session, so the client stays signed in.
        EXPECT_TRUE(cloud->signedIn()) << c.what;
    }
    EXPECT_TRUE(sessionStored());
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(CloudRequest, sendsJsonWithTheBearerTokenUnderTheBasePath) {
    const auto s = fake.issueSession();
    storeSession(s);
    auto cloud = client();
    ASSERT_TRUE(cloud->signedIn());
    std::optional<cj::Value> reply;
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio/role"), true, &reply), std::nullopt);
    // Comparing the whole list also shows that exactly one request went out, with the base path
    // "/api" in front.
    ASSERT_EQ(fake.server.requests, QStringList{QStringLiteral("/api/studio/role")});
    const auto& sent = fake.log.back();
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + s.token.toUtf8());
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_EQ((*reply)["role"], "none");

    // Not authorized: no token even with a valid session; extra headers replace ours.
    EXPECT_EQ(run(cloud->request(QStringLiteral("/auth/apple/web/start"), QStringLiteral("POST"), QByteArray("{}"), false,
                                 {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")},
                                  {QStringLiteral("X-Veltrane-Web-Proof"), QStringLiteral("p")}})),
              std::nullopt);
    EXPECT_FALSE(fake.log.back().headers.contains("authorization"));
    EXPECT_EQ(fake.log.back().headers.value("content-type"), "text/plain");
    EXPECT_EQ(fake.log.back().headers.value("x-veltrane-web-proof"), "p");
    EXPECT_EQ(fake.log.back().body, "{}");

    // A base URL ending in a slash gives no doubled slash.
    TeacherCloudConfiguration slash = configuration();
    slash.baseURL += QLatin1Char('/');
    auto other = client(slash);
    EXPECT_EQ(get(*other, QStringLiteral("/studio/role")), std::nullopt);
    EXPECT_EQ(fake.server.requests.last(), QStringLiteral("/api/studio/role"));
}

TEST_F(CloudRequest, encodesAnIdAsExactlyOnePathSegment) {
    storeSession(fake.issueSession());
    auto cloud = client();
    // The percent sign is escaped too: "50% off" becomes "50%25%20off", which decodes to the same
    // id again.
    for (const auto& [id, sent] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("a/b"), QStringLiteral("/api/jobs/a%2Fb")},
             {QStringLiteral("x?y#z"), QStringLiteral("/api/jobs/x%3Fy%23z")},
             {QStringLiteral("50% off"), QStringLiteral("/api/jobs/50%25%20off")},
         }) {
        // The fake's own answer for an unknown job shows that the escaped path passed the client's
        // check and reached the service.
        EXPECT_EQ(get(*cloud, QStringLiteral("/jobs/") + TeacherCloud::pathSegment(id)),
                  QStringLiteral("No job for this lesson."));
        EXPECT_EQ(fake.server.requests.last(), sent);
    }
}

TEST_F(CloudRequest, anAuthorizedRequestWithoutAValidSessionSignsOutAndSendsNothing) {
    // Expired: "expiresAt" not later than now (the virtual clock's 2026-01-01).
    storeSession(fake.issueSession(QUuid::createUuid(), 1'767'225'600.0));
    auto cloud = client();
    EXPECT_TRUE(cloud->signedIn()); // an expired session stays published until a request meets it
    // The request that meets the expired session drops it from the client and from the keychain,
    // before anything is sent.
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio")), kSignInFirst);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());
    // With none at all the request fails the same way.
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio")), kSignInFirst);
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(CloudRequest, errorRepliesCarryTheServiceDetailOrTheDefault) {
    storeSession(fake.issueSession());
    auto cloud = client();
    struct Case {
        int status;
        QByteArray body;
        QString expected;
    };
    // The detail is taken from a JSON object only: a number, an HTML page, an empty body and an
    // array that merely contains the word "detail" lead to the default text.
    const std::vector<Case> cases = {
        {500, R"({"detail":"Jobs are paused for maintenance."})", QStringLiteral("Jobs are paused for maintenance.")},
        {409, R"({"detail":""})", QString()},
        {500, R"({"detail":42})", kDefaultDetail},
        {502, "<html><body>Bad gateway</body></html>", kDefaultDetail},
        {503, "", kDefaultDetail},
        {400, "[\"detail\"]", kDefaultDetail},
        // A redirect is an answer of its own: never followed with the token.
        {302, "", kDefaultDetail},
    };
    for (const Case& c : cases) {
        HttpReply r = reply(c.status, c.body);
        // If the client followed this address, the call could not end with status 302 as checked
        // below.
        if (c.status == 302)
            r.headers.append({QByteArrayLiteral("Location"), QByteArrayLiteral("https://127.0.0.1:1/elsewhere")});
        answer(QStringLiteral("POST /studio/leave"), r);
        // Awaited directly because the status is checked along with the text, and run() gives back
        // only the text.
        try {
            testsupport::await(cloud->request(QStringLiteral("/studio/leave"), QStringLiteral("POST"), QByteArray("{}"),
                                              true, {}));
            ADD_FAILURE() << c.status;
        } catch (const TeacherCloudHTTPError& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.detail(), c.expected) << c.body.toStdString();
        }
    }
    // One request per case: an error status is an answer and is not tried again.
    EXPECT_EQ(fake.log.size(), cases.size());
    EXPECT_TRUE(cloud->signedIn());
}

TEST_F(CloudRequest, a401EndsTheSessionOnlyForAnAuthorizedRequest) {
    storeSession(fake.issueSession());
    auto cloud = client();
    // Without a token the 401 cannot be about the session, so its detail is handed on and the
    // session stays.
    answer(QStringLiteral("POST /auth/apple/web/start"), reply(401, R"({"detail":"No."})"));
    EXPECT_EQ(run(cloud->request(QStringLiteral("/auth/apple/web/start"), QStringLiteral("POST"), QByteArray("{}"), false, {})),
              QStringLiteral("No."));
    EXPECT_TRUE(cloud->signedIn());
    EXPECT_TRUE(sessionStored());

    // The client and the keychain still hold their session, so the next request goes out with its
    // token and meets the refusal at the service.
    fake.sessions.clear(); // the service forgot the session
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio")), QStringLiteral("Your cloud session has ended. Sign in again."));
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(sessionStored());
}

TEST_F(CloudRequest, repliesAreHeldToSixMillionBytes) {
    storeSession(fake.issueSession());
    auto cloud = client();
    // Exactly 6 000 000 bytes of JSON decode.
    QByteArray exact = R"({"role":"owner"})";
    // The JSON takes 16 bytes, so 5 999 984 spaces follow; blanks after the value are valid JSON.
    exact += QByteArray(6'000'000 - exact.size(), ' ');
    answer(QStringLiteral("GET /studio/role"), reply(200, exact));
    std::optional<cj::Value> value;
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio/role"), true, &value), std::nullopt);
    EXPECT_EQ((*value)["role"], "owner");
    // One byte more is refused whatever the status, and a 401 that large keeps the session.
    for (int status : {200, 401}) {
        answer(QStringLiteral("GET /studio/role"), reply(status, exact + ' '));
        // The override lasts for one request, so a second try would have succeeded; an oversized
        // reply is therefore not fetched again.
        EXPECT_EQ(get(*cloud, QStringLiteral("/studio/role")), kIncomplete) << status;
    }
    EXPECT_TRUE(cloud->signedIn());
}

TEST_F(CloudRequest, decodesNullAndRefusesWhatDoesNotDecode) {
    storeSession(fake.issueSession());
    auto cloud = client();
    std::optional<cj::Value> value;
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio"), true, &value), std::nullopt);
    // The reply is there and holds JSON null, which differs from an absent reply.
    EXPECT_TRUE(value->is_null());
    // The outer optional tells whether the call delivered a value, the inner one whether there is
    // a studio. Here the first is set and the second empty.
    std::optional<std::optional<TeacherStudioSummary>> summary;
    EXPECT_EQ(run(cloud->loadStudio(), summary), std::nullopt);
    EXPECT_FALSE(summary->has_value());
    // A type that is not optional refuses null with the decoder's text.
    answer(QStringLiteral("GET /studio/role"), reply(200, "null"));
    // Just the failure is checked, since the wording belongs to the decoder.
    EXPECT_NE(run(cloud->refreshStudioRole()), std::nullopt);
    answer(QStringLiteral("GET /studio/role"), reply(200, "{not json"));
    EXPECT_NE(run(cloud->refreshStudioRole()), std::nullopt);
    // A reply that does not decode leaves the session alone.
    EXPECT_TRUE(cloud->signedIn());
}

TEST_F(CloudRequest, aGetThatCannotGetThroughIsSentThreeTimesOtherMethodsOnce) {
    storeSession(fake.issueSession());
    auto cloud = client();
    TeacherCloudConfiguration impatient = configuration();
    impatient.requestTimeout = std::chrono::milliseconds(500);
    auto quick = client(impatient);
    struct Case {
        const char* what;
        HttpReply fault;
        QString text;
        int seconds; // the waits of 1 s and then 2 s, and the time-outs on the clock
    };
    const HttpReply silent = FakeCloudService::silent();
    const HttpReply drop = FakeCloudService::droppedMidway();
    // The silent case takes 1 + 2 s of waits between the tries plus three time-outs. Each lasts
    // 500 ms but counts as 1 s, because the clock moves in whole seconds. A dropped connection is
    // noticed at once, which leaves the 3 s of waits.
    const std::vector<Case> cases = {
        {"silent", silent, QStringLiteral("The request timed out."), 3 + 3},
        {"dropped", drop, QStringLiteral("The network connection was lost."), 3},
    };
    for (const Case& c : cases) {
        fake.log.clear();
        secondsMoved = 0;
        // The fault has to last for all three tries, hence -1.
        answer(QStringLiteral("GET /studio/role"), c.fault, -1);
        EXPECT_EQ(get(*quick, QStringLiteral("/studio/role")), c.text) << c.what;
        EXPECT_EQ(fake.log.size(), 3u) << c.what;
        EXPECT_EQ(secondsMoved, c.seconds) << c.what;
        // Leaving the studio is a POST. It may have taken effect although its answer was lost, so
        // it is sent once.
        answer(QStringLiteral("POST /studio/leave"), c.fault, -1);
        EXPECT_EQ(run(quick->leaveStudio()), c.text) << c.what;
        EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio/leave")).size(), 1u) << c.what;
        // The endless faults would otherwise also answer the requests after the loop.
        fake.overrides.clear();
    }
    // A GET that gets through on its second try succeeds.
    fake.log.clear();
    // The fault is used up by the first try; the log then shows two requests.
    answer(QStringLiteral("GET /studio/role"), drop, 1);
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio/role")), std::nullopt);
    EXPECT_EQ(fake.log.size(), 2u);
    // A slow reply inside the time-out is simply awaited.
    HttpReply slow = reply(200, R"({"role":"member"})");
    slow.delayMs = 300;
    answer(QStringLiteral("GET /studio/role"), slow);
    EXPECT_EQ(run(cloud->refreshStudioRole()), std::nullopt);
    EXPECT_EQ(cloud->studioRole(), TeacherStudioRole::member);
    EXPECT_TRUE(cloud->signedIn());
}

// The wait for a silent service runs on the app's clock: still waiting a millisecond before the
// 60 s, timed out at them.
TEST_F(CloudRequest, aSilentServiceTimesOutAtSixtySecondsOfTheClock) {
    storeSession(fake.issueSession());
    TeacherCloudConfiguration patient = configuration();
    // Takes the time-out from a default configuration, so the 60 s checked here are the client's
    // own default and not a value set for tests.
    patient.requestTimeout = TeacherCloudConfiguration{}.requestTimeout;
    ASSERT_EQ(patient.requestTimeout, std::chrono::seconds(60));
    auto cloud = client(patient);
    const auto leaving = leaveASilentService(*cloud);
    // Refers into the object `leaving` owns, so `leaving` has to stay alive to the end of the
    // test.
    const bool& done = leaving->done;

    environment.clock().advance(std::chrono::milliseconds(59'999));
    // A time-out that fired too early reaches the coroutine through the event loop; without this
    // turn the check below could pass before it arrived.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done) << "timed out before 60 s";
    environment.clock().advance(std::chrono::milliseconds(1));
    // 59 999 ms + 1 ms make the full 60 s. The coroutine ends a little later, through the event
    // loop, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(failureOf(leaving->error), QStringLiteral("The request timed out."));
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio/leave")).size(), 1u);
    EXPECT_EQ(environment.clock().pendingSleepers(), 0u) << "the time-out is left waiting on the clock";
}

// The whole transfer has its own limit, shorter here than the wait without progress: the
// request ends at it, not at the idle limit.
TEST_F(CloudRequest, aTransferEndsAtItsWholeLimitBeforeTheIdleLimit) {
    storeSession(fake.issueSession());
    TeacherCloudConfiguration config = configuration();
    config.requestTimeout = std::chrono::seconds(60);
    // Both limits start with a silent service: the whole one is due at 10 s, the idle one at 60 s.
    config.transferTimeout = std::chrono::seconds(10);
    auto cloud = client(config);
    const auto leaving = leaveASilentService(*cloud);
    const bool& done = leaving->done;

    environment.clock().advance(std::chrono::milliseconds(9'999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done) << "ended before the whole limit";
    // 9 999 ms + 1 ms reach the whole limit, with 50 s of the idle limit still to run.
    environment.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(failureOf(leaving->error), QStringLiteral("The request timed out."));
    // The idle wait has not run out and must be withdrawn when the transfer ends, or it would
    // still be pending here.
    EXPECT_EQ(environment.clock().pendingSleepers(), 0u);
}

TEST_F(CloudRequest, aServiceThatIsGoneCannotBeReached) {
    storeSession(fake.issueSession());
    TeacherCloudConfiguration config = configuration();
    fake.server.stop();
    auto cloud = client(config);
    EXPECT_EQ(get(*cloud, QStringLiteral("/studio")), QStringLiteral("Could not connect to the server."));
    // A refused connection is tried three times like other GETs that do not get through, and only
    // the waits of 1 s and 2 s cost time.
    EXPECT_EQ(secondsMoved, 3);
}

TEST_F(CloudRequest, theStoredSessionIsReadAtStartAndAnUnreadableItemIsLeftInPlace) {
    // Not JSON at all, so the client starts signed out.
    keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}] = "not a session";
    auto cloud = client();
    EXPECT_FALSE(cloud->signedIn());
    const QByteArray left = keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}];
    // The bytes are unchanged, so starting up neither removed nor rewrote the item.
    EXPECT_EQ(left, "not a session");

    // The account id is read in either case; the expiry may be an integer.
    keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}] =
        R"({"accountID":"0000000a-0000-4000-8000-00000000000b","sessionToken":"t","expiresAt":1900000000,"extra":1})";
    // A second client is needed because the item is read at the start.
    auto other = client();
    ASSERT_TRUE(other->signedIn());
    const QUuid expected(QStringLiteral("0000000A-0000-4000-8000-00000000000B"));
    EXPECT_EQ(other->session()->accountID, expected);
    EXPECT_EQ(other->session()->expiresAt, 1'900'000'000.0);
    // Written back, the session has its id in upper case and its expiry as a floating-point
    // number, and the unknown key "extra" is gone.
    EXPECT_EQ(cj::writeBytes(other->session()->toJson()),
              R"({"accountID":"0000000A-0000-4000-8000-00000000000B","expiresAt":1900000000.0,"sessionToken":"t"})");
}
