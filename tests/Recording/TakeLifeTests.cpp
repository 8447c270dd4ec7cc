// A take's life through the recorder's states: every way a start is refused or cancelled,
// every way a take ends, the hooks each calls in order, and what is left on the disk.

#include "RecorderFixture.h"

#include "Common/Json.h"

using namespace recordertest;

namespace {

// Expected whenever a take's audio stays on the disk but no store took it. In this file it goes
// with true as the second argument of State::failed.
const QString kNeedsRecovery = QStringLiteral("Audio needs recovery. Retry saving below; the take has not been discarded.");
// A start that gets as far as the audio session and then fails. afterCapture still answers
// beforeCapture, but with no take to hand on, preserveTake and captureFinished are not called.
const std::vector<std::string> kRefusedStart{"beforeCapture", "prepareAudioSession", "afterCapture"};
// afterCapture comes before preserveTake, so capturing is over when the take is handed to the
// store, and captureFinished closes the sequence whether or not the store accepted it.
const std::vector<std::string> kMicrophoneTake{"beforeCapture", "prepareAudioSession", "afterCapture", "preserveTake",
                                               "captureFinished"};

class TakeLife : public RecorderTest {};

// One table covers refusals, cancellations and endings, so each row can be held against the same
// five checks: state, hooks, stop reason, audio session and tap.
TEST_F(TakeLife, EveryWayAStartEndsAndATakeFinishes) {
    using Leaves = FakeFileRecorder::Leaves;
    const auto mic = ZaveRecordingSource::microphone;
    const auto mix = ZaveRecordingSource::appAudio;
    // configure runs before the recorder is built and act runs after it, so anything the build
    // reads belongs in configure. hooks is the exact sequence of calls, an empty one meaning that
    // no hook ran. An empty stopReason means that the recorder must hold none, and loadStore set
    // to false gives a store that may not write yet.
    const struct Row {
        const char* name;
        std::function<void()> configure;
        std::function<void()> act;
        State state;
        std::vector<std::string> hooks;
        std::optional<QString> stopReason = std::nullopt;
        bool loadStore = true;
    } rows[] = {
        {"a teacher lesson holds the microphone", [&] { teacherRecording = true; }, [&] { startTake(mic); },
         State::failed(QStringLiteral("Finish the student lesson before starting another microphone recording."), false),
         {}},
        {"a teacher lesson, and the app's mix asked for", [&] { teacherRecording = true; }, [&] { startTake(mix); },
         State::failed(QStringLiteral("Finish the student lesson before starting another microphone recording."), false),
         {}},
        {"microphone access refused", [&] { prompt.answer = false; }, [&] { startTake(mic); },
         State::failed(QStringLiteral("Microphone access is off. You can write a wrap-up, or enable access in Settings."),
                       false),
         {}},
        {"the app in the background", [&] { inBackground = true; }, [&] { startTake(mix); },
         State::failed(QStringLiteral("Return to Veltrane to record."), false), {}},
        {"stopped while the permission prompt is open", [&] { prompt.answer.reset(); },
         [&] {
             // The prompt has no answer set, so this call comes back with the recorder still
             // asking.
             startTake(mic);
             ASSERT_EQ(recorder->stateKind(), Kind::requestingPermission);
             // The stop comes first and the late answer is a yes, which is the harder case: a
             // granted permission must not revive a cancelled start. The row expects idle, no
             // hooks, and the reason given here.
             recorder->stop(QStringLiteral("Changed my mind"));
             prompt.respond(true);
             settleStart();
         },
         State::of(Kind::idle), {}, QStringLiteral("Changed my mind")},
        {"stopped while the manifest is written", [] {},
         [&] {
             // beginTake comes back while the start is still in preparing. After startTake the
             // other rows are already recording, which would be too late for this case.
             beginTake(mic);
             ASSERT_EQ(recorder->stateKind(), Kind::preparing);
             recorder->stop(std::nullopt);
             // The cancelled start has to run to its end before the files are counted, or the
             // count could be taken while the manifest is still being written.
             settleStart();
             // The manifest stays, without audio.
             ASSERT_EQ(captureFiles().size(), 1);
             EXPECT_TRUE(captureFiles()[0].endsWith(QLatin1String(".json")));
         },
         State::of(Kind::idle), {}},
        {"the store may not write yet", [] {}, [&] { startTake(mic); },
         State::failed(QStringLiteral("Recording could not start. Open saved music before recording."), false), {},
         std::nullopt, false},
        {"the audio session will not prepare", [&] { prepareFailure = QStringLiteral("The microphone is active."); },
         [&] { startTake(mix); }, State::failed(QStringLiteral("Recording could not start. The microphone is active."), false),
         kRefusedStart},
        {"nothing can tap the app's mix", [&] { withAppCapture = false; }, [&] { startTake(mix); },
         State::failed(QStringLiteral("Recording could not start. App audio capture is unavailable"), false),
         kRefusedStart},
        // The file recorder made the file (its header) before the input refused.
        {"a microphone that will not start",
         [&] {
             // The changed input reaches the recorder through the backend, so it is set there
             // before the build. This is the one refused start in the table whose flag is true,
             // because a file is already there.
             microphone.opens = false;
             backend->setInput(microphone);
         },
         [&] { startTake(mic); },
         State::failed(QStringLiteral("Recording could not start. The microphone could not start"), true), kRefusedStart},
        {"a microphone take stopped by the user", [] {},
         [&] {
             startTake(mic);
             record(1000ms);
             recorder->stop(QStringLiteral("Done"));
         },
         State::saved({}), kMicrophoneTake, QStringLiteral("Done")},
        {"an app-mix take stopped by the user", [] {},
         [&] {
             // The app's mix adds its own pair of hooks inside the outer one: stopAppCapture comes
             // before afterCapture. The stop gives no reason, so none may be recorded.
             startTake(mix);
             record(1000ms);
             recorder->stop(std::nullopt);
         },
         State::saved({}),
         {"beforeCapture", "prepareAudioSession", "startAppCapture", "stopAppCapture", "afterCapture", "preserveTake",
          "captureFinished"}},
        {"the session could not store the take", [&] { preserveAnswer = false; },
         [&] {
             // The hooks are the same as for a saved take. A refusal by the store shows only in
             // the final state, and captureFinished is still called.
             startTake(mic);
             record(600ms);
             recorder->stop(std::nullopt);
         },
         State::failed(kNeedsRecovery, true), kMicrophoneTake},
        {"nothing stores takes", [&] { withPreserve = false; },
         [&] {
             // The outcome equals that of a store that refuses, but preserveTake is absent from
             // the hooks because there is nothing to call.
             startTake(mic);
             record(600ms);
             recorder->stop(std::nullopt);
         },
         State::failed(kNeedsRecovery, true), {"beforeCapture", "prepareAudioSession", "afterCapture", "captureFinished"}},
        {"the file recorder ends by itself", [&] { fakeRecorder = Leaves::audio; },
         [&] {
             startTake(mic);
             record(400ms);
             // Nobody called stop, so the recorder supplies the reason itself. The fake left
             // playable audio, and the take is therefore saved and not failed.
             lastFake->endByItself(false);
         },
         State::saved({}), kMicrophoneTake,
         QStringLiteral("Capture ended unexpectedly; the playable audio was preserved.")},
        {"the file recorder reports an encoding error", [&] { fakeRecorder = Leaves::audio; },
         [&] {
             startTake(mic);
             record(400ms);
             // The error's text becomes the stop reason unchanged, and the audio written before
             // the error is still saved.
             lastFake->failToEncode(QStringLiteral("Audio write failed: No space left on device"));
         },
         State::saved({}), kMicrophoneTake, QStringLiteral("Audio write failed: No space left on device")},
        {"an encoding error without a description", [&] { fakeRecorder = Leaves::audio; },
         [&] {
             startTake(mic);
             record(400ms);
             // A null description would leave the user with an empty reason, so a fixed sentence
             // takes its place. It differs from the one used when the recorder ends by itself.
             lastFake->failToEncode(QString());
         },
         State::saved({}), kMicrophoneTake, QStringLiteral("Audio capture ended unexpectedly.")},
        {"a take that left no file", [&] { fakeRecorder = Leaves::nothing; },
         [&] {
             // With no file there is nothing to recover: the flag is false and preserveTake is
             // skipped, yet captureFinished still runs.
             startTake(mic);
             record(400ms);
             recorder->stop(std::nullopt);
         },
         State::failed(QStringLiteral("No playable audio was captured. Nothing was saved. The audio file could not be opened."),
                       false),
         {"beforeCapture", "prepareAudioSession", "afterCapture", "captureFinished"}},
        {"a take that left only a header", [&] { fakeRecorder = Leaves::headerOnly; },
         [&] {
             // A header counts as captured bytes although nothing in it plays. The flag is
             // therefore true, unlike the row with no file, and the take still isn't offered to
             // the store.
             startTake(mic);
             record(400ms);
             recorder->stop(std::nullopt);
         },
         State::failed(QStringLiteral("The take could not be opened. Captured bytes remain available for recovery. "
                                      "Saved music could not be read: No playable audio was captured. "
                                      "Your files have not been changed."),
                       true),
         {"beforeCapture", "prepareAudioSession", "afterCapture", "captureFinished"}},
    };
    // All rows run on one fixture object, so reset has to come first to keep one row's settings
    // and recorder out of the next. A failed ASSERT in the loop body itself ends the whole test,
    // while one inside an act lambda only leaves that lambda.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        row.configure();
        build(row.loadStore);
        row.act();
        finish();
        State expected = row.state;
        // The take's ID is made during act, so the table can only hold an empty one. It is filled
        // in from the ticket before the states are compared, and the ASSERT keeps an absent ticket
        // from being dereferenced.
        if (expected.kind == Kind::saved) {
            ASSERT_TRUE(recorder->ticket());
            expected.savedID = recorder->ticket()->manifest.id;
        }
        EXPECT_EQ(recorder->state(), expected);
        // Comparing whole vectors catches a hook that is called twice or out of order as well as
        // one that is left out.
        EXPECT_EQ(calls, row.hooks);
        EXPECT_EQ(recorder->stopReason(), row.stopReason);
        EXPECT_FALSE(engine->captureSessionActive()) << "the audio session is given back";
        EXPECT_FALSE(engine->appCaptureInstalled()) << "no tap is left behind";
    }
}

TEST_F(TakeLife, PermissionIsAskedForMicrophoneTakesOnlyAndNotWhileALessonRecords) {
    const struct {
        const char* name;
        ZaveRecordingSource source;
        bool lesson;
        // How many times the prompt was opened, so asking twice for one take would fail as well.
        int asked;
    } rows[] = {
        {"a microphone take", ZaveRecordingSource::microphone, false, 1},
        {"an app-mix take", ZaveRecordingSource::appAudio, false, 0},
        {"a microphone take while a lesson records", ZaveRecordingSource::microphone, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        teacherRecording = row.lesson;
        build();
        startTake(row.source);
        EXPECT_EQ(prompt.asked, row.asked);
        // In the lesson row the start was refused, so this stop falls outside a take and has
        // nothing to end.
        recorder->stop(std::nullopt);
        finish();
    }
}

TEST_F(TakeLife, ASecondStartWhileBusyChangesNothing) {
    build();
    startTake();
    ASSERT_EQ(recorder->stateKind(), Kind::recording);
    const auto ticket = recorder->ticket();
    // Purpose, ID, title and source all differ from the running take, so anything taken over from
    // this call would show in the checks below.
    auto second = recorder->start(*store, ZaveRecordingPurpose::lesson, testsupport::uuid(1), QStringLiteral("Other"),
                                  QString(), ZaveRecordingSource::appAudio);
    // The refused start is over at once. It does not wait for the running take and then begin.
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(recorder->stateKind(), Kind::recording);
    EXPECT_EQ(recorder->ticket()->manifest, ticket->manifest);
    EXPECT_EQ(recorder->source(), ZaveRecordingSource::microphone);
    // The count is still the one from the first start.
    EXPECT_EQ(prompt.asked, 1);
    recorder->stop(std::nullopt);
    finish();
}

TEST_F(TakeLife, AStopOutsideATakeChangesNothing) {
    build();
    // A stop while idle must not leave its reason behind, where a later take could show it as its
    // own.
    recorder->stop(QStringLiteral("idle"));
    EXPECT_EQ(recorder->state(), State::of(Kind::idle));
    EXPECT_EQ(recorder->stopReason(), std::nullopt);

    startTake();
    record(400ms);
    recorder->stop(QStringLiteral("first"));
    // This arrives before finish has run, while the first stop is still being carried out.
    recorder->stop(QStringLiteral("second, while saving"));
    finish();
    recorder->stop(QStringLiteral("third, once saved"));
    EXPECT_EQ(recorder->stateKind(), Kind::saved);
    // The first reason wins over both later ones. The single preserved take shows that repeated
    // stops do not store it again.
    EXPECT_EQ(recorder->stopReason(), QStringLiteral("first"));
    EXPECT_EQ(preserved.size(), 1u);
}

TEST_F(TakeLife, ARecoveredTakeTurnsTheFailedOneIntoASavedOneOnlyForItsOwnID) {
    preserveAnswer = false;
    build();
    startTake();
    record(400ms);
    recorder->stop(std::nullopt);
    finish();
    ASSERT_EQ(recorder->state(), State::failed(kNeedsRecovery, true));
    // Kept aside because the second start below puts another ticket in the recorder's place.
    const QUuid id = recorder->ticket()->manifest.id;

    // Another take's recovery must not mark this one as saved.
    recorder->didRecover(testsupport::uuid(99));
    EXPECT_EQ(recorder->stateKind(), Kind::failed);
    recorder->didRecover(id);
    EXPECT_EQ(recorder->state(), State::saved(id));

    // After a new start, the old take is not the recorder's any more.
    preserveAnswer = false;
    startTake();
    record(400ms);
    recorder->stop(std::nullopt);
    finish();
    // The ID was right a moment ago, but the recorder now holds a second failed take, and that one
    // has not been recovered.
    recorder->didRecover(id);
    EXPECT_EQ(recorder->state(), State::failed(kNeedsRecovery, true));
}

TEST_F(TakeLife, TheManifestIsOnTheDiskBeforeAnyAudioAndTheTakeGrowsBesideIt) {
    build();
    startTake(ZaveRecordingSource::microphone, ZaveRecordingPurpose::lesson);
    // A copy taken while recording, so the later checks compare with the manifest as it was before
    // the take ended.
    const ZaveCaptureManifest manifest = recorder->ticket()->manifest;
    EXPECT_EQ(takePath(), capturePath(manifest.id));
    // Read back from the disk while the take is still running, which is what recovery would depend
    // on after a crash. Comparing the parsed manifest also checks that writing and reading lose no
    // field.
    const auto stored = ZaveCaptureManifest::fromJson(common::json::parse(*testsupport::readFile(capturePath(manifest.id, "json"))));
    EXPECT_EQ(stored, manifest);
    EXPECT_EQ(manifest.purpose, ZaveRecordingPurpose::lesson);
    EXPECT_EQ(manifest.lessonID, testsupport::uuid(7));
    EXPECT_EQ(manifest.title, QStringLiteral("Riff"));
    EXPECT_EQ(manifest.note, QStringLiteral("verse idea"));
    record(1000ms);
    // The bound is far more than a header takes up, so the audio must have been written as it came
    // and not at the stop.
    EXPECT_GT(QFileInfo(takePath()).size(), 80000) << "a second of audio is on the disk while recording";
    recorder->stop(std::nullopt);
    finish();
    ASSERT_EQ(preserved.size(), 1u);
    // The store gets the manifest that was written before the audio, unchanged by the recording.
    EXPECT_EQ(preserved[0].first, manifest);
}

TEST_F(TakeLife, TheStatusSaysWhereTheTakeIs) {
    fakeRecorder = FakeFileRecorder::Leaves::audio;
    build();
    // Seeded with the status before any start, so the slot below can call back() from its first
    // run.
    std::vector<QString> seen{recorder->status()};
    QObject::connect(recorder.get(), &ZaveRecorder::changed, [&] {
        // Repeated statuses collapse into one entry. The ones that begin with Recording are
        // skipped because they carry a running time and would add entries as the clock moves.
        if (seen.back() != recorder->status() && !recorder->status().startsWith(QStringLiteral("Recording")))
            seen.push_back(recorder->status());
    });
    // Leaving the prompt open holds the recorder at the permission step until the test answers.
    prompt.answer.reset();
    startTake();
    prompt.respond(true);
    settleStart();
    // 65 seconds are one minute and five seconds, and the seconds are padded to two digits: 1:05,
    // not 1:5.
    clock.advance(65s);
    EXPECT_EQ(recorder->status(), QStringLiteral("Recording · 1:05"));
    recorder->stop(std::nullopt);
    finish();
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Ready"), QStringLiteral("Microphone permission…"),
                                          QStringLiteral("Preparing…"), QStringLiteral("Finishing take…"),
                                          QStringLiteral("Saving audio…"), QStringLiteral("Audio saved on this device")}));
}

} // namespace
