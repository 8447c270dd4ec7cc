// The session's recording operations with the real recorder and player on the null devices:
// a take becoming a stored recording, lesson takes and their wrap-ups, a save that fails and
// the retry, recovery of a take whose process was killed, playback, removal and the audio
// workspace.

#include "SessionAccess.h"
#include "SessionFixture.h"

#include "Common/UuidText.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <iostream>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// A transcriber the test makes busy with a recording.
class BusyTranscriber final : public SessionTranscriber {
public:
    // Both answers come straight from fields the test sets, so a test can claim that any recording
    // is being transcribed without running a transcription.
    bool isBusy() const override { return busy; }
    std::optional<QUuid> recordingID() const override { return recording; }
    // Each message is kept in order, so a test can compare the wording and the number of stop
    // requests at once. The busy flag is cleared, but the recording id stays as the test set it.
    void stopTranscribing(const QString& message) override {
        stopped.push_back(message);
        busy = false;
    }
    bool busy = false;
    std::optional<QUuid> recording;
    std::vector<QString> stopped;
};

// Base for the tests that record takes. SetUp builds a session around a real recorder on the null
// audio backend, and take() and record() drive it by advancing the virtual clock, so a take's
// length depends on the steps made and not on real time.
class RecordingOperations : public SessionTest {
protected:
    void SetUp() override {
        backend->setInput(platform::NullAudioBackend::NullInput{QStringLiteral("Desk microphone"), 48000, 440, 0.3, true, {}});
        SessionEngines engines;
        if (onTheEngine)
            engines.audio = std::make_unique<ZaveAudioEngine>(&audioSession, clock);
        engines.audioSession = &audioSession;
        engines.recorder = std::make_unique<SessionEngineRecorder>(&audioSession, clock, [] { return false; });
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards. The engines own the transcriber from then on, and the fixture's pointer is
        // for steering it and reading it back.
        auto t = std::make_unique<BusyTranscriber>();
        transcriber = t.get();
        engines.transcriber = std::move(t);
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
    }

    // The cast is unchecked. It holds because SetUp installs a SessionEngineRecorder; a fixture
    // that installs another kind of recorder must not call this.
    ZaveRecorder& recorder() { return *static_cast<SessionEngineRecorder*>(session->recorder())->recorder(); }

    // A take of about a second, from the start to its stored end; returns its capture id.
    QUuid take(std::optional<QUuid> lessonID = std::nullopt,
               ZaveRecordingSource source = ZaveRecordingSource::microphone) {
        testsupport::await(session->beginRecording(lessonID, QStringLiteral("Riff"), QStringLiteral("verse"), source));
        // An EXPECT, because googletest's ASSERT macros return without a value and cannot stand in
        // a function that returns an id. The status text is printed to show why a take did not
        // start.
        EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording) << recorder().status().toStdString();
        record(1000ms);
        // Read while the take still records. This id is the key to everything that follows: the
        // files in Captures, the asset and the entry in the recordings list all carry it.
        const QUuid id = recorder().ticket()->manifest.id;
        session->recorder()->stop(std::nullopt);
        testsupport::await(session->recorder()->untilFinished());
        settle();
        return id;
    }
    // Moves time on in steps of 200 ms and lets the recorder collect the captured sound after
    // every step. 1000 ms makes five steps; a length that is not a multiple of 200 is rounded up,
    // so 500 ms would make three steps and record 600 ms.
    void record(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 200ms) {
            clock.advance(200ms);
            recorder().syncCapture();
            settle();
        }
    }
    // Points into the session's own list, so the result must not be kept across a call that may
    // change that list. Null means that no entry has this id; a removed take is still found, with
    // removedAt set.
    const ZaveRecording* recording(const QUuid& id) const {
        for (const auto& r : session->recordings())
            if (r.id == id)
                return &r;
        return nullptr;
    }
    std::optional<QUuid> playing() const { return session->recordingPlayer()->playingID(); }
    // Path inside the data folder of one of a capture's two files: "json" is its manifest and
    // "caf" its sound. The id is written in lower case, as the file names have it.
    QString capture(const QUuid& id, const char* extension) const {
        return QStringLiteral("Captures/") + common::uuids::lower(id) + QLatin1Char('.') + QLatin1String(extension);
    }
    QString asset(const QUuid& id) const { return QStringLiteral("Assets/") + common::uuids::lower(id) + QStringLiteral(".caf"); }
    // A raw write that the document's check refuses, so that saves fail until it is undone.
    void breakSaving(bool broken) {
        // The whole core is copied, altered and set back, so nothing but the octave changes. The
        // check refuses 12 and accepts 4; undoing sets 4 whatever the octave was before.
        VTSessionCore core = session->core();
        core.keyboard.octave = broken ? 12 : 4;
        session->setCore(core);
    }

    // Owned by audioSession below, which wraps this pointer in a unique_ptr; the fixture must not
    // delete it. It has to be declared first, because members are initialised in declaration order
    // and audioSession reads it.
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
    BusyTranscriber* transcriber = nullptr;
    bool onTheEngine = false; // the app's own audio engine instead of the counting stand-in
};

// Takes while the app's own audio engine plays.
class RecordingWhilePlaying : public RecordingOperations {
protected:
    // googletest constructs the fixture before it calls SetUp, so the flag is already set when
    // SetUp chooses the engines. Setting it in a test body would be too late.
    RecordingWhilePlaying() { onTheEngine = true; }
    // The session is a member of the base fixture, while audioSession belongs to
    // RecordingOperations, whose members are destroyed before those of its base. Without this
    // reset the engine would outlive the audio session whose address it holds.
    ~RecordingWhilePlaying() override { session.reset(); } // before the audio session its engine uses
};

// Two takes are made so that the order of the list can be seen. The second is then followed
// through every place it must reach: the recorder's state, the recordings list, the assets, the
// saved document and the files on disk.
TEST_F(RecordingOperations, AFinishedTakeBecomesTheFirstRecordingSavedAndAcknowledged) {
    const QUuid earlier = take();
    const QUuid id = take();
    EXPECT_EQ(recorder().state(), ZaveRecorder::State::saved(id));

    // Stops the test if a take is missing, because front() and [1] below need both entries.
    ASSERT_EQ(session->recordings().size(), 2u);
    const ZaveRecording& r = session->recordings().front();
    EXPECT_EQ(r.id, id) << "the newest first";
    EXPECT_EQ(session->recordings()[1].id, earlier);
    EXPECT_EQ(r.assetID, id);
    EXPECT_EQ(r.purpose, ZaveRecordingPurpose::idea);
    EXPECT_EQ(r.title, QStringLiteral("Riff"));
    EXPECT_EQ(r.note, QStringLiteral("verse"));
    // The stored duration must be the recorder's own figure, while the next check ties that figure
    // to the clock: five steps of 200 ms give 1.0 s, with 0.02 s to spare.
    EXPECT_DOUBLE_EQ(r.duration, recorder().elapsed());
    EXPECT_NEAR(r.duration, 1.0, 0.02);
    EXPECT_TRUE(r.transcripts.empty());
    EXPECT_FALSE(r.removedAt);

    // The asset takes over the capture's id, so the take's id finds it directly.
    const auto stored = std::find_if(session->assets().begin(), session->assets().end(),
                                     [&](const ZaveAsset& a) { return a.id == id; });
    ASSERT_NE(stored, session->assets().end());
    EXPECT_EQ(stored->kind, ZaveAssetKind::recording);
    EXPECT_EQ(stored->displayName, QStringLiteral("Riff"));
    EXPECT_EQ(stored->fileExtension, QStringLiteral("caf"));
    // Compared with the size of the file itself, so the entry must describe the finished file as
    // it lies in Assets.
    EXPECT_EQ(stored->byteCount, QFileInfo(path(asset(id))).size());
    EXPECT_EQ(stored->importedAt, r.createdAt);

    // Read without finishSaving() first: the document on disk must hold the take by the time
    // take() returns.
    EXPECT_EQ(savedDocument().recordings->front(), r) << "saved at once";
    EXPECT_FALSE(exists(capture(id, "json"))) << "the manifest goes once the saved document holds the take";
    // The sound has left Captures, since it is now the asset whose size was checked above.
    EXPECT_FALSE(exists(capture(id, "caf")));
    EXPECT_TRUE(session->recoverableCaptures().empty());
    EXPECT_EQ(session->recordingMessage(), std::nullopt);
}

TEST_F(RecordingOperations, ALessonTakeRecordsTheMicrophoneAndJoinsItsWrapUp) {
    const QUuid lesson = testsupport::uuid(77);
    // App audio is asked for on purpose. A take with a lesson id must record the microphone
    // whatever source the caller names, which the next check shows.
    const QUuid id = take(lesson, ZaveRecordingSource::appAudio);
    EXPECT_EQ(recorder().source(), ZaveRecordingSource::microphone);
    ASSERT_TRUE(recording(id));
    EXPECT_EQ(recording(id)->purpose, ZaveRecordingPurpose::lesson);
    EXPECT_EQ(recording(id)->lessonID, lesson);
    // Its wrap-up draft did not exist: a new one carries the take's title.
    ASSERT_FALSE(session->lessonDrafts().empty());
    // A newly made draft goes to the end of the list, hence back(). Apart from the lesson's id,
    // the title and the recording, its fields must be empty.
    const LessonWrapUpDraft& draft = session->lessonDrafts().back();
    EXPECT_EQ(draft.id, lesson);
    EXPECT_EQ(draft.title, QStringLiteral("Riff"));
    EXPECT_EQ(draft.recap, QString());
    EXPECT_EQ(draft.notes, QString());
    EXPECT_FALSE(draft.keepNotes);
    EXPECT_TRUE(draft.tasks.empty());
    EXPECT_EQ(draft.recordingID, id);
    EXPECT_FALSE(draft.pendingTranscriptID);
}

TEST_F(RecordingOperations, ALessonTakeReplacingAnotherRecordingDropsThePendingTranscript) {
    const QUuid other = take();
    // Works on a copy, which goes back in one call. The first draft is an existing one from the
    // loaded document, made to look as if it already had a recording and a transcript on the way.
    std::vector<LessonWrapUpDraft> drafts = session->lessonDrafts();
    drafts[0].recordingID = other;
    drafts[0].pendingTranscriptID = testsupport::uuid(6);
    session->setLessonDrafts(drafts);
    // The lesson id is that of the existing draft, so the take must join this draft. The pending
    // transcript was set for the earlier recording and would no longer match the new one.
    const QUuid id = take(drafts[0].id);
    EXPECT_EQ(session->lessonDrafts()[0].recordingID, id);
    EXPECT_FALSE(session->lessonDrafts()[0].pendingTranscriptID);
    EXPECT_EQ(session->lessonDrafts().size(), drafts.size()) << "no second draft";
}

TEST_F(RecordingOperations, NothingStartsWhileATranscriptionRuns) {
    // Planted beforehand to show that the refused start leaves the message alone: it is neither
    // cleared nor replaced by a new one.
    session->setRecordingMessage(QStringLiteral("An earlier message"));
    transcriber->busy = true;
    testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Riff"), QString(),
                                               ZaveRecordingSource::microphone));
    EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::idle);
    EXPECT_EQ(session->recordingMessage(), QStringLiteral("An earlier message"));
}

TEST_F(RecordingOperations, AFailedSaveKeepsTheTakeRecoverableAndTheRetryStoresItOnce) {
    // Set before the take begins. Starting and recording do not depend on a save, so the take runs
    // as usual and fails at its end, when the session tries to store it.
    breakSaving(true);
    const QUuid id = take();
    EXPECT_EQ(recorder().state(),
              ZaveRecorder::State::failed(
                  QStringLiteral("Audio needs recovery. Retry saving below; the take has not been discarded."), true));
    EXPECT_EQ(session->recordingMessage(),
              QStringLiteral("Audio is preserved, but its library entry has not saved. Retry recovery."));
    // The failed save does not take the entry out of the list in memory. The take is therefore
    // listed and offered for recovery at the same time, which is why the retry below has to avoid
    // a second entry.
    ASSERT_FALSE(session->recordings().empty());
    EXPECT_EQ(session->recordings().front().id, id) << "kept at the top of the list";
    EXPECT_TRUE(exists(asset(id))) << "the audio is already among the assets";
    ASSERT_EQ(session->recoverableCaptures().size(), 1u);
    EXPECT_EQ(session->recoverableCaptures()[0].id, id);

    // The octave must be valid again before the retry, or the retry's save would be refused like
    // the first one.
    breakSaving(false);
    testsupport::await(session->recoverRecording(session->recoverableCaptures()[0]));
    settle();
    EXPECT_EQ(recorder().state(), ZaveRecorder::State::saved(id)) << "the recorder's own take, now stored";
    // Counted, not just looked up: the recording and its asset were already in memory after the
    // failed save, so a retry that simply added them again would give 2 here.
    EXPECT_EQ(std::count_if(session->recordings().begin(), session->recordings().end(),
                            [&](const ZaveRecording& r) { return r.id == id; }),
              1);
    EXPECT_EQ(std::count_if(session->assets().begin(), session->assets().end(),
                            [&](const ZaveAsset& a) { return a.id == id; }),
              1);
    EXPECT_EQ(savedDocument().recordings->size(), 1u);
    EXPECT_TRUE(session->recoverableCaptures().empty());
    EXPECT_FALSE(exists(capture(id, "json")));
    EXPECT_EQ(session->recordingMessage(), std::nullopt);
}

// Only a save that reached saved counts as keeping the take: one left pending behind a newer
// change, or one meeting a store that needs recovery, says so and tells the recorder.
TEST_F(RecordingOperations, OnlyASaveThatReachedSavedKeepsTheTake) {
    // Each row spoils the take's save in its own way. The hook below runs disturb at the moment
    // the recording has joined the list, which is after the take ended and before its save is
    // done.
    const struct {
        const char* end;
        std::function<void(ZaveSession&)> disturb; // run as the recording joins the list, before the save
        bool stillOffered; // the saved file does not hold the take, so recovery is offered
    } rows[] = {
        // The newer save lands soon after and holds the take, so the list refresh lets it go.
        {"pending behind a newer change",
         [](ZaveSession& s) {
             // Queued, not called directly, so the edit runs from the event loop after the
             // signal's handlers have returned. It then counts as a change newer than the one that
             // brought the take in.
             QMetaObject::invokeMethod(&s, [&s] { s.editCore([](VTSessionCore& c) { c.transport.tempoBPM += 1; }); },
                                       Qt::QueuedConnection);
         },
         false},
        {"the store needs recovery", [](ZaveSession& s) { ZaveSessionAccess::requireRecovery(s); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        // Single shot, so that just the first change of the list, the new take joining it, sets
        // off the disturbance. Later changes in the same row pass undisturbed.
        const auto hook = QObject::connect(session.get(), &ZaveSession::recordingsChanged, session.get(),
                                           [&] { row.disturb(*session); }, Qt::SingleShotConnection);
        const QUuid id = take();
        // The handler refers to this row. If the signal had not come, the hook would still be
        // connected and would disturb the next row's take as well.
        QObject::disconnect(hook);
        EXPECT_EQ(session->recordingMessage(),
                  QStringLiteral("Audio is preserved, but its library entry has not saved. Retry recovery."));
        EXPECT_EQ(recorder().state(),
                  ZaveRecorder::State::failed(
                      QStringLiteral("Audio needs recovery. Retry saving below; the take has not been discarded."), true))
            << "the recorder was told the take is not kept yet";
        ASSERT_TRUE(recording(id)) << "the recording stays in the session's list";
        // The manifest and the offer must agree. In the first row both are gone, because the newer
        // save holds the take; in the second both remain, because no save got through.
        EXPECT_EQ(exists(capture(id, "json")), row.stillOffered);
        EXPECT_EQ(std::any_of(session->recoverableCaptures().begin(), session->recoverableCaptures().end(),
                              [&](const ZaveCaptureManifest& m) { return m.id == id; }),
                  row.stillOffered);
        // Lets the saves of this row end before the next row starts a take on the same session.
        finishSaving();
    }
}

TEST_F(RecordingOperations, WhileATakeRecordsItsOwnCaptureIsNotOffered) {
    testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Riff"), QString(),
                                               ZaveRecordingSource::microphone));
    record(400ms);
    // The refresh comes in the middle of a take, when its manifest is already on disk and looks
    // just like that of an interrupted one. The session has to leave out the capture its own
    // recorder is writing.
    testsupport::await(session->refreshRecoverableCaptures());
    EXPECT_TRUE(session->recoverableCaptures().empty());
    session->recorder()->stop(std::nullopt);
    // Waits for the take to end, so that the fixture is not torn down under a recorder that is
    // still at work.
    waitFor([&] { return !session->recorder()->isBusy(); });
}

TEST_F(RecordingOperations, PlayingTheTakeThatPlaysStopsItAndAnotherTakeReplacesIt) {
    const QUuid first = take();
    const QUuid second = take();
    testsupport::await(session->playRecording(first));
    EXPECT_EQ(playing(), first);
    testsupport::await(session->playRecording(first));
    EXPECT_EQ(playing(), std::nullopt) << "asking for the take that plays stops it";
    // The call before this one stopped the first take, so it is started again here. Otherwise the
    // second take would have nothing to replace.
    testsupport::await(session->playRecording(first));
    testsupport::await(session->playRecording(second));
    EXPECT_EQ(playing(), second);
    session->stop();
    EXPECT_EQ(playing(), std::nullopt);
}

// A Play still finding its file when Stop is pressed is dropped: the take does not start
// after everything was stopped.
TEST_F(RecordingOperations, APlayOvertakenByStopWhileItsFileIsFoundPlaysNothing) {
    const QUuid id = take();
    // A QCoro task starts running at once, up to its first suspension. stop() therefore comes
    // while the play request is waiting, and awaiting the task afterwards lets its remainder run
    // and find that it was overtaken.
    QCoro::Task<> pending = session->playRecording(id);
    session->stop();
    testsupport::await(std::move(pending));
    EXPECT_EQ(playing(), std::nullopt);
    // Being overtaken is not an error, so no message appears.
    EXPECT_EQ(session->recordingMessage(), std::nullopt);
}

TEST_F(RecordingOperations, ARemovedTakeNeitherPlaysNorOpensButItsFileStays) {
    const QUuid id = take();
    // Removal is a mark and not a deletion: the entry stays in the list with removedAt set, which
    // is why it can still be looked up here and restored below.
    session->removeRecording(id);
    ASSERT_TRUE(recording(id)->removedAt);
    testsupport::await(session->playRecording(id));
    EXPECT_EQ(playing(), std::nullopt);
    session->openRecordingInAudio(id);
    EXPECT_EQ(session->presentedTool(), std::nullopt);
    // The file can still be located for a removed take; playing it and opening it are what the
    // mark prevents.
    EXPECT_EQ(testsupport::await(session->recordingURL(id)), path(asset(id)));

    session->restoreRecording(id);
    EXPECT_FALSE(recording(id)->removedAt);
    // Set just before opening, so that the check below can show that opening the workspace clears
    // it.
    session->setProgressionPreview(ZaveProgressionPreview{});
    session->openRecordingInAudio(id);
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);
    EXPECT_FALSE(session->progressionPreview()) << "a previewed progression is put back before the workspace opens";
    EXPECT_FALSE(session->showsStudentPanel());
    // Opening puts the take's asset into the audio library, which held no item before.
    ASSERT_EQ(session->audioLibrary().items.size(), 1u);
    EXPECT_EQ(session->audioLibrary().items[0].assetID, id);
}

TEST_F(RecordingOperations, RemovingATakeStopsWhatUsesIt) {
    const QUuid first = take();
    const QUuid second = take();
    transcriber->busy = true;
    transcriber->recording = first;
    testsupport::await(session->playRecording(first));

    // The other take goes first. Were the first take removed before it, transcription and playback
    // would already have stopped, and this check could not show that they survive an unrelated
    // removal.
    session->removeRecording(second);
    EXPECT_TRUE(transcriber->stopped.empty()) << "another recording's transcription goes on";
    EXPECT_EQ(playing(), first);

    session->removeRecording(first);
    // Compares the whole list, so exactly one stop request with this text must have arrived.
    EXPECT_EQ(transcriber->stopped,
              std::vector<QString>{QStringLiteral("Stopping transcription; saving words recognized so far…")});
    EXPECT_EQ(playing(), std::nullopt);
    EXPECT_TRUE(exists(asset(first))) << "no file is deleted";
}

TEST_F(RecordingOperations, TitlesAndNotesAreStoredAsTyped) {
    const QUuid id = take();
    // An empty optional leaves its field as it is: this call changes the title and the later one
    // the note. The blank title is stored unaltered, and just the displayed title falls back to
    // "Idea".
    session->updateRecording(id, QStringLiteral("   "), std::nullopt);
    EXPECT_EQ(recording(id)->title, QStringLiteral("   "));
    EXPECT_EQ(recording(id)->note, QStringLiteral("verse"));
    EXPECT_EQ(recording(id)->displayTitle(), QStringLiteral("Idea"));
    session->updateRecording(id, std::nullopt, QStringLiteral("bridge, not verse"));
    EXPECT_EQ(recording(id)->note, QStringLiteral("bridge, not verse"));
    // Edits are not awaited like the end of a take, so the save has to be finished before the file
    // is read.
    finishSaving();
    EXPECT_EQ(savedDocument().recordings->front().title, QStringLiteral("   "));
}

TEST_F(RecordingOperations, ATakeWithoutItsFileSaysSoWhenPlayed) {
    const QUuid id = take();
    // Deletes the file without telling the session, which still lists the recording and its asset.
    QFile::remove(path(asset(id)));
    testsupport::await(session->playRecording(id));
    EXPECT_EQ(playing(), std::nullopt);
    EXPECT_EQ(session->recordingMessage(), QStringLiteral("The original file is missing. Your other music has not been changed."));
    try {
        // The same wording reaches the caller in two ways: playRecording() puts it in the
        // recording message, while recordingURL() throws it as a ZaveStoreError. The line after
        // this one is reached when nothing was thrown.
        testsupport::await(session->recordingURL(testsupport::uuid(404)));
        ADD_FAILURE() << "a recording that does not exist has no file";
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The original file is missing. Your other music has not been changed."));
    }
}

TEST_F(RecordingOperations, QuittingDuringATakeKeepsIt) {
    testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Riff"), QString(),
                                               ZaveRecordingSource::microphone));
    record(600ms);
    const QUuid id = recorder().ticket()->manifest.id;
    // Nobody stops the take here. Quitting itself must end it, store it and wait for the save,
    // since the saved document is read straight afterwards.
    testsupport::await(session->prepareToQuit());
    EXPECT_EQ(recorder().state(), ZaveRecorder::State::saved(id));
    EXPECT_EQ(savedDocument().recordings->front().id, id);
}

// A route change stops what plays and leaves a take recording, unless the take's device is
// gone or replaced: the recorder ends a microphone take when a device comes or goes, and an
// app-audio take loses its input with the graph the change drops.
TEST_F(RecordingWhilePlaying, ARouteChangeEndsATakeOnlyWhenItsDeviceIsGoneOrReplaced) {
    using AS = platform::AudioSession;
    const QString deviceChanged = QStringLiteral("Recording stopped because the audio device changed.");
    const struct {
        const char* name;
        ZaveRecordingSource source;
        AS::RouteChangeReason reason;
        std::optional<QString> ended; // none: the take goes on
    } rows[] = {
        {"an app-audio take, route reconfigured", ZaveRecordingSource::appAudio,
         AS::RouteChangeReason::routeConfigurationChange, QStringLiteral("Audio device changed. Press Play when ready.")},
        {"the route was reconfigured", ZaveRecordingSource::microphone, AS::RouteChangeReason::routeConfigurationChange,
         std::nullopt},
        {"a change without a reason", ZaveRecordingSource::microphone, AS::RouteChangeReason::unknown, std::nullopt},
        {"the device went away", ZaveRecordingSource::microphone, AS::RouteChangeReason::oldDeviceUnavailable,
         deviceChanged},
        {"a new device arrived", ZaveRecordingSource::microphone, AS::RouteChangeReason::newDeviceAvailable,
         deviceChanged},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Playback is started anew for every row, because the route change of the row before has
        // stopped it.
        session->play(true);
        settle();
        ASSERT_TRUE(session->audio()->isTransportRunning());
        testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Riff"), QString(), row.source));
        ASSERT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording) << recorder().status().toStdString();
        record(400ms);

        audioSession.postRouteChange(row.reason);
        settle();
        EXPECT_FALSE(session->audio()->isTransportRunning()) << "playback always stops";
        EXPECT_FALSE(session->core().transport.isRunning);
        // For a take that goes on, another 400 ms shows that sound still arrives after the change.
        // It is then stopped without a reason, so its stop reason is empty, just like the row's
        // ended field.
        if (!row.ended) {
            EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
            record(400ms);
            session->recorder()->stop(std::nullopt);
        }
        testsupport::await(session->recorder()->untilFinished());
        settle();
        EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::saved) << recorder().state().message.toStdString();
        EXPECT_EQ(recorder().stopReason(), row.ended);
        // A take that was ended has the 0.4 s recorded before the change; one that went on has 0.4
        // + 0.4 = 0.8 s.
        EXPECT_NEAR(recorder().elapsed(), row.ended ? 0.4 : 0.8, 0.05) << "what was recorded is kept";
    }
}

// ---- A take whose process was killed ----

// Run by the test below in a process of its own, which it kills mid-take: records on the
// stand-in microphone into the data folder it is given, says how far it got, then waits.
TEST(DISABLED_KilledTake, RecordsUntilKilled) {
    // The folder comes from the parent test through the environment. Started by hand without it,
    // the test fails here before it touches any data.
    const QByteArray root = qgetenv("VELTRANE_KILLED_TAKE_ROOT");
    ASSERT_FALSE(root.isEmpty());
    common::VirtualClock clock;
    // Installed before the store is made, so that code asking for the common clock gets the same
    // virtual time as the recorder.
    common::Clock::install(&clock);
    ZaveStore store(QString::fromUtf8(root));
    testsupport::await(store.load());
    auto* backend = new platform::NullAudioBackend(48000, clock);
    backend->setInput(platform::NullAudioBackend::NullInput{QStringLiteral("Desk microphone"), 48000, 440, 0.3, true, {}});
    platform::AudioSession session(std::unique_ptr<platform::AudioBackend>(backend), clock);
    ZaveRecorder::Platform p;
    p.audioSession = &session;
    p.clock = &clock;
    p.isInBackground = [] { return false; };
    ZaveRecorder recorder(p);
    testsupport::await(recorder.start(store, ZaveRecordingPurpose::idea, std::nullopt, QStringLiteral("Killed"),
                                      QString(), ZaveRecordingSource::microphone));
    ASSERT_EQ(recorder.stateKind(), ZaveRecorder::Kind::recording);
    // 18 steps of 200 ms make 3.6 s, the figure the parent test expects to read.
    for (int i = 0; i < 18; ++i) {
        clock.advance(200ms);
        recorder.syncCapture();
    }
    // std::endl also flushes. Standard output to a pipe is buffered, and without the flush the
    // parent could wait for this line while the child waits to be killed.
    std::cout << "RECORDED " << recorder.elapsed() << std::endl;
    // Holds the process with the take still open. Returning would run the destructors and end the
    // program in the ordinary way, which is not the case under test.
    std::getchar(); // until killed
}

// Uses the plain session fixture: the recording is done by the child process, and this one just
// recovers what it left.
class KilledTakes : public SessionTest {};

TEST_F(KilledTakes, AreOfferedAndRecoveredOnceWhileAManifestWithoutAudioIsNot) {
    // An earlier run left a manifest whose take never wrote audio.
    ZaveCaptureManifest silent;
    {
        // The inner scope ends this run before the child opens the same folder. Only the manifest
        // is written, because nothing is put at the place prepareCapture() names for the sound.
        ZaveStoreCore core(root());
        core.load();
        silent = core.prepareCapture(ZaveRecordingPurpose::idea, std::nullopt, QStringLiteral("Silent"), QString()).manifest;
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the child this test's own data folder. The offscreen platform on the next line lets it
    // start without a display.
    environment.insert(QStringLiteral("VELTRANE_KILLED_TAKE_ROOT"), root());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // Starts this same test program again, limited to the disabled test above, which needs the
    // extra flag to run at all.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DISABLED_KilledTake.*")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    // Output may arrive in pieces, so both the word and the closing line break are awaited. Having
    // read just "RECORDED 3." the test would otherwise take the length for 3 s.
    while (!said.contains("RECORDED ") || !said.endsWith('\n')) {
        ASSERT_TRUE(child.waitForReadyRead(60000)) << said.toStdString();
        said += child.readAllStandardOutput();
    }
    // kill() leaves the child no chance to close its file or run a destructor. Waiting for its end
    // comes next, so that the folder is free before the session opens it.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // 9 is the length of "RECORDED " with its space, so the number begins right behind it.
    // Unreadable text would give 0 and fail the next check.
    const double recorded = said.mid(said.indexOf("RECORDED ") + 9).trimmed().toDouble();
    ASSERT_NEAR(recorded, 3.6, 0.05);

    startAndLoad();
    ASSERT_EQ(session->recoverableCaptures().size(), 1u) << "the manifest without audio is not offered";
    // A copy, not a reference: recovering the take empties the list, and the manifest is still
    // needed for the second request and the checks after it.
    const ZaveCaptureManifest killed = session->recoverableCaptures()[0];
    EXPECT_EQ(killed.title, QStringLiteral("Killed"));
    EXPECT_NE(killed.id, silent.id);

    // Recovered once, however often asked.
    testsupport::await(session->recoverRecording(killed));
    // The same manifest is handed in again after the take has been stored. This must change
    // nothing, although the session no longer offers it.
    testsupport::await(session->recoverRecording(killed));
    settle();
    ASSERT_EQ(session->recordings().size(), 1u);
    const ZaveRecording& r = session->recordings()[0];
    EXPECT_EQ(r.id, killed.id);
    // With 3.6 s recorded, the recovered take must last between 2.6 and 3.6 s. Sound not yet
    // written at the kill may be lost, but the take must not claim more than was recorded.
    EXPECT_LE(r.duration, recorded);
    EXPECT_GE(r.duration, recorded - 1.0) << "all but at most the last second";
    EXPECT_EQ(savedDocument().recordings->size(), 1u);
    EXPECT_TRUE(session->recoverableCaptures().empty());
}

} // namespace
