// The session on the real audio engine, over a null output device: the take hooks reach the
// engine, its change notifications reach the screens through the session, and the hooks
// refuse once the session is gone.

#include "SessionFixture.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Platform/AudioSession.h"

using namespace sessiontest;

namespace {

class OnTheAudioEngine : public EngineSessionTest {
protected:
    void SetUp() override {
        SessionEngines engines;
        engines.teacher.lessonRecording = [this] { return teacherRecording; };
        // A stand-in tuner, so that the hooks the session installs can be called directly.
        engines.tuner = std::make_unique<UnavailableTuner>();
        startOnTheEngine(std::move(engines));
    }

    bool teacherRecording = false;
};

TEST_F(OnTheAudioEngine, TheEngineTakesTheMixerAndCompositionTheSessionPlays) {
    session->editCore([](VTSessionCore& c) { c.mixer.layers.front().level = 0.25; });
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 9; });
    settle();
    EXPECT_EQ(engine->mixer(), session->core().mixer);
    EXPECT_EQ(engine->composition().harmony.keyPc, 9);
}

TEST_F(OnTheAudioEngine, TakeHooksPrepareAndReleaseTheAudioSession) {
    auto& hooks = recorder->hooks;
    hooks.prepareAudioSession(ZaveRecordingSource::microphone);
    EXPECT_TRUE(engine->captureSessionActive());

    // A stop while the take records cuts it with the engine's reason.
    session->stop();
    EXPECT_EQ(recorder->stopReasons.back(), QStringLiteral("Audio stopped."));

    hooks.stopAppCapture();
    hooks.afterCapture();
    EXPECT_FALSE(engine->captureSessionActive());
    EXPECT_FALSE(engine->appCaptureInstalled());
}

TEST_F(OnTheAudioEngine, EngineChangesAreForwardedThroughTheSession) {
    int forwarded = 0;
    QObject::connect(session.get(), &ZaveSession::enginesChanged, [&] { ++forwarded; });
    engine->setMessage(QStringLiteral("Audio interrupted. Press Play when ready."));
    engine->setTransportRunning(true);
    EXPECT_EQ(forwarded, 2);
}

TEST_F(OnTheAudioEngine, ATeacherRecordingOwnsTheMicrophoneForTheEngineToo) {
    EXPECT_FALSE(engine->teacherOwnsMicrophone());
    teacherRecording = true;
    EXPECT_TRUE(engine->teacherOwnsMicrophone());
}

TEST_F(OnTheAudioEngine, AnInterruptionStopsWhatThePlayerHearsAndReleasesTheKeys) {
    session->editCore([](VTSessionCore& c) { c.keyboard.heldNotes = {60}; });
    engine->setTransportRunning(true);
    const quint64 token = session->keyboardResetToken();
    audioSession.postInterruption(platform::AudioSession::InterruptionType::began);
    settle();
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    EXPECT_GT(session->keyboardResetToken(), token);
}

// The engine says why an outside event stopped the sound; the session's own stop on the same
// event leaves that sentence for the player to read, while a stop the player asks for clears it.
TEST_F(OnTheAudioEngine, AudioSessionEventsLeaveTheEnginesReasonStanding) {
    using AS = platform::AudioSession;
    const struct {
        const char* name;
        std::function<void()> post;
        QString message;
    } rows[] = {
        {"interruption", [&] { audioSession.postInterruption(AS::InterruptionType::began); },
         QStringLiteral("Audio interrupted. Press Play when ready.")},
        {"headphones unplugged", [&] { audioSession.postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable); },
         QStringLiteral("Audio device changed. Press Play when ready.")},
        {"media services reset", [&] { audioSession.postMediaServicesReset(); },
         QStringLiteral("Audio service restarted. Press Play when ready.")},
    };
    for (const auto& row : rows) {
        engine->setTransportRunning(true);
        row.post();
        settle();
        EXPECT_FALSE(engine->isTransportRunning()) << row.name;
        EXPECT_EQ(engine->message(), std::optional<QString>(row.message)) << row.name;
        EXPECT_EQ(engine->statusLabel(), row.message) << row.name;

        session->stop();
        EXPECT_EQ(engine->message(), std::nullopt) << row.name;
    }
}

TEST_F(OnTheAudioEngine, HooksOfAGoneSessionRefuseOrDoNothing) {
    SessionRecorder::Hooks hooks = recorder->hooks;
    auto* tuner = static_cast<UnavailableTuner*>(session->tuner());
    SessionTuner::Hooks tunerHooks = tuner->hooks();
    session.reset();

    try {
        hooks.prepareAudioSession(ZaveRecordingSource::microphone);
        ADD_FAILURE() << "prepared without a session";
    } catch (const ZaveAudioError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Audio is unavailable"));
    }
    EXPECT_THROW(hooks.startAppCapture(QStringLiteral("take.caf")), ZaveAudioError);
    EXPECT_FALSE(testsupport::await(hooks.preserveTake(ZaveCaptureManifest{}, 1.0)));
    EXPECT_FALSE(tunerHooks.beforeInput());
    hooks.beforeCapture();
    hooks.stopAppCapture();
    hooks.afterCapture();
    tunerHooks.afterInput();
}

} // namespace
