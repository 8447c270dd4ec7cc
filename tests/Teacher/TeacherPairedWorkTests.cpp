// The paired computer's work for the teacher store, against our own wrap-up service on loopback
// HTTPS: roster and history syncs, a lesson from its transcript to the receipt, the failures
// that keep the recording, resuming after a quit, and regeneration.

#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "support/TeacherWrapUpService.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPairedWork.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"
#include "Common/Base64.h"

#include <QBuffer>
#include <QImage>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace teacherfixtures;
using testsupport::LoopbackHttps;
using testsupport::SelfSigned;
using testsupport::TeacherWrapUpService;

namespace {

// The function-local static makes one certificate per test process. The fixture's service and the
// default argument of pairing() both take it from here, so their pins agree. A further
// SelfSigned::make() yields a different identity, which is how the changed-certificate tests get a
// pin the service cannot match.
const SelfSigned& workIdentity() {
    static const SelfSigned identity = SelfSigned::make();
    return identity;
}

// Goes through bytes because the library's JSON values and Qt's are separate types: the value is
// written by the app's own writer, then parsed as a QJsonObject the scripted service can hold.
// Input that is not an object comes back as an empty one.
QJsonObject workJson(const common::json::Value& v) {
    return QJsonDocument::fromJson(common::json::writeBytes(v)).object();
}

// Shared on purpose by the stored transcript and the scripted transcriber, so a lesson carries the
// same words whether it starts with a transcript or gets one during the run.
const QString kSpoken = QStringLiteral("We worked on the C major scale and barre chords today.");

// A finished transcript with a fixed creation time, so that a lesson's transcript can be compared
// whole before and after a failed run.
TeacherDeviceTranscript workTranscript() {
    TeacherDeviceTranscript t;
    t.text = kSpoken;
    t.localeIdentifier = QStringLiteral("en-US");
    t.duration = 1800;
    t.complete = true;
    t.createdAt = date("2026-03-04T16:00:00Z");
    return t;
}

// The store's transcriber, scripted.
class ScriptedTranscription final : public TeacherTranscription {
public:
    // A value here means the transcriber is occupied. Setting busy from a test to an id that is
    // not the lesson's makes the lesson wait its turn.
    std::optional<QUuid> recordingID() const override { return busy; }
    std::optional<QString> message() const override { return status; }
    // Runs from start to end without suspending, so the order inside matters: busy and status are
    // set before changed() is emitted, because a listener reads both during the signal. The hints
    // are kept so a test can check what the lesson's materials contributed.
    QCoro::Task<ZaveTranscript> transcribe(QString, QUuid id, QStringList hints) override {
        ++calls;
        lastHints = hints;
        busy = id;
        status = QStringLiteral("Transcribing section 1 of 1");
        emit changed();
        // Cleared before the pause is thrown, so an interrupted transcription does not leave the
        // transcriber looking occupied for the next lesson.
        busy.reset();
        if (pause)
            throw LessonTranscriptionError::paused();
        co_return ZaveTranscript(heard);
    }

    std::optional<QUuid> busy;
    std::optional<QString> status;
    ZaveTranscript heard;
    bool pause = false;
    int calls = 0;
    QStringList lastHints;
};

// Joins a real store, real paired work and a real library folder to a scripted transcriber and a
// loopback service. A test usually saves a pairing, scripts the service, calls open(), runs a
// lesson with process(), then reads the ledger, the disk and the recorded requests.
class PairedWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::install(&keychain);
        // The timing keeps a pointer to this fixture's clock, so TearDown has to restore the
        // defaults before the fixture is gone. Waits of 5 ms let polling and retry paths run
        // through their real loops without slowing the tests.
        TeacherTiming timing;
        timing.clock = &clock;
        timing.retryUnit = std::chrono::milliseconds(5);
        timing.pollInterval = std::chrono::milliseconds(5);
        timing.transcriberWait = std::chrono::milliseconds(5);
        TeacherTiming::install(timing);
        ASSERT_TRUE(service.listen());
        // The service already holds this catalogue, so the handshake is one request.
        service.catalogueIdentity = TeacherClient::catalogueIdentity(TeacherMaterialCatalog::all());
        transcription->heard.text = kSpoken;
        transcription->heard.localeIdentifier = QStringLiteral("en-US");
        // One recognized section from 0 to 1800 covers the whole 1800 of the recording, so the
        // default transcript gives no reason to keep the audio. Tests about missing words replace
        // this coverage.
        transcription->heard.speechCoverage = LessonSpeechCoverage{1800, {{0, 1800, LessonSpeechSection::State::recognized}}};
    }
    // The store is destroyed first, while the timing and keychain it was opened under are still
    // installed. The keychain is a fixture member installed by pointer, so it must be uninstalled
    // before the member dies.
    void TearDown() override {
        store.reset();
        TeacherTiming::restore();
        Keychain::install(nullptr);
        TeacherClient::forgetRunPairing();
    }

    // Only the pin depends on the argument. With another identity the endpoint and token remain
    // correct, so a refusal can come from nothing but the certificate.
    TeacherPairing pairing(const SelfSigned& identity = workIdentity()) const {
        return {1, service.endpoint(), service.token, TeacherWrapUpService::pin(identity)};
    }
    // Saves straight through the client, past the store. Called before open(), the pairing is
    // there for the store to load; called afterwards, it is picked up by the next run, as the
    // changed-certificate lesson test shows.
    void pair(const TeacherPairing& p) { testsupport::await(TeacherClient::savePairing(p)); }
    void pair() { pair(pairing()); }

    // Opens the store over the library holding these lessons, each with its recording file.
    TeacherStore& open(std::vector<TeacherLesson> lessons = {}, std::vector<TeacherStudent> students = {}) {
        TeacherLedger ledger;
        ledger.lessons = std::move(lessons);
        ledger.students = std::move(students);
        // Replaces whatever library was on disk. A second open() in one test therefore starts from
        // the new lessons alone, and a test that imitates a restart has to build its store by hand
        // to keep the saved ledger.
        disk.save(ledger);
        // QFile creates a file but not its folder, so the Audio folder must exist before the loop.
        QDir().mkpath(disk.root() + QStringLiteral("/Audio"));
        // Walks the ledger and not the parameter, which was moved from above. The bytes written
        // are no real audio: the tests look at whether the file exists, not at what it holds.
        for (const TeacherLesson& l : ledger.lessons) {
            QFile audio(disk.audioPath(l.id));
            EXPECT_TRUE(audio.open(QIODevice::WriteOnly));
            audio.write("m4a");
        }
        TeacherPairedWork::Options options;
        options.transcription = transcription;
        // Reads the fixture's flag at each call, so a test can put the app in the background
        // without rebuilding the work.
        options.isActive = [this] { return active; };
        work = std::make_shared<TeacherPairedWork>(options);
        // The work is shared between the store and the fixture, which lets tests ask isBusy() and
        // start syncs on it directly. It has to exist before the store that takes it.
        store = std::make_unique<TeacherStore>(disk, work);
        // Loading the pairing is asynchronous. Without this wait a test could start a lesson
        // before the store knows whether it is paired.
        testsupport::await(store->pairingLoaded());
        return *store;
    }

    // Writes the app-wide choice. Processing a lesson replaces the mode stored in the lesson with
    // this one, so a cloud test has to set it here as well as on the lesson.
    void choose(const QString& mode) { environment.settings().setText(QStringLiteral("teacher.processingMode"), mode); }

    // The transcript is already stored, so a run goes straight to the service and the transcriber
    // is not called. The number fixes the id: queuedLesson(1) is testsupport::uuid(101), which the
    // dropped-connection case relies on.
    TeacherLesson queuedLesson(int n) const {
        TeacherLesson l = lesson(n);
        l.state = teacherstate::queued;
        l.deviceTranscript = workTranscript();
        return l;
    }

    // Returns a reference into the live ledger, so fetch it again after anything that may change
    // the lessons, and copy what must be compared across a run. For an unknown id the test is
    // marked failed and a static empty lesson is returned, which keeps the reference valid.
    const TeacherLesson& find(const QUuid& id) const {
        for (const TeacherLesson& l : store->ledger().lessons)
            if (l.id == id)
                return l;
        static const TeacherLesson none;
        ADD_FAILURE() << "lesson missing";
        return none;
    }

    // The teacher's Finish / retry.
    void process(const QUuid& id) {
        // Processing goes on after this call returns, so the end is seen by the lesson no longer
        // being busy. That requires the lesson to be busy by the time the call returns, or the
        // wait could pass at once. The ASSERT leaves this helper and not the test, so after a
        // timeout the test body still runs on.
        store->processLesson(id);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(id); }));
    }
    // Calls the work directly, unlike process(), because the resuming flag is passed here. True
    // stands for a run that takes up an operation the lesson already holds; false starts a new
    // one.
    void regenerate(const QUuid& id, bool resuming = false) {
        work->regenerateLesson(*store, id, resuming);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(id); }));
    }
    // Turns the recorded requests into short lines in the order they arrived. Requests without the
    // lesson's id, such as the handshake, are filtered out, and the id becomes L: a POST to
    // /jobs/<id>/ack reads "POST /jobs/L/ack".
    QStringList jobRequests(const QUuid& id) const {
        QStringList out;
        for (const auto& r : service.server.lastRequests)
            out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        return out.filter(common::uuids::lower(id)).replaceInStrings(common::uuids::lower(id), QStringLiteral("L"));
    }
    bool audioExists(const QUuid& id) const { return QFile::exists(disk.audioPath(id)); }

    FixedEnvironment environment;
    common::SystemClock clock;
    MemoryKeychain keychain;
    QTemporaryDir folder;
    // Built from folder's path, so folder must stay declared above it: members are initialised in
    // declaration order.
    TeacherDisk disk{folder.path() + QStringLiteral("/VeltraneTeacher")};
    TeacherWrapUpService service{workIdentity()};
    // Outlives each store and work a test builds, so its scripted answers and its call count carry
    // over a reopening.
    std::shared_ptr<ScriptedTranscription> transcription = std::make_shared<ScriptedTranscription>();
    bool active = true;
    std::shared_ptr<TeacherPairedWork> work;
    std::unique_ptr<TeacherStore> store;
};

} // namespace

// ---- pairing ----

TEST_F(PairedWorkTest, PairingResumesWaitingLessonsAndSyncsTheRoster) {
    service.students.append(workJson(student(1).toJson()));
    const TeacherLesson waiting = queuedLesson(1);
    open({waiting}, {student(1)});
    EXPECT_FALSE(store->paired());
    testsupport::await(store->pair(pairing()));
    EXPECT_TRUE(store->paired());
    // Three conditions, because the lesson and the roster run side by side. An idle sync flag
    // alone would also be true before the sync has begun; the final message shows that it ran and
    // succeeded.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !work->isBusy(waiting.id) && !store->syncingStudents()
            && store->studentSyncMessage() == QLatin1String("Students and schedule synced with your computer");
    }));
    EXPECT_EQ(find(waiting.id).state, teacherstate::saved);
    EXPECT_TRUE(find(waiting.id).audioDeleted);
    EXPECT_TRUE(service.server.requests.contains("/students?refresh=1")) << "pairing asks for a rebuilt roster";
    EXPECT_EQ(store->historySyncMessage(), "Lesson history synced with your computer. Saved notes are available offline.");
}

// ---- a lesson's road ----

TEST_F(PairedWorkTest, ASlowJobIsPolledUntilItsResultIsSavedReceiptedAndTheRecordingDeleted) {
    pair();
    service.pollsBeforeComplete = 3;
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);

    const TeacherLesson& saved = find(l.id);
    EXPECT_EQ(saved.state, teacherstate::saved);
    ASSERT_TRUE(saved.result);
    EXPECT_EQ(saved.result->transcript, kSpoken);
    EXPECT_FALSE(saved.cleanupPending);
    EXPECT_TRUE(saved.audioDeleted);
    EXPECT_EQ(saved.message, "Wrap-up and email draft saved. Transcript retained; lesson recording deleted.");
    EXPECT_FALSE(audioExists(l.id));
    // The library file must hold the same final state as memory, including the finished receipt,
    // or a restart would repeat work.
    EXPECT_EQ(disk.read(), store->ledger());
    // The exact order is the contract: create the job, upload the transcript, poll, then confirm.
    // The three polls scripted above appear as three GETs, and the ack comes last because it
    // confirms a result that was received.
    EXPECT_EQ(jobRequests(l.id), (QStringList{"POST /jobs/L", "PUT /jobs/L/transcript", "GET /jobs/L", "GET /jobs/L",
                                              "GET /jobs/L", "POST /jobs/L/ack"}));
    // The receipt names the digest of the result that was saved, which ties the confirmation to
    // this very text. The body is compared byte for byte, so added spaces or fields would fail
    // here.
    const auto ack = service.sent("POST", "/jobs/" + common::uuids::lower(l.id) + "/ack");
    EXPECT_EQ(ack.first().body, "{\"digest\":\"" + saved.result->digest.toUtf8() + "\"}");
    EXPECT_EQ(service.jobs[common::uuids::lower(l.id)].state, "acknowledged");
}

// A wrap-up's diagram arrives as the computer drew it, a full-colour PNG of some 60 KB: the library
// keeps it as a palette picture of the same drawing, under half the size.
TEST_F(PairedWorkTest, AWrapUpsDiagramIsKeptAsAPalettePictureOfTheSameDrawing) {
    pair();
    const auto& catalogue = TeacherMaterialCatalog::all();
    const auto withDiagram = std::find_if(catalogue.begin(), catalogue.end(), [](const TeacherMaterial& m) { return m.diagram; });
    ASSERT_NE(withDiagram, catalogue.end());
    const TeacherMaterial& material = *withDiagram;
    // The app's own renderer draws the picture the service will send, so the test has the
    // full-colour original to compare the kept copy with.
    const std::optional<QImage> drawn = TeacherPreviewRenderer::render(*material.diagram);
    ASSERT_TRUE(drawn);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawn->save(&buffer, "PNG"));
    const TeacherDiagramAttachment sent{testsupport::uuid(9), material.id, common::uuids::upper(material.id) + ".png",
                                        QString::fromLatin1(common::base64::encode(plain))};
    service.resultMaterials = QJsonArray{workJson(material.toJson())};
    service.resultDiagrams = QJsonArray{workJson(sent.toJson())};
    TeacherLesson l = queuedLesson(1);
    // The lesson holds the same catalogue material that the scripted result and its diagram refer
    // to.
    l.materials = {material};
    open({l});
    process(l.id);

    const TeacherLesson& saved = find(l.id);
    ASSERT_EQ(saved.state, teacherstate::saved) << saved.message.value_or(QString()).toStdString();
    ASSERT_TRUE(saved.result && saved.result->diagrams);
    ASSERT_EQ(saved.result->diagrams->size(), 1u);
    const TeacherDiagramAttachment& kept = saved.result->diagrams->front();
    EXPECT_EQ(kept.id, sent.id);
    EXPECT_EQ(kept.filename, sent.filename);
    const QByteArray png = kept.png();
    // A PNG begins with an 8-byte signature, then the header chunk's length and type (4 + 4),
    // width and height (4 + 4) and the bit depth (1). 8 + 8 + 8 + 1 = 25, so offset 25 is the
    // colour type.
    EXPECT_EQ(quint8(png.at(25)), 3) << "colour type 3: a palette";
    EXPECT_LE(png.size() * 2, plain.size());
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    // Must hold before the loop, which reads both pictures at the coordinates of the first.
    ASSERT_EQ(back.size(), drawn->size());
    // Both are brought to one 32-bit format, so a palette picture and a full-colour one can be
    // compared channel by channel.
    const QImage a = back.convertToFormat(QImage::Format_ARGB32), b = drawn->convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The difference of a pixel is that of its worst channel. For example (10, 20, 30,
            // 255) against (12, 20, 25, 255) gives max(2, 0, 5, 0) = 5.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            worst = std::max(worst, d);
            total += d;
        }
    // Two limits, since each misses something. The average catches a slight shift over the whole
    // picture: for 100 by 100 pixels the sum must stay below 5000. The worst pixel catches a small
    // spot that is badly wrong, which the average would hide.
    EXPECT_LT(total / (a.width() * a.height()), 0.5) << "the same drawing, pixel for pixel nearly";
    EXPECT_LE(worst, 64) << "an edge's shade at most a step off";
    EXPECT_EQ(disk.read(), store->ledger()) << "kept so in the library file";
}

TEST_F(PairedWorkTest, ALessonIsTranscribedOnTheDeviceFirst) {
    pair();
    // Unlike queuedLesson(), this lesson has no transcript, so the run has to call the transcriber
    // before it can upload anything.
    TeacherLesson l = lesson(1);
    l.materials = {material(1, QStringLiteral("G major chord"))};
    l.recordingGaps = std::vector<TeacherRecordingGap>{{testsupport::uuid(9), 30, date("2026-03-04T15:10:00Z"), {}}};
    open({l});
    process(l.id);
    EXPECT_EQ(transcription->calls, 1);
    // The title of the lesson's material is handed to the transcriber as a recognition hint.
    EXPECT_EQ(transcription->lastHints, QStringList{"G major chord"});
    const TeacherLesson& saved = find(l.id);
    // The gap does not make the transcript incomplete, since the transcriber covered all the audio
    // there was. It adds a note, and that is enough to keep the recording even though the wrap-up
    // was saved and confirmed.
    ASSERT_TRUE(saved.deviceTranscript);
    EXPECT_TRUE(saved.deviceTranscript->complete);
    EXPECT_EQ(saved.deviceTranscript->recognitionNotes,
              QStringList{"Recording was interrupted. Review the lesson’s recording gaps; speech during those gaps "
                          "was not captured."});
    EXPECT_EQ(saved.state, teacherstate::saved);
    // The gap keeps the recording for the teacher to listen to.
    EXPECT_TRUE(audioExists(l.id));
    EXPECT_FALSE(saved.audioDeleted);
    EXPECT_EQ(saved.message, "Wrap-up saved. Recording retained: review the speech and material warnings before sending.");
}

TEST_F(PairedWorkTest, TranscriptionWaitsForTheTranscriberAndMirrorsItsStatus) {
    pair();
    // Busy with another recording: the lesson keeps its state until the transcriber is free.
    transcription->busy = testsupport::uuid(999);
    transcription->heard.wholeFileProcessed = true;
    // The halves 0 to 900 and 900 to 1800 leave no part unaccounted for, but the second has no
    // words. This separates "everything was processed" from "everything was understood": the first
    // makes the transcript complete, the second decides whether the audio may go.
    transcription->heard.speechCoverage = LessonSpeechCoverage{
        1800, {{0, 900, LessonSpeechSection::State::recognized}, {900, 1800, LessonSpeechSection::State::noWords}}};
    const TeacherLesson l = lesson(1);
    open({l});
    // Called on the work and not through process(), which would wait for a lesson that cannot
    // finish while the transcriber is occupied.
    work->processLesson(*store, l.id);
    ASSERT_TRUE(testsupport::waitUntil([&] { return transcription->calls == 0 && work->isBusy(l.id); }));
    EXPECT_EQ(find(l.id).state, teacherstate::ready);
    QStringList messages;
    // The transcriber's status is on the lesson only for a moment before later messages replace
    // it, so each change is recorded as it passes. Repeats in a row are dropped.
    QObject::connect(store.get(), &TeacherStore::ledgerChanged, [&] {
        for (const TeacherLesson& x : store->ledger().lessons)
            if (x.id == l.id && x.message && (messages.isEmpty() || messages.last() != *x.message))
                messages << *x.message;
    });
    // No changed() is emitted here, so the waiting run has to notice by asking the transcriber
    // again.
    transcription->busy.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(l.id); }));
    EXPECT_EQ(transcription->calls, 1);
    EXPECT_TRUE(messages.contains("Transcribing section 1 of 1")) << messages.join(" | ").toStdString();
    const TeacherLesson& saved = find(l.id);
    ASSERT_TRUE(saved.deviceTranscript);
    EXPECT_TRUE(saved.deviceTranscript->complete) << "no words, but the whole file was processed";
    EXPECT_EQ(saved.deviceTranscript->recognitionNotes,
              QStringList{"No words were found in some audio sections. The whole file was processed, but the "
                          "recording is retained so those gaps can be reviewed."});
    EXPECT_EQ(saved.state, teacherstate::saved);
    EXPECT_TRUE(audioExists(l.id)) << "sections without words keep the recording";
}

TEST_F(PairedWorkTest, APausedTranscriptionInTheBackgroundLeavesTheLessonQueued) {
    pair();
    transcription->pause = true;
    active = false;
    const TeacherLesson l = lesson(1);
    open({l});
    process(l.id);
    EXPECT_EQ(transcription->calls, 1);
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    // Built from the status line, because the pause's own wording belongs to the transcription
    // error and is not what this test fixes.
    EXPECT_EQ(find(l.id).message, "Recording retained for transcription retry. " + store->messageText());
}

TEST_F(PairedWorkTest, AFailedUploadIsRetriedOnce) {
    pair();
    service.transcriptAnswersFailed = true;
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::saved);
    // The run asks the service to retry the job it already has, with an empty object as body; the
    // same run then ends with a saved lesson.
    EXPECT_EQ(service.sent("POST", "/jobs/" + common::uuids::lower(l.id) + "/retry").first().body, "{}");

    // Failed again after the retry: the lesson fails with the job's own text.
    const TeacherLesson again = queuedLesson(2);
    service.retryFailsAgain = true;
    service.failureText = QStringLiteral("The engine stopped.");
    store.reset();
    open({again});
    process(again.id);
    EXPECT_EQ(find(again.id).state, teacherstate::failed);
    EXPECT_EQ(find(again.id).message, "Saved transcript retained for retry. The engine stopped.");
    // One retry per run: when the job fails again the lesson stops as failed, and does not keep
    // asking.
    EXPECT_EQ(service.sent("POST", "/jobs/" + common::uuids::lower(again.id) + "/retry").size(), 1);
    EXPECT_TRUE(audioExists(again.id));
}

TEST_F(PairedWorkTest, RefusedJobsKeepTheTranscriptAndTheRecording) {
    // Each case scripts one fault and names the state that must follow. A failed job or an
    // unusable result ends in failed, while a problem with the connection, the confirmation or the
    // engine's version leaves the lesson queued.
    struct Case {
        const char* name;
        std::function<void(TeacherWrapUpService&)> script;
        QString state;
        QString message;
    };
    const QString retained = QStringLiteral("Saved transcript retained for retry. ");
    const std::vector<Case> cases = {
        {"result of another transcript", [](auto& s) { s.resultTranscriptDiffers = true; }, teacherstate::failed,
         retained + "Wrap-up could not finish. Saved transcript retained for retry."},
        {"failed while processing",
         [](auto& s) {
             s.failWhileProcessing = true;
             s.failureText = QStringLiteral("Out of memory on the computer.");
         },
         teacherstate::failed, retained + "Out of memory on the computer."},
        {"transcript not confirmed", [](auto& s) { s.confirmWrongDigest = true; }, teacherstate::queued,
         retained + "The computer did not confirm this transcript. Saved text will retry; no audio is uploaded."},
        {"engine too old", [](auto& s) { s.capabilities.removeAll(QStringLiteral("assignment-catalogue-v3")); },
         teacherstate::queued,
         retained + "Update Local AI on your computer: open Veltrane → Local AI → Setup & repair → Install local "
                    "engine. Your recording and saved notes are retained."},
        {"dropped connection",
         [](auto& s) {
             s.pollsBeforeComplete = 1;
             // Faults are keyed by path, and creating a job and polling it share this one. The id
             // is written out because the lesson is built later, in the loop.
             s.server.faults["/jobs/" + common::uuids::lower(testsupport::uuid(101))] = LoopbackHttps::Fault::cutShort;
         },
         teacherstate::queued, retained + "The network connection was lost."},
    };
    pair();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's script, so the faults do not add up from one case to the
        // next.
        service.resetScript();
        c.script(service);
        const TeacherLesson l = queuedLesson(1);
        store.reset();
        open({l});
        process(l.id);
        EXPECT_EQ(find(l.id).state, c.state);
        EXPECT_EQ(find(l.id).message, c.message);
        EXPECT_FALSE(find(l.id).result);
        EXPECT_EQ(find(l.id).deviceTranscript, l.deviceTranscript);
        EXPECT_TRUE(audioExists(l.id));
        // The lesson's message is the status line with the retained prefix in front. Cutting that
        // prefix off must leave exactly the text shown to the teacher.
        EXPECT_EQ(store->messageText(), c.message.mid(retained.size()));
    }
}

TEST_F(PairedWorkTest, BadPinsAndMissingPairingsLeaveTheLessonQueued) {
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    EXPECT_EQ(find(l.id).message, "Saved transcript retained for retry. Pair your computer to prepare the wrap-up. "
                                  "The saved transcript will retry; no audio is uploaded.");

    // Paired with another certificate's pin: the service hears nothing.
    pair(pairing(SelfSigned::make()));
    // The store was opened unpaired and is not reopened, so this run has to read the pairing saved
    // a moment ago.
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    EXPECT_EQ(find(l.id).message, "Saved transcript retained for retry. The teacher computer's certificate has changed "
                                  "since pairing, so nothing was sent. If you reinstalled or reset its setup, import "
                                  "its new pairing file; otherwise check that you are connected to your own computer.");
    // The pin is checked before any request goes out; a refusal after sending would leave an entry
    // here.
    EXPECT_TRUE(service.server.requests.isEmpty());
}

TEST_F(PairedWorkTest, ATimedOutJobLeavesTheLessonQueuedWithTheTimeOutSentence) {
    pair();
    // Starts from the timing already installed, so the fixture's clock and short waits are kept
    // and only the request timeout changes. TearDown restores the defaults.
    TeacherTiming timing = TeacherTiming::current();
    timing.requestTimeout = std::chrono::milliseconds(100);
    TeacherTiming::install(timing);
    const TeacherLesson l = queuedLesson(1);
    service.pollsBeforeComplete = 1;
    service.server.faults["/jobs/" + common::uuids::lower(l.id)] = LoopbackHttps::Fault::silent;
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    EXPECT_EQ(find(l.id).message,
              "Saved transcript retained for retry. The connection timed out while waiting for the wrap-up service. "
              "This does not erase your recording or saved transcript. Finish / retry resumes this same lesson.");
}

TEST_F(PairedWorkTest, AnUnconfirmedReceiptKeepsTheRecordingUntilAReceiptOnlyRunSucceeds) {
    pair();
    // The service answers the receipt with a state other than "acknowledged". The result is
    // already saved by then, so the lesson counts as saved, but cleanup stays pending and the
    // recording must survive.
    service.ackState = QStringLiteral("complete");
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::saved);
    EXPECT_TRUE(find(l.id).cleanupPending);
    EXPECT_EQ(find(l.id).message, "Written results saved. Receipt confirmation will retry when the computer reconnects.");
    EXPECT_EQ(store->messageText(), "Waiting for the computer's saved-result receipt. Saved text retained.");
    EXPECT_TRUE(audioExists(l.id));

    // The app quits and starts again: the saved lesson only sends its receipt.
    service.ackState.reset();
    // Forgets the first run's requests, so the check below sees what the restarted app sends by
    // itself.
    service.server.lastRequests.clear();
    store.reset();
    // A copy of what the quit app left on disk, taken before the new store can change it. The
    // result must still equal it after the receipt.
    TeacherLedger saved = disk.read();
    // The work and store are built by hand because open() would write a fresh ledger and lose the
    // saved lesson.
    work = std::make_shared<TeacherPairedWork>(TeacherPairedWork::Options{transcription, {}, {}});
    store = std::make_unique<TeacherStore>(disk, work);
    testsupport::await(store->pairingLoaded());
    store->resumePending();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(l.id); }));
    EXPECT_EQ(jobRequests(l.id), QStringList{"POST /jobs/L/ack"});
    EXPECT_FALSE(find(l.id).cleanupPending);
    EXPECT_TRUE(find(l.id).audioDeleted);
    EXPECT_FALSE(audioExists(l.id));
    EXPECT_EQ(find(l.id).result, saved.lessons.front().result);
}

TEST_F(PairedWorkTest, ARunCutShortWhileProcessingStartsOverFromTheSavedTranscript) {
    pair();
    TeacherLesson l = queuedLesson(1);
    l.state = teacherstate::processing; // the app quit while the job ran
    open({l});
    store->resumePending();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(l.id); }));
    // Zero calls show that the stored transcript was used again, although the lesson was left in
    // the processing state.
    EXPECT_EQ(transcription->calls, 0);
    EXPECT_EQ(find(l.id).state, teacherstate::saved);
    EXPECT_TRUE(find(l.id).audioDeleted);
}

TEST_F(PairedWorkTest, CloudLessonsSayTheCloudIsUnavailable) {
    pair();
    TeacherLesson l = queuedLesson(1);
    l.processingMode = QStringLiteral("cloud");
    choose(QStringLiteral("cloud"));
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    // The computer is paired and reachable, so an empty list shows that a cloud lesson does not
    // fall back to it.
    EXPECT_TRUE(service.server.requests.isEmpty());
    EXPECT_EQ(store->messageText(), "Cloud wrap-ups are not available in this version. Saved transcript retained.");
}

TEST_F(PairedWorkTest, CloudLessonsGoThroughTheCloudWrapUpTheAppInstalls) {
    pair();
    TeacherLesson l = queuedLesson(1);
    l.processingMode = QStringLiteral("cloud");
    choose(QStringLiteral("cloud"));
    open({l}); // the work is made before the app installs the cloud's wrap-up
    std::vector<QUuid> sent;
    // The co_return is not reached, but it makes the lambda a coroutine. The error therefore
    // arrives through the awaited task, as a real failure would, and is not thrown by the call
    // itself.
    TeacherPairedWork::installCloudPrepare([&sent](TeacherLesson lesson) -> QCoro::Task<TeacherResult> {
        sent.push_back(lesson.id);
        throw TeacherError::invalid(QStringLiteral("The cloud is busy."));
        co_return TeacherResult{};
    });
    // The installed function is shared by all work objects and refers to the local vector. The
    // guard removes it however the test is left, so a later test cannot call into a dead variable.
    struct Uninstall {
        ~Uninstall() { TeacherPairedWork::installCloudPrepare({}); }
    } uninstall;
    process(l.id);
    // Exactly one entry: the refusal is not followed by a second attempt within the same run.
    EXPECT_EQ(sent, std::vector<QUuid>{l.id});
    EXPECT_EQ(find(l.id).state, teacherstate::queued);
    EXPECT_TRUE(service.server.requests.isEmpty()) << "a cloud lesson never reaches the paired computer";
    EXPECT_EQ(store->messageText(), "The cloud is busy.");
}

TEST_F(PairedWorkTest, ARetryFollowsTheProcessingChoiceAsItStandsNow) {
    pair();
    TeacherLesson l = queuedLesson(1);
    l.processingMode = QStringLiteral("cloud"); // begun under the cloud
    choose(QStringLiteral("local"));             // then switched back to the computer
    open({l});
    process(l.id);
    EXPECT_EQ(find(l.id).processingMode, QStringLiteral("local"));
    EXPECT_EQ(find(l.id).state, teacherstate::saved) << "prepared by the paired computer";
    EXPECT_FALSE(service.server.requests.isEmpty());
    EXPECT_EQ(disk.read().lessons.front().processingMode, QStringLiteral("local")) << "the choice is kept with the lesson";

    // The other way, with the cloud refusing: the retry went to the cloud and says so.
    TeacherLesson m = queuedLesson(2);
    m.processingMode = QStringLiteral("local");
    choose(QStringLiteral("cloud"));
    open({m});
    // The first half of this test did reach the computer, so the count is compared with this point
    // and not with zero.
    const qsizetype before = service.server.requests.size();
    process(m.id);
    EXPECT_EQ(find(m.id).processingMode, QStringLiteral("cloud"));
    EXPECT_EQ(service.server.requests.size(), before) << "nothing reaches the computer";
    EXPECT_EQ(store->messageText(), "Cloud wrap-ups are not available in this version. Saved transcript retained.");
}

TEST_F(PairedWorkTest, AResumedLessonLeavesTheStatusLineAlone) {
    TeacherLesson l = queuedLesson(1); // no pairing: every run fails
    open({l});
    // Stands for a message the teacher has just been given. A lesson resumed in the background
    // must not push it aside with its own failure.
    store->report(QStringLiteral("Pairing file imported."));
    store->resumePending();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !work->isBusy(l.id); }));
    EXPECT_TRUE(find(l.id).message.value_or(QString()).contains(QStringLiteral("Pair your computer")))
        << "the lesson says why in its own message";
    EXPECT_EQ(store->messageText(), QStringLiteral("Pairing file imported."));

    // Asked by the teacher, the failure shows in the status line.
    process(l.id);
    EXPECT_EQ(store->messageText(), QStringLiteral("Pair your computer to prepare the wrap-up. The saved transcript will "
                                                   "retry; no audio is uploaded."));
}

// ---- regeneration ----

TEST_F(PairedWorkTest, RegenerationKeepsTheVisibleWrapUpAndReceiptsTheNewOne) {
    pair();
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);
    ASSERT_TRUE(find(l.id).result);
    // The edit makes the visible version differ from the stored result, so the test can tell which
    // of the two is retained.
    store->editCompletedNotes(l.id, QStringLiteral("My own words about the lesson."), {QStringLiteral("Slow scales")},
                              QStringLiteral("Private."));
    // A copy, taken before the regeneration changes the lesson. The prior version has to be what
    // the teacher saw, edits included.
    const TeacherResult seen = *find(l.id).visibleResult();
    service.pollsBeforeComplete = 2;
    regenerate(l.id);

    const TeacherLesson& after = find(l.id);
    ASSERT_TRUE(after.priorResults);
    EXPECT_EQ(after.priorResults->front(), seen);
    EXPECT_TRUE(after.result->wrapUp.startsWith("Written again"));
    // The old edit is cleared with the old version; kept, it would cover the newly written
    // wrap-up.
    EXPECT_FALSE(after.editedWrapUp);
    // The operation's id sits here while the regeneration is open. Once the receipt is confirmed
    // it moves to lastRegenerationID, the same id the request carried.
    EXPECT_FALSE(after.regenerationID);
    EXPECT_TRUE(after.lastRegenerationID);
    EXPECT_FALSE(after.cleanupPending);
    EXPECT_EQ(after.message, "New wrap-up saved. Previous version retained below.");
    const auto asked = service.sent("POST", "/jobs/" + common::uuids::lower(l.id) + "/regenerate");
    ASSERT_EQ(asked.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(asked.first().body).object();
    EXPECT_EQ(body.value("operationID").toString(), common::uuids::lower(*after.lastRegenerationID));
    EXPECT_EQ(body.value("spokenMaterialVersion").toInt(), 1);
}

TEST_F(PairedWorkTest, ARegenerationThatDoesNotEchoItsOperationIsRefused) {
    pair();
    const TeacherLesson l = queuedLesson(1);
    open({l});
    process(l.id);
    // Copied, since the ledger entry may be rewritten by the run below.
    const TeacherResult before = *find(l.id).result;
    service.echoOtherOperation = true;
    regenerate(l.id);
    EXPECT_EQ(find(l.id).result, before);
    // A refused answer closes the operation, so there is no id left to resume. An unconfirmed
    // receipt, tested next, keeps it.
    EXPECT_FALSE(find(l.id).regenerationID);
    EXPECT_FALSE(find(l.id).priorResults);
    EXPECT_EQ(find(l.id).message,
              "Previous notes retained. Regeneration could not finish. Regeneration did not finish; previous notes "
              "retained.");

    // A receipt that is not confirmed keeps the operation for a resumed run, which reuses its id.
    service.echoOtherOperation = false;
    service.ackState = QStringLiteral("complete");
    regenerate(l.id);
    // Checked fatally because the next line dereferences it.
    ASSERT_TRUE(find(l.id).regenerationID);
    const QUuid operation = *find(l.id).regenerationID;
    EXPECT_TRUE(find(l.id).cleanupPending);
    EXPECT_EQ(find(l.id).message,
              "Previous notes retained. Regeneration could not finish. The new wrap-up is saved; its receipt will retry.");
    service.ackState.reset();
    // Resuming sends the held id again, so the service is asked about the same operation and not
    // for another new version.
    regenerate(l.id, true);
    EXPECT_EQ(QJsonDocument::fromJson(service.sent("POST", "/jobs/" + common::uuids::lower(l.id) + "/regenerate").last().body)
                  .object()
                  .value("operationID")
                  .toString(),
              common::uuids::lower(operation));
    // The earlier run had already moved the previous version aside before its receipt failed.
    // Doing so again on resuming would give two entries.
    EXPECT_EQ(find(l.id).priorResults->size(), 1u) << "a resumed operation keeps the prior version once";
    EXPECT_FALSE(find(l.id).regenerationID);
}

// ---- roster and history ----

TEST_F(PairedWorkTest, RosterSyncUploadsDeviceStudentsTakesPreferencesAndMerges) {
    pair();
    // One student is known only to the service and the other only to the device, so the merged
    // roster needs both directions to work.
    service.students.append(workJson(student(1, QStringLiteral("Student 10")).toJson()));
    // One usable preference beside one of 321 characters: the name must be taken over and the
    // overlong sender left out, without failing the sync.
    service.preferences = {{"teacherName", "Ms Rivera"}, {"preferredSender", QString(321, QLatin1Char('x'))}};
    open({}, {student(2, QStringLiteral("Student 9"))});
    testsupport::await(work->studentSync(*store, true));
    EXPECT_EQ(service.server.requests.first(), "/students?refresh=1");
    ASSERT_EQ(store->ledger().students.size(), 2u);
    // Names are ordered by the number in them. Compared as plain text, "Student 10" would come
    // first, because '1' sorts before '9'.
    EXPECT_EQ(store->ledger().students[0].name, "Student 9");
    EXPECT_EQ(store->ledger().students[1].name, "Student 10");
    EXPECT_TRUE(store->ledger().pendingStudentIDs->empty());
    EXPECT_EQ(store->ledger().rosterRevision, 2);
    EXPECT_EQ(store->studentSyncMessage(), "Students and schedule synced with your computer");
    EXPECT_EQ(environment.settings().text("teacher.displayName"), "Ms Rivera");
    EXPECT_FALSE(environment.settings().text("teacher.preferredSender"));
    // The roster refresh brings the history up to date as well; no history sync was asked for
    // here.
    EXPECT_EQ(store->historySyncMessage(), "Lesson history synced with your computer. Saved notes are available offline.");
}

TEST_F(PairedWorkTest, AFailedUploadLeavesTheLibraryAsItWas) {
    pair();
    service.upsertFailsAt = 0;
    open({}, {student(2, QStringLiteral("Student 9"))});
    // A copy of the whole ledger, so the comparison also covers the list of students still waiting
    // to be uploaded.
    const TeacherLedger before = store->ledger();
    testsupport::await(work->studentSync(*store, false));
    EXPECT_EQ(store->ledger(), before);
    EXPECT_EQ(store->studentSyncMessage(),
              "Computer unavailable · showing the saved schedule. Your student edits stay saved here and will retry.");
    // The flag has to be cleared on the failure path too, or the store would go on reporting a
    // sync that has ended.
    EXPECT_FALSE(store->syncingStudents());
}

// Paired with another certificate's pin: the roster and history refreshes say what the lesson's
// processing says, not that the computer is away; the service hears nothing.
TEST_F(PairedWorkTest, AChangedCertificateIsNamedByTheRosterAndHistoryRefreshes) {
    pair(pairing(SelfSigned::make()));
    open({}, {student(2, QStringLiteral("Student 9"))});
    const QString changed = QStringLiteral(
        "The teacher computer's certificate has changed since pairing, so nothing was sent. If you reinstalled or "
        "reset its setup, import its new pairing file; otherwise check that you are connected to your own computer.");
    testsupport::await(work->studentSync(*store, true));
    EXPECT_EQ(store->studentSyncMessage(), changed);
    testsupport::await(work->historySync(*store, true));
    EXPECT_EQ(store->historySyncMessage(), changed);
    EXPECT_TRUE(service.server.requests.isEmpty());
}

TEST_F(PairedWorkTest, HistorySyncPagesAndTakesOverSavedLessons) {
    pair();
    // Later numbers get later creation times (794000001 to 794000003), which makes lesson 3 the
    // newest and the expected first entry. Each revision is 64 equal letters, from b to d.
    for (int n = 1; n <= 3; ++n) {
        const TeacherLesson saved = savedLesson(n);
        QJsonObject entry{{"id", common::uuids::upper(saved.id)},
                          {"student", workJson(saved.student.toJson())},
                          {"createdAt", 794000000.0 + n},
                          {"revision", QString(64, QLatin1Char('a' + n))},
                          {"resultDigest", saved.result->digest},
                          {"audioDeleted", false},
                          {"result", workJson(saved.result->toJson())}};
        service.history.append(entry);
    }
    // Three entries at two to a page need two requests, with cursors 0 and 2.
    service.historyPageSize = 2;
    open();
    testsupport::await(work->historySync(*store, false));
    // The second page repeats the "through" value, so both pages describe the history up to the
    // same moment. It ends in .5, which a double holds exactly, so the later equality check is
    // sound.
    EXPECT_EQ(service.server.requests.filter("/lessons?"),
              (QStringList{"/lessons?cursor=0", "/lessons?cursor=2&through=800000000.5"}));
    ASSERT_EQ(store->ledger().lessons.size(), 3u);
    EXPECT_EQ(store->ledger().lessons.front().id, testsupport::uuid(103)); // newest first
    for (const TeacherLesson& l : store->ledger().lessons) {
        EXPECT_EQ(l.state, teacherstate::saved);
        EXPECT_EQ(l.message, "Saved lesson synced from your teacher computer.");
        // The service's entries say false here. The copy made on this device is marked deleted all
        // the same, as no recording came with it.
        EXPECT_TRUE(l.audioDeleted);
    }
    EXPECT_EQ(store->ledger().historySyncedThrough, 800000000.5);
    EXPECT_EQ(store->historySyncMessage(), "Lesson history synced with your computer. Saved notes are available offline.");

    // An ordinary refresh asks only for what changed since, and fetches nothing it has.
    service.server.requests.clear();
    // The stored "through" value comes back as "since" on both pages. The filter below has no
    // question mark, so it would also show a request for a single lesson under /lessons; the first
    // check left those out.
    testsupport::await(work->historySync(*store, false));
    EXPECT_EQ(service.server.requests.filter("/lessons"),
              (QStringList{"/lessons?cursor=0&since=800000000.5", "/lessons?cursor=2&since=800000000.5&through=800000000.5"}));
}
