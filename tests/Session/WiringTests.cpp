// The callbacks the session installs in its engines, and the guarded edit paths.

#include "SessionFixture.h"

#include "Veltrane/Drums/ZaveGrooveError.h"

using namespace sessiontest;

namespace {

// The tests play the engines' part: they call the callbacks and hooks that the session stored in
// its fake audio, recorder and tuner, then read what changed in the session and what the fakes
// were asked to do.
class Wiring : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }
    // Sends a position report as the audio engine would. The session handles it within the call,
    // so most tests read the result straight away without settling.
    void report(bool running, std::optional<VTMusicalPosition> position) {
        audio->callbacks.onPosition(running, std::move(position));
    }
    static VTMusicalPosition at(const char* measure, qint64 tick) { return {QString::fromUtf8(measure), tick}; }
};

TEST_F(Wiring, PositionReportsMoveTheTransportWithoutSavingOrReconfiguring) {
    const quint64 revision = session->revision();
    audio->running = true;
    report(true, at("measure-2", 960));
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_EQ(session->core().transport.position, at("measure-2", 960));
    EXPECT_EQ(session->core().selection.soundingPosition, at("measure-2", 960));
    EXPECT_EQ(session->core().selection.selectedMeasureID, QStringLiteral("measure-2")) << "follows playback";
    // Counted after the first report, because that one turned the running flag on and so
    // reconfigured the audio. The second report moves only the tick, from 960 to 1920, and must
    // add nothing.
    const size_t configured = audio->configurations.size();
    report(true, at("measure-2", 1920));
    settle();
    // Compared with the revision from before the first report, so neither the start nor the
    // movement counts as an edit.
    EXPECT_EQ(session->revision(), revision);
    EXPECT_EQ(audio->configurations.size(), configured) << "no reconfiguration while the running flag holds";
}

TEST_F(Wiring, AChangeOfTheRunningFlagReconfiguresOnce) {
    const size_t configured = audio->configurations.size();
    report(true, at("measure-1", 0));
    EXPECT_EQ(audio->configurations.size(), configured + 1);
    // The flag goes from false to true and back, and each turn adds one configuration. A report
    // without a position also clears the sounding position.
    report(false, std::nullopt);
    EXPECT_EQ(audio->configurations.size(), configured + 2);
    EXPECT_FALSE(session->core().transport.isRunning);
    EXPECT_FALSE(session->core().selection.soundingPosition);
}

TEST_F(Wiring, AReportInAnotherMeasureResetsTheSelectedCell) {
    session->setSelectedCellTick(480);
    report(true, at("measure-1", 240));
    // Tick 240 lies in the measure already selected, so the cell at 480 stays. The next report
    // selects measure-3, where the old cell no longer applies, and the cell goes back to 0.
    EXPECT_EQ(session->selectedCellTick(), 480);
    report(true, at("measure-3", 0));
    EXPECT_EQ(session->selectedCellTick(), 0);

    // With following off, a report from measure-1 leaves measure-3 selected. The cell is reset
    // only when the selection moves, so 480 survives although the sounding measure changed.
    session->editCore([](VTSessionCore& c) { c.selection.followsPlayback = false; });
    session->setSelectedCellTick(480);
    report(true, at("measure-1", 0));
    EXPECT_EQ(session->core().selection.selectedMeasureID, QStringLiteral("measure-3"));
    EXPECT_EQ(session->selectedCellTick(), 480);
}

TEST_F(Wiring, AReportOfAnUnknownMeasureOnlySetsTheErrorMessage) {
    const VTSessionCore before = session->core();
    report(true, at("measure-9", 0));
    // The report says running, yet the whole core must be equal to the copy. The measure is
    // therefore checked before anything is written, and a bad report is never half applied.
    EXPECT_EQ(session->core(), before) << "not even the running flag changes";
    EXPECT_EQ(session->errorMessage(), QStringLiteral("measure-9"));
}

TEST_F(Wiring, AStoppedReportClearsTheTriedStepEvenWhenNothingElseChanges) {
    // The preview is set before the counter is connected, so only writes caused by the report are
    // counted. The preview must go even though the report matches a transport that is already
    // stopped.
    session->setProgressionPreview(ZaveProgressionPreview{});
    int coreWrites = 0;
    QObject::connect(session.get(), &ZaveSession::coreChanged, [&] { ++coreWrites; });
    report(false, std::nullopt);
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_EQ(coreWrites, 0) << "an identical report writes nothing";
}

TEST_F(Wiring, TheSteadyBeatNeverMovesTheSessionPosition) {
    // A standalone sound runs on the same audio engine, so its reports arrive through the same
    // callback. The session takes the running flag from them and ignores the position, which
    // belongs to no place in the music.
    session->setStandaloneSound(ZaveSession::StandaloneSound::basicRock);
    const VTMusicalPosition before = session->core().transport.position;
    report(true, at("measure-2", 960));
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_EQ(session->core().transport.position, before);
    EXPECT_FALSE(session->core().selection.soundingPosition);
}

TEST_F(Wiring, ReleasingTheKeysEmptiesHeldNotesAndRaisesTheResetToken) {
    session->editCore([](VTSessionCore& c) { c.keyboard.heldNotes = {60, 64}; });
    const quint64 token = session->keyboardResetToken();
    audio->callbacks.onReleaseKeys();
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    // The token goes up by one for each release, so a change of its value marks a release even
    // when the list of held notes looks the same as before.
    EXPECT_EQ(session->keyboardResetToken(), token + 1);
}

TEST_F(Wiring, ACaptureCutByAStopEndsTheTakeWithItsReason) {
    audio->callbacks.onCaptureInterrupted(QStringLiteral("Audio output stopped."));
    // Comparing the whole list shows that the recorder is stopped exactly once and that the
    // engine's reason reaches it unchanged.
    EXPECT_EQ(recorder->stopReasons, std::vector<QString>{QStringLiteral("Audio output stopped.")});
}

TEST_F(Wiring, BeforeACaptureEverythingButTheTransportStops) {
    audio->running = true;
    report(true, at("measure-1", 0));
    session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{testsupport::uuid(1), std::nullopt});
    const quint64 request = session->audioPlayRequest();
    const int stops = audio->stops;
    recorder->hooks.beforeCapture();
    // Raising the request number and dropping the pending playback together cancel audio that was
    // asked for but has not started. The stop count and the running flag stay as they were, so a
    // take can be made over playing music.
    EXPECT_EQ(session->audioPlayRequest(), request + 1);
    EXPECT_FALSE(session->pendingAudioPlayback());
    EXPECT_EQ(audio->stops, stops);
    EXPECT_TRUE(session->core().transport.isRunning);
}

TEST_F(Wiring, TheTunerBorrowsTheMicrophoneOnlyWhenNothingElseHoldsIt) {
    auto* tuner = static_cast<UnavailableTuner*>(session->tuner());
    // A take that is still being saved holds the microphone as much as one being recorded.
    recorder->current = SessionRecorder::State::saving;
    EXPECT_FALSE(tuner->hooks().beforeInput());
    recorder->current = SessionRecorder::State::saved;
    report(true, at("measure-1", 0));
    const int stops = audio->stops;
    EXPECT_TRUE(tuner->hooks().beforeInput());
    EXPECT_EQ(audio->stops, stops + 1);
    EXPECT_TRUE(session->core().microphoneActive);
    EXPECT_FALSE(session->core().transport.isRunning);
    // The claim must also reach the audio engine, so the flag is checked in the last configuration
    // sent and not only in the core.
    EXPECT_TRUE(audio->configurations.back().microphoneActive);
    EXPECT_FALSE(tuner->hooks().beforeInput()) << "already lent";
    tuner->hooks().afterInput();
    EXPECT_FALSE(session->core().microphoneActive);
    // Only afterInput ends the claim. The call before it was refused, and this one succeeds again,
    // so each successful beforeInput needs its afterInput.
    EXPECT_TRUE(tuner->hooks().beforeInput());
}

// Builds its own session because the teacher hooks must be in the engines from the start. The flag
// and the store are declared before the session, which keeps references to them through the
// lambdas and its constructor.
TEST(WiringTeacher, ATeacherLessonRecordingKeepsTheMicrophone) {
    QTemporaryDir tmp;
    ZaveStore store(tmp.path() + QStringLiteral("/Veltrane"));
    bool teacherRecording = true;
    SessionEngines engines;
    engines.audio = std::make_unique<RecordingAudio>();
    engines.teacher.lessonRecording = [&] { return teacherRecording; };
    engines.teacher.lessonMicrophoneIsRecording = [&] { return teacherRecording; };
    ZaveSession session(store, std::move(engines));
    auto* tuner = static_cast<UnavailableTuner*>(session.tuner());
    EXPECT_FALSE(tuner->hooks().beforeInput());
    // Claiming and borrowing are separate questions. While the teacher's lesson records, the
    // microphone can't be claimed, but the input of that lesson can be shared.
    EXPECT_TRUE(tuner->hooks().borrowLessonInput());
    // Changing the variable changes the next answer of the same session, so the hooks are asked at
    // each call and their result is not stored.
    teacherRecording = false;
    EXPECT_FALSE(tuner->hooks().borrowLessonInput());
}

TEST_F(Wiring, StopEndsEverythingThatSoundsOrRecords) {
    audio->running = true;
    report(true, at("measure-2", 0));
    session->editCore([](VTSessionCore& c) { c.keyboard.heldNotes = {60}; });
    session->setStandaloneSound(ZaveSession::StandaloneSound::click);
    session->setProgressionPreview(ZaveProgressionPreview{});
    const int stops = audio->stops;
    session->stop();
    EXPECT_EQ(audio->stops, stops + 1);
    // The recorder is told to stop although this test never put it into a recording state, so
    // stop() does not depend on a take being under way.
    EXPECT_EQ(recorder->stopReasons.size(), 1u);
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_FALSE(session->core().transport.isRunning);
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    EXPECT_FALSE(session->core().selection.soundingPosition);
}

// ---- Edit paths ----

TEST_F(Wiring, CoreEditsAreKeptWithinWhatTheDocumentCanHold) {
    // Each row makes an edit outside the allowed range and states the value it must end up with.
    // The values are brought into range, not refused: a tempo of 400 becomes 240 and one of 5
    // becomes 30.
    const struct {
        const char* name;
        std::function<void(VTSessionCore&)> edit;
        std::function<bool(const VTSessionCore&)> holds;
    } rows[] = {
        {"tempo above 240", [](VTSessionCore& c) { c.transport.tempoBPM = 400; },
         [](const VTSessionCore& c) { return c.transport.tempoBPM == 240; }},
        {"tempo below 30", [](VTSessionCore& c) { c.transport.tempoBPM = 5; },
         [](const VTSessionCore& c) { return c.transport.tempoBPM == 30; }},
        {"octave above 8", [](VTSessionCore& c) { c.keyboard.octave = 11; },
         [](const VTSessionCore& c) { return c.keyboard.octave == 8; }},
        {"octave below 0", [](VTSessionCore& c) { c.keyboard.octave = -2; },
         [](const VTSessionCore& c) { return c.keyboard.octave == 0; }},
        {"pitch classes", [](VTSessionCore& c) { c.keyboard.chordTonePitchClasses = {-1, 12, 16}; c.keyboard.rootPitchClass = 14; },
         [](const VTSessionCore& c) {
             // Pitch classes wrap around modulo 12 instead of stopping at an end: -1 becomes 11,
             // 12 becomes 0, 16 becomes 4, and the root 14 becomes 2.
             return c.keyboard.chordTonePitchClasses == std::set<qint64>{0, 4, 11} && c.keyboard.rootPitchClass == 2;
         }},
    };
    for (const auto& row : rows) {
        session->editCore(row.edit);
        EXPECT_TRUE(row.holds(session->core())) << row.name;
    }
    // The rows edit one session in turn, so this save covers all the corrected values together and
    // shows that the document accepts them.
    finishSaving();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(Wiring, ACoreEditThatNoLongerFitsTheTimelineIsRefused) {
    const VTSessionCore before = session->core();
    const quint64 revision = session->revision();
    // An unknown measure has no nearest valid value, so this edit is refused as a whole, with the
    // core and the revision left as they were.
    session->editCore([](VTSessionCore& c) { c.selection.selectedMeasureID = QStringLiteral("gone"); });
    EXPECT_EQ(session->core(), before);
    EXPECT_EQ(session->revision(), revision);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: gone"));
    // NaN compares false with both limits, so it can't be pulled to 30 or 240 as other tempos are.
    // It is refused with a reason.
    session->editCore([](VTSessionCore& c) { c.transport.tempoBPM = std::nan(""); });
    EXPECT_EQ(session->core(), before);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: Invalid musical settings"));
}

TEST_F(Wiring, ACompositionEditThatFailsItsCheckShowsTheReasonSentenceItself) {
    const ZaveComposition before = session->composition();
    session->editComposition([](ZaveComposition& c) { c.harmony.progressionSteps.clear(); });
    EXPECT_EQ(session->composition(), before);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: Invalid Harmony state"));
}

TEST_F(Wiring, AChordChangeMovesTheKeyboardChordTones) {
    session->setProgressionPreview(ZaveProgressionPreview{});
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 2; });
    // The chord on the key is a root with the notes 4 and 7 semitones above it: from key 2 that
    // gives 2, 6 and 9. The keyboard follows an edit of the composition without an edit of the
    // core.
    EXPECT_EQ(session->core().keyboard.chordTonePitchClasses, (std::set<qint64>{2, 6, 9}));
    EXPECT_EQ(session->core().keyboard.rootPitchClass, 2);
    EXPECT_FALSE(session->progressionPreview()) << "a tried step that no longer fits is dropped";
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.keyPc, 2);
}

// Passes different error types through one function, since an edit can fail in the store, in the
// fidelity checks or in the groove. Errors with a reason contribute just that reason; missingAsset
// is given none and supplies its own sentences.
TEST(FailedEdits, AreWrittenWithTheReasonNeverTheErrorValue) {
    const struct {
        std::exception_ptr error;
        const char* text;
    } rows[] = {
        {std::make_exception_ptr(ZaveStoreError::invalidDocument(QStringLiteral("Invalid tempo"))),
         "The change could not be applied: Invalid tempo"},
        {std::make_exception_ptr(VTFidelityError::invalid(QStringLiteral("Invalid meter"))),
         "The change could not be applied: Invalid meter"},
        {std::make_exception_ptr(ZaveGrooveError::invalid(QStringLiteral("Invalid Harmony state"))),
         "The change could not be applied: Invalid Harmony state"},
        {std::make_exception_ptr(ZaveStoreError::missingAsset()),
         "The change could not be applied: The original file is missing. Your other music has not been changed."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(common::failedChangeSentence(row.error), QString::fromUtf8(row.text));
}

} // namespace
