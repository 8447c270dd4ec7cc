// Microphone takes on the stand-in microphone: what the file holds, the meter, the time
// limits, and the device events that end a take.

#include "RecorderFixture.h"

#include "Veltrane/Speech/ZaveDuration.h"

#include <cmath>

using namespace recordertest;

namespace {

class MicrophoneTakes : public RecorderTest {
protected:
    // Call it after reset() and before the take starts. reset() hands the microphone back to the
    // backend but keeps its rate and amplitude, so a row that skipped this would inherit the
    // previous row's values.
    void useMicrophone(double rate, double amplitude) {
        microphone.sampleRate = rate;
        microphone.amplitude = amplitude;
        backend->setInput(microphone);
    }
};

TEST_F(MicrophoneTakes, TheFileHoldsTheMicrophonesSineAt44100HzSixteenBitMono) {
    const struct {
        const char* name;
        double rate;
    } rows[] = {
        {"a microphone that runs at 44.1 kHz: sample for sample", 44100},
        {"a microphone that refuses 44.1 kHz: converted from 48 kHz", 48000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        useMicrophone(row.rate, 0.5);
        build();
        startTake();
        record(2000ms);
        recorder->stop(std::nullopt);
        finish();
        ASSERT_EQ(recorder->stateKind(), Kind::saved);

        const Decoded take = decode(takePath());
        // The same for both rows: the file's rate does not follow the microphone's.
        EXPECT_EQ(take.rate, 44100);
        ASSERT_EQ(take.channels.size(), 1u);
        // Two seconds are 88200 frames; the tolerance of 400 is about 9 ms.
        EXPECT_NEAR(double(take.frames()), 2 * 44100.0, 400.0);
        EXPECT_DOUBLE_EQ(recorder->elapsed(), double(take.frames()) / 44100.0) << "the length read back";
        // The preserve hook must run once per take and be given the same length that the recorder
        // reports.
        ASSERT_EQ(preserved.size(), 1u);
        EXPECT_DOUBLE_EQ(preserved[0].second, recorder->elapsed());
        // Without conversion each sample can be predicted. Frame 0 of the file is compared with
        // the microphone's sample 0, so audio lost at the start would fail as well.
        if (row.rate == 44100) {
            for (std::int64_t i = 0; i < take.frames(); ++i)
                ASSERT_EQ(take.channels[0][size_t(i)], stored16(platform::NullAudioBackend::inputSample(microphone, i)))
                    << "frame " << i;
        } else {
            // Resampling changes the individual samples, so only the pitch is checked, to 0.1
            // percent: within 1 Hz for a 1000 Hz sine.
            EXPECT_NEAR(frequencyOf(take.channels[0], 44100), microphone.frequency, microphone.frequency * 0.001);
        }
    }
}

TEST_F(MicrophoneTakes, TheMeterShowsTheAveragePowerOnASixtyDecibelScale) {
    const struct {
        const char* name;
        double amplitude;
        double level;
    } rows[] = {
        {"silence", 0.0, 0.0},
        // A sine peaking at -20 dBFS averages -23 dB: (60 - 23.01) / 60.
        {"a sine at -20 dBFS", 0.1, 0.6165},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        useMicrophone(44100, row.amplitude);
        build();
        startTake();
        EXPECT_EQ(recorder->inputLevel(), 0.0) << "a new take starts from nothing";
        record(1000ms);
        // On a 60 dB scale, 0.005 is 0.3 dB.
        EXPECT_NEAR(recorder->inputLevel(), row.level, 0.005);
        recorder->stop(std::nullopt);
        finish();
        EXPECT_NEAR(recorder->inputLevel(), row.level, 0.005) << "left as it was when the take ended";
    }
}

TEST_F(MicrophoneTakes, ATakeStopsItselfAtItsPurposesTimeLimit) {
    const struct {
        const char* name;
        ZaveRecordingPurpose purpose;
        std::chrono::seconds limit;
    } rows[] = {
        {"a lesson wrap-up: five minutes", ZaveRecordingPurpose::lesson, 300s},
        {"an idea: an hour", ZaveRecordingPurpose::idea, 3600s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        // The fake takes its time from the virtual clock and leaves a short tone when stopped, so
        // an hour's take needs no hour of audio. Set after reset(), which clears it, and before
        // build(), which reads it to choose the recorder.
        fakeRecorder = FakeFileRecorder::Leaves::audio;
        build();
        startTake(ZaveRecordingSource::microphone, row.purpose);
        // One jump to 299.8 s for a lesson or 3599.8 s for an idea, a single 200 ms tick short of
        // the limit.
        clock.advance(row.limit - 200ms);
        EXPECT_EQ(recorder->stateKind(), Kind::recording) << "one tick before the limit";
        EXPECT_EQ(recorder->status(), QStringLiteral("Recording · ") + ZaveDuration::label(double(row.limit.count()) - 0.2));
        clock.advance(200ms);
        // Checks only that recording is over, because the take may still be stopping or saving;
        // finish() waits for the final state.
        EXPECT_NE(recorder->stateKind(), Kind::recording);
        EXPECT_EQ(recorder->stopReason(), QStringLiteral("Take reached its time limit."));
        finish();
        EXPECT_EQ(recorder->stateKind(), Kind::saved);
    }
}

TEST_F(MicrophoneTakes, DeviceEventsEndTheTakeWithTheirReasonAndKeepItsAudio) {
    using AS = platform::AudioSession;
    const struct {
        const char* name;
        // These run after build() and reach the session and backend through the fixture. reset()
        // keeps both objects, so the captured references hold for every row.
        std::function<void()> event;
        std::optional<QString> stopReason; // none: the take goes on
    } rows[] = {
        {"the device went away",
         [&] {
             // Unplugging causes two events, a route change and then a stream failure. The reason
             // expected is that of the route change, so the later failure must not replace it.
             session.postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable);
             backend->failInputs(QStringLiteral("The microphone was unplugged."));
         },
         QStringLiteral("Recording stopped because the audio device changed.")},
        {"a new device arrived", [&] { session.postRouteChange(AS::RouteChangeReason::newDeviceAvailable); },
         QStringLiteral("Recording stopped because the audio device changed.")},
        // A failed stream is reopened once; a second failure ends the take.
        {"the input stream failed once", [&] { backend->failInputs(QStringLiteral("The audio input stopped working.")); },
         std::nullopt},
        {"the input stream failed twice",
         [&] {
             backend->failInputs(QStringLiteral("The audio input stopped working."));
             // Lets the recorder handle the first failure and reopen the stream, so that the
             // second one hits the reopened input.
             QCoreApplication::processEvents();
             backend->failInputs(QStringLiteral("The audio input stopped working."));
         },
         QStringLiteral("Capture ended unexpectedly; the playable audio was preserved.")},
        {"an interruption began", [&] { session.postInterruption(AS::InterruptionType::began); },
         QStringLiteral("Recording was interrupted.")},
        {"the audio service restarted", [&] { session.postMediaServicesReset(); },
         QStringLiteral("The audio service restarted.")},
        {"an interruption ended", [&] { session.postInterruption(AS::InterruptionType::ended); }, std::nullopt},
        {"the category changed", [&] { session.postRouteChange(AS::RouteChangeReason::categoryChange); }, std::nullopt},
        {"the route was reconfigured", [&] { session.postRouteChange(AS::RouteChangeReason::routeConfigurationChange); },
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        build();
        startTake();
        record(1000ms);
        row.event();
        // Gives anything the event queued a chance to run before the state is checked; otherwise a
        // take about to end could still look like it was recording.
        QCoreApplication::processEvents();
        if (!row.stopReason) {
            EXPECT_EQ(recorder->stateKind(), Kind::recording);
            // The event must not have ended this take, so the test stops it and lets it finish
            // before the next row's reset() tears everything down.
            recorder->stop(std::nullopt);
            finish();
            continue;
        }
        finish();
        EXPECT_EQ(recorder->stateKind(), Kind::saved);
        EXPECT_EQ(recorder->stopReason(), row.stopReason);
        // Five ticks of 200 ms were recorded before the event; a 50 ms difference is allowed.
        EXPECT_NEAR(recorder->elapsed(), 1.0, 0.05) << "the audio before the event is kept";
    }
}

TEST_F(MicrophoneTakes, TheInputIsNamedAfterTheRoutesPort) {
    const struct {
        const char* name;
        bool hasMicrophone;
        ZaveRecordingSource source;
        QString inputName;
    } rows[] = {
        {"a microphone", true, ZaveRecordingSource::microphone, QStringLiteral("Desk microphone")},
        {"a route without input ports", false, ZaveRecordingSource::microphone, QString()},
        {"the app's mix", true, ZaveRecordingSource::appAudio, QStringLiteral("Veltrane mix")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        // Has to follow reset(), which plugs the microphone back in.
        if (!row.hasMicrophone)
            backend->setInput(std::nullopt);
        build();
        // Before a take starts the name is a fixed default, the same in all three rows, even with
        // no microphone or with the app's mix to come. The route's port is reflected only after
        // the start below.
        EXPECT_EQ(recorder->inputName(), QStringLiteral("Microphone"));
        startTake(row.source);
        EXPECT_EQ(recorder->inputName(), row.inputName);
        recorder->stop(std::nullopt);
        finish();
    }
}

TEST_F(MicrophoneTakes, AMachineWithoutAMicrophoneRefusesAccess) {
    backend->setInput(std::nullopt);
    build();
    // Asks the real permission check with the session, not the fixture's prompt, which would grant
    // access by default.
    EXPECT_FALSE(testsupport::await(ZaveMicrophonePermission::requestAccess(session)));
    backend->setInput(microphone);
    // The same session now answers yes, with nothing rebuilt, so the earlier refusal is not
    // remembered.
    EXPECT_TRUE(testsupport::await(ZaveMicrophonePermission::requestAccess(session)));
}

} // namespace
