// What follows a write of the session's state: saves, one audio reconfiguration per burst,
// the remembered rhythm pane, and stopping on audio-session events.

#include "SessionFixture.h"

#include "Veltrane/Platform/AudioSession.h"

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// Checks what the session does by itself once its state is written: it bumps the revision, saves,
// reconfigures audio and forwards engine signals. Each test starts the session itself, since
// several look at it before anything is loaded. Audio work from core writes is put off to the end
// of the turn, so settle() comes before counting it, and finishSaving() comes before reading the
// saved document.
class Observers : public SessionTest {};

TEST_F(Observers, ABurstOfCoreWritesReconfiguresAudioOnceAndSavesOnce) {
    startAndLoad();
    // The load has already configured audio, so the test counts from here and not from zero.
    const size_t configured = audio->configurations.size();
    const quint64 revision = session->revision();
    for (double bpm : {100.0, 101.0, 102.0, 103.0, 104.0})
        editTempo(bpm);
    EXPECT_EQ(audio->configurations.size(), configured) << "reconfigured before the turn ended";
    settle();
    ASSERT_EQ(audio->configurations.size(), configured + 1);
    EXPECT_EQ(audio->configurations.back().tempo, 104);
    finishSaving();
    // The five tempo writes each raise the revision, while audio is reconfigured once, with the
    // last tempo, 104.
    EXPECT_EQ(session->revision(), revision + 5);
    EXPECT_EQ(readFile(QStringLiteral("zave.previous.json")).isEmpty(), false);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 104);
    // Finishing the save must not configure audio again.
    EXPECT_EQ(audio->configurations.size(), configured + 1);
}

TEST_F(Observers, WritesBeforeTheLoadAreDroppedNotReplayed) {
    start();
    VTSessionCore core = session->core();
    core.transport.tempoBPM = 120;
    session->setCore(core);
    session->setTimeline(session->timeline());
    settle();
    EXPECT_TRUE(audio->configurations.empty());
    // Had the earlier writes been queued, they would show up after this load as further
    // configurations.
    testsupport::await(session->loadSavedMusic());
    settle();
    // The load configures audio itself, once.
    EXPECT_EQ(audio->configurations.size(), 1u);
}

TEST_F(Observers, ThePracticeBackingVolumeIsHeardAtOnceAndNotSaved) {
    startAndLoad();
    const size_t configured = audio->configurations.size();
    const quint64 revision = session->revision();
    session->setPracticeBackingVolume(0.4);
    // There is no settle() before this check: unlike a tempo edit, the volume reaches the engine
    // within the call itself.
    EXPECT_EQ(audio->configurations.size(), configured + 1);
    EXPECT_EQ(session->revision(), revision);
}

TEST_F(Observers, LibraryListsAreSavedAndTheRhythmPaneIsRemembered) {
    startAndLoad();
    session->setRhythmPane(QStringLiteral("gate"));
    EXPECT_EQ(session->storageState(), StorageState::saved) << "the pane is not part of the document";
    EXPECT_EQ(QSettings().value(QLatin1String(ZaveSession::rhythmPaneKey)).toString(), QStringLiteral("gate"));

    // The second session is never loaded, so the pane can only have come from the settings.
    ZaveSession again(*store, silentEngines(), clock);
    EXPECT_EQ(again.rhythmPane(), QStringLiteral("gate"));

    session->setPracticeTasks({ZavePracticeTask{testsupport::uuid(1), QStringLiteral("Scales"), false}});
    EXPECT_EQ(session->storageState(), StorageState::saving);
    finishSaving();
    EXPECT_EQ(savedDocument().tasks.size(), 1u);
}

TEST_F(Observers, OnlyExactlyGateOpensTheGatePane) {
    const struct {
        const char* stored;
        const char* pane;
    } rows[] = {{"gate", "gate"}, {"Gate", "strum"}, {"gate ", "strum"}, {"strum", "strum"}, {"", "strum"}};
    start();
    for (const auto& row : rows) {
        // The value must be stored before the session is constructed, because it is read back here
        // without a load.
        QSettings().setValue(QLatin1String(ZaveSession::rhythmPaneKey), QString::fromUtf8(row.stored));
        ZaveSession fresh(*store, silentEngines(), clock);
        EXPECT_EQ(fresh.rhythmPane(), QString::fromUtf8(row.pane)) << row.stored;
    }
}

TEST_F(Observers, AFreshSessionStartsFromTheFixture) {
    start();
    // Nothing is loaded in this test, so the values below are the ones the session is built with.
    EXPECT_EQ(session->storageState(), StorageState::loading);
    EXPECT_FALSE(session->didLoad());
    ASSERT_EQ(session->lessonDrafts().size(), 1u);
    EXPECT_EQ(session->activeLessonID(), session->lessonDrafts().front().id);
    EXPECT_EQ(session->core().keyboard.chordTonePitchClasses, (std::set<qint64>{0, 4, 7}));
    EXPECT_EQ(session->core().keyboard.rootPitchClass, 0);
    EXPECT_EQ(session->rhythmPane(), QStringLiteral("strum"));
    EXPECT_EQ(session->practiceBackingVolume(), 0.7);
    EXPECT_EQ(session->selectedLane(), DrumLane::kick);
    EXPECT_EQ(session->rhythmArticulationTool(), ZaveArticulation::normal);
}

// Interruptions that begin, route changes other than a category change and resets stop
// everything; the rest leave playback alone.
TEST_F(Observers, AudioSessionEventsStopEverythingThatSounds) {
    using AS = platform::AudioSession;
    AS audioSession(std::make_unique<platform::NullAudioBackend>(), clock);
    const struct {
        const char* name;
        std::function<void()> post;
        bool stops;
    } rows[] = {
        {"interruption began", [&] { audioSession.postInterruption(AS::InterruptionType::began); }, true},
        {"interruption ended", [&] { audioSession.postInterruption(AS::InterruptionType::ended); }, false},
        {"headphones unplugged", [&] { audioSession.postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable); }, true},
        {"new device", [&] { audioSession.postRouteChange(AS::RouteChangeReason::newDeviceAvailable); }, true},
        {"category change", [&] { audioSession.postRouteChange(AS::RouteChangeReason::categoryChange); }, false},
        {"media services reset", [&] { audioSession.postMediaServicesReset(); }, true},
    };
    SessionEngines engines;
    // The session is given its audio session at start(), so the engines are filled in first.
    engines.audioSession = &audioSession;
    start(std::move(engines));
    testsupport::await(session->loadSavedMusic());
    settle();
    for (const auto& row : rows) {
        // The stop counter runs on across the rows, so each row is judged by its difference: 1 for
        // an event that stops playback, 0 for one that does not.
        const int stops = audio->stops;
        row.post();
        settle();
        EXPECT_EQ(audio->stops - stops, row.stops ? 1 : 0) << row.name;
    }
}

TEST_F(Observers, EngineChangesReachTheScreensThroughTheSession) {
    start();
    int forwarded = 0;
    QObject::connect(session.get(), &ZaveSession::enginesChanged, [&] { ++forwarded; });
    emit audio->changed();
    emit recorder->changed();
    emit session->stemPlayer()->changed();
    emit session->recordingPlayer()->changed();
    // Four sources emit once each, and each signal must be passed on exactly once. No load is
    // needed for that.
    EXPECT_EQ(forwarded, 4);
}

} // namespace
