// The paired computer's client against our own wrap-up service on loopback HTTPS: the pin on
// every connection, the bearer token, status 200 only, the bounded retry, and each operation's
// request and reply checks.

#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "support/TeacherWrapUpService.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherClient.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace teacherfixtures;
using testsupport::LoopbackHttps;
using testsupport::SelfSigned;
using testsupport::TeacherWrapUpService;

namespace {

// Made once and kept for the whole run, so the service and the pin taken from it in pairing()
// refer to the same certificate. A new one for each call would never match its own pin.
const SelfSigned& serviceIdentity() {
    static const SelfSigned identity = SelfSigned::make();
    return identity;
}

// Comes from its own make() call. Used for a pin, it gives a pairing that reaches the right
// service but expects the wrong certificate; used for a service, it gives one that a correct pin
// must refuse.
const SelfSigned& otherIdentity() {
    static const SelfSigned identity = SelfSigned::make();
    return identity;
}

// The default text is long enough to pass the client's check for too little speech. Tests that
// want that refusal pass a shorter text and leave the other fields as they are.
TeacherDeviceTranscript transcript(const QString& text = QStringLiteral("We worked on the C major scale and barre "
                                                                        "chords today.")) {
    TeacherDeviceTranscript t;
    t.text = text;
    t.localeIdentifier = QStringLiteral("en-US");
    t.duration = 1800;
    t.complete = true;
    t.createdAt = date("2026-03-04T16:00:00Z");
    return t;
}

// A body that is not a JSON object comes back as an empty object, so the checks on its fields fail
// instead of crashing.
QJsonObject bodyOf(const LoopbackHttps::Request& r) { return QJsonDocument::fromJson(r.body).object(); }

// Goes through the written bytes, because the application's JSON value and Qt's are separate
// types. The service then holds the same JSON the application would write.
QJsonObject qjson(const common::json::Value& v) { return QJsonDocument::fromJson(common::json::writeBytes(v)).object(); }

// Short waits and a real clock: the retry's pauses and a silent server's time-out.
class ClientTest : public ::testing::Test {
protected:
    // The timing is installed before any client is made. If the service can't listen, the fatal
    // assertion keeps the test body from running.
    void SetUp() override {
        TeacherTiming timing;
        timing.clock = &m_clock;
        // The pauses between attempts are counted in this unit, so tests that use up all their
        // attempts still finish quickly.
        timing.retryUnit = std::chrono::milliseconds(5);
        timing.pollInterval = std::chrono::milliseconds(5);
        TeacherTiming::install(timing);
        ASSERT_TRUE(service.listen());
    }
    // Takes back the timing that points at m_clock before the fixture, and the clock with it, is
    // destroyed.
    void TearDown() override { TeacherTiming::restore(); }

    // Address and token are the running service's own, and only the pin follows the argument.
    // Passing otherIdentity() therefore gives a pairing whose certificate check is the one thing
    // that can fail.
    TeacherPairing pairing(const SelfSigned& identity = serviceIdentity()) const {
        return {1, service.endpoint(), service.token, TeacherWrapUpService::pin(identity)};
    }
    std::unique_ptr<TeacherClient> client(const TeacherPairing& p) const { return std::make_unique<TeacherClient>(p); }
    std::unique_ptr<TeacherClient> client() const { return client(pairing()); }

    TeacherWrapUpService service{serviceIdentity()};

private:
    common::SystemClock m_clock;
};

template <class T>
QString failureOf(QCoro::Task<T>&& task) {
    try {
        testsupport::await(std::move(task));
        return QStringLiteral("ok");
    } catch (const common::UserFacingError& e) {
        return e.message();
    }
}

// Like failureOf, but for tests that care about the kind of failure and not its wording. Any other
// exception passes through.
TeacherNetworkError::Code networkCode(QCoro::Task<QByteArray>&& task) {
    try {
        testsupport::await(std::move(task));
    } catch (const TeacherNetworkError& e) {
        return e.code();
    }
    // Success is recorded as a failure here, because the value returned below is an ordinary code
    // that a caller could mistake for a real result.
    ADD_FAILURE() << "the request did not fail with a network error";
    return TeacherNetworkError::Code::other;
}

} // namespace

// ---- the pin ----

TEST_F(ClientTest, PinnedSelfSignedCertificateIsTrustedAndTheTokenSent) {
    auto c = client();
    const QByteArray body = testsupport::await(c->dataRequest(QStringLiteral("/health"), "GET"));
    EXPECT_TRUE(QJsonDocument::fromJson(body).object().contains("capabilities"));
    ASSERT_EQ(service.server.lastRequests.size(), 1);
    const auto& sent = service.server.lastRequests.first();
    // The service keeps header names in lower case, so they are looked up that way.
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + service.token.toUtf8());
    // Sent on this GET too, although it has no body.
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
}

TEST_F(ClientTest, UpperCasePinStillMatches) {
    TeacherPairing p = pairing();
    // The pin is hexadecimal text, so the case of its letters must not decide whether it matches.
    p.certificateSHA256 = p.certificateSHA256.toUpper();
    auto c = client(p);
    EXPECT_NO_THROW(testsupport::await(c->dataRequest(QStringLiteral("/health"), "GET")));
}

TEST_F(ClientTest, AnotherCertificateIsRefusedBeforeAnyRequestIsSent) {
    // The pin of another certificate: the handshake completes, the pin does not match, and the
    // request never reaches the service. A refusal says the certificate changed and what to do,
    // and is not repeated.
    auto c = client(pairing(otherIdentity()));
    EXPECT_EQ(networkCode(c->dataRequest(QStringLiteral("/students"), "GET")),
              TeacherNetworkError::Code::certificateChanged);
    EXPECT_EQ(failureOf(c->dataRequest(QStringLiteral("/students"), "GET")),
              QStringLiteral("The teacher computer's certificate has changed since pairing, so nothing was sent. If you "
                             "reinstalled or reset its setup, import its new pairing file; otherwise check that you are "
                             "connected to your own computer."));
    // Covers both calls above: neither of them, nor any repeat, got as far as a request.
    EXPECT_TRUE(service.server.requests.isEmpty());
}

TEST_F(ClientTest, ATrustedCertificateIsStillRefusedWithoutItsPin) {
    // The service's certificate made trusted, so the handshake raises no TLS error: the pin is
    // checked again when the handshake completes, and the request still never reaches it.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(serviceIdentity().certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    auto refused = client(pairing(otherIdentity()));
    EXPECT_EQ(networkCode(refused->dataRequest(QStringLiteral("/students"), "GET")),
              TeacherNetworkError::Code::certificateChanged);
    EXPECT_TRUE(service.server.requests.isEmpty());
    // With the same trust in place the right pin succeeds, which shows that the refusal above came
    // from the pin alone.
    auto pinned = client();
    EXPECT_NO_THROW(testsupport::await(pinned->dataRequest(QStringLiteral("/health"), "GET")));
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST_F(ClientTest, EveryConnectionIsCheckedAgainstThePin) {
    // The service closes each connection, so the second request makes a new one: its
    // certificate (now another) is checked again.
    auto c = client();
    testsupport::await(c->dataRequest(QStringLiteral("/health"), "GET"));
    service.server.stop();
    TeacherWrapUpService impostor(otherIdentity());
    // Tries the port just given up, so that only the certificate changes, and takes another if
    // that one can't be had.
    ASSERT_TRUE(impostor.server.listen(service.server.port()) || impostor.listen());
    TeacherPairing p = pairing();
    // The pairing keeps the first service's pin and takes only the address of the second, wherever
    // it ended up listening.
    p.endpoint = impostor.endpoint();
    auto moved = client(p);
    EXPECT_EQ(networkCode(moved->dataRequest(QStringLiteral("/students"), "GET")),
              TeacherNetworkError::Code::certificateChanged);
    EXPECT_TRUE(impostor.server.requests.isEmpty());
}

TEST_F(ClientTest, AClientSendsNothingOnceAnotherPairingIsStored) {
    MemoryKeychain keychain;
    // Replaces the keychain for the whole process with one that lives in this test, so saving a
    // pairing leaves the real one alone. It has to be uninstalled before the local object goes
    // away.
    Keychain::install(&keychain);
    auto c = client();
    testsupport::await(c->dataRequest(QStringLiteral("/health"), "GET"));
    // Address and token stay the same and only the pin differs, so the client must notice a change
    // in that field by itself.
    TeacherPairing changed = pairing(otherIdentity());
    testsupport::await(TeacherClient::savePairing(changed));
    // The client was built from the earlier pairing and had just worked. The refusal comes before
    // any connection, so the message asks for pairing and doesn't speak of a certificate.
    EXPECT_EQ(failureOf(c->dataRequest(QStringLiteral("/students"), "GET")),
              QStringLiteral("Pair the teacher computer first."));
    EXPECT_EQ(service.server.requests, QStringList{QStringLiteral("/health")});
    // A client built from the new pairing refuses this service's certificate.
    auto fresh = client(changed);
    EXPECT_EQ(networkCode(fresh->dataRequest(QStringLiteral("/students"), "GET")),
              TeacherNetworkError::Code::certificateChanged);
    Keychain::install(nullptr);
}

TEST_F(ClientTest, AnInvalidPairingBuildsNoClient) {
    TeacherPairing p = pairing();
    // All other fields are those of a working pairing, so the 31-character token is the one reason
    // for the refusal. The constructor itself throws, before a request can be made.
    p.token = QString(31, QLatin1Char('t'));
    EXPECT_EQ(outcome([&] { TeacherClient c(p); }), QStringLiteral("Invalid local computer pairing file."));
}

// ---- requests and replies ----

TEST_F(ClientTest, OnlyStatus200IsAccepted) {
    // Other success codes and a redirect are refused just like errors: 201 and 204 don't count as
    // done, and 302 is not followed.
    for (const int status : {201, 204, 302, 401, 404, 500}) {
        SCOPED_TRACE(status);
        // Takes over every path of the service, and copies the status so that the handler doesn't
        // depend on the loop variable.
        service.server.handler = [status](const LoopbackHttps::Request&) {
            return LoopbackHttps::Response::of(status, "{}");
        };
        auto c = client();
        EXPECT_EQ(failureOf(c->dataRequest(QStringLiteral("/students"), "GET")),
                  QStringLiteral("The paired computer could not accept the request. Recording retained."));
    }
}

TEST_F(ClientTest, TheEndpointsOwnPathIsReplaced) {
    TeacherPairing p = pairing();
    // Only the host and port of the endpoint are used: the request arrives at /students and not at
    // /service/v1/students.
    p.endpoint += QStringLiteral("/service/v1/");
    auto c = client(p);
    testsupport::await(c->roster(false));
    EXPECT_EQ(service.server.requests, QStringList{QStringLiteral("/students")});
}

TEST_F(ClientTest, ReadsAndTheCatalogueUploadAreRepeatedAfterADroppedConnection) {
    struct Case {
        QByteArray method;
        QString path;
        int attempts;
    };
    // Reading the roster and uploading the catalogue may be tried three times. The two job
    // requests are sent once, and a lost reply is reported straight away, even though the service
    // may already have acted on it.
    for (const Case& c : {Case{"GET", QStringLiteral("/students"), 3}, Case{"POST", QStringLiteral("/materials"), 3},
                          Case{"POST", QStringLiteral("/jobs/abc"), 1}, Case{"PUT", QStringLiteral("/jobs/abc/transcript"), 1}}) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case counts from zero, since the service is shared by all four.
        service.server.requests.clear();
        // Cut short after the reply began: the network layer itself resends a request whose
        // connection closed before any answer, so only a reply cut short counts our attempts.
        service.server.faults[c.path] = LoopbackHttps::Fault::cutShort;
        auto client = this->client();
        const std::optional<QByteArray> body = c.method == "GET" ? std::nullopt : std::optional<QByteArray>("{}");
        EXPECT_EQ(networkCode(client->dataRequest(c.path, c.method, body)),
                  TeacherNetworkError::Code::networkConnectionLost);
        EXPECT_EQ(service.server.requests.count(c.path), c.attempts);
    }
}

TEST_F(ClientTest, AReadCutShortTwiceReturnsTheThirdReply) {
    service.server.faults[QStringLiteral("/students")] = LoopbackHttps::Fault::cutShort;
    // Two attempts are spoiled and the third goes through, which is also the last one allowed.
    // Three spoiled replies would have failed the call.
    service.server.faultsLeft[QStringLiteral("/students")] = 2;
    auto c = client();
    const TeacherRoster roster = testsupport::await(c->roster(false));
    EXPECT_EQ(roster.revision, 1);
    EXPECT_EQ(service.server.requests.count(QStringLiteral("/students")), 3);
}

TEST_F(ClientTest, AReadThatTimesOutIsRepeatedTwiceThenFails) {
    // Virtual time: each attempt times out only once the service has its request, and each
    // pause passes only once the client waits in it, however slow the machine.
    common::VirtualClock clock;
    // Starts from the fixture's timing and changes only the clock, so the other settings stay.
    TeacherTiming timing = TeacherTiming::current();
    timing.clock = &clock;
    TeacherTiming::install(timing);
    service.server.faults[QStringLiteral("/students")] = LoopbackHttps::Fault::silent;
    auto c = client();
    std::optional<TeacherNetworkError::Code> code;
    // The lambda captures by reference and is kept in a named variable, because its captures live
    // in the lambda object and the coroutine still uses them after each wait. A temporary would be
    // gone by then.
    auto request = [&]() -> QCoro::Task<> {
        try {
            co_await c->dataRequest(QStringLiteral("/students"), "GET");
        } catch (const TeacherNetworkError& e) {
            code = e.code();
        }
    };
    // Runs up to its first wait and then goes on whenever waitUntil lets events through, so the
    // loop below can move the clock while the request is pending.
    auto running = request();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return service.server.requests.count(QStringLiteral("/students")) == attempt; }));
        // Time moves only here and at the pause below. In all that makes 60 s for the first
        // attempt, 1 s of pause, 60 s, 2 s of pause, and a last 60 s.
        clock.advance(std::chrono::seconds(60));
        // No pause follows the third attempt, so waiting for a sleeper after it would never
        // succeed.
        if (attempt < 3) {
            // The time-out's wait has ended; the pause before the repeat is the one sleeper left.
            ASSERT_TRUE(testsupport::waitUntil([&] { return clock.pendingSleepers() == 1; }));
            clock.advance(std::chrono::seconds(attempt));
        }
    }
    // The code is set only when the request ends with a network error, so it is awaited before it
    // is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, TeacherNetworkError::Code::timedOut);
    EXPECT_EQ(service.server.requests.count(QStringLiteral("/students")), 3);
}

TEST_F(ClientTest, AnUnreachableHostIsRepeated) {
    QTcpServer closed;
    // Listening for a moment gets a free port from the system. Closed again, it has nothing behind
    // it, so the connection is refused at once instead of timing out.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TeacherPairing p = pairing();
    p.endpoint = QStringLiteral("https://127.0.0.1:%1").arg(port);
    auto c = client(p);
    EXPECT_EQ(networkCode(c->dataRequest(QStringLiteral("/students"), "GET")),
              TeacherNetworkError::Code::cannotConnectToHost);
}

TEST(TeacherClientText, HistoryPagePathsAndDecimals) {
    // A bound that is not given is left out of the query entirely, while the cursor is written
    // even when it is 0.
    EXPECT_EQ(TeacherClient::historyPagePath(0, std::nullopt, std::nullopt), QStringLiteral("/lessons?cursor=0"));
    // Large times are written as plain digits with a decimal part, not with an exponent, and a
    // whole number keeps its ".0".
    EXPECT_EQ(TeacherClient::historyPagePath(7, std::nullopt, 800000000.0),
              QStringLiteral("/lessons?cursor=7&through=800000000.0"));
    EXPECT_EQ(TeacherClient::historyPagePath(2, 12.5, 13.0), QStringLiteral("/lessons?cursor=2&since=12.5&through=13.0"));
    EXPECT_EQ(TeacherClient::decimalText(0.1), QStringLiteral("0.1"));
    // All the digits of a fraction survive, so a time sent back to the computer is the one it was
    // compared with.
    EXPECT_EQ(TeacherClient::decimalText(787654321.123), QStringLiteral("787654321.123"));
}

TEST(TeacherClientText, CatalogueIdentityIgnoresOrderButNotIds) {
    std::vector<TeacherMaterial> catalogue = {material(1), material(2), material(3)};
    const QString identity = TeacherClient::catalogueIdentity(catalogue);
    EXPECT_EQ(identity.size(), 64);
    // Reversing the list must not change the identity, so the same entries in another order don't
    // call for a new upload.
    std::reverse(catalogue.begin(), catalogue.end());
    EXPECT_EQ(TeacherClient::catalogueIdentity(catalogue), identity);
    catalogue.pop_back();
    EXPECT_NE(TeacherClient::catalogueIdentity(catalogue), identity);
}

// ---- operations ----

TEST_F(ClientTest, HandshakeUploadsTheCatalogueOnlyWhenTheComputerHoldsAnother) {
    auto c = client();
    testsupport::await(c->registerMaterials());
    // Checked before the upload is looked at, so that a missing one stops the test here.
    ASSERT_EQ(service.catalogueUploads, 1);
    const auto uploads = service.sent("POST", QStringLiteral("/materials"));
    ASSERT_EQ(uploads.size(), 1);
    const auto list = QJsonDocument::fromJson(uploads.first().body).array();
    ASSERT_EQ(std::size_t(list.size()), TeacherMaterialCatalog::all().size());
    // The list goes out in catalogue order although the identity ignores order, and the ids are
    // written in upper case.
    EXPECT_EQ(list.first().toObject().value("id").toString(),
              common::uuids::upper(TeacherMaterialCatalog::all().front().id)); // catalogue order
    EXPECT_EQ(*service.catalogueIdentity, TeacherClient::catalogueIdentity(TeacherMaterialCatalog::all()));

    // The service now reports the identity the client computes, so the second handshake ends
    // without an upload.
    testsupport::await(c->registerMaterials());
    EXPECT_EQ(service.catalogueUploads, 1);

    // The identity is compared exactly, unlike the pin: the same digits in upper case count as
    // another catalogue, and it is sent again.
    service.catalogueIdentity = service.catalogueIdentity->toUpper();
    testsupport::await(c->registerMaterials());
    EXPECT_EQ(service.catalogueUploads, 2);
}

TEST_F(ClientTest, HandshakeRefusesAnEngineWithoutEveryCapability) {
    // One missing capability is enough to be refused, with all the others still offered.
    service.capabilities.removeAll(QStringLiteral("device-transcript-v1"));
    auto c = client();
    EXPECT_EQ(failureOf(c->registerMaterials()),
              QStringLiteral("Update Local AI on your computer: open Veltrane → Local AI → Setup & repair → Install "
                             "local engine. Your recording and saved notes are retained."));
    // The handshake stops at the first reply, so the catalogue is not sent to an engine that can't
    // use it.
    EXPECT_EQ(service.server.requests, QStringList{QStringLiteral("/health")});
}

TEST_F(ClientTest, StudentsPreferencesAndHistory) {
    service.students.append(qjson(student(1).toJson()));
    service.preferences = {{"teacherName", "Ms Rivera"}, {"preferredSender", "rivera@example.com"}};
    auto c = client();
    // Passing true asks for a refresh, which shows up as refresh=1 in the path. With false the
    // path is plain /students.
    const TeacherRoster roster = testsupport::await(c->roster(true));
    ASSERT_EQ(roster.students.size(), 1u);
    EXPECT_EQ(roster.students.front(), student(1));
    EXPECT_EQ(service.server.requests.last(), QStringLiteral("/students?refresh=1"));

    // The reply to a save is the whole roster and not just the saved student, with the revision
    // moved on from 1 to 2.
    const TeacherRoster after = testsupport::await(c->saveStudent(student(2, QStringLiteral("Bo"))));
    EXPECT_EQ(after.students.size(), 2u);
    EXPECT_EQ(after.revision, 2);

    const auto preferences = testsupport::await(c->teacherPreferences());
    EXPECT_EQ(preferences.at(QStringLiteral("teacherName")), QStringLiteral("Ms Rivera"));

    // A number where text is expected must be refused. Any failure will do here, so the message is
    // not compared.
    service.preferences = {{"teacherName", 3}};
    EXPECT_NE(failureOf(c->teacherPreferences()), QStringLiteral("ok"));

    TeacherLesson archived = savedLesson(1);
    archived.archivedAt = date("2026-03-05T10:00:00Z");
    // The entry repeats the digest of its result, so both have to come from the same lesson.
    QJsonObject entry{{"id", common::uuids::upper(archived.id)},
                      {"student", qjson(student(1).toJson())},
                      {"createdAt", 794000000.0},
                      {"revision", QString(64, QLatin1Char('r'))},
                      {"resultDigest", archived.result->digest},
                      {"audioDeleted", true},
                      {"result", qjson(archived.result->toJson())}};
    service.history.append(entry);
    const TeacherHistoryPage page = testsupport::await(c->historyPage(0, std::nullopt, std::nullopt));
    ASSERT_EQ(page.items.size(), 1u);
    // No cursor means there is no further page.
    EXPECT_FALSE(page.nextCursor);
    const TeacherHistoryEntry fetched = testsupport::await(c->historyLesson(archived.id));
    EXPECT_EQ(fetched.result, archived.result);
    // The entry carries its id in upper case, while the path asks for it in lower case.
    EXPECT_EQ(service.server.requests.last(), QStringLiteral("/lessons/") + common::uuids::lower(archived.id));

    const QUuid operation = testsupport::uuid(77);
    // Whether to archive is read from the lesson: a date in archivedAt sends true, and clearing it
    // sends false. The operation id comes from the caller and goes out unchanged, even when it is
    // used twice.
    testsupport::await(c->archiveHistory(archived, operation));
    archived.archivedAt.reset();
    testsupport::await(c->archiveHistory(archived, operation));
    ASSERT_EQ(service.archivePushes.size(), 2);
    EXPECT_EQ(service.archivePushes[0], (QJsonObject{{"operationID", common::uuids::lower(operation)}, {"archived", true}}));
    EXPECT_EQ(service.archivePushes[1].value("archived"), QJsonValue(false));
}

TEST_F(ClientTest, JobCreationSendsTheLessonsMetadata) {
    TeacherLesson l = lesson(1);
    l.materials = {material(1)};
    l.previousNotes = QStringLiteral("Keep the wrist loose.");
    auto c = client();
    const TeacherJobState job = testsupport::await(c->create(l));
    // Job ids are written in lower case, in the path as well as in the reply, while the student's
    // id in the body is in upper case.
    EXPECT_EQ(job.id, common::uuids::lower(l.id));
    const auto sent = service.sent("POST", QStringLiteral("/jobs/") + common::uuids::lower(l.id));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject metadata = bodyOf(sent.first());
    EXPECT_EQ(metadata.value("studentID").toString(), common::uuids::upper(l.student.id));
    EXPECT_EQ(metadata.value("processingInput").toString(), QStringLiteral("device-transcript-v1"));
    EXPECT_EQ(metadata.value("createdAt").toDouble(), l.createdAt.seconds);
    EXPECT_EQ(metadata.value("previousNotes").toString(), l.previousNotes);
    // A lesson without a teacher's name leaves the key out altogether instead of sending an empty
    // one.
    EXPECT_FALSE(metadata.contains("teacherName"));
    EXPECT_EQ(metadata.value("materials").toArray().size(), 1);

    l.teacherName = QStringLiteral("Ms Rivera");
    // Creating the job again for the same lesson posts to the same path, so the newest of the
    // requests is the one to read.
    testsupport::await(c->create(l));
    EXPECT_EQ(bodyOf(service.sent("POST", QStringLiteral("/jobs/") + common::uuids::lower(l.id)).last())
                  .value("teacherName")
                  .toString(),
              QStringLiteral("Ms Rivera"));
}

TEST_F(ClientTest, TranscriptUploadIsConfirmedByIdAndDigest) {
    TeacherLesson l = lesson(1);
    auto c = client();
    // Without a transcript the call fails on the lesson itself, before a job is looked for.
    EXPECT_EQ(failureOf(c->submitTranscript(l)), QStringLiteral("Saved transcript is missing."));

    // The transcript is marked complete, so the refusal comes from its short text.
    l.deviceTranscript = transcript(QStringLiteral("too short"));
    EXPECT_EQ(failureOf(c->submitTranscript(l)),
              QStringLiteral("Transcription is incomplete or contains too little speech. Recording retained; retry "
                             "transcription."));
    // Both refusals above were made locally, without even opening the job.
    EXPECT_TRUE(service.server.requests.isEmpty());

    l.deviceTranscript = transcript();
    // Keeps the job from finishing at once, so the reply to the upload still says that it is being
    // processed.
    service.pollsBeforeComplete = 1;
    testsupport::await(c->create(l));
    const TeacherJobState job = testsupport::await(c->submitTranscript(l));
    EXPECT_EQ(job.state, QStringLiteral("processing"));
    const QString path = QStringLiteral("/jobs/") + common::uuids::lower(l.id) + QStringLiteral("/transcript");
    QJsonObject payload = bodyOf(service.sent("PUT", path).last());
    EXPECT_EQ(payload.value("source").toString(), QStringLiteral("on-device-speech"));
    EXPECT_EQ(payload.value("version").toInt(), 1);
    // No notes and an empty list are told apart: here the key is missing, while the empty list set
    // next must arrive as an empty array.
    EXPECT_FALSE(payload.contains("recognitionNotes"));

    l.deviceTranscript->recognitionNotes = QStringList{};
    testsupport::await(c->submitTranscript(l));
    payload = bodyOf(service.sent("PUT", path).last());
    EXPECT_EQ(payload.value("recognitionNotes"), QJsonValue(QJsonArray{}));

    // An accepted request is not enough. The reply must also name the digest of the text that was
    // sent, or the upload counts as unconfirmed and can be tried again.
    service.confirmWrongDigest = true;
    EXPECT_EQ(failureOf(c->submitTranscript(l)),
              QStringLiteral("The computer did not confirm this transcript. Saved text will retry; no audio is "
                             "uploaded."));
}

TEST_F(ClientTest, TranscriptConfirmationAcceptsAnUpperCaseJobId) {
    TeacherLesson l = lesson(1);
    l.deviceTranscript = transcript();
    // A copy of the service's own handler, taken before it is replaced, so the new one can call it
    // without calling itself.
    const auto answer = service.server.handler;
    service.server.handler = [answer](const LoopbackHttps::Request& r) {
        LoopbackHttps::Response response = answer(r);
        QJsonObject o = QJsonDocument::fromJson(response.body).object();
        // Only the id is changed and the digest is left alone, so the case of the letters is all
        // that could make the confirmation fail. The reply to create() passes through here too.
        o["id"] = o.value("id").toString().toUpper();
        response.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return response;
    };
    auto c = client();
    testsupport::await(c->create(l));
    EXPECT_NO_THROW(testsupport::await(c->submitTranscript(l)));
}
