/*
 * Runs the cloud client's prepare() against a fake job service and checks both the requests that
 * go out and the result or failure text that comes back. A test first arranges the fake: a job it
 * already keeps, the states a new job will pass through, or a canned reply for one route. It then
 * calls prepare() and compares the outcome with the request log and with the seconds moved on the
 * test clock. The fake's jobs, log and overrides last for the whole test, so a test with several
 * rounds clears what would disturb the next one.
 */
#include "CloudTestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QCryptographicHash>
#include <QJsonArray>

using namespace cloudtest;

namespace {

// Expected in two situations: a job that ended in a state such as "failed", and a finished packet
// whose version, lesson or digests do not fit.
const QString kNotComplete =
    QStringLiteral("Cloud wrap-up is not complete. Saved transcript retained; check its status before retrying.");
// Expected when the polls run out while the job is still queued.
const QString kPending = QStringLiteral(
    "The cloud wrap-up is still pending. Your complete transcript is saved; Finish / retry checks the same lesson "
    "without transcribing again.");
// Expected as soon as a poll reports "uncertain"; the client stops waiting there.
const QString kUncertain = QStringLiteral(
    "The cloud service could not confirm completion. Your complete transcript and recording are saved. Contact "
    "support before creating another copy of this lesson.");
// Expected when the packet is otherwise acceptable but lists too many materials, or one that has
// no source in the lesson or catalogue.
const QString kMaterials = QStringLiteral("Cloud materials did not match the lesson. Saved transcript retained");

class CloudJobs : public CloudTest {
protected:
    // The session must be stored before a client is built, because the client reads it when it
    // starts.
    CloudJobs() { storeSession(fake.issueSession(account)); }

    // The blanks matter. The mail must greet "Ada" although the name starts with spaces and has a
    // double space inside, and the transcript ends in a line break and two spaces, which go out
    // unchanged while the packet's digest is taken over the trimmed text.
    static TeacherLesson lesson() {
        TeacherLesson l = teacherfixtures::lesson(1, teacherfixtures::student(1, QStringLiteral("  Ada  Byron King")));
        TeacherDeviceTranscript t;
        t.text = QStringLiteral("We played the shuffle groove and worked on the fills at eighty.\n  ");
        t.localeIdentifier = QStringLiteral("en_US");
        t.duration = 1800;
        t.complete = true;
        l.deviceTranscript = t;
        l.teacherName = QStringLiteral("Ms. Rivera");
        return l;
    }
    // Lower case without braces is also the form of the key in fake.jobs, see finishedJob.
    QString lessonPath(const TeacherLesson& l) const {
        return QStringLiteral("/jobs/") + l.id.toString(QUuid::WithoutBraces).toLower();
    }
    // Returns nothing on success and the failure text otherwise. A new client is built for each
    // call, so a session stored between two calls is picked up by the second. A given `result` is
    // overwritten on failure too and never keeps the value of an earlier call.
    std::optional<QString> prepare(const TeacherLesson& l, std::optional<TeacherResult>* result = nullptr) {
        auto cloud = client();
        std::optional<TeacherResult> value;
        auto failure = run(cloud->prepare(l), value);
        if (result)
            *result = value;
        return failure;
    }
    // `route` is the method, a space and the path, as in "POST /jobs". The reply stands in for the
    // service's own answer `count` times, after which the fake answers by itself again.
    void answer(const QString& route, int status, QByteArray body, int count = 1) {
        HttpReply r;
        r.status = status;
        r.body = std::move(body);
        fake.overrides[route] = {r, count};
    }
    // The job the service already keeps for the lesson, finished with `packet` changed by `edit`.
    void finishedJob(const TeacherLesson& l, const std::function<void(QJsonObject&)>& edit) {
        FakeCloudService::Job job;
        job.lessonID = l.id;
        job.states = {QStringLiteral("complete")};
        job.submission = {{"lessonID", l.id.toString(QUuid::WithoutBraces).toLower()},
                          {"transcript", l.deviceTranscript->text}};
        // The packet is made from the lesson's own submission first, so an edit spoils one thing
        // in a packet that otherwise matches.
        QJsonObject packet = FakeCloudService::packetFor(job.submission);
        edit(packet);
        job.packet = packet;
        // Assigning replaces an earlier job of the same lesson, so a loop can call this again
        // without clearing the jobs.
        fake.jobs[l.id.toString(QUuid::WithoutBraces).toLower()] = job;
    }
};

} // namespace

TEST_F(CloudJobs, submitsTheLessonAndFollowsItsJobToComplete) {
    TeacherLesson l = lesson();
    const TeacherMaterial catalogue = TeacherMaterialCatalog::all().front();
    // One material of each kind: the catalogue's is sent by its id alone, the teacher's own is
    // sent in full under customMaterials.
    l.materials = {catalogue, teacherfixtures::material(1)};
    l.deviceTranscript->recognitionNotes = QStringList();
    // Thirteen notes, "note 0" to "note 12", are one more than a request carries. The first twelve
    // are kept, so the last one sent is "note 11".
    for (int i = 0; i < 13; ++i)
        *l.deviceTranscript->recognitionNotes << QStringLiteral("note %1").arg(i);
    // One state per answer: the creation reports queued, the first poll dispatched, the second
    // complete.
    fake.newJobStates = {QStringLiteral("queued"), QStringLiteral("dispatched"), QStringLiteral("complete")};
    std::optional<TeacherResult> result;
    EXPECT_EQ(prepare(l, &result), std::nullopt);

    // Look-up (404), creation, then two polls 3 s apart.
    ASSERT_EQ(fake.log.size(), 4u);
    EXPECT_EQ(fake.log[0].path, lessonPath(l));
    EXPECT_EQ(fake.log[1].method, "POST");
    EXPECT_EQ(fake.log[1].path, QStringLiteral("/jobs"));
    // The client pauses before each poll, the first included: 2 polls x 3 s = 6 s.
    EXPECT_EQ(secondsMoved, 6);
    const QJsonObject sent = fake.log[1].json();
    // Version 3 goes with recognition notes; a lesson without them is sent as version 2.
    EXPECT_EQ(sent.value("version").toInt(), 3);
    EXPECT_EQ(sent.value("lessonID").toString(), l.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(sent.value("transcript").toString(), l.deviceTranscript->text);
    EXPECT_EQ(sent.value("durationSeconds").toDouble(), 1800.0);
    EXPECT_EQ(sent.value("instrument").toString(), QStringLiteral("Guitar"));
    EXPECT_EQ(sent.value("materialIDs").toArray(), QJsonArray{catalogue.id.toString(QUuid::WithoutBraces).toLower()});
    ASSERT_EQ(sent.value("customMaterials").toArray().size(), 1);
    EXPECT_EQ(sent.value("customMaterials").toArray()[0].toObject().value("title").toString(), QStringLiteral("C major scale"));
    EXPECT_EQ(sent.value("consentVersion").toString(), QStringLiteral("text-only-openai-v1"));
    EXPECT_EQ(sent.value("recognitionNotes").toArray().size(), 12);
    EXPECT_EQ(sent.value("recognitionNotes").toArray().last().toString(), QStringLiteral("note 11"));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, l.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(result->transcript, l.deviceTranscript->text);
    EXPECT_EQ(result->emailTo, QStringLiteral("ada@example.com"));
    EXPECT_EQ(result->emailSubject, QStringLiteral("Your lesson wrap-up"));
    // The greeting takes the first word of the name, the steps become bullets and the teacher's
    // name closes the mail. The lesson's two materials do not appear in it.
    EXPECT_EQ(result->emailBody, QStringLiteral("Hi Ada,\n\nGreat work on the shuffle today.\n\nPractice this week:\n"
                                                "\u2022 Shuffle at 80 BPM\n\u2022 Swap the fills\n\nSee you next lesson!\n"
                                                "Ms. Rivera"));
    EXPECT_EQ(result->privateNotes, QStringLiteral("Watch the left hand."));
    EXPECT_EQ(result->digest, QString(64, QLatin1Char('a')));
    // The list must be present even when nothing was drawn: an empty list, not an absent one.
    ASSERT_TRUE(result->diagrams);
    EXPECT_TRUE(result->diagrams->empty());
    ASSERT_TRUE(result->materialWarnings);
}

// The body's optional pieces: no steps, no materials, a name of blanks, a teacher name that is
// empty or missing add nothing of their own.
TEST_F(CloudJobs, theBodyLeavesOutWhatTheLessonDoesNotHave) {
    // The first teacher name is present but empty, the second is absent; both must leave out the
    // signature line.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("   "), QString()}, {QString(), std::nullopt}};
    for (const auto& [name, teacher] : cases) {
        TeacherLesson l = lesson();
        l.student.name = name;
        l.teacherName = teacher;
        finishedJob(l, [](QJsonObject& p) {
            p["practiceSteps"] = QJsonArray();
            p["materials"] = QJsonArray();
        });
        std::optional<TeacherResult> result;
        EXPECT_EQ(prepare(l, &result), std::nullopt);
        ASSERT_TRUE(result);
        // The greeting keeps its comma without a name, while the practice heading and the
        // signature go together with their blank lines.
        EXPECT_EQ(result->emailBody, QStringLiteral("Hi ,\n\nGreat work on the shuffle today.\n\nSee you next lesson!"))
            << teacher.has_value();
    }
}

TEST_F(CloudJobs, aRetryResumesTheLessonsJobInsteadOfCreatingAnother) {
    TeacherLesson l = lesson();
    finishedJob(l, [](QJsonObject&) {});
    std::optional<TeacherResult> result;
    EXPECT_EQ(prepare(l, &result), std::nullopt);
    EXPECT_EQ(fake.log.size(), 1u); // found complete at once: no creation, no pause
    EXPECT_EQ(secondsMoved, 0);
    // Without notes, version 2 and no notes key; no materials, two empty arrays.
    fake.jobs.clear();
    fake.log.clear();
    fake.newJobStates = {QStringLiteral("complete")};
    EXPECT_EQ(prepare(l), std::nullopt);
    // With the job gone the look-up finds nothing, so entry 0 is the look-up and entry 1 the
    // creation. The log was cleared above to make these positions hold.
    const QJsonObject sent = fake.log[1].json();
    EXPECT_EQ(sent.value("version").toInt(), 2);
    EXPECT_FALSE(sent.contains("recognitionNotes"));
    EXPECT_EQ(sent.value("materialIDs").toArray(), QJsonArray());
    EXPECT_EQ(sent.value("customMaterials").toArray(), QJsonArray());
}

TEST_F(CloudJobs, anUncertainOrUnfinishedJobGivesNoResult) {
    TeacherLesson l = lesson();
    // The creation answers queued and the first poll uncertain, which makes three requests with
    // the look-up.
    fake.newJobStates = {QStringLiteral("queued"), QStringLiteral("uncertain")};
    EXPECT_EQ(prepare(l), kUncertain);
    EXPECT_EQ(fake.log.size(), 3u);

    // The state is compared exactly: "Complete" with a capital is not a finished job.
    for (const char* state : {"failed", "Complete", "expired"}) {
        fake.jobs.clear();
        fake.log.clear();
        fake.newJobStates = {QString::fromLatin1(state)};
        EXPECT_EQ(prepare(l), kNotComplete) << state;
        EXPECT_EQ(fake.log.size(), 2u) << state; // no polling
    }

    fake.jobs.clear();
    fake.log.clear();
    // The uncertain job above already moved the clock by one pause, which would spoil the total
    // below.
    secondsMoved = 0;
    // The last state of the list repeats, so the job stays queued however often it is polled.
    fake.newJobStates = {QStringLiteral("queued")};
    EXPECT_EQ(prepare(l), kPending);
    EXPECT_EQ(fake.log.size(), 62u); // look-up, creation and 60 polls
    // 60 polls x 3 s = 180 s.
    EXPECT_EQ(secondsMoved, 180);
}

TEST_F(CloudJobs, refusesAPacketThatDoesNotBelongToTheLesson) {
    TeacherLesson l = lesson();
    // Each edit breaks one field. Version 2 is valid for a request but not for a packet, and the
    // lengths 63 and 65 enclose the 64 characters a digest must have.
    const std::vector<std::pair<const char*, std::function<void(QJsonObject&)>>> cases = {
        {"version 2", [](QJsonObject& p) { p["version"] = 2; }},
        {"another lesson", [](QJsonObject& p) { p["lessonID"] = "00000000-0000-4000-8000-000000000999"; }},
        {"digest in capitals", [](QJsonObject& p) { p["transcriptSHA256"] = p["transcriptSHA256"].toString().toUpper(); }},
        {"untrimmed transcript's digest",
         [&](QJsonObject& p) {
             // A correct SHA-256 in the right form, but over the text with its trailing line break
             // and spaces, so it differs from the digest of the trimmed text.
             p["transcriptSHA256"] = QString::fromLatin1(
                 QCryptographicHash::hash(l.deviceTranscript->text.toUtf8(), QCryptographicHash::Sha256).toHex());
         }},
        {"63-character digest", [](QJsonObject& p) { p["digest"] = QString(63, QLatin1Char('b')); }},
        {"65-character digest", [](QJsonObject& p) { p["digest"] = QString(65, QLatin1Char('b')); }},
    };
    for (const auto& [what, edit] : cases) {
        finishedJob(l, edit);
        EXPECT_EQ(prepare(l), kNotComplete) << what;
    }
    // A packet missing a key does not decode.
    finishedJob(l, [](QJsonObject& p) { p.remove("materialWarnings"); });
    // Any failure will do here, since the text comes from the decoder.
    EXPECT_NE(prepare(l), std::nullopt);

    // Materials: at most 24, each one the lesson's, the catalogue's or spoken in the lesson.
    const auto& catalogue = TeacherMaterialCatalog::all();
    // The lists below read catalogue[0] to catalogue[24].
    ASSERT_GE(catalogue.size(), 25u);
    auto withMaterials = [&](size_t n) {
        // `n` is copied because the returned lambda runs after withMaterials has ended;
        // `catalogue` outlives both.
        return [&, n](QJsonObject& p) {
            QJsonArray list;
            for (size_t i = 0; i < n; ++i) {
                TeacherMaterial m = catalogue[i];
                // Diagrams are dropped here and in the lesson's list alike, so entry i of the
                // packet equals entry i of the lesson.
                m.diagram.reset();
                list.append(QJsonDocument::fromJson(common::json::writeBytes(m.toJson())).object());
            }
            p["materials"] = list;
        };
    };
    auto catalogueWithoutDiagrams = [&](size_t n) {
        std::vector<TeacherMaterial> lessonMaterials;
        for (size_t i = 0; i < n; ++i) {
            TeacherMaterial m = catalogue[i];
            m.diagram.reset();
            lessonMaterials.push_back(m);
        }
        return lessonMaterials;
    };
    // The lesson holds all 25 materials, so their origin is never in doubt and the count alone
    // decides: 25 are refused, 24 pass.
    l.materials = catalogueWithoutDiagrams(25);
    finishedJob(l, withMaterials(25));
    EXPECT_EQ(prepare(l), kMaterials);
    finishedJob(l, withMaterials(24));
    std::optional<TeacherResult> result;
    EXPECT_EQ(prepare(l, &result), std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->materials.size(), 24u);
    // In the mail a material is its title and its address on two lines, with a blank line before
    // the next one.
    EXPECT_TRUE(result->emailBody.contains(QStringLiteral("\n\nVeltrane materials:\n") + catalogue[0].title + '\n' +
                                           catalogue[0].url + QStringLiteral("\n\n") + catalogue[1].title));

    // A material nobody chose and nobody said is refused.
    l.materials.clear();
    // With the lesson's list empty, a material can still come from the catalogue or from the
    // transcript, and the transcript does not contain the word "Invented".
    finishedJob(l, [](QJsonObject& p) {
        p["materials"] = QJsonArray{QJsonObject{{"id", "00000000-0000-4000-8000-000000004444"},
                                                {"title", "Invented"},
                                                {"url", "https://example.com/invented"}}};
    });
    EXPECT_EQ(prepare(l), kMaterials);
}

TEST_F(CloudJobs, drawsEachDiagramOfThePacket) {
    TeacherLesson l = lesson();
    const auto& catalogue = TeacherMaterialCatalog::all();
    const auto withDiagram = std::find_if(catalogue.begin(), catalogue.end(), [](const TeacherMaterial& m) { return m.diagram.has_value(); });
    ASSERT_NE(withDiagram, catalogue.end());
    finishedJob(l, [&](QJsonObject& p) {
        QJsonArray list;
        // Writing and parsing again turns the app's JSON value into the Qt object the packet is
        // made of. The lesson has no materials of its own, so this one is accepted as the
        // catalogue's.
        list.append(QJsonDocument::fromJson(common::json::writeBytes(withDiagram->toJson())).object());
        p["materials"] = list;
    });
    std::optional<TeacherResult> result;
    EXPECT_EQ(prepare(l, &result), std::nullopt);
    ASSERT_TRUE(result && result->diagrams);
    ASSERT_EQ(result->diagrams->size(), 1u);
    const TeacherDiagramAttachment& a = result->diagrams->front();
    EXPECT_EQ(a.materialID, withDiagram->id);
    // The file name has the id in upper case, unlike the paths and bodies sent to the service.
    EXPECT_EQ(a.filename, withDiagram->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    // The data is Base64 text; decoded, it must start with the PNG signature.
    EXPECT_TRUE(QByteArray::fromBase64(a.data.toLatin1()).startsWith("\x89PNG"));
}

TEST_F(CloudJobs, failsBeforeAnyRequestWithoutConsentOrTranscript) {
    TeacherLesson l = lesson();
    const QString review = QStringLiteral("Review cloud processing and save the transcript first");
    // Consent counts only for the exact current value, so one for another version is refused just
    // like a missing one.
    environment.settings().setText(TeacherCloud::consentKey, QStringLiteral("text-only-openai-v0"));
    EXPECT_EQ(prepare(l), review);
    environment.settings().remove(TeacherCloud::consentKey);
    EXPECT_EQ(prepare(l), review);
    // Consent is valid again from here on, which leaves the transcript as the one reason to
    // refuse.
    environment.settings().setText(TeacherCloud::consentKey, TeacherCloud::consentValue);
    l.deviceTranscript.reset();
    EXPECT_EQ(prepare(l), review);
    TeacherLesson shortOne = lesson();
    // The transcript is still marked complete; its ten characters are what is refused.
    shortOne.deviceTranscript->text = QStringLiteral("Too short.");
    EXPECT_EQ(prepare(shortOne), QStringLiteral("Transcription is incomplete or contains too little speech. Recording "
                                                 "retained; retry transcription."));
    // The log was never cleared, so this covers the four calls above.
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(CloudJobs, findsOrCreatesTheJobAsTheLookUpAndCreationAnswer) {
    TeacherLesson l = lesson();
    const QString path = QStringLiteral("GET ") + lessonPath(l);
    // A look-up answered 401 or 500 is final: no creation.
    answer(path, 500, R"({"detail":"Jobs are down."})");
    EXPECT_EQ(prepare(l), QStringLiteral("Jobs are down."));
    EXPECT_EQ(fake.log.size(), 1u);
    fake.log.clear();
    answer(path, 401, R"({"detail":"Session ended."})");
    EXPECT_EQ(prepare(l), QStringLiteral("Session ended."));
    EXPECT_EQ(fake.log.size(), 1u);
    // The 401 ended the stored session, and without a new one the next prepare() would fail before
    // it reached the service.
    storeSession(fake.issueSession(account));

    // Creation answered 409: that error, no further look-up.
    fake.log.clear();
    // Nothing is overridden for the look-up, so the fake answers that it has no job and the client
    // goes on to create one.
    answer(QStringLiteral("POST /jobs"), 409, R"({"detail":"A job for this lesson exists."})");
    EXPECT_EQ(prepare(l), QStringLiteral("A job for this lesson exists."));
    EXPECT_EQ(fake.log.size(), 2u);

    // 499 is the last status passed on as it is.
    fake.log.clear();
    answer(QStringLiteral("POST /jobs"), 499, R"({"detail":"The request was closed."})");
    EXPECT_EQ(prepare(l), QStringLiteral("The request was closed."));
    EXPECT_EQ(fake.log.size(), 2u);

    // Creation answered 500 or 503, or lost: exactly one more look-up, which the job may answer.
    for (const auto& [status, dropped] : {std::pair{503, false}, std::pair{500, false}, std::pair{503, true}}) {
        fake.log.clear();
        fake.jobs.clear();
        HttpReply r = dropped ? FakeCloudService::droppedMidway() : HttpReply{};
        r.status = status;
        fake.overrides[QStringLiteral("POST /jobs")] = {r, 1};
        EXPECT_EQ(prepare(l), QStringLiteral("No job for this lesson.")) << status << dropped;
        ASSERT_EQ(fake.log.size(), 3u) << status << dropped;
        EXPECT_EQ(fake.log[2].path, lessonPath(l));
    }
    // A poll that fails ends the wait with its error.
    fake.log.clear();
    fake.jobs.clear();
    fake.newJobStates = {QStringLiteral("queued")};
    HttpReply broken;
    broken.status = 500;
    broken.body = R"({"detail":"Polling failed."})";
    // The third number lets one request pass before the fault starts. The look-up finds no job,
    // the creation answers queued, and the first poll gets the 500.
    fake.overrides[path] = {broken, 1, 1}; // the first look-up passes
    EXPECT_EQ(prepare(l), QStringLiteral("Polling failed."));
    // A GET answered with status 500 is not sent again; a repeat would show as a fourth request.
    EXPECT_EQ(fake.log.size(), 3u);
}
