// The session as the microphone's owner for the tuner: it lends the microphone only when no
// take holds it, silences its own sound while the tuner listens, takes it back at release, and
// stops the tuner whenever it stops everything.

#include "SessionFixture.h"

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Tuner/ZaveTuner.h"

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// Runs a working ZaveTuner against a null backend, so starting and stopping it passes through the
// session's own claim and release. The tests then read both sides: the tuner's state and the
// session's microphoneActive flag.
class TunerMicrophone : public SessionTest {
protected:
    void SetUp() override {
        backend->setInput(platform::NullAudioBackend::NullInput{QStringLiteral("Desk microphone"), 48000, 440, 0.3, true, nullptr});
        SessionEngines engines;
        engines.audioSession = &audioSession;
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
        ASSERT_NE(session->tuner()->tuner(), nullptr);
    }
    // The session holds a plain pointer to audioSession, and members of this class are destroyed
    // before those of SessionTest. Without this reset the session would outlive the audio session
    // it points to.
    ~TunerMicrophone() override { session.reset(); }

    ZaveTuner& tuner() { return *session->tuner()->tuner(); }

    // Owned by audioSession, whose unique_ptr takes it on the next line, so it must not be deleted
    // here. The declaration order matters: audioSession is built from this pointer and would read
    // it uninitialized if it came first.
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
};

} // namespace

TEST_F(TunerMicrophone, ListeningClaimsTheMicrophoneAndSilencesTheSession) {
    const int stopsBefore = audio->stops;
    testsupport::await(tuner().start());
    ASSERT_TRUE(tuner().isListening()) << tuner().status().toStdString();
    EXPECT_TRUE(session->core().microphoneActive);
    EXPECT_GT(audio->stops, stopsBefore) << "the session's own sound stops first";
    EXPECT_FALSE(session->core().transport.isRunning);

    // Playback is refused while the tuner holds the microphone.
    const int playsBefore = audio->plays;
    session->play(false);
    EXPECT_EQ(audio->plays, playsBefore);
    EXPECT_TRUE(tuner().isListening());

    tuner().stop();
    EXPECT_FALSE(session->core().microphoneActive);
    EXPECT_EQ(tuner().status(), ZaveTuner::offText);
}

TEST_F(TunerMicrophone, ABusyRecorderKeepsTheMicrophone) {
    for (auto state : {SessionRecorder::State::requestingPermission, SessionRecorder::State::preparing,
                       SessionRecorder::State::recording, SessionRecorder::State::stopping,
                       SessionRecorder::State::saving}) {
        // The state is set by hand and no take runs, so the refusal rests on the recorder's state
        // alone.
        recorder->current = state;
        testsupport::await(tuner().start());
        EXPECT_FALSE(tuner().isActive());
        EXPECT_EQ(tuner().status(), ZaveTuner::inUseText);
        EXPECT_FALSE(session->core().microphoneActive);
    }
    // A finished take no longer holds the microphone. The same tuner that was refused five times
    // now starts, so a refusal leaves nothing behind that blocks it.
    recorder->current = SessionRecorder::State::saved;
    testsupport::await(tuner().start());
    EXPECT_TRUE(tuner().isListening());
}

TEST_F(TunerMicrophone, TheSessionsStopEndsListeningWithoutAMessage) {
    testsupport::await(tuner().start());
    ASSERT_TRUE(tuner().isListening());
    session->stop();
    EXPECT_FALSE(tuner().isActive());
    EXPECT_EQ(tuner().status(), ZaveTuner::offText);
    EXPECT_FALSE(session->core().microphoneActive) << "the microphone is given back";

    // An interruption stops everything, the tuner included.
    testsupport::await(tuner().start());
    // Listening must be running again here, or the checks after the interruption would pass
    // without it having done anything.
    ASSERT_TRUE(tuner().isListening());
    audioSession.postInterruption(platform::AudioSession::InterruptionType::began);
    settle();
    EXPECT_FALSE(tuner().isActive());
    EXPECT_FALSE(session->core().microphoneActive);
}

TEST_F(TunerMicrophone, ATeacherLessonRecordingLendsItsInput) {
    // The teacher hooks go in with the engines at start, so the session made in SetUp can't take
    // them. It is ended first, and a second one is started on the same audio session.
    session.reset();
    SessionEngines engines;
    engines.audioSession = &audioSession;
    engines.teacher.lessonRecording = [] { return true; };
    engines.teacher.lessonMicrophoneIsRecording = [] { return true; };
    start(std::move(engines));
    testsupport::await(session->loadSavedMusic());
    settle();
    testsupport::await(tuner().start());
    EXPECT_TRUE(tuner().isListening());
    // The flag stands for a claim made by the session itself. A borrowed lesson input leaves it
    // false both while the tuner listens and after it stops.
    EXPECT_FALSE(session->core().microphoneActive) << "borrowed, not claimed";
    tuner().stop();
    EXPECT_FALSE(session->core().microphoneActive);
}
