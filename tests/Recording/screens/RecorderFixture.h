#pragma once

// A loaded session whose recorder takes from the null microphone ("Desk microphone", a 440 Hz
// tone), for the recorder's and the recordings library's screens.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"

#include <chrono>

namespace recordertest {

// A transcriber the test holds busy, as one running a transcription is.
class HeldTranscriber final : public SessionTranscriber {
public:
    bool isBusy() const override { return busy; }
    void hold(bool held) {
        busy = held;
        emit changed();
    }
    bool busy = false;
};

class RecorderSessionTest : public testsupport::ScreenTest<sessiontest::SessionTest> {
protected:
    ~RecorderSessionTest() override {
        scene.reset();
        session.reset(); // before the audio session its engines use
    }
    void SetUp() override {
        backend->setInput(platform::NullAudioBackend::NullInput{QStringLiteral("Desk microphone"), 48000, 440, 0.5, true, nullptr});
        SessionEngines engines;
        engines.audio = std::make_unique<ZaveAudioEngine>(&audioSession, clock);
        engines.audioSession = &audioSession;
        engines.recorder = std::make_unique<SessionEngineRecorder>(&audioSession, clock, [] { return false; });
        if (holdsTranscriber) {
            auto held = std::make_unique<HeldTranscriber>();
            transcriber = held.get();
            engines.transcriber = std::move(held);
        }
        start(std::move(engines));
        if (loadsSavedMusic) {
            testsupport::await(session->loadSavedMusic());
            settle();
        }
    }

    ZaveRecorder& recorder() { return *static_cast<SessionEngineRecorder*>(session->recorder())->recorder(); }

    // Virtual time runs on while the recorder takes what the microphone gave.
    void record(std::chrono::milliseconds d) {
        using namespace std::chrono_literals;
        for (auto t = 0ms; t < d; t += 200ms) {
            clock.advance(200ms);
            recorder().syncCapture();
            settle();
            scene->settle();
        }
    }

    // Set by a fixture's constructor, read when the session starts.
    bool holdsTranscriber = false;
    bool loadsSavedMusic = true;
    HeldTranscriber* transcriber = nullptr;

    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
};

} // namespace recordertest
